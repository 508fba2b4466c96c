#pragma once
// Owners of SQLite's handles: a statement is finalized and a connection
// closed when its owner goes, on every path out.
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

struct SqliteStatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

struct SqliteDatabaseCloser {
    void operator()(sqlite3* db) const;
};
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteDatabaseCloser>;
