/*
 * Answers the utility layer's questions about the host: user name, module paths, kernel version,
 * network state, name resolution, well-known folders and a list of drives. Most functions call one
 * C library or Qt facility and map failure to an empty string, 0 or false. driveList also
 * registers each record's icon name with SystemImageList, so calling it can grow that list.
 */
#include "util/SystemInformation.h"

#include "util/SystemImageList.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <dlfcn.h>
#include <link.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace zw::util {
namespace {

// kernelVersion packs major and minor into one number with this factor.
constexpr int VersionShift = 256;
// A passwd entry needing more room than this fails, and userName falls back to the environment.
constexpr size_t UserBufferSize = 4096;
const QString ComputerName = QStringLiteral("Computer");
const QString FolderIconName = QStringLiteral("folder");
const QString ComputerIconName = QStringLiteral("computer");
const QString DriveIconName = QStringLiteral("drive-harddisk");

// The shell's special folder numbers this platform has a place for: the XDG
// user folders, the desktop's application menu and autostart folders, and the
// user's configuration, data and cache folders.
struct SpecialFolder {
    int id;
    QStandardPaths::StandardLocation location;
    const char* below = nullptr; // a subfolder of the location
};

// Searched linearly by id. Several ids share a location, and an id not listed makes specialFolder
// return empty.
constexpr std::array<SpecialFolder, 17> SpecialFolders{{
    {0x00, QStandardPaths::DesktopLocation},                    // desktop
    {0x02, QStandardPaths::ApplicationsLocation},               // start menu programs
    {0x05, QStandardPaths::DocumentsLocation},                  // personal documents
    {0x07, QStandardPaths::GenericConfigLocation, "autostart"}, // startup
    {0x0B, QStandardPaths::ApplicationsLocation},               // start menu
    {0x0D, QStandardPaths::MusicLocation},                      // music
    {0x0E, QStandardPaths::MoviesLocation},                     // videos
    {0x10, QStandardPaths::DesktopLocation},                    // desktop folder
    {0x14, QStandardPaths::FontsLocation},                      // fonts
    {0x15, QStandardPaths::TemplatesLocation},                  // templates
    {0x1A, QStandardPaths::GenericConfigLocation},              // application data
    {0x1C, QStandardPaths::GenericDataLocation},                // local application data
    {0x20, QStandardPaths::GenericCacheLocation},               // internet cache
    {0x21, QStandardPaths::GenericCacheLocation},               // cookies
    {0x27, QStandardPaths::PicturesLocation},                   // pictures
    {0x28, QStandardPaths::HomeLocation},                       // profile
    {0x2E, QStandardPaths::PublicShareLocation},                // all users' documents
}};
// Checked before the table and answered by systemFolder.
constexpr int SystemFolderId = 37;

// Fields are joined with '*'. The icon field is the index SystemImageList hands out, adding the
// name on first use.
QString driveRecord(const QString& name, const QString& path, const QString& iconName)
{
    return name + QLatin1Char('*') + path + QLatin1Char('*') + QString::number(SystemImageList::instance().indexOf(iconName));
}

// Roots such as "/" keep their single slash, while "/home" becomes "/home/".
QString withSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// '*' and '|' separate fields and records in driveList, so a value holding either would split the
// list wrongly.
bool fitsRecord(const QString& text)
{
    return !text.contains(QLatin1Char('*')) && !text.contains(QLatin1Char('|'));
}

} // namespace

QString userName()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(UserBufferSize);
    // A non-zero result covers both failure and a buffer that is too small; found stays null when
    // the user has no entry.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

QString moduleFileName(qintptr handle)
{
    // The program itself is read through the proc link, resolved to its canonical target.
    if (handle == 0)
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // Opening null gives the main program's handle, used only to reach the loader's link map.
    void* self = ::dlopen(nullptr, RTLD_NOW);
    link_map* map = nullptr;
    if (!self || ::dlinfo(self, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        if (self)
            ::dlclose(self);
        return {};
    }
    ::dlclose(self);
    // Rewinds to the list head, so every loaded module is compared whichever entry dlinfo
    // returned.
    while (map->l_prev)
        map = map->l_prev;
    // Only modules in the loader's own list are looked at: the handle itself is never followed.
    for (; map; map = map->l_next) {
        // A module matches when the handle equals either its link_map address or its l_addr load
        // offset.
        if (reinterpret_cast<qintptr>(map) != handle && qintptr(map->l_addr) != handle)
            continue;
        // An entry with an empty name is answered by the handle-0 case, giving the program's own
        // path.
        if (!map->l_name || !map->l_name[0])
            return moduleFileName(0);
        return QFile::decodeName(map->l_name);
    }
    return {};
}

qint32 kernelVersion()
{
    struct utsname names {};
    if (::uname(&names) != 0)
        return 0;
    // Example "5.15.0-91-generic": parts "5" and "15" give 15 + 256 × 5 = 1295. Taking the section
    // before '-' lets "6.1-rc3" still read minor 1.
    const QStringList parts = QString::fromLatin1(names.release).split(QLatin1Char('.'));
    if (parts.size() < 2)
        return 0;
    bool majorOk = false;
    bool minorOk = false;
    const int major = parts.at(0).toInt(&majorOk);
    const int minor = parts.at(1).section(QLatin1Char('-'), 0, 0).toInt(&minorOk);
    return majorOk && minorOk ? minor + VersionShift * major : 0;
}

quint32 connectionFlags()
{
    quint32 flags = 0;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto state = interface.flags();
        // Interfaces that are down, not running or loopback are skipped.
        if (!(state & QNetworkInterface::IsUp) || !(state & QNetworkInterface::IsRunning)
            || (state & QNetworkInterface::IsLoopBack))
            continue;
        const QList<QNetworkAddressEntry> addresses = interface.addressEntries();
        // An interface counts only with at least one address that is neither link-local nor
        // loopback, so one with only link-local addresses adds no flag.
        const bool routable = std::any_of(addresses.begin(), addresses.end(), [](const QNetworkAddressEntry& entry) {
            return !entry.ip().isLinkLocal() && !entry.ip().isLoopback();
        });
        if (!routable)
            continue;
        // Point-to-point protocol interfaces count as modem and any other kind as LAN; several
        // interfaces can set both bits.
        flags |= interface.type() == QNetworkInterface::Ppp ? ConnectedViaModem : ConnectedViaLan;
    }
    return flags;
}

bool online()
{
    // A reachability backend is loaded only while none exists. When loading fails or the backend
    // reports Unknown, the interface scan decides.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (const QNetworkInformation* information = QNetworkInformation::instance()) {
        const auto reachability = information->reachability();
        if (reachability != QNetworkInformation::Reachability::Unknown)
            return reachability == QNetworkInformation::Reachability::Online;
    }
    return connectionFlags() != 0;
}

QString hostAddress(const QString& hostName)
{
    const QByteArray name = hostName.toUtf8();
    // An embedded NUL would cut the C string short and look up a different name.
    if (name.isEmpty() || name.contains('\0'))
        return {};
    struct addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return {};
    QString first6;
    QString first4;
    char text[INET6_ADDRSTRLEN] = {};
    // Stops at the first IPv4 entry and remembers the first IPv6 entry as a fallback; the buffer
    // is sized for the longer IPv6 form.
    for (const addrinfo* entry = found; entry && first4.isEmpty(); entry = entry->ai_next) {
        if (entry->ai_family == AF_INET
            && ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr, text, sizeof text))
            first4 = QString::fromLatin1(text);
        else if (entry->ai_family == AF_INET6 && first6.isEmpty()
                 && ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr, text,
                                sizeof text))
            first6 = QString::fromLatin1(text);
    }
    ::freeaddrinfo(found);
    return first4.isEmpty() ? first6 : first4;
}

QString systemFolder()
{
    Dl_info info {};
    // getaddrinfo lies in the C library, so dladdr names that shared object and its folder is
    // returned.
    if (::dladdr(reinterpret_cast<void*>(&::getaddrinfo), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

QString specialFolder(int folderId)
{
    if (folderId == SystemFolderId)
        return systemFolder();
    for (const SpecialFolder& folder : SpecialFolders)
        if (folder.id == folderId) {
            const QString location = QStandardPaths::writableLocation(folder.location);
            // The subfolder is appended only when the location is known, so an unknown location
            // stays empty rather than becoming a bare relative name.
            return folder.below && !location.isEmpty() ? location + QLatin1Char('/') + QLatin1String(folder.below)
                                                       : location;
        }
    return {};
}

QString driveList()
{
    QStringList records;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    records.append(driveRecord(QStandardPaths::displayName(QStandardPaths::DocumentsLocation),
                               withSeparator(documents), FolderIconName));
    // The computer record has a fixed name and the path "Computer/".
    records.append(driveRecord(ComputerName, ComputerName + QLatin1Char('/'), ComputerIconName));
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    // Sorting by root path gives the volume records a fixed order.
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo& volume : volumes) {
        const QString path = withSeparator(volume.rootPath());
        // Volumes whose name or path holds a separator are left out; the two fixed records above
        // are not checked.
        if (fitsRecord(volume.displayName()) && fitsRecord(path))
            records.append(driveRecord(volume.displayName(), path, DriveIconName));
    }
    return records.join(QLatin1Char('|'));
}

} // namespace zw::util
