#pragma once
// Building the program's database for the list benchmarks: a statement that
// fails ends the run, since its figures would mean nothing.
#include <QFile>
#include <QString>

#include <sqlite3.h>

inline void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("database build failed: %s", error);
}

// A new database file holding the program's empty schema; the caller closes it.
inline sqlite3* createWithSchema(const QString& file)
{
    QFile schema(QStringLiteral(ZW_SOURCE_DIR "/app/data/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("schema.sql not found");
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        qFatal("cannot create %s", qPrintable(file));
    exec(db, schema.readAll().constData());
    return db;
}

// `count` accounts named "Conto N" with IBAN-like names, keys 1 to count.
inline void insertAccounts(sqlite3* db, int count)
{
    for (int a = 1; a <= count; ++a)
        exec(db, QStringLiteral("insert into Anagrafica (Cognome, Nome, Indirizzo, DateTimeCreated) values ('Conto %1', "
                                "'IT60X05428111010000%2', 'Intestatario %1', '2016-01-04 09:00:00')")
                     .arg(a).arg(a, 8, 10, QLatin1Char('0')).toUtf8().constData());
}

// One row of a prepared insert; the statement is ready for the next.
inline void insertRow(sqlite3_stmt* insert)
{
    if (sqlite3_step(insert) != SQLITE_DONE)
        qFatal("insert failed");
    sqlite3_reset(insert);
}

// Ends a build begun with "begin": the insert goes, the rows are committed.
inline void finishBuild(sqlite3* db, sqlite3_stmt* insert)
{
    sqlite3_finalize(insert);
    exec(db, "commit");
    sqlite3_close(db);
}
