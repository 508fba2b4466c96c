/*
 * Exercises program startup: the splash sequence that reads settings, upgrades the database and
 * turns the log on, the dragging of the splash, and the refusal of database files the program
 * cannot use. The Startup tests run on the delivered database that ShellFixture loads.
 * UnusableDatabase starts from the bare fixture and writes or locks the file itself before calling
 * VantreloApp::start. That call must then answer false with a single critical message.
 */
#include "ShellFixture.h"

#include "core/AppGlobals.h"
#include "lists/controls/ZeltXPProgressBar.h"
#include "shell/VantreloApp.h"
#include "shell/frmSplash.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

class Startup : public ShellFixture {
protected:
    // Shows the splash window and waits for the end of its sequence.
    bool runSplash()
    {
        frmSplash splash;
        bool finished = false;
        QEventLoop loop;
        // Quits the loop as soon as the sequence reports its end, so the test waits no longer than
        // the sequence takes.
        QObject::connect(&splash, &frmSplash::startupFinished, [&] {
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a stuck sequence fails instead of hanging
        splash.show();
        loop.exec();
        // Whichever way the loop ended, the sequence must have hidden the splash and stopped its
        // progress bar.
        EXPECT_FALSE(splash.isVisible());
        EXPECT_FALSE(splash.progressBar()->isAnimating());
        // False means the timeout ended the loop, which the callers' ASSERT_TRUE turns into a
        // failure.
        return finished;
    }
};

TEST_F(Startup, SequenceReadsSettingsUpgradesAndHandsOver)
{
    // The globals start at values the sequence must overwrite, so each expectation below proves a
    // read rather than a leftover.
    gErrorTrapping = false;
    gPrintCharSize = 0;
    sql("update settings set value='9' where mnemocode='PRTCSIZE'");
    ASSERT_TRUE(runSplash());
    EXPECT_TRUE(gErrorTrapping);
    EXPECT_EQ(gLogStatus, "OFF");
    EXPECT_EQ(gPrintCharSize, 9);
    EXPECT_EQ(scalar("select value from settings where mnemocode='NUMERLAN'"), "2");
    EXPECT_EQ(scalar("select count(*) from settings"), "7");
    EXPECT_TRUE(prompts->prompts().empty());
    EXPECT_FALSE(logExists());
}

// A database without a table of the upgrade list is brought up to date
// before its settings are read: no error report, and the settings read are
// the upgraded ones.
TEST_F(Startup, DatabaseWithoutSettingsIsUpgradedBeforeTheyAreRead)
{
    // Dropping both tables leaves a database the upgrade must recreate. The default print size 7
    // shows the settings were read after the upgrade refilled them.
    sql("drop table settings; drop table MappatureImport;");
    gPrintCharSize = 0;
    ASSERT_TRUE(runSplash());
    EXPECT_TRUE(prompts->prompts().empty()) << prompts->messages().join("\n").toStdString();
    EXPECT_EQ(gLogStatus, "OFF");
    EXPECT_EQ(gPrintCharSize, 7);
    EXPECT_EQ(scalar("select count(*) from settings"), "7");
    EXPECT_EQ(scalar("select value from settings where mnemocode='NUMERLAN'"), "2");
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name = 'MappatureImport'"), "1");
}

TEST_F(Startup, LogOnWritesTraceAndStatements)
{
    sql("update settings set value='ON' where mnemocode='LOGSTATUS'");
    ASSERT_TRUE(runSplash());
    const QByteArray log = logBytes();
    // Each traced line begins after a closing bracket and ends with CR LF. The last two lines show
    // that the upgrade's statements are logged as they run.
    for (const char* line : {"] frmSplash::Form_Activate\r\n", "] basGeneral::AprieAggiornaDb\r\n",
                             "] basGeneralCustom::AggiornaDatabase\r\n",
                             "] Executing: create table settings (mnemocode text primary key, value text)\r\n",
                             "] Executing: ALTER TABLE Anagrafica ADD COLUMN ProvinciaNascita text\r\n"})
        EXPECT_TRUE(log.contains(line)) << line;
    // LOGSTATUS is read while the log is still off; PRTCSIZE right after it is logged.
    EXPECT_FALSE(log.contains("mnemocode='LOGSTATUS'"));
    EXPECT_TRUE(log.contains("] Opening Recordset: select value from settings where mnemocode='PRTCSIZE'\r\n"));
}

TEST_F(Startup, LowerCaseOnWritesNoLog)
{
    // Only the exact value ON turns logging on, because the comparison is case-sensitive.
    sql("update settings set value='on' where mnemocode='LOGSTATUS'");
    ASSERT_TRUE(runSplash());
    EXPECT_FALSE(logExists());
}

TEST_F(Startup, UnusablePrintSizeFallsBackToDefault)
{
    // A value that is not a number is dropped silently: there is no prompt, and the default 7 is
    // used.
    sql("update settings set value='grande' where mnemocode='PRTCSIZE'");
    gPrintCharSize = 0;
    ASSERT_TRUE(runSplash());
    EXPECT_EQ(gPrintCharSize, 7);
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(Startup, SplashFollowsTheMouseWhileDragged)
{
    frmSplash splash;
    splash.move(100, 100);
    // Builds each event at a global point, with the local position derived from the window's
    // current place, as a real drag would report it.
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(global - splash.pos()), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&splash, &event);
    };
    // The press at 110,110 is 10,10 inside the window at 100,100. Moving to 150,130 shifts the
    // window by 40,20 to 140,120, which keeps the grab point under the mouse.
    send(QEvent::MouseButtonPress, {110, 110}, Qt::LeftButton);
    send(QEvent::MouseMove, {150, 130}, Qt::LeftButton);
    EXPECT_EQ(splash.pos(), QPoint(140, 120));
    send(QEvent::MouseButtonRelease, {150, 130}, Qt::NoButton);
    send(QEvent::MouseMove, {300, 300}, Qt::NoButton);
    EXPECT_EQ(splash.pos(), QPoint(140, 120));  // released: no longer follows
}

TEST_F(Startup, UnwritableLogIsReportedOnceAndTheRunGoesOnWithoutIt)
{
    sql("update settings set value='ON' where mnemocode='LOGSTATUS'");
    // A folder under the log's file name makes every write to the log fail.
    QDir(m_dir.path()).mkdir("socievo20.log");  // the log cannot be written
    ASSERT_TRUE(runSplash());
    EXPECT_EQ(prompts->messages(),
              QStringList{"Errore n. 75 (Errore di accesso al percorso/file) nalla procedura addToLog del Modulo basGeneralCustom"});
    // After the one report, later database work and tracing, which would write to the log, must
    // stay silent.
    prompts->clear();
    OpenDb();
    gRsOpen("select * from Anagrafica");  // what a list does: no further message
    traceProcedure("frmGeneralGrid", "Form_Load");
    EXPECT_TRUE(prompts->messages().isEmpty());
}

// A database file the program cannot use: one message naming the file and
// the cause, no window, and the file exactly as it was.
class UnusableDatabase : public AppFixture {
protected:
    void write(const QByteArray& bytes)
    {
        QFile file(dbPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile file(dbPath());
        // A file that cannot be read comes back as the marker <missing>, so comparing before and
        // after still works when there is no file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // A delivered database with a few hundred movements, as bytes.
    QByteArray deliveredDatabase()
    {
        QFile schema(QStringLiteral(ZW_SOURCE_DIR "/app/data/schema.sql"));
        EXPECT_TRUE(schema.open(QIODevice::ReadOnly));
        sql(schema.readAll().constData());
        // One Anagrafica row and 2000 Pagamenti rows with long descriptions make the file span
        // many pages, large enough for the truncated-file case to cut through its data.
        sql("insert into Anagrafica (Cognome) values ('Banca Uno');"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
            "insert into Pagamenti (ANAGRAFICAID, Causale, Importo) select 1, printf('movimento %d con una causale lunga', i), i from n;");
        return bytes();
    }
    // Starts the program and checks the one message; the file must not change.
    void expectRefused(const char* cause)
    {
        const QByteArray before = bytes();
        // The folder listing is taken too, so any file the attempt creates beside the database
        // shows up as a difference.
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        VantreloApp program;
        EXPECT_FALSE(program.start()) << cause;
        ASSERT_EQ(prompts->prompts().size(), 1u) << prompts->messages().join('\n').toStdString();
        const auto& message = prompts->prompts()[0];
        EXPECT_EQ(message.text, QStringLiteral("Impossibile connettersi al database %1: %2.").arg(dbPath(), QString::fromUtf8(cause)));
        EXPECT_EQ(message.style, MsgBoxStyle::Critical);
        EXPECT_EQ(bytes(), before) << cause;
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), files);
        // No top-level window, the splash included, may be showing after a refusal.
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    }
};

TEST_F(UnusableDatabase, ZeroBytes)
{
    write("");
    expectRefused("il file è vuoto: non è un database");
}

TEST_F(UnusableDatabase, TextFile)
{
    write(QByteArray("Questo non è un database, solo un appunto.\r\n").repeated(40));
    expectRefused("il file non è un database");
}

TEST_F(UnusableDatabase, TruncatedFile)
{
    const QByteArray whole = deliveredDatabase();
    // The file must exceed eight 4096-byte pages, so that cutting it in half still leaves a
    // sizeable file that lacks part of its data.
    ASSERT_GT(whole.size(), 8 * 4096);
    write(whole.left(whole.size() / 2));
    expectRefused("il file è danneggiato o incompleto");
}

TEST_F(UnusableDatabase, WithoutTheBaseTables)
{
    // Creates a real SQLite database whose only table is settings. The message must list the four
    // tables it lacks.
    sql("create table settings (mnemocode text primary key, value text);");
    expectRefused("il file non contiene le tabelle Anagrafica, Pagamenti, TipologiaPersone, reportistica");
}

TEST_F(UnusableDatabase, LockedByAnotherProgram)
{
    deliveredDatabase();
    sqlite3* other = nullptr;
    // A second connection holds an exclusive transaction with an uncommitted delete while the
    // program starts. The rollback afterwards leaves the data untouched.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive; delete from Pagamenti;", nullptr, nullptr, nullptr), SQLITE_OK);
    expectRefused("il file è bloccato da un altro programma");
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(UnusableDatabase, ReadOnlyFileOrFolder)
{
    deliveredDatabase();
    const auto writable = QFile::permissions(dbPath());
    // Grants read permission only, to owner, group and others. The original permissions are
    // restored before the folder case.
    ASSERT_TRUE(QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    expectRefused("il file è in sola lettura");
    QFile::setPermissions(dbPath(), writable);

    // Clears the prompt from the file case so that expectRefused again sees exactly one.
    prompts->clear();
    const auto folder = QFile::permissions(m_dir.path());
    // The folder keeps read and search permission but loses write, so the file itself stays
    // writable while its folder does not.
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    expectRefused("la cartella del file è in sola lettura");
    QFile::setPermissions(m_dir.path(), folder);
}

TEST_F(UnusableDatabase, MissingFileIsNotCreated)
{
    VantreloApp program;
    EXPECT_FALSE(program.start());
    // The database path must still not exist afterwards, because starting never creates a missing
    // file.
    EXPECT_EQ(prompts->messages(), QStringList{QStringLiteral("Impossibile connettersi al database %1: il file non esiste.").arg(dbPath())});
    EXPECT_FALSE(QFile::exists(dbPath()));
}

TEST_F(UnusableDatabase, UsableFileStartsTheSplash)
{
    deliveredDatabase();
    VantreloApp program;
    EXPECT_TRUE(program.start());
    EXPECT_TRUE(prompts->prompts().empty());
}
