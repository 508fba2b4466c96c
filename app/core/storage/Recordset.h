#pragma once
// The shared query result. RecordCount is known as soon as the query has
// run and the cursor starts on the first row. A small result holds all its
// rows; a large one holds only what finds them again and reads them a page
// at a time (see QueryPass). Copies share one state (cursor included), the
// way every holder of a result set sees the same object.
#include "core/storage/RowCell.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct RecordsetState;
class PagedRows;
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

// A column added up while the query ran: the total of its values up to the
// first one that is not a number (-1: every value was one).
struct ColumnSum {
    double total = 0;
    int firstOther = 0;
};

class Recordset {
public:
    Recordset();  // a fresh, closed result set
    Recordset(QStringList columnNames, std::vector<std::vector<QVariant>> rows);
    Recordset(QStringList columnNames, std::unique_ptr<PagedRows> pages, std::vector<ColumnSum> sums);

    ::Fields Fields() const;
    bool Eof() const;  // "EOF" is a C macro; this is the result set's EOF
    void MoveNext();
    int RecordCount() const;
    void Close();  // raises when already closed

    bool isOpen() const;
    // Whole-table access for the grid and combo controls.
    const QStringList& columnNames() const;
    QVariant cell(int row, int column) const;
    // The rows from first on in order, as the grid shows them, read
    // straight from the database where it can: the way to read all of a
    // long result once.
    void visitRows(int first, int count, const RowVisitor& visit) const;
    void setCell(int row, int column, const QVariant& value);
    int currentRow() const;
    void moveTo(int row);

    // Sum of a column over every row, each value made a number by toNumber
    // (which raises for a value that is none). Numbers added up while the
    // query ran are not read again.
    double columnTotal(int column, const std::function<double(const QVariant&)>& toNumber) const;

private:
    std::shared_ptr<RecordsetState> m_state;
};
