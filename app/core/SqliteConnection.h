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
    void open(const QString& path);
    bool isOpen() const { return m_db != nullptr; }

    // Runs one statement. A statement SQLite rejects changes nothing and
    // raises nothing (the upgrade list relies on that); the rejection is
    // kept in lastRejection().
    void execute(const QString& sql);
    const QString& lastRejection() const { return m_lastRejection; }

    // Runs a query and fetches all its rows; raises on a rejected query.
    Recordset openRecordset(const QString& sql);

    sqlite3* handle() const { return m_db; }

private:
    void requireOpen() const;
    sqlite3* m_db = nullptr;
    QString m_lastRejection;
};
