/*
 * Maps root keys to INI file names and opens them as QSettings. The folder is made owner-only when
 * this code creates it. Each file is created empty with mode 0600 before QSettings touches it.
 * restrictToOwner resets a file's mode after a write whenever it differs from 0600.
 */
#include "platform/registry/RegistryFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zw::registry {
namespace {

constexpr QFile::Permissions OwnerOnlyFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
constexpr mode_t OwnerOnlyFileMode = 0600;

// Created empty with owner-only rights before QSettings first writes it, so
// the values never stand in a file that others may read.
void createOwnerOnly(const QString& fileName)
{
    // O_EXCL leaves an existing file untouched, so the mode applies only when the file is first
    // created, and the umask may narrow it.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          OwnerOnlyFileMode);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

QString rootFolder()
{
    const QString overridden = qEnvironmentVariable("ZW_REGISTRY_ROOT");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/zeltwerk2010/registry");
}

QString rootKeyFileName(const QString& rootKeyName)
{
    return rootFolder() + QLatin1Char('/') + rootKeyName + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> openRootKey(const QString& rootKeyName)
{
    const QString folder = rootFolder();
    // Permissions are set only when this call created the folder. An existing folder keeps its
    // rights.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, OwnerOnlyFolder);
    const QString fileName = rootKeyFileName(rootKeyName);
    createOwnerOnly(fileName);
    return std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

void restrictToOwner(const QSettings& rootKey)
{
    const QByteArray fileName = QFile::encodeName(rootKey.fileName());
    struct stat info {};
    // Only regular files are changed, and chmod runs only when the permission bits differ.
    if (::stat(fileName.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777) != OwnerOnlyFileMode)
        ::chmod(fileName.constData(), OwnerOnlyFileMode);
}

} // namespace zw::registry
