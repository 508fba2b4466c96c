/*
 * Checks the logging and error-reporting layer. Trace lines and executed statements go to a log
 * file only when the log status is exactly "ON". Each log line carries a bracketed date and time,
 * ends with CR LF and is written in the 8-bit code page. A failure caught by runReported or inside
 * a helper becomes one message through the fixture's scripted prompt service, worded in Italian or
 * English according to the owner's ReportWording. The fixture's prompts object records every
 * message shown and can queue answers, and logBytes reads the raw log back.
 */
#include "../../support/AppFixture.h"

#include "core/Ansi.h"

#include <QDir>
#include <QRegularExpression>

class Diagnostics : public AppFixture {};

TEST_F(Diagnostics, LogLinesHaveDateTimeAndCrLfOnlyWhenExactlyOn)
{
    // The status "on", "OFF" and an empty status all leave the log unwritten, because the
    // comparison is case sensitive and only the exact text "ON" turns logging on. logExists
    // confirms that no file was created for any of them.
    for (const char* status : {"on", "OFF", ""}) {
        gLogStatus = status;
        traceProcedure("frmMain", "cmdBackup_Click");
        addToLog("Executing: x");
        EXPECT_FALSE(logExists()) << status;
    }
    gLogStatus = "ON";
    traceProcedure("frmMain", "cmdBackup_Click");
    // traceProcedure stores the current procedure as "form::procedure", and the same text becomes
    // the first log line.
    EXPECT_EQ(gCurrentProcedure, "frmMain::cmdBackup_Click");
    addToLog(QString::fromUtf8("Executing: update t set a='perch\xC3\xA8'"));
    const QByteArray log = logBytes();
    // The pattern allows exactly two lines, each starting with a "[dd/mm/yyyy - hh:mm:ss]" stamp
    // and ending with CR LF. The dot matches the single accented byte, because the log is read
    // back as Latin-1 here.
    const QRegularExpression format(R"(^\[\d\d/\d\d/\d{4} - \d\d:\d\d:\d\d\] frmMain::cmdBackup_Click\r\n)"
                                    R"(\[\d\d/\d\d/\d{4} - \d\d:\d\d:\d\d\] Executing: update t set a='perch.'\r\n$)");
    EXPECT_TRUE(format.match(QString::fromLatin1(log)).hasMatch()) << log.constData();
    EXPECT_TRUE(log.contains("perch\xE8'"));  // written in the 8-bit code page
}

TEST_F(Diagnostics, QueriesAreLoggedAfterTheyRanAndFailuresAreNot)
{
    gLogStatus = "ON";
    OpenDb();
    gRsOpen("select 1 as uno");
    // A query on a missing table never gets an "Opening Recordset" line, since that line is
    // written only after the statement ran. Its failure is reported instead, and the report is
    // itself logged as "Showing message".
    gRsOpen("select * from assente");
    const QByteArray log = logBytes();
    EXPECT_TRUE(log.contains("] basGeneral::OpenDb\r\n"));
    EXPECT_TRUE(log.contains("] Opening Recordset: select 1 as uno\r\n"));
    EXPECT_FALSE(log.contains("Opening Recordset: select * from assente"));
    // Exactly one message is logged: the failing gRsOpen reports once, and the query that succeeds
    // shows nothing.
    EXPECT_EQ(log.count("Showing message: "), 1);
    EXPECT_TRUE(log.contains("Showing message: Errore n. 1 (no such table: assente) nalla procedura gRsOpen del Modulo basGeneral\r\n"));
}

TEST_F(Diagnostics, ReportWordings)
{
    // The wording chooses both language and noun. Modulo and Form give the Italian text, while
    // MainForm and PrintModule give the English one with "Form" or "Modulo" as the noun.
    struct Case { ProcedureOwner owner; const char* text; };
    const Case cases[] = {
        {{"basGeneral", ReportWording::Modulo}, "Errore n. 5 (Boom) nalla procedura P del Modulo basGeneral"},
        {{"frmSplash", ReportWording::Form}, "Errore n. 5 (Boom) nalla procedura P del Form frmSplash"},
        {{"frmMain", ReportWording::MainForm}, "Error 5 (Boom) in procedure P of Form frmMain"},
        {{"basPrintPreview", ReportWording::PrintModule}, "Error 5 (Boom) in procedure P of Modulo basPrintPreview"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorReportText(c.owner, "P", 5, "Boom"), c.text);
}

TEST_F(Diagnostics, FailingProcedureReportsOnceAndReturnsEmptyValue)
{
    const ProcedureOwner owner{"frmProva", ReportWording::Form};
    // The procedure throws, so runReported shows one report and returns a value-initialised int,
    // which is 0 here.
    const int result = runReported(owner, "cmdOk_Click", []() -> int { throw AppError(13, "Tipo non corrispondente"); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(prompts->messages(), QStringList{"Errore n. 13 (Tipo non corrispondente) nalla procedura cmdOk_Click del Form frmProva"});

    gErrorTrapping = false;  // unarmed: the failure travels to the caller
    EXPECT_THROW(runReported(owner, "x", [] { throw AppError(5, "x"); }), AppError);
    // Arming::Always catches and reports the failure even though gErrorTrapping is off.
    EXPECT_NO_THROW(runReported(owner, "y", [] { throw AppError(5, "y"); }, Arming::Always));
}

TEST_F(Diagnostics, UnwritableLogIsReportedOnceWithoutFeedingOnItself)
{
    QDir(m_dir.path()).mkdir("socievo20.log");  // the log cannot be opened
    gLogStatus = "ON";
    traceProcedure("frmMain", "cmdInfo_Click");
    addToLog("Executing: x");
    // The message box runs after the log failure and is recorded as the second message.
    MyMsgBox("Fatto", 64, "Vantrelo");
    traceProcedure("frmMain", "cmdBackup_Click");
    ASSERT_EQ(prompts->messages().size(), 2);  // the report, then "Fatto": the log is given up for the run
    // After the failure isLogOn is false, so the later traceProcedure neither opens the file again
    // nor reports a second time.
    EXPECT_FALSE(isLogOn());
    // Error 75 is attributed to addToLog in basGeneralCustom, the procedure that failed to open
    // the path.
    EXPECT_EQ(prompts->messages()[0],
              "Errore n. 75 (Errore di accesso al percorso/file) nalla procedura addToLog del Modulo basGeneralCustom");
}

namespace {
// Records the message as the scripted service does, then throws, so MyMsgBox's own error handling
// runs.
class FailingPrompts : public ScriptedPromptService {
public:
    int messageBox(const QString& prompt, int style, const QString& title) override
    {
        ScriptedPromptService::messageBox(prompt, style, title);
        throw AppError(5, "nessuna finestra");
    }
};
}  // namespace

TEST_F(Diagnostics, FailingMessageBoxTriesToReportItselfOnce)
{
    auto failing = std::make_unique<FailingPrompts>();
    FailingPrompts* seen = failing.get();
    setPromptService(std::move(failing));
    // MyMsgBox returns 0 after the failure. The two recorded messages are the original prompt and
    // the report of its failure. That report box throws too, but it is not reported a third time.
    EXPECT_EQ(MyMsgBox("Ciao", 64, "Vantrelo"), 0);
    ASSERT_EQ(seen->messages().size(), 2);
    EXPECT_EQ(seen->messages()[1], "Errore n. 5 (nessuna finestra) nalla procedura MyMsgBox del Modulo basRegistering");
}

TEST_F(Diagnostics, QuestionsReturnTheButtonPressed)
{
    // Answers are queued and taken in order by question boxes. Style 4 asks yes or no and returns
    // the scripted button codes 6 and 7.
    prompts->answer(6);
    prompts->answer(7);
    EXPECT_EQ(MyMsgBox("Eliminare?", 4, "Vantrelo"), 6);
    EXPECT_EQ(MyMsgBox("Eliminare?", 4, "Vantrelo"), 7);
    // An information box of style 64 returns 1 here, with no queued answer left.
    EXPECT_EQ(MyMsgBox("Fatto", 64, "Vantrelo"), 1);
    EXPECT_EQ(prompts->prompts()[0].style, 4);
}

// toAnsi maps each character to its byte in the 8-bit code page, and fromAnsi restores the text. A
// character the code page lacks becomes "?" and cannot make the round trip.
TEST(Ansi, RoundTripsTheCodePage)
{
    const QString text = QString::fromUtf8("\xE2\x82\xAC \xC3\xA0\xC3\xA8 \xE2\x80\x9C");  // euro sign, accents, quote
    EXPECT_EQ(toAnsi(text), QByteArray("\x80 \xE0\xE8 \x93"));
    EXPECT_EQ(fromAnsi(toAnsi(text)), text);
    EXPECT_EQ(toAnsi(QString::fromUtf8("\xE4\xB8\xAD")), "?");  // outside the code page
}
