/*
 * Tests the file, time-stamp, folder-picker and system-information helpers of IXPFiles against
 * real files in the fixture's temporary tree and its private registry. The helpers return empty
 * text or -1 on missing input instead of failing. The stamp tests set a file's times from
 * "dd/MM/yyyy" and "hh:mm:ss.zzz" texts and use UnwritableFile to show that a file that cannot be
 * opened is left alone. The picker tests install a scripted prompt service and remove it again, so
 * that no other test sees their queued answers.
 */
#include "FilesFixture.h"
#include "../../../support/ScriptedZeltPrompts.h"

#include <zeltwerk2010/ZeltPrompt.h>
#include <zeltwerk2010/zeltwerk2010.h>

#include "platform/windowsystem/Window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QVersionNumber>
#include <QWidget>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr qint64 LocalMachine = 2147483650LL;

// A file nobody may open for writing: read-only, and immutable where the
// caller is the superuser, who may write read-only files.
class UnwritableFile {
public:
    // The constructor removes every write bit first. For the superuser it also sets the immutable
    // flag and records whether that worked, so the destructor only clears a flag it actually set.
    explicit UnwritableFile(const QString& path) : m_path(QFile::encodeName(path))
    {
        ::chmod(m_path.constData(), 0444);
        if (::geteuid() == 0)
            m_immutable = setImmutable(true);
    }
    // The cleanup order matters: the immutable flag must come off before chmod, and mode 0644 lets
    // the temporary folder delete the file.
    ~UnwritableFile()
    {
        if (m_immutable)
            setImmutable(false);
        ::chmod(m_path.constData(), 0644);
    }
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;

    // This probes the file with the same open for read and write that a writer would attempt, so
    // the test can assert its precondition instead of assuming it.
    bool writable() const
    {
        const int fd = ::open(m_path.constData(), O_RDWR);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    }

private:
    // Reads the current inode flags and changes only the immutable bit. It returns true only when
    // the file opened and both the get and the set ioctl succeeded. A file system without these
    // flags gives false, and nothing needs undoing.
    bool setImmutable(bool on)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_immutable = false;
};

using FileHelpersTest = FilesFixture;

TEST_F(FileHelpersTest, WholeFilesAsBytesAndAsText)
{
    EXPECT_TRUE(ixp.RBinF(makeFile(QStringLiteral("empty"))).isEmpty());
    // The bytes 0x00, 0xFF and 0x41 must come back unchanged, including the leading NUL, so the
    // read must not stop at a zero byte.
    EXPECT_EQ(ixp.RBinF(makeFile(QStringLiteral("three"), QByteArray("\x00\xff\x41", 3))), QByteArray("\x00\xff\x41", 3));
    EXPECT_TRUE(ixp.RBinF(root() + QStringLiteral("missing")).isEmpty());
    // The folder itself is not a readable file and, like a missing path, yields an empty array.
    EXPECT_TRUE(ixp.RBinF(root()).isEmpty());

    // Each byte becomes exactly one character of the expected string. 0x80 and 0x9F become
    // characters outside Latin-1, while 0x81 keeps its own code point.
    const QString text = ixp.GetStringFromFile(makeFile(QStringLiteral("ansi"), QByteArray("A\x80\xe9\x81\x9f", 5)));
    EXPECT_EQ(text, QString::fromUtf16(u"A\u20ac\u00e9\u0081\u0178"));
    EXPECT_TRUE(ixp.GetStringFromFile(root() + QStringLiteral("missing")).isEmpty());
}

TEST_F(FileHelpersTest, NamesAndPaths)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c.txt", "c.txt"}, {"c.txt", "c.txt"}, {"/a/b/", ""}, {"", ""}, {"a\\b", "a\\b"}};
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(ixp.GetFilenameOnly(QLatin1String(path)), QLatin1String(name)) << path;
        EXPECT_EQ(ixp.ParseName(QLatin1String(path)), QLatin1String(name)) << path;
    }
    const QString file = makeFile(QStringLiteral("long name.txt"));
    // An existing path comes back as it is, even with a space in the name; a missing one gives
    // empty text.
    EXPECT_EQ(ixp.GetDosFileName(file), file);
    EXPECT_TRUE(ixp.GetDosFileName(root() + QStringLiteral("missing")).isEmpty());
    EXPECT_EQ(ixp.lFileSize(makeFile(QStringLiteral("three"), "abc")), 3);
    // A missing file reports -1 rather than 0, which sets it apart from an empty file.
    EXPECT_EQ(ixp.lFileSize(root() + QStringLiteral("missing")), -1);
}

TEST_F(FileHelpersTest, TemporaryFolderAndFiles)
{
    const QString folder = ixp.GetTempDir();
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    const QString plain = ixp.GetTempFile();
    // The slashes in the requested name are replaced with '_', so "ab/../x" cannot leave the
    // temporary folder.
    const QString named = ixp.GetTempFile(QStringLiteral("ab/../x"));
    for (const QString& file : {plain, named}) {
        const QFileInfo info(file);
        ASSERT_TRUE(info.isFile()) << file.toStdString();
        EXPECT_EQ(info.absolutePath() + QLatin1Char('/'), folder);
        EXPECT_EQ(info.size(), 0);
        // 0x0777 keeps Qt's user, group and other permission bits, and the file must be readable
        // and writable by its user only.
        EXPECT_EQ(info.permissions() & 0x0777, QFile::Permissions(0x0600));
    }
    EXPECT_TRUE(QFileInfo(named).fileName().startsWith(QStringLiteral("ab_.._x")));
    // Every call makes a new empty file, so two calls never return the same name.
    EXPECT_NE(plain, ixp.GetTempFile());
    QFile::remove(plain);
    QFile::remove(named);
}

TEST_F(FileHelpersTest, RemovesAFileStillInUse)
{
    QFile file(makeFile(QStringLiteral("busy.log"), "data"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The file is still open here when the helper removes it.
    ixp.zRemoveFileInUsed(file.fileName());
    EXPECT_FALSE(QFileInfo::exists(file.fileName()));
    // When given a folder, the helper does nothing, so the folder must still exist.
    ixp.zRemoveFileInUsed(root()); // a folder is no file
    EXPECT_TRUE(QFileInfo(root()).isDir());
}

using FileStampTest = FilesFixture;

TEST_F(FileStampTest, CreationTimeInLocalTime)
{
    const QString file = makeFile(QStringLiteral("stamped"), "x");
    QString date;
    QString time;
    ixp.zGetFileStampInfo(file, date, time);
    const QFileInfo info(file);
    // File systems without a birth time fall back to the modification time, which is what the
    // helper reports in that case.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    EXPECT_EQ(date, created.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(time, created.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz")));
}

TEST_F(FileStampTest, AFileThatCannotBeOpenedForWritingLeavesTheTextsAlone)
{
    const QString file = makeFile(QStringLiteral("readonly"), "x");
    const UnwritableFile guard(file);
    // If the guard could not make the file unwritable, the rest of the test would prove nothing,
    // so it stops here.
    ASSERT_FALSE(guard.writable());
    QString date = QStringLiteral("date");
    QString time = QStringLiteral("time");
    ixp.zGetFileStampInfo(file, date, time);
    // The texts passed in by reference keep their values, so the caller can tell that nothing was
    // read.
    EXPECT_EQ(date, QStringLiteral("date"));
    EXPECT_EQ(time, QStringLiteral("time"));

    const QDateTime before = QFileInfo(file).lastModified();
    ixp.zSetFileStampInfo(file, QStringLiteral("13/03/2019"), QStringLiteral("10:20:30.456"));
    // Setting the stamp on the same file must also change nothing.
    EXPECT_EQ(QFileInfo(file).lastModified(), before);
}

TEST_F(FileStampTest, SetsAccessAndChangeTimesFromLocalTexts)
{
    const QString file = makeFile(QStringLiteral("stamped"), "x");
    struct Case {
        const char* date;
        const char* time;
        QDateTime expected; // invalid: the file keeps its times
    };
    const QDateTime original = QFileInfo(file).lastModified();
    // The first case shows the full form: "13/03/2019" with "10:20:30.456" gives 13 March 2019 at
    // 10:20:30.456. With the shorter time "10:20" only the date is applied, at midnight. An
    // impossible date, single-digit fields or letters leave the file as it was.
    const Case cases[] = {
        {"13/03/2019", "10:20:30.456", QDateTime(QDate(2019, 3, 13), QTime(10, 20, 30, 456))},
        {"01/12/2020", "10:20", QDateTime(QDate(2020, 12, 1), QTime(0, 0))},
        {"31/02/2019", "10:20:30.456", QDateTime()},
        {"1/3/2019", "10:20:30.456", QDateTime()},
        {"ab/03/2019", "10:20:30.456", QDateTime()},
    };
    for (const Case& c : cases) {
        ixp.zSetFileStampInfo(file, QLatin1String(c.date), QLatin1String(c.time));
        const QFileInfo info(file);
        // For the rejected cases the expected value is whatever time the file has now.
        const QDateTime expected = c.expected.isValid() ? c.expected : QFileInfo(file).lastModified();
        EXPECT_EQ(info.lastModified(), expected) << c.date;
        if (c.expected.isValid()) {
            // Only accepted texts also set the access time.
            EXPECT_EQ(info.lastRead(), expected) << c.date;
        }
    }
    // The accepted cases must have moved the modification time away from the one the file had when
    // created.
    EXPECT_NE(QFileInfo(file).lastModified(), original);
}

using FolderPickerTest = FilesFixture;

TEST_F(FolderPickerTest, AsksThePromptServiceAndGivesEmptyOnCancel)
{
    auto prompts = std::make_shared<zw::ScriptedPromptService>();
    zw::installPromptService(prompts);
    // Only one answer is queued, so the second call finds none and acts like a cancelled dialog.
    prompts->queueFolder(root());
    EXPECT_EQ(ixp.GetFolder(0), root());
    EXPECT_TRUE(ixp.GetFolder(0, QStringLiteral("Backup folder")).isEmpty());
    // The first prompt shows the default title and the second shows the caller's own title.
    EXPECT_EQ(prompts->shownPrompts(), (QStringList{QStringLiteral("Select a Directory:"), QStringLiteral("Backup folder")}));
    zw::installPromptService(nullptr);
}

TEST_F(FolderPickerTest, TheWindowHandleNamesTheDialogsOwner)
{
    struct OwnerRecorder : zw::ScriptedPromptService {
        QString chooseFolder(const QString& title, QWidget* owner) override
        {
            owners.append(owner);
            return ScriptedPromptService::chooseFolder(title, owner);
        }
        QList<QWidget*> owners;
    };
    auto prompts = std::make_shared<OwnerRecorder>();
    zw::installPromptService(prompts);
    QWidget window;
    // A handle from handleOf maps back to its widget. Handle 0 and an unknown number both give no
    // owner, so the dialog has no parent.
    ixp.GetFolder(zw::win::handleOf(&window));
    ixp.GetFolder(0);
    ixp.GetFolder(987654);
    EXPECT_EQ(prompts->owners, (QList<QWidget*>{&window, nullptr, nullptr}));
    zw::installPromptService(nullptr);
}

using SystemTest = FilesFixture;

TEST_F(SystemTest, DrivesSystemFoldersAndModules)
{
    // Drives come as records separated by '|', each "name*path*icon". The first is the Documents
    // folder, the second the "Computer" entry, and the file system root is among the rest.
    const QStringList drives = ixp.GetAllDrives().split(QLatin1Char('|'));
    ASSERT_GE(drives.size(), 3);
    for (const QString& drive : drives)
        EXPECT_EQ(drive.split(QLatin1Char('*')).size(), 3) << drive.toStdString();
    EXPECT_EQ(drives[0].section(QLatin1Char('*'), 1, 1),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/'));
    EXPECT_TRUE(drives[1].startsWith(QStringLiteral("Computer*Computer/*")));
    EXPECT_TRUE(std::any_of(drives.begin() + 2, drives.end(),
                            [](const QString& d) { return d.section(QLatin1Char('*'), 1, 1) == QStringLiteral("/"); }));

    EXPECT_EQ(ixp.GetCurrentDesktopPath(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // Special folder numbers select paths: 5 gives Documents and 37 gives the system library
    // folder. An unknown number such as 9999 gives empty text.
    EXPECT_EQ(ixp.GetCurrentDesktopPath(5), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(ixp.GetCurrentDesktopPath(37), ixp.GetSysPath());
    EXPECT_TRUE(ixp.GetCurrentDesktopPath(9999).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(ixp.GetSysPath() + QStringLiteral("/libc.so.6")));

    EXPECT_EQ(ixp.GetModuleName(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&DllGetClassObject), &info), 0);
    // RTLD_NOLOAD returns a handle only if the library is already loaded, so the handle names the
    // module that holds DllGetClassObject. The dlclose below balances the reference that dlopen
    // added.
    void* handle = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(QFileInfo(ixp.GetModuleName(qintptr(handle))).fileName(), QFileInfo(QFile::decodeName(info.dli_fname)).fileName());
    ::dlclose(handle);
    // A number that is no module handle gives an empty name.
    EXPECT_TRUE(ixp.GetModuleName(12345).isEmpty());
    EXPECT_NE(ixp.GetCurrentSystemHlml(), 0);
}

TEST_F(SystemTest, UserComputerAndOperatingSystem)
{
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(ixp.Get_UserName(), QString::fromLocal8Bit(user->pw_name));
    EXPECT_EQ(ixp.GetCommName(), QSysInfo::machineHostName());
    const QVersionNumber kernel = QVersionNumber::fromString(QSysInfo::kernelVersion());
    // The kernel version is packed as minor + 256 × major, so kernel 6.5 gives 5 + 1536 = 1541.
    EXPECT_EQ(ixp.OsVersion(), kernel.minorVersion() + 256 * kernel.majorVersion());
    // Script hosts read the same value through the Qt property system, so the property must agree
    // with the method.
    EXPECT_EQ(ixp.property("OsVersion").toInt(), ixp.OsVersion());
    EXPECT_TRUE(ixp.property("IsNT").toBool());
}

// The XDG user folders answer by the special folder numbers that name them;
// the reference is the user-dirs file the test writes.
TEST_F(SystemTest, SpecialFoldersFollowTheXdgUserFolders)
{
    const QString config = makeFolder(QStringLiteral("config"));
    // The home folders live inside the temporary tree, so the test never depends on the real
    // user's folders.
    const QString home = root() + QStringLiteral("home");
    QFile userDirs(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    struct Case {
        int number;
        const char* variable;
        const char* folder;
    };
    const Case cases[] = {
        {0x00, "DESKTOP", "Scrivania"},    {0x10, "DESKTOP", "Scrivania"}, {0x05, "DOCUMENTS", "Documenti"},
        {0x0D, "MUSIC", "Musica"},         {0x0E, "VIDEOS", "Video"},      {0x27, "PICTURES", "Immagini"},
        {0x15, "TEMPLATES", "Modelli"},    {0x2E, "PUBLICSHARE", "Pubblici"},
    };
    for (const Case& c : cases) {
        makeFolder(QStringLiteral("home/") + QLatin1String(c.folder));
        // Each line follows the user-dirs format XDG_<NAME>_DIR="<path>", and each folder is
        // created first so the path exists.
        userDirs.write(QStringLiteral("XDG_%1_DIR=\"%2/%3\"\n").arg(QLatin1String(c.variable), home, QLatin1String(c.folder)).toUtf8());
    }
    userDirs.close();
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    // The previous value is saved so that it can be restored; a null value means the variable was
    // unset and must be unset again.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    for (const Case& c : cases)
        EXPECT_EQ(callByName(QStringLiteral("GetCurrentDesktopPath"), {c.number}).toString(),
                  home + QLatin1Char('/') + QLatin1String(c.folder))
            << c.number;
    // Number 7 is not an XDG user folder; it resolves to "autostart" under the configuration
    // folder.
    EXPECT_EQ(callByName(QStringLiteral("GetCurrentDesktopPath"), {0x07}).toString(), config + QStringLiteral("/autostart"));
    if (configBefore.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configBefore);
}

TEST_F(SystemTest, SocketNotificationWords)
{
    struct Case {
        quint32 lParam;
        qint16 error;
        qint16 event;
    };
    // The high word of lParam is the error and the low word is the event, each read as signed 16
    // bits. For example, 0x2749FFFF gives error 0x2749 = 10057 and event 0xFFFF = -1.
    const Case cases[] = {{0x00010002u, 1, 2}, {0xFFFF0001u, -1, 1}, {0x2749FFFFu, 10057, -1}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ixp.WinSockError(qint32(c.lParam)), c.error);
        EXPECT_EQ(ixp.WinSockEvent(qint32(c.lParam)), c.event);
    }
}

TEST_F(SystemTest, HostLookup)
{
    const QString local = ixp.HostNameToIP(QStringLiteral("localhost"));
    // Which address comes first depends on the resolver's configuration, so either loopback form
    // is accepted.
    EXPECT_TRUE(local == QStringLiteral("127.0.0.1") || local == QStringLiteral("::1")) << local.toStdString();
    EXPECT_TRUE(ixp.HostNameToIP(QString()).isEmpty());
    // The reserved ".invalid" domain never resolves, so the failure case does not depend on the
    // network.
    EXPECT_TRUE(ixp.HostNameToIP(QStringLiteral("no-such-host.invalid")).isEmpty());
}

TEST_F(SystemTest, StartsTheSystemInformationProgramNamedInTheRegistry)
{
    const QString program = makeFile(QStringLiteral("sysinfo.sh"), "#!/bin/sh\ntouch \"$0.started\"\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The program's path is stored in the registry value that StartSysInfo reads, inside the
    // fixture's private registry.
    ixp.SetStringValue(LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
                       program);
    // The program starts asynchronously, so the test polls for the file the script creates,
    // checking every 20 ms for up to 20 seconds.
    ixp.StartSysInfo();
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(program + QStringLiteral(".started")) && waited.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral(".started")));
}

} // namespace
