#pragma once
// One SQL statement prepared once and run many times with values bound to
// its "?" marks: what carries file data into the database, so that no
// value can change what the SQL does, and what keeps a long series of
// inserts from parsing the same text again for every row.
#include "core/storage/SqliteHandles.h"

#include <QByteArrayView>
#include <QString>

class PreparedStatement {
public:
    // Raises when SQLite refuses the text.
    PreparedStatement(sqlite3* db, const QString& sql);
    PreparedStatement(PreparedStatement&&) noexcept = default;
    PreparedStatement& operator=(PreparedStatement&&) noexcept = default;

    // Slots are counted from 1, as the marks stand in the text.
    PreparedStatement& bind(int slot, qint64 value);
    PreparedStatement& bind(int slot, double value);
    PreparedStatement& bind(int slot, const QString& value);  // a null text binds null
    PreparedStatement& bindUtf8(int slot, QByteArrayView text);  // a text already in UTF-8
    PreparedStatement& bindNull(int slot);

    // One step: true when a row is there to read, false when the statement
    // is done. Raises what SQLite reports otherwise.
    bool step();
    // Runs a statement that gives no rows, then makes it ready to run again.
    void run();
    // Ready to run again with new values (the old ones stay until rebound).
    void reset();

    qint64 int64At(int column) const;
    double doubleAt(int column) const;
    QString textAt(int column) const;  // null for a null column
    bool isNullAt(int column) const;

private:
    void requireSlot(int slot) const;
    void requireColumn(int column) const;
    sqlite3* m_db;
    SqliteStatement m_statement;
};

// A unit of work that either happens whole or not at all. It nests: inside
// an open transaction it is a savepoint of it. Leaving the scope without
// commit() undoes everything done since it began.
class SavepointTransaction {
public:
    explicit SavepointTransaction(sqlite3* db);
    ~SavepointTransaction();
    SavepointTransaction(const SavepointTransaction&) = delete;
    SavepointTransaction& operator=(const SavepointTransaction&) = delete;

    void commit();  // raises when SQLite cannot make the work durable

private:
    sqlite3* m_db;
    bool m_outermost;  // no transaction was open when it began
    bool m_open = true;
};
