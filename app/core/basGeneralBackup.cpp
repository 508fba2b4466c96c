// basGeneral: copies of the open database.
#include "core/basGeneral.h"

#include "core/Diagnostics.h"
#include "core/NoReplaceFile.h"

#include <QDateTime>
#include <QFileInfo>

bool BackupDatabase(const QString& targetPath)
{
    return runReported(basGeneral, "BackupDatabase", [&] {
        // Raises ObjectNotSet when OpenDb has not created the connection, and the backup then ends
        // as a reported failure.
        SqliteConnection& connection = openDbConnection();
        return writeWithoutReplacing(targetPath, [&](const QString& temporaryPath) { return connection.backupTo(temporaryPath); });
    });
}

QString backupFilePath(const QString& folder, const QDateTime& moment)
{
    const QString plain = folder + gDbFileName;
    if (!QFileInfo::exists(plain))
        return plain;
    const QFileInfo name(gDbFileName);
    const QString stamped = folder + name.completeBaseName() + moment.toString(QStringLiteral("-yyyyMMdd-HHmmss"));
    const QString suffix = QLatin1Char('.') + name.suffix();
    QString path = stamped + suffix;
    // The counter starts at 2: vantrelo-yyyyMMdd-HHmmss-2.db3 is tried once the stamped name
    // itself is taken.
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = stamped + QLatin1Char('-') + QString::number(copy) + suffix;
    return path;
}
