#pragma once
// Private to the storage layer: included only from app/core/storage.
//
// Opening a result set: the query runs once, to its end, so that the row
// count (and the sums of numeric columns) are known at once. Past its first
// page the rows are stepped through, where SQLite takes it, as a query of
// only the key and the columns being added up, which spares SQLite reading
// every column of every row. A result of up to one page keeps its rows. A
// larger one keeps only what finds its rows again, and reads them a page at
// a time:
// - the keys of its first column, when that column holds integers rising
//   from row to row (the lists are ordered by their key); a page is the
//   query again over one range of keys, so it shows the rows as they are
//   now: an edited row its new values, a deleted one nothing;
// - otherwise a copy of the rows in a temporary database of its own, made in
//   the same pass; the rows stay as they were when the query ran.
#include "core/storage/Recordset.h"

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// The value of a column of the statement's current row; null for NULL.
QVariant sqliteValue(sqlite3_stmt* statement, int column);

// Steps the prepared query to its end. connectionAlive expires when the
// connection closes, after which a result set reading pages raises.
Recordset runQueryPass(sqlite3* db, sqlite3_stmt* query, const QStringList& names, int pageRows,
                       std::weak_ptr<void> connectionAlive);
