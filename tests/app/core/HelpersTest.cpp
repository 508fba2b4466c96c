/*
 * Checks the general helpers: string rewriting for SQL quoting and labels, date formatting for the
 * database, file checks and copies, browser launch, and the registry that creates dialogs by name.
 * Every test runs inside AppFixture. There, prompts records error reports, forms records the
 * dialogs shown, and path builds names inside the temporary directory m_dir. A helper that fails
 * does not throw to the test; it shows one report naming its procedure and module and returns an
 * empty result.
 */
#include "../../support/UrlRecorder.h"
#include "../../support/AppFixture.h"

#include "core/basRegistering.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QScreen>
#include <QUrl>

class Helpers : public AppFixture {};

TEST_F(Helpers, StringReplaceScansOnAfterEachReplacement)
{
    // After each match StringReplace resumes scanning past the inserted text. So "aaa" with "a"
    // replaced by "aa" makes three replacements and gives six letters, instead of growing without
    // end. Matching ignores case, as the SELECT case shows.
    struct Case { const char* source; const char* find; const char* replacement; const char* result; };
    const Case cases[] = {
        {"l'anno", "'", "''", "l''anno"},
        {"''", "'", "''", "''''"},
        {"SELECT Select", "select", "x", "x x"},   // case is ignored
        {"aaa", "a", "aa", "aaaaaa"},             // the replacement is not scanned again
        {"abc", "z", "y", "abc"},
        {"a  b", "  ", " ", "a b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringReplace(c.source, c.find, c.replacement), c.result) << c.source;
    // Pad doubles each apostrophe, so "''" becomes "''''", and it leaves text without apostrophes
    // unchanged.
    EXPECT_EQ(Pad("nessun apice"), "nessun apice");
    EXPECT_EQ(Pad("''"), "''''");
}

TEST_F(Helpers, PutTicksInQuotesListAndWritesItBack)
{
    struct Case { const char* list; const char* quoted; };
    // PutTicksIn splits on commas, drops the space after a comma, quotes each item and joins the
    // items with ", ". An empty list gives one empty item '', and an empty item between two commas
    // is kept.
    const Case cases[] = {
        {"a,b", "'a', 'b'"}, {"a, b", "'a', 'b'"}, {"x", "'x'"}, {"", "''"}, {"a,,b", "'a', '', 'b'"},
    };
    for (const Case& c : cases) {
        QString list = c.list;
        EXPECT_EQ(PutTicksIn(list), c.quoted) << c.list;
        // The argument is passed by reference and is overwritten with the quoted text, as well as
        // returned.
        EXPECT_EQ(list, c.quoted);
    }
}

TEST_F(Helpers, PuntoAndLabels)
{
    // Punto only turns commas into dots; existing dots stay, so thousands separators survive.
    EXPECT_EQ(Punto("1.234,56"), "1.234.56");
    struct Case { const char* name; const char* label; };
    // As these cases show, a space goes before a character that is neither lower case nor a digit
    // when it follows one that is. Runs of capitals such as IBAN stay together, and an underscore
    // also gets a space before it.
    const Case cases[] = {
        {"DataPagamento", "Data Pagamento"}, {"CodiceIBAN", "Codice IBAN"}, {"NoteAnagrafica", "Note Anagrafica"},
        {"IBAN", "IBAN"}, {"conto2Corrente", "conto2 Corrente"}, {"a_b", "a _b"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PutSpacesInLabels(c.name), c.label) << c.name;
}

TEST_F(Helpers, FormattaDataWritesDatabaseForm)
{
    // FormattaData accepts a date-time, a date, which gets midnight as its time, or text. Text is
    // read day first, so "05/02/2024" means 5 February.
    EXPECT_EQ(FormattaData(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))), "2024-12-31 23:59:59");
    EXPECT_EQ(FormattaData(QDate(2024, 3, 1)), "2024-03-01 00:00:00");
    EXPECT_EQ(FormattaData("05/02/2024"), "2024-02-05 00:00:00");  // day first in Italian
    // Text that is not a date gives an empty string and one report naming FormattaData.
    EXPECT_EQ(FormattaData("non una data"), "");
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_TRUE(prompts->messages()[0].endsWith("nalla procedura FormattaData del Modulo basRegistering"));
}

TEST_F(Helpers, FilesExistAndCopiesNeverReplace)
{
    QFile source(path("a.txt"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("nuovo");
    source.close();
    QFile target(path("b.txt"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("vecchio");
    target.close();

    EXPECT_TRUE(esisteFile(path("a.txt")));
    // esisteFile is false for a directory and for a path whose folder does not exist.
    EXPECT_FALSE(esisteFile(m_dir.path()));
    EXPECT_FALSE(esisteFile(path("assente/x")));

    // With the third argument true the copy refuses to overwrite: b.txt already exists, so the
    // call fails and "vecchio" stays.
    EXPECT_FALSE(APIFileCopy(path("a.txt"), path("b.txt"), true));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "vecchio");
    target.close();
    // A new target succeeds even with the flag set. With the flag false, the next call replaces
    // b.txt.
    EXPECT_TRUE(APIFileCopy(path("a.txt"), path("c.txt"), true));
    EXPECT_TRUE(APIFileCopy(path("a.txt"), path("b.txt"), false));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "nuovo");
    // Only a, b and c remain, so the refused copy left no extra file behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(Helpers, LaunchBrowserOpensAddressAndIgnoresEmpty)
{
    // UrlRecorder collects the addresses passed to the desktop services instead of launching them.
    UrlRecorder recorder;
    QString empty;
    LaunchBrowser(empty, nullptr);
    // An empty address opens nothing and shows no report.
    EXPECT_TRUE(recorder.opened.isEmpty());
    QString address = "https://vantrelo.example/";
    LaunchBrowser(address, nullptr);
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(address)});
    EXPECT_TRUE(prompts->prompts().empty());
    // Launching writes no file into the working directory.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Helpers, ShowFormCreatesWindowByNameOrReports)
{
    // Being static, the registration happens once per process even if the test repeats. The
    // factory gives a plain QDialog.
    static const FormRegistration registration("frmProvaHelpers", [] { return std::make_unique<QDialog>(); });
    // onShow accepts the dialog as soon as it is shown, so the test needs no user input.
    forms->onShow = [](QDialog& form) { form.accept(); };
    ShowForm("frmProvaHelpers");
    EXPECT_EQ(forms->shown, QStringList{"frmProvaHelpers"});
    // An unknown name creates nothing, shown keeps its single entry, and one report names ShowForm
    // in basGeneral.
    ShowForm("frmInesistente");
    EXPECT_EQ(forms->shown.size(), 1);
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_TRUE(prompts->messages()[0].endsWith("nalla procedura ShowForm del Modulo basGeneral"));
}

TEST_F(Helpers, RealWindowReplacesStandInInEitherOrder)
{
    const auto titled = [](const char* title) {
        return [title] {
            auto form = std::make_unique<QDialog>();
            form->setWindowTitle(title);
            return form;
        };
    };
    // A real registration wins over a StandIn whichever arrives first. A StandIn registered after
    // the real form does not replace it.
    registerForm("frmPrimaSostituto", titled("sostituto"), FormKind::StandIn);
    registerForm("frmPrimaSostituto", titled("vera"));
    registerForm("frmPrimaVera", titled("vera"));
    registerForm("frmPrimaVera", titled("sostituto"), FormKind::StandIn);
    EXPECT_EQ(createForm("frmPrimaSostituto")->windowTitle(), "vera");
    EXPECT_EQ(createForm("frmPrimaVera")->windowTitle(), "vera");
    // createForm also sets the object name to the name the form was registered under.
    EXPECT_EQ(createForm("frmPrimaVera")->objectName(), "frmPrimaVera");
    // A name that was never registered gives nullptr.
    EXPECT_EQ(createForm("frmNessuna"), nullptr);
}

TEST_F(Helpers, CenterFormCentresOnScreen)
{
    QWidget window;
    // The odd width 301 makes the half difference depend on integer division, computed the same
    // way in the expectation.
    window.resize(301, 200);
    CenterForm(&window);
    const QRect screen = window.screen()->geometry();
    // The frame geometry, decorations included, is centred within the screen geometry.
    EXPECT_EQ(window.x(), screen.left() + (screen.width() - window.frameGeometry().width()) / 2);
    EXPECT_EQ(window.y(), screen.top() + (screen.height() - window.frameGeometry().height()) / 2);
}

