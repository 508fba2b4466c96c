/*
 * Checks whether a file can serve as the program's database before it is used, and words the cause
 * in Italian when it cannot. databaseFileProblem moves from cheap file tests to opening the file
 * read-only and reading its table names. It then requires the delivered tables, and last checks
 * the write permission of the file and its folder. The first failing step gives the answer, and no
 * problem gives an empty result. unusableDatabaseMessage turns that cause into the user's message.
 */
#include "core/storage/DatabaseFileCheck.h"

#include "core/storage/SqliteHandles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace {
constexpr int LockWaitMilliseconds = 2000;

// Tables the delivered file holds; settings is created by the upgrades.
const QStringList BaseTables = {QStringLiteral("Anagrafica"), QStringLiteral("Pagamenti"), QStringLiteral("TipologiaPersone"),
                                QStringLiteral("reportistica")};


QString causeOf(sqlite3* db, int rc)
{
    // The mask keeps SQLite's primary result code, so extended codes fall into the same case as
    // their primary one.
    switch (rc & 0xFF) {
    case SQLITE_NOTADB: return QStringLiteral("il file non è un database");
    case SQLITE_CORRUPT: return QStringLiteral("il file è danneggiato o incompleto");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("il file è bloccato da un altro programma");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return QStringLiteral("il file non si può aprire");
    // Other codes use the connection's own message when a handle exists, otherwise SQLite's
    // generic text for the code.
    default: return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
}

// A file or folder that nobody may write is taken as the user's wish to keep
// it unchanged, even where the system would let an administrator write it.
bool writable(const QFileInfo& info)
{
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isWritable() && (info.permissions() & anyWrite);
}

// The names of the file's tables, or the cause why they cannot be read.
std::optional<QString> readTableNames(sqlite3* db, QStringList& names)
{
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table'", -1, &raw, nullptr);
    const SqliteStatement statement(raw);
    if (prepared != SQLITE_OK)
        return causeOf(db, prepared);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    // Any code but SQLITE_DONE, such as a lock still held after the wait, stops the read and
    // becomes the cause.
    if (rc != SQLITE_DONE)
        return causeOf(db, rc);
    return std::nullopt;
}

QStringList missingTables(const QStringList& names)
{
    QStringList missing;
    for (const QString& table : BaseTables)
        if (!names.contains(table, Qt::CaseInsensitive))
            missing << table;
    return missing;
}
}  // namespace

std::optional<QString> databaseFileProblem(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("il file non esiste");
    if (!file.isFile())
        return QStringLiteral("non è un file");
    // A zero-length file is refused here because SQLite would open it as an empty database.
    if (file.size() == 0)
        return QStringLiteral("il file è vuoto: non è un database");

    sqlite3* raw = nullptr;
    // The file is opened read-only so the check does not change it; a file that is not a database
    // shows up only when its table names are read.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const SqliteDatabase db(raw);
    if (opened != SQLITE_OK)
        return causeOf(raw, opened);
    sqlite3_busy_timeout(raw, LockWaitMilliseconds);
    QStringList names;
    if (const auto unreadable = readTableNames(raw, names))
        return unreadable;
    if (const QStringList missing = missingTables(names); !missing.isEmpty())
        return QStringLiteral("il file non contiene le tabelle %1").arg(missing.join(QStringLiteral(", ")));
    if (!writable(file))
        return QStringLiteral("il file è in sola lettura");
    if (!writable(QFileInfo(file.absolutePath())))
        return QStringLiteral("la cartella del file è in sola lettura");
    return std::nullopt;
}

QString unusableDatabaseMessage(const QString& path, const QString& problem)
{
    return QStringLiteral("Impossibile connettersi al database %1: %2.").arg(QDir::toNativeSeparators(path), problem);
}
