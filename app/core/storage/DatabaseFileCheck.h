#pragma once
// The start-up check of the database file: it is there, it opens, it is a
// SQLite database holding the base tables, and it can be written. The check
// only reads, so a file it refuses stays exactly as it was.
#include <QString>

#include <optional>

// Why the file cannot be used, empty when it can.
std::optional<QString> databaseFileProblem(const QString& path);

// The one message shown for an unusable file: the file and the cause.
QString unusableDatabaseMessage(const QString& path, const QString& problem);
