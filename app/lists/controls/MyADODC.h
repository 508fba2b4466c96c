#pragma once
// Data control: edits one row of one table over the program's SQLite
// connection. Controls bound to fields show the current row and are read
// back when it is saved; the row is written with bound parameters, so any
// text the user typed is stored as it is.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <vector>

class SqliteConnection;

// The fields of the row being edited, by name (ignoring case) or position.
class EditRow {
public:
    EditRow() = default;
    explicit EditRow(QStringList names) : m_names(std::move(names)), m_values(size_t(m_names.size())) {}

    const QStringList& names() const { return m_names; }
    int indexOf(const QString& name) const;  // -1 when there is no such field
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    void setValue(int index, const QVariant& value);
    void setValue(const QString& name, const QVariant& value);

private:
    QStringList m_names;
    std::vector<QVariant> m_values;
};

class MyADODC {
public:
    enum Action { AddNew = 5, Edit = 6, Update = 8, CancelUpdate = 9 };

    void DatabaseFile(const QString& path) { m_databaseFile = path; }
    // Reads the table's fields; a table that does not exist raises.
    void TableName(const QString& name);

    void BindField(QWidget* control, int fieldIndex);
    // "field=key": the row with that key becomes current; raises without one.
    void Locate(const QString& condition);
    void DoAction(int code);
    EditRow& CurrentRow() { return m_row; }

private:
    enum class Mode { Idle, Adding, Editing };
    struct Binding {
        QPointer<QWidget> control;
        int field;
    };

    void showRow();
    void readControls();
    void insertRow();
    void updateRow();
    int keyField() const;
    SqliteConnection& connection() const;
    QString quotedTable() const;

    QString m_databaseFile;
    QString m_table;
    QString m_keyColumn;
    EditRow m_row;
    EditRow m_located;
    QList<Binding> m_bindings;
    QVariant m_key;  // of the row last located or saved
    Mode m_mode = Mode::Idle;
};
