#pragma once
// The program's access to SQLite: open a file, execute a statement, run a
// query into a result set.
#include "core/Recordset.h"

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Raises when the file cannot be opened; SQLite creates a missing file.
    // A lock held by another program is waited for a moment.
    void open(const QString& path);
    bool isOpen() const { return m_db != nullptr; }

    // Runs one statement. A statement SQLite rejects (bad SQL, an object or
    // key that already exists) changes nothing and raises nothing: the
    // upgrade list relies on that. A statement that could not run (database
    // locked, disk full, read-only, I/O error) raises, so that no lost change
    // passes for done.
    void execute(const QString& sql);

    // Runs a query and fetches all its rows; raises on a rejected query.
    // While the connection only reads, a query that would change anything,
    // or a second statement after the first, raises before it runs.
    Recordset openRecordset(const QString& sql);

    // Runs one statement with the values bound to its "?" marks in order
    // (null, integer, real or text); raises when SQLite refuses it or cannot
    // run it. While the connection only reads, a change is refused.
    void executeBound(const QString& sql, const QVariantList& values);
    qint64 lastInsertRowId() const;

    // Copies the database into a new file at path with SQLite's online
    // backup, consistent while the program runs, and then runs SQLite's
    // integrity check on the copy. False when either fails; the caller
    // removes what is left at path.
    bool backupTo(const QString& path) const;

    // Switches read-only querying on or off (see ReadOnlyQueries).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }


private:
    void requireOpen() const;
    void requireReadOnly(sqlite3_stmt* statement, const char* tail) const;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
};

// For its lifetime the connection runs queries that can only read: an
// authorizer refuses every action but reading, SQLite's query_only guard
// is on, and each query must be one statement that SQLite itself calls
// read-only. Stored SQL that is meant to read (the reports) runs this way.
class ReadOnlyQueries {
public:
    explicit ReadOnlyQueries(SqliteConnection* connection);  // null: nothing to guard
    ~ReadOnlyQueries();
    ReadOnlyQueries(const ReadOnlyQueries&) = delete;
    ReadOnlyQueries& operator=(const ReadOnlyQueries&) = delete;

private:
    SqliteConnection* m_connection;
    bool m_wasReadOnly;
};
