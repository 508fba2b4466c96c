#include "ShellFixture.h"

#include "core/AppGlobals.h"
#include "lists/controls/ZeltXPProgressBar.h"
#include "shell/frmSplash.h"

#include <QApplication>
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
        QObject::connect(&splash, &frmSplash::startupFinished, [&] {
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a stuck sequence fails instead of hanging
        splash.show();
        loop.exec();
        EXPECT_FALSE(splash.isVisible());
        EXPECT_FALSE(splash.progressBar()->isAnimating());
        return finished;
    }
};

TEST_F(Startup, SequenceReadsSettingsUpgradesAndHandsOver)
{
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

TEST_F(Startup, LogOnWritesTraceAndStatements)
{
    sql("update settings set value='ON' where mnemocode='LOGSTATUS'");
    ASSERT_TRUE(runSplash());
    const QByteArray log = logBytes();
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
    sql("update settings set value='on' where mnemocode='LOGSTATUS'");
    ASSERT_TRUE(runSplash());
    EXPECT_FALSE(logExists());
}

TEST_F(Startup, UnusablePrintSizeFallsBackToDefault)
{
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
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(global - splash.pos()), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&splash, &event);
    };
    send(QEvent::MouseButtonPress, {110, 110}, Qt::LeftButton);
    send(QEvent::MouseMove, {150, 130}, Qt::LeftButton);
    EXPECT_EQ(splash.pos(), QPoint(140, 120));
    send(QEvent::MouseButtonRelease, {150, 130}, Qt::NoButton);
    send(QEvent::MouseMove, {300, 300}, Qt::NoButton);
    EXPECT_EQ(splash.pos(), QPoint(140, 120));  // released: no longer follows
}
