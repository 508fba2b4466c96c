#pragma once
// The shared query result: all rows are fetched at once, so RecordCount is
// known immediately; the cursor starts on the first row. Copies share one
// state (cursor included), the way every holder of a result set sees the same
// object.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

struct RecordsetState;
class Recordset;

// One column of the current row.
class Field {
public:
    QString Name() const;
    QVariant Value() const;         // null for a missing value
    void setValue(const QVariant& value);

private:
    friend class Fields;
    Field(std::shared_ptr<RecordsetState> state, int column) : m_state(std::move(state)), m_column(column) {}
    std::shared_ptr<RecordsetState> m_state;
    int m_column;
};

class Fields {
public:
    explicit Fields(std::shared_ptr<RecordsetState> state) : m_state(std::move(state)) {}
    int Count() const;
    Field operator[](int position) const;
    Field operator[](const QString& name) const;  // case-insensitive, like SQL names

private:
    std::shared_ptr<RecordsetState> m_state;
};

class Recordset {
public:
    Recordset();  // a fresh, closed result set
    Recordset(QStringList columnNames, std::vector<std::vector<QVariant>> rows);

    ::Fields Fields() const;
    bool Eof() const;  // "EOF" is a C macro; this is the result set's EOF
    void MoveNext();
    int RecordCount() const;
    void Close();  // raises when already closed

    bool isOpen() const;
    // Whole-table access for the grid and combo controls.
    const QStringList& columnNames() const;
    const QVariant& cell(int row, int column) const;
    void setCell(int row, int column, const QVariant& value);
    int currentRow() const;
    void moveTo(int row);

private:
    std::shared_ptr<RecordsetState> m_state;
};
