#pragma once
// The one database connection, the shared result set, and the text, file
// and window helpers of the general module. One file each: the connection in
// basGeneralDatabase.cpp, its backups in basGeneralBackup.cpp, the helpers in
// basGeneralText.cpp, basGeneralFiles.cpp and basGeneralWindows.cpp.
#include "core/storage/Recordset.h"
#include "core/storage/SqliteConnection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QDateTime;
class QWidget;

extern std::unique_ptr<SqliteConnection> gDbConnection;  // absent until first opened; then kept for the process
extern Recordset gRs;                                    // the shared result set; a fresh closed one when empty
extern QString gAppPath;                                 // the program directory, with a trailing separator
extern QString gDbFileName;                              // "vantrelo.db3"
extern QString gDbPath;                                  // gAppPath + gDbFileName

QString databasePath();  // "vantrelo.db3" in the program directory

// The connection OpenDb opened; raises ObjectNotSet when none is.
SqliteConnection& openDbConnection();

void OpenDb();
void OpenSqlLiteDb();
void CloseDb();
void gRsOpen(const QString& query);
// The field names a query gives, learnt without reading its rows.
QStringList gRsFieldNames(const QString& query);
// True when the statement ran; false when SQLite rejected it (silently) or
// it could not run (reported). rowsAffected, when given, receives the rows
// it changed.
bool gDbExecute(const QString& statement, qint64* rowsAffected = nullptr);
void AprieAggiornaDb();

// Drops the connection so that the next OpenDb opens the file again; the
// program never does this, tests do between cases.
void ReleaseDbConnection();

// A consistent copy of the open database into a new file at targetPath,
// made with SQLite's online backup and checked with SQLite's integrity
// check before it takes its name; never replaces an existing file and
// never leaves a partial or damaged one. False on any failure.
bool BackupDatabase(const QString& targetPath);
// Where a backup into folder (ending with the separator) goes: the
// database's own name when free, else that name with the date and time
// ("vantrelo-20261213-143005.db3"), and a counter when that is taken too.
QString backupFilePath(const QString& folder, const QDateTime& moment);

QString Pad(const QString& text);
QString PutTicksIn(QString& list);
QString StringReplace(const QString& source, const QString& find, const QString& replacement);
QString Punto(const QVariant& value);
QString PutSpacesInLabels(const QString& name);

bool esisteFile(const QString& path);
bool APIFileCopy(const QString& existingPath, const QString& newPath, bool failIfExists);
void CenterForm(QWidget* form);
