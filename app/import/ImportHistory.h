#pragma once
// The imports recorded in the database: finding an earlier import of the
// same file, and undoing one, which removes exactly the movements it wrote.
#include "import/Statement.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class SqliteConnection;

struct RecordedImport {
    qint64 id = 0;
    qint64 accountId = 0;
    QString fileName;
    QDateTime time;
    int rows = 0;
};

// SHA-256 of the file's bytes, hex; empty when the file cannot be read.
QString fileHash(const QString& path);

// The latest import of a file with these bytes, if any is still recorded.
std::optional<RecordedImport> findImportOfFile(SqliteConnection& db, const QString& fileHash);
std::optional<RecordedImport> findImport(SqliteConnection& db, qint64 importId);

// A movement of an import as the user recognises it.
struct ImportedMovement {
    qint64 id = 0;
    QString date;  // as stored
    Cents amount = 0;
    QString text;
};

// The import's movements still in the database, and those of them changed
// by hand since the import.
int movementsOfImport(SqliteConnection& db, qint64 importId);
std::vector<ImportedMovement> movementsEditedSinceImport(SqliteConnection& db, qint64 importId);

// Removes the import's movements and its record, all or nothing; the
// number of movements removed.
int undoImport(SqliteConnection& db, qint64 importId);
