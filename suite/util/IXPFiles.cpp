/*
 * Exposes file, folder, registry, connection-setting, network and system queries on IXPFiles,
 * mostly by forwarding each call to a helper in the util and platform layers. Folder listings get
 * a pump that processes pending application events while the object still exists. Registry reads
 * share readRegistryValue and registryText, so DWORDs come back as signed decimal text and string
 * values lose one trailing NUL. OsVersion keeps each object's kernel version in a thread-local map
 * keyed by the object's address, which the destructor erases. GetTempFile builds on GetTempDir,
 * creating an empty uniquely named file there and returning its path.
 */
#include <zeltwerk2010/IXPFiles.h>
#include <zeltwerk2010/ZeltPrompt.h>

#include "platform/files/RegularFile.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/Ansi.h"
#include "platform/windowsystem/Window.h"
#include "util/ConnectionSettings.h"
#include "util/EventPump.h"
#include "util/FileStamps.h"
#include "util/FolderListing.h"
#include "util/LibraryRegistration.h"
#include "util/ListingFlag.h"
#include "util/SystemImageList.h"
#include "util/SystemInformation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <climits>
#include <cstdlib>
#include <unordered_map>
#include <unistd.h>

using namespace zw::util;
using zw::registry::RegistryKey;
using zw::registry::RegistryValue;

namespace {

// Passed to runSelfRegistration by DLLRegisterService.
constexpr std::chrono::milliseconds RegistrationTimeout{10000};
// Together with LowWordMask this splits a 32-bit lParam: WinSockError takes the high 16 bits and
// WinSockEvent the low 16.
constexpr int LowWordBits = 16;
constexpr quint32 LowWordMask = 0xFFFF;
const QChar PathSeparator = QLatin1Char('/');
const QString TemporaryFileSuffix = QStringLiteral(".tmp");
// The six characters mkstemps replaces to make the temporary name unique.
const QString UniquePart = QStringLiteral("XXXXXX");

// The pump of one listing: pending events are processed, while the object
// lives, at the listing's first step and then every EventPump::Interval milliseconds.
Pump pumpOf(IXPFiles* object)
{
    // The QPointer becomes null once the object is destroyed, so a listing that outlives its
    // object stops processing events; the instance check covers calls with no application object.
    EventPump pump([guard = QPointer<IXPFiles>(object)] {
        if (guard && QCoreApplication::instance())
            QCoreApplication::processEvents();
    });
    // Each call of pumpOf builds its own pump, and the returned callable carries a copy of it.
    return [pump]() mutable { pump(); };
}

std::optional<RegistryValue> readRegistryValue(qint64 root, const QString& keyName, const QString& valueName)
{
    // The root is narrowed to 32 bits for the registry layer; a missing key and a missing value
    // both give nullopt.
    const std::optional<RegistryKey> key = RegistryKey::open(quint32(root), keyName);
    return key ? key->value(valueName) : std::nullopt;
}

QString registryText(const RegistryValue& value)
{
    // A DWORD is read as signed, so 0xFFFFFFFF becomes "-1".
    if (value.type == RegistryValue::Type::Dword)
        return QString::number(qint32(value.number));
    QString text = value.text;
    // Only one terminating NUL is dropped, so "abc\0" becomes "abc".
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

QString registryString(qint64 root, const QString& keyName, const QString& valueName)
{
    const std::optional<RegistryValue> value = readRegistryValue(root, keyName, valueName);
    return value ? registryText(*value) : QString();
}

// The program the registry names, else a system-information program on the search path.
QString systemInformationProgram()
{
    // When the registry names a program that is not an existing file, the result is empty and the
    // search path is not tried.
    QString program = registryString(zw::registry::LocalMachine,
                                     QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"));
    if (program.isEmpty()) {
        const QString folder = registryString(zw::registry::LocalMachine,
                                              QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                                              QStringLiteral("MSINFO"));
        if (!folder.isEmpty())
            program = folder + PathSeparator + QStringLiteral("MSINFO32.EXE");
    }
    if (!program.isEmpty())
        return QFileInfo(program).isFile() ? program : QString();
    // Candidates are tried in order, and the first one found on the search path wins.
    for (const char* candidate : {"hardinfo2", "hardinfo", "gnome-system-monitor", "plasma-systemmonitor"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(candidate));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString afterLastSeparator(const QString& path)
{
    // lastIndexOf gives -1 when there is no separator, so the whole text is kept: "a/b.txt" gives
    // "b.txt", "name" gives "name" and "dir/" gives "".
    return path.mid(path.lastIndexOf(PathSeparator) + 1);
}

// The system version each object of the thread has read: read once per
// object, and again after a read that failed.
std::unordered_map<const IXPFiles*, qint32>& versionsRead()
{
    // Each thread keeps its own map, so a version read on one thread is not seen by objects' calls
    // on another.
    thread_local std::unordered_map<const IXPFiles*, qint32> versions;
    return versions;
}

} // namespace

IXPFiles::IXPFiles(QObject* parent) : QObject(parent) {}

// Stops the listing running on the calling thread.
IXPFiles::~IXPFiles()
{
    setListingRunning(false);
    // Erasing the entry keeps a later object allocated at the same address from inheriting this
    // object's cached version.
    versionsRead().erase(this);
}

QStringList IXPFiles::GetAllDirectories(const QString& sPath, QStringList& StrFiles, bool ShowHidenFolder,
                                        bool ShowFiles)
{
    // The folder level's files go to the out parameter and its folders are the return value.
    FolderLevel level = listFolderLevel(sPath, ShowHidenFolder, ShowFiles, pumpOf(this));
    StrFiles = std::move(level.files);
    return level.folders;
}

QStringList IXPFiles::GetAllFilesX(const QString& sPath)
{
    // Hidden entries are excluded and files included, and only the file names are kept.
    return listFolderLevel(sPath, false, true, pumpOf(this)).files;
}

QVariant IXPFiles::xGetAllFiles(const QString& Folder, QStringList* Folders, qint32 Attributes,
                                const QString& DefaultExt)
{
    // The attribute bits are passed on unchanged as an unsigned value.
    return listFilesRecursively(Folder, quint32(Attributes), DefaultExt, Folders, pumpOf(this));
}

QString IXPFiles::GetAllDrives()
{
    return driveList();
}

QString IXPFiles::GetFolder(qintptr hwnd, const QString& sTitle)
{
    return zw::prompts().chooseFolder(sTitle, zw::win::widgetOf(hwnd));
}

QString IXPFiles::GetCurrentDesktopPath(qint32 PID)
{
    return specialFolder(PID);
}

QString IXPFiles::GetSysPath()
{
    return systemFolder();
}

QString IXPFiles::GetTempDir()
{
    QString folder = QDir::tempPath();
    // When the temporary path is empty or not a folder, the folder holding moduleFileName(0) is
    // used instead.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QFileInfo(moduleFileName(0)).absolutePath();
    // The result always ends with a separator so a name can be appended directly, e.g. "/tmp"
    // gives "/tmp/".
    return folder.endsWith(PathSeparator) ? folder : folder + PathSeparator;
}

QString IXPFiles::GetTempFile(const QString& Prefix)
{
    QString prefix = Prefix;
    // Separators and NULs become underscores, so the prefix cannot reach another folder or cut the
    // native name short, e.g. "a/b" gives "a_b".
    prefix.replace(PathSeparator, QLatin1Char('_')).replace(QChar(0), QLatin1Char('_'));
    QByteArray pattern = QFile::encodeName(GetTempDir() + prefix + UniquePart + TemporaryFileSuffix);
    // The suffix length of 4 keeps ".tmp" fixed while mkstemps fills in the six X before it and
    // creates the file; on failure the result is empty.
    const int fd = ::mkstemps(pattern.data(), int(TemporaryFileSuffix.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    return QFile::decodeName(pattern);
}

QString IXPFiles::GetStringFromFile(const QString& FileName)
{
    const std::optional<QByteArray> bytes = zw::files::readWholeFile(FileName);
    // An unreadable file and an empty file both give an empty string.
    return bytes ? zw::ansi::toUnicode(*bytes) : QString();
}

QByteArray IXPFiles::RBinF(const QString& StrFilename)
{
    return zw::files::readWholeFile(StrFilename).value_or(QByteArray());
}

QString IXPFiles::GetFilenameOnly(const QString& sFile)
{
    return afterLastSeparator(sFile);
}

QString IXPFiles::ParseName(const QString& strPath)
{
    return afterLastSeparator(strPath);
}

QString IXPFiles::GetDosFileName(const QString& sFile)
{
    // The path must have a native form and exist; the result is the path without leading spaces,
    // e.g. "  /a b" gives "/a b".
    if (!zw::files::nativePath(sFile) || !QFileInfo::exists(sFile))
        return {};
    qsizetype start = 0;
    while (start < sFile.size() && sFile.at(start) == QLatin1Char(' '))
        ++start;
    return sFile.mid(start);
}

void IXPFiles::zGetFileStampInfo(const QString& FileName, QString& StrDate, QString& StrTime)
{
    // When no creation stamp can be read, both outputs keep whatever the caller passed in.
    if (const std::optional<StampTexts> stamp = readCreationStamp(FileName)) {
        StrDate = stamp->date;
        StrTime = stamp->time;
    }
}

void IXPFiles::zSetFileStampInfo(const QString& FileName, const QString& StrDate, const QString& StrTime)
{
    writeFileStamp(FileName, StrDate, StrTime);
}

void IXPFiles::zRemoveFileInUsed(const QString& IpFileName)
{
    const std::optional<QByteArray> native = zw::files::nativePath(IpFileName);
    // Directories are left alone, and the caller gets no result either way.
    if (native && !QFileInfo(IpFileName).isDir())
        ::unlink(native->constData());
}

bool IXPFiles::GetKeyValue(qint64 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal)
{
    const std::optional<RegistryValue> value = readRegistryValue(KeyRoot, KeyName, SubKeyRef);
    // KeyVal is cleared when the value is missing, and the return value tells a missing value from
    // an empty one.
    KeyVal = value ? registryText(*value) : QString();
    return value.has_value();
}

QString IXPFiles::pvRegGetKeyValue(qint64 lKeyRoot, const QString& sKeyName, const QString& sValueName)
{
    return registryString(lKeyRoot, sKeyName, sValueName);
}

void IXPFiles::SetStringValue(qint64 Ipmain, const QString& SubKey, const QString& Entry, const QString& Value)
{
    // create opens the key or makes it; when that fails nothing is written.
    if (std::optional<RegistryKey> key = RegistryKey::create(quint32(Ipmain), SubKey))
        key->setString(Entry, Value);
}

void IXPFiles::SetDwordValue(qint64 Ipmain, const QString& SubKey, const QString& Entry, qint32 Value)
{
    // The bits are kept, so -1 is stored as 0xFFFFFFFF, which registryText reads back as "-1".
    if (std::optional<RegistryKey> key = RegistryKey::create(quint32(Ipmain), SubKey))
        key->setDword(Entry, quint32(Value));
}

bool IXPFiles::DeleteKey(qint64 ClassRoot, const QString& Key)
{
    std::optional<RegistryKey> key = RegistryKey::open(quint32(ClassRoot), Key);
    // Only a key without subkeys is removed; one that has them is kept and false is returned.
    return key && !key->hasSubkeys() && key->remove();
}

QString IXPFiles::GetLastSetting(const QString& AppName, const QVariant& Index)
{
    // The MySql and MsSql accessors share one pair of helpers and differ only in the group passed.
    return readConnectionSetting(ConnectionGroup::MySql, AppName, Index);
}

void IXPFiles::SetMySetting(const QString& AppName, const QVariant& Index, const QString& Value)
{
    writeConnectionSetting(ConnectionGroup::MySql, AppName, Index, Value);
}

QString IXPFiles::fGetMSSQLSetting(const QString& AppName, const QVariant& Index)
{
    return readConnectionSetting(ConnectionGroup::MsSql, AppName, Index);
}

void IXPFiles::fSetMSSQLSetting(const QString& AppName, const QVariant& Index, const QVariant& Value)
{
    // The value is stored as its string form.
    writeConnectionSetting(ConnectionGroup::MsSql, AppName, Index, Value.toString());
}

QString IXPFiles::GetMySQLConnStr(const QString& AppName)
{
    return mySqlConnectionString(AppName);
}

QString IXPFiles::fGetMSSQLConnStr(const QString& AppName)
{
    return msSqlConnectionString(AppName);
}

QString IXPFiles::Get_UserName()
{
    return userName();
}

QString IXPFiles::GetCommName()
{
    return QSysInfo::machineHostName();
}

QString IXPFiles::GetModuleName(qintptr hInst)
{
    return moduleFileName(hInst);
}

qintptr IXPFiles::GetCurrentSystemHlml()
{
    // The handle comes from the shared SystemImageList instance, not from this object.
    return SystemImageList::instance().handle();
}

qint32 IXPFiles::OsVersion()
{
    std::unordered_map<const IXPFiles*, qint32>& versions = versionsRead();
    if (const auto found = versions.find(this); found != versions.end())
        return found->second;
    const qint32 version = kernelVersion();
    // A zero result is not stored.
    if (version != 0)
        versions.emplace(this, version);
    return version;
}

bool IXPFiles::IsNT() const
{
    return true;
}

bool IXPFiles::Online()
{
    return online();
}

bool IXPFiles::ViaLAN()
{
    return connectionFlags() & ConnectedViaLan;
}

bool IXPFiles::ViaModem()
{
    return connectionFlags() & ConnectedViaModem;
}

qint16 IXPFiles::WinSockError(qint32 lParam)
{
    // For lParam 0x00050003 the error is 5 and the event (below) is 3; 0xFFFF0000 gives error -1
    // through the signed 16-bit cast.
    return qint16(quint16(quint32(lParam) >> LowWordBits));
}

qint16 IXPFiles::WinSockEvent(qint32 lParam)
{
    return qint16(quint16(quint32(lParam) & LowWordMask));
}

QString IXPFiles::HostNameToIP(const QString& Hostname)
{
    return hostAddress(Hostname);
}

qint32 IXPFiles::lFileSize(const QString& FileName)
{
    const zw::files::RegularFile file(FileName);
    // Files that cannot be opened and sizes above INT_MAX both give -1, so every size returned
    // fits in qint32.
    if (!file.isOpen() || file.size() > INT_MAX)
        return -1;
    return qint32(file.size());
}

void IXPFiles::StartSysInfo()
{
    const QString program = systemInformationProgram();
    // The program is started detached and not waited for; when none is found nothing happens.
    if (!program.isEmpty())
        QProcess::startDetached(program, {});
}

qint16 IXPFiles::DLLRegisterService(const QString& FileLocation, bool Register)
{
    // The registration result is narrowed to 16 bits.
    return qint16(runSelfRegistration(FileLocation, Register, RegistrationTimeout));
}
