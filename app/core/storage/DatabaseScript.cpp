/*
 * Runs whole SQL scripts on a SQLite file: the constructor opens it, run turns a failed script
 * into SQLite's message, and close ends it.
 */
#include "core/storage/DatabaseScript.h"

#include <sqlite3.h>

DatabaseScript::DatabaseScript(const std::string& path)
{
    sqlite3* raw = nullptr;
    // A failed open still hands out a handle, which the owner closes.
    m_open = sqlite3_open(path.c_str(), &raw) == SQLITE_OK;
    m_db.reset(raw);
}

std::optional<std::string> DatabaseScript::run(const std::string& sql)
{
    if (!m_open)
        return std::string("database not open");
    char* error = nullptr;
    if (sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return std::nullopt;
    std::string message = error ? error : sqlite3_errmsg(m_db.get());
    sqlite3_free(error);
    return message;
}

bool DatabaseScript::close()
{
    m_open = false;
    // The handle is released before it is closed, so it is closed here once and the owner is left
    // holding none.
    return sqlite3_close(m_db.release()) == SQLITE_OK;
}
