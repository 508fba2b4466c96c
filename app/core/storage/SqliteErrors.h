#pragma once
// Private to the storage layer: included only from app/core/storage.
struct sqlite3;

// Raises what SQLite reported on the connection: QueryCancelled when the
// statement was interrupted, otherwise its error code and message.
[[noreturn]] void raiseSqliteError(sqlite3* db);
