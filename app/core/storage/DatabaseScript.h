#pragma once
// A database file made by running whole SQL scripts on it, as the build makes
// the delivered database. Plain C++ and SQLite, so a build tool needs no Qt.
#include "core/storage/SqliteHandles.h"

#include <optional>
#include <string>

class DatabaseScript {
public:
    // Opens the file at path, creating it when missing; see isOpen().
    explicit DatabaseScript(const std::string& path);
    bool isOpen() const { return m_open; }

    // Runs every statement of sql in order and stops at the first that
    // fails; its message from SQLite, or nothing when all ran.
    std::optional<std::string> run(const std::string& sql);

    // Closes the file; false when SQLite could not finish it.
    bool close();

private:
    SqliteDatabase m_db;
    bool m_open = false;
};
