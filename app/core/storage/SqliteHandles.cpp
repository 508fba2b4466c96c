#include "core/storage/SqliteHandles.h"

#include <sqlite3.h>

void SqliteStatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

// close_v2: a statement still open defers the close instead of failing it.
void SqliteDatabaseCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
