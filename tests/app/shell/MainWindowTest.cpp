/*
 * Exercises the main window over a database that AprieAggiornaDb opens after the shell fixture is
 * set up. It covers the layout of the eight buttons, opening the lists, the chooser and the about
 * box, backups, changing the stored heading and closing. Dialogs go through a scripted prompt
 * service and a form service whose show hook records each form. Two local prompt services make the
 * input box throw, or let another connection lock the database while the question is open, so the
 * failures arise inside the window's own handlers.
 */
#include "../../support/UrlRecorder.h"
#include "ShellFixture.h"

#include "core/AppGlobals.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/Twips.h"
#include "shell/frmMain.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

class MainWindow : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The database is opened and brought up to date only after the fixture's own set-up has
        // run.
        AprieAggiornaDb();
    }
    QByteArray fileBytes(const QString& file) const
    {
        QFile f(file);
        // A file that cannot be opened yields an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Built together with the fixture, so it exists before SetUp runs.
    frmMain main;
};

TEST_F(MainWindow, EightButtonsWithTheirCaptionsAndPlaces)
{
    struct Case { const char* name; const char* caption; QRect geometry; };
    // Geometry is given in twips and converted, so each expected rectangle follows the form's
    // designed units.
    const Case cases[] = {
        {"cmdAnagrafica", "Anagrafica conti correnti", twipsRect(240, 1560, 2415, 1095)},
        {"cmdContiCorrenti", "&Movimenti", twipsRect(2760, 1560, 2415, 1095)},
        {"cmdReportistica", "Rep&orts", twipsRect(5280, 1560, 2415, 1095)},
        {"cmdCambiaIntestazione", "&Modifica intestazione", twipsRect(240, 2760, 2415, 1095)},
        {"cmdBackup", "Database &Backup", twipsRect(2760, 2760, 2415, 1095)},
        {"cmdInfo", "&Informazioni", twipsRect(5280, 2760, 2415, 1095)},
        {"cmdImportaEstratto", "Importa &estratto conto", twipsRect(240, 3960, 3735, 1095)},
        {"cmdEsci", "Es&ci", twipsRect(4080, 3960, 3615, 1095)},
    };
    for (const Case& c : cases) {
        ZeltXPButton* button = main.button(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->Caption(), c.caption);
        EXPECT_EQ(button->geometry(), c.geometry) << c.name;
        EXPECT_FALSE(button->Picture().isNull()) << c.name;
    }
    EXPECT_EQ(main.windowTitle(), "Vantrelo 1.0");
    EXPECT_EQ(main.size(), twipsSize(7890, 5325));
}

TEST_F(MainWindow, ListButtonsOpenTheListUnfiltered)
{
    QStringList seen;
    forms->onShow = [&](QDialog& form) {
        if (form.objectName() == "frmGeneralGrid")
            seen << gListMode + "|" + gListTitle + "|" + gWhereAnagrafica + gWherePagamenti + "|" + gSelectedAccountName;
        form.reject();
    };
    // Leftover filters and account are set first. The buttons must clear them, as the empty fields
    // in the expected strings show.
    gWhereAnagrafica = " a.cognome like 'x%'";
    gWherePagamenti = " a.anagraficaid=3";
    gSelectedAccountName = "Rossi";
    main.button("cmdContiCorrenti")->click();
    main.button("cmdAnagrafica")->click();
    EXPECT_EQ(seen, (QStringList{"Pagamenti|Pagamenti||", "Anagrafica|Conti correnti||"}));
    main.button("cmdReportistica")->click();
    main.button("cmdInfo")->click();
    // The lists are empty here, so each opens its editor for a new record while it loads.
    EXPECT_EQ(forms->shown, (QStringList{"frmEditPagamenti", "frmGeneralGrid", "frmEditAnagrafica", "frmGeneralGrid",
                                         "frmSplashReports", "frmAbout"}));
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(MainWindow, RepeatedBackupsIntoOneFolderGiveCheckedFilesAndReplaceNothing)
{
    QTemporaryDir folder;
    // A file with the plain backup name already exists and must survive both runs.
    const QString earlier = folder.filePath("vantrelo.db3");
    QFile existing(earlier);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("dati dell'utente");
    existing.close();

    for (int run = 0; run < 2; ++run) {
        // Each run answers the folder question with the same folder.
        prompts->answer(folder.path());
        main.button("cmdBackup")->click();
    }
    EXPECT_EQ(prompts->messages(), QStringList(2, "Copia del database avvenuta con successo"));
    EXPECT_EQ(fileBytes(earlier), "dati dell'utente");
    QStringList files = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 3) << files.join(' ').toStdString();
    files.removeOne(QStringLiteral("vantrelo.db3"));
    // Later copies get a date-time name, and a second copy within the same second adds -2.
    const QRegularExpression dated(QStringLiteral("^vantrelo-\\d{8}-\\d{6}(-2)?\\.db3$"));
    for (const QString& file : std::as_const(files)) {
        EXPECT_TRUE(dated.match(file).hasMatch()) << file.toStdString();
        // Each copy is a complete, consistent database holding seven settings rows.
        EXPECT_EQ(scalar(folder.filePath(file), "pragma integrity_check"), "ok");
        EXPECT_EQ(scalar(folder.filePath(file), "select count(*) from settings"), "7");
    }
    EXPECT_TRUE(files[0].startsWith("vantrelo-" + QDate::currentDate().toString("yyyyMMdd")));
}

TEST_F(MainWindow, BackupIntoEmptyFolderCopiesEveryRow)
{
    gDbExecute("insert into Anagrafica (Cognome) values ('Conto di prova')");
    // The folder path is tried without and with a trailing slash, padded with spaces that must be
    // trimmed.
    for (const char* ending : {"", "/"}) {
        QTemporaryDir folder;
        prompts->clear();
        prompts->answer("  " + folder.path() + ending + " ");
        main.button("cmdBackup")->click();
        ASSERT_EQ(prompts->prompts().size(), 2u) << ending;
        EXPECT_EQ(prompts->prompts()[0].text, "Inserire il percorso dove copiare il database");
        EXPECT_EQ(prompts->prompts()[1].text, "Copia del database avvenuta con successo");
        // Success uses message style 64.
        EXPECT_EQ(prompts->prompts()[1].style, 64);
        const QString copy = folder.filePath("vantrelo.db3");
        EXPECT_EQ(scalar(copy, "select Cognome from Anagrafica"), "Conto di prova");
        EXPECT_EQ(scalar(copy, "select count(*) from settings"), "7");
        // The reports rows are copied as well.
        EXPECT_EQ(scalar(copy, "select count(*) from reportistica"), scalar("select count(*) from reportistica"));
    }
}

TEST_F(MainWindow, BackupCancelledOrIntoMissingFolder)
{
    main.button("cmdBackup")->click();  // unscripted: cancelled
    EXPECT_TRUE(prompts->messages().isEmpty());
    // A folder that does not exist gives the error message instead of a copy.
    prompts->answer(path("assente"));
    main.button("cmdBackup")->click();
    EXPECT_EQ(prompts->messages(), QStringList{"Errore durante la copia del database"});
}

TEST_F(MainWindow, HeadingIsStoredAsTyped)
{
    struct Case { const char* typed; const char* stored; const char* message; };
    // Text is stored exactly as typed, apostrophes and leading spaces included, with no quote
    // doubling or trimming. Blank or empty input keeps the previous heading.
    const Case cases[] = {
        {"Dell'Orto & C.", "Dell'Orto & C.", "Intestazione aggiornata con successo"},
        {"   ", "Dell'Orto & C.", "Intestazione non modificata"},
        {"  Ditta ''Bianchi''", "  Ditta ''Bianchi''", "Intestazione aggiornata con successo"},
        {"", "  Ditta ''Bianchi''", "Intestazione non modificata"},
    };
    QString previous = "Vantrelo";
    for (const Case& c : cases) {
        prompts->clear();
        prompts->answer(QString::fromUtf8(c.typed));
        main.button("cmdCambiaIntestazione")->click();
        ASSERT_EQ(prompts->prompts().size(), 2u) << c.typed;
        EXPECT_EQ(prompts->prompts()[0].text, "Inserire l'intestazione");
        // The question offers the current heading as its default, so each case starts from what
        // the one before stored.
        EXPECT_EQ(prompts->prompts()[0].defaultText, previous);
        EXPECT_EQ(prompts->prompts()[1].text, c.message);
        EXPECT_EQ(scalar("select value from settings where mnemocode='INTESTAZ'"), c.stored) << c.typed;
        previous = c.stored;
    }
}

namespace {
// A prompt service whose input box fails: the failure arises inside the
// main window's own handler.
class FailingInputPrompts : public ScriptedPromptService {
public:
    // Throws before any answer is given, so the handler's own error path reports it.
    QString inputBox(const QString&, const QString&, const QString&) override { throw AppError(5, "nessuna finestra"); }
};
}  // namespace

TEST_F(MainWindow, FailingCommandUsesTheEnglishWording)
{
    auto failing = std::make_unique<FailingInputPrompts>();
    FailingInputPrompts* seen = failing.get();
    setPromptService(std::move(failing));
    main.button("cmdCambiaIntestazione")->click();
    // The handler reports in English, unlike the Italian wording of gDbExecute's error below.
    EXPECT_EQ(seen->messages(), QStringList{"Error 5 (nessuna finestra) in procedure cmdCambiaIntestazione_Click of Form frmMain"});
    EXPECT_EQ(seen->prompts().back().style, 48);
}

namespace {
// Answers the input box after another connection has locked the file.
class LockingInputPrompts : public ScriptedPromptService {
public:
    // A second connection to the same file, separate from the application's own.
    explicit LockingInputPrompts(const QString& file) { sqlite3_open(QFile::encodeName(file).constData(), &m_other); }
    ~LockingInputPrompts() override
    {
        // Ends any exclusive transaction so that the file is released before closing.
        sqlite3_exec(m_other, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(m_other);
    }
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override
    {
        // Records the prompt as the scripted service does, then takes an exclusive lock so that
        // the update which follows cannot write.
        ScriptedPromptService::inputBox(prompt, title, defaultText);
        sqlite3_exec(m_other, "begin exclusive", nullptr, nullptr, nullptr);
        return QStringLiteral("Nuova intestazione");
    }

private:
    sqlite3* m_other = nullptr;
};
}  // namespace

TEST_F(MainWindow, HeadingThatWasNotStoredShowsNoSuccess)
{
    struct Case { const char* setUp; const char* undo; };
    // In the first case a trigger aborts every settings update. In the second the heading row is
    // missing, so the update changes no row. Both must report the heading as not modified.
    const Case cases[] = {
        {"create trigger ferma before update on settings begin select raise(abort, 'bloccato'); end;", "drop trigger ferma;"},
        {"delete from settings where mnemocode = 'INTESTAZ';", ""},
    };
    for (const Case& c : cases) {
        sql(c.setUp);
        prompts->clear();
        prompts->answer("Nuova intestazione");
        main.button("cmdCambiaIntestazione")->click();
        EXPECT_EQ(prompts->messages(), QStringList{"Intestazione non modificata"}) << c.setUp;
        EXPECT_NE(scalar("select value from settings where mnemocode='INTESTAZ'"), "Nuova intestazione");
        // Undoing keeps the next case independent; the second case has nothing to undo.
        sql(c.undo);
    }

    // A statement that cannot run is reported, and no success follows it:
    // another program locks the file while the question is open.
    auto locking = std::make_unique<LockingInputPrompts>(dbPath());
    LockingInputPrompts* seen = locking.get();
    setPromptService(std::move(locking));
    main.button("cmdCambiaIntestazione")->click();
    EXPECT_FALSE(seen->messages().contains("Intestazione aggiornata con successo"));
    // gDbExecute reports the lock as error 5 with SQLite's text, and the success message never
    // follows.
    EXPECT_TRUE(seen->messages().contains("Errore n. 5 (database is locked) nalla procedura gDbExecute del Modulo basGeneral"))
        << seen->messages().join('\n').toStdString();
}

TEST_F(MainWindow, EsciClosesTheWindow)
{
    bool closed = false;
    // closed must be emitted when the window closes.
    QObject::connect(&main, &frmMain::closed, [&] { closed = true; });
    main.show();
    // Es&ci both closes and hides the main window.
    main.button("cmdEsci")->click();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(main.isVisible());
}

TEST_F(MainWindow, AboutBoxOpensTheWebPageAndCloses)
{
    UrlRecorder recorder;
    forms->onShow = [](QDialog& about) {
        EXPECT_EQ(about.windowTitle(), "Informazioni su Vantrelo");
        about.findChild<QPushButton*>("cmdGoToWebPage")->click();
        QPushButton* ok = about.findChild<QPushButton*>("cmdOk");
        EXPECT_EQ(ok->text(), "&Ok");  // prepared on load
        ok->click();
    };
    main.button("cmdInfo")->click();
    // The web page button asks to open exactly one page.
    EXPECT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(forms->shown, QStringList{"frmAbout"});
    // No message or input box appears.
    EXPECT_TRUE(prompts->prompts().empty());
}

