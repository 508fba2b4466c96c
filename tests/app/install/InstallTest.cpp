// vantrelo installed with cmake --install into a prefix whose folders are
// read-only, as a system installation is for its users; and the choice of
// the data folder for each layout.
#include "../../support/FileBytes.h"

#include "../../support/AppFixture.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QDir>
#include <QProcess>
#include <QThread>

namespace {
constexpr int StartSeconds = 60;  // generous: the machine may be busy

// Every file below a folder, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDir root(folder);
    for (const QFileInfo& info : root.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir())
            for (const QString& inner : filesBelow(info.filePath()))
                files << info.fileName() + '/' + inner;
        else
            files << info.fileName();
    }
    return files;
}

void makeReadOnly(const QString& folder)
{
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), folder});
}

void makeWritable(const QString& folder)
{
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), folder});
}
}  // namespace

class Install : public AppFixture {
protected:
    ~Install() override
    {
        for (const QString& folder : m_readOnly)
            makeWritable(folder);
    }

    // Runs the program until the settings show start number `starts` (and, when
    // given, its log holds `logLine`), then ends it.
    void runUntilStarted(const QString& program, const QString& userData, int starts, const QByteArray& logLine = {})
    {
        QProcess vantrelo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), userData);
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("it_IT.UTF-8"));
        vantrelo.setProcessEnvironment(environment);
        vantrelo.start(program, {});
        ASSERT_TRUE(vantrelo.waitForStarted());
        const QString database = userData + QStringLiteral("/vantrelo/vantrelo.db3");
        QDeadlineTimer deadline(StartSeconds * 1000);
        const auto ready = [&] {
            return scalar(database, "select value from settings where mnemocode = 'NUMERLAN'") == QString::number(starts)
                && (logLine.isEmpty() || readFile(userData + QStringLiteral("/vantrelo/socievo20.log")).contains(logLine));
        };
        while (!deadline.hasExpired() && vantrelo.state() == QProcess::Running && !ready())
            QThread::msleep(100);
        EXPECT_EQ(vantrelo.state(), QProcess::Running) << vantrelo.readAllStandardError().toStdString();
        vantrelo.kill();
        vantrelo.waitForFinished();
        ASSERT_EQ(scalar(database, "select value from settings where mnemocode = 'NUMERLAN'"), QString::number(starts));
    }

    QStringList m_readOnly;
};

TEST_F(Install, InstalledProgramKeepsItsDataInTheUsersDataFolder)
{
    QTemporaryDir prefix;
    const int installed = QProcess::execute(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(ZW_BUILD_DIR),
                                                                      QStringLiteral("--prefix"), prefix.path(),
                                                                      QStringLiteral("--component"), QStringLiteral("vantrelo")});
    ASSERT_EQ(installed, 0);
    const QStringList delivered = filesBelow(prefix.path());
    for (const char* file : {"bin/vantrelo", "share/vantrelo/vantrelo.db3", "share/applications/vantrelo.desktop",
                             "share/icons/hicolor/256x256/apps/vantrelo.png"})
        EXPECT_TRUE(delivered.contains(QLatin1String(file))) << file;
    EXPECT_TRUE(readFile(prefix.filePath("share/applications/vantrelo.desktop")).contains("\nIcon=vantrelo\n"));
    EXPECT_EQ(QImage(prefix.filePath("share/icons/hicolor/256x256/apps/vantrelo.png")).size(), QSize(256, 256));
    makeReadOnly(prefix.path());
    m_readOnly << prefix.path();

    // The first start copies the delivered database; the report script and
    // the log live beside it.
    QTemporaryDir userData;
    runUntilStarted(prefix.filePath("bin/vantrelo"), userData.path(), 2);
    const QString folder = userData.filePath("vantrelo/");
    ASSERT_TRUE(writeFile(folder + "nuovireport.sql", "update settings set value = 'ON' where mnemocode = 'LOGSTATUS'\r\n"));
    runUntilStarted(prefix.filePath("bin/vantrelo"), userData.path(), 3);  // runs the script
    runUntilStarted(prefix.filePath("bin/vantrelo"), userData.path(), 4, "frmSplash::Form_Activate");  // logs
    EXPECT_TRUE(readFile(folder + "socievo20.log").contains("frmSplash::Form_Activate"));
    EXPECT_EQ(filesBelow(prefix.path()), delivered) << "nothing is written where the program is installed";
}

TEST_F(Install, DataFolderFollowsTheLayout)
{
    QTemporaryDir root;
    const QString user = root.filePath("utente/vantrelo/");
    // Portable: everything next to the program.
    const QString portable = root.filePath("portatile/");
    QDir().mkpath(portable);
    ASSERT_TRUE(writeFile(portable + "vantrelo.db3", "portatile"));
    EXPECT_EQ(chooseDataDirectory(portable, user), portable);
    EXPECT_FALSE(QDir(user).exists());

    // The same folder made read-only: the user's copy of its database.
    makeReadOnly(portable);
    m_readOnly << portable;
    EXPECT_EQ(chooseDataDirectory(portable, user), user);
    EXPECT_EQ(readFile(user + "vantrelo.db3"), "portatile");
    EXPECT_TRUE(QFileInfo(user + "vantrelo.db3").isWritable());

    // A user's database is never replaced by the delivered one.
    ASSERT_TRUE(writeFile(user + "vantrelo.db3", "dati dell'utente"));
    EXPECT_EQ(chooseDataDirectory(portable, user), user);
    EXPECT_EQ(readFile(user + "vantrelo.db3"), "dati dell'utente");

    // Installed into a writable prefix: the database under share/vantrelo.
    const QString bin = root.filePath("prefisso/bin/");
    QDir().mkpath(bin);
    QDir().mkpath(root.filePath("prefisso/share/vantrelo"));
    ASSERT_TRUE(writeFile(root.filePath("prefisso/share/vantrelo/vantrelo.db3"), "consegnato"));
    const QString other = root.filePath("altro/vantrelo/");
    EXPECT_EQ(chooseDataDirectory(bin, other), other);
    EXPECT_EQ(readFile(other + "vantrelo.db3"), "consegnato");
    EXPECT_TRUE(QDir(bin).entryList(QDir::Files).isEmpty());
}
