#pragma once
// The program's access to SQLite: open a file, execute a statement, run a
// query into a result set.
#include "core/Recordset.h"

#include <QString>

struct sqlite3;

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
    Recordset openRecordset(const QString& sql);

    sqlite3* handle() const { return m_db; }

private:
    void requireOpen() const;
    sqlite3* m_db = nullptr;
};
