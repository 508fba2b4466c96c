/*
 * Decides, once per run, the folder where the program keeps its database and files, always ending
 * in a slash. setProgramDirectory can override it; otherwise the first programDirectory call runs
 * chooseDataDirectory and caches the result. The program's own folder is used when it is writable
 * and either holds the database or has no delivered database beside it. Otherwise the user's
 * application-data folder is created and given a copy of the delivered database.
 */
#include "core/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace {
const QString DatabaseName = QStringLiteral("vantrelo.db3");
// Where an installation puts the delivered database, from the program's folder.
const QString InstalledShare = QStringLiteral(VANTRELO_SHARE_FROM_BIN "/");

QString& overrideDirectory()
{
    static QString directory;
    return directory;
}

std::optional<QString>& chosenDirectory()
{
    static std::optional<QString> directory;
    return directory;
}

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A folder nobody may write to counts as read-only even for an
// administrator, whom the system would let write anyway.
bool isWritableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    constexpr auto AnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isDir() && info.isWritable() && info.permissions().testAnyFlags(AnyWrite);
}

QString deliveredDatabase(const QString& programFolder)
{
    // The file directly in the program folder comes before the installation's share folder; the
    // result is empty when neither exists.
    for (const QString& candidate : {programFolder + DatabaseName, programFolder + InstalledShare + DatabaseName})
        if (QFileInfo(candidate).isFile())
            return candidate;
    return QString();
}

// The user's own copy of the delivered database, writable by the user.
void copyDeliveredDatabase(const QString& delivered, const QString& userCopy)
{
    // An existing user copy is never overwritten, and a failed copy leaves the permissions
    // untouched.
    if (delivered.isEmpty() || QFileInfo::exists(userCopy) || !QFile::copy(delivered, userCopy))
        return;
    // Owner read-write, others read-only, so a copy of a read-only delivered file becomes writable
    // by its user.
    QFile::setPermissions(userCopy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}
}  // namespace

QString chooseDataDirectory(const QString& programFolder, const QString& userDataFolder)
{
    // For example, a writable program folder with no database of its own but one in the share
    // folder is not portable, so the user folder gets the copy.
    const bool portable = isWritableFolder(programFolder)
        && (QFileInfo::exists(programFolder + DatabaseName) || deliveredDatabase(programFolder).isEmpty());
    if (portable)
        return programFolder;
    QDir().mkpath(userDataFolder);
    copyDeliveredDatabase(deliveredDatabase(programFolder), userDataFolder + DatabaseName);
    return userDataFolder;
}

QString programDirectory()
{
    // The override is not cached and wins while it is non-empty; clearing it returns to the cached
    // choice.
    if (!overrideDirectory().isEmpty())
        return withSeparator(overrideDirectory());
    if (!chosenDirectory())
        chosenDirectory() = chooseDataDirectory(withSeparator(QCoreApplication::applicationDirPath()),
                                                withSeparator(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    return *chosenDirectory();
}

void setProgramDirectory(const QString& directory) { overrideDirectory() = directory; }
