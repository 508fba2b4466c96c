/*
 * Tests the account and movement editors through the list fixture. openEditor sets gNewRecord,
 * gSelectedId and gEditorOpen before building the window, because the editor reads them while it
 * is constructed; gEditorOpen afterwards shows whether Ok or Cancel closed it. Fields are found by
 * object name and filled directly, then cmdOk_Click or cmdCancel_Click runs as the buttons would.
 * Every refusal or question is caught by the fixture's prompts recorder, which can be given the
 * answer to the next question. The database is then read back with plain SQL. EditorKeys repeats
 * some cases on shown windows with real key presses.
 */
#include "../../../support/LentPicture.h"
#include "../../../support/ListFixture.h"

#include "core/Iban.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPDTPicker.h"
#include "lists/controls/ZeltXPListBox.h"
#include "lists/controls/ZeltXPOptionButton.h"
#include "lists/controls/ZeltXPPicture.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "lists/frmEditAnagrafica.h"
#include "lists/frmEditPagamenti.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {
// Matches the shape of a stored timestamp, for fields written from the current clock whose exact
// value cannot be known.
const QRegularExpression Stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
}

class Editors : public ListFixture {
protected:
    template <class Window>
    std::unique_ptr<Window> openEditor(bool newRecord, qint64 key = -1)
    {
        gNewRecord = newRecord;
        gSelectedId = key;
        gEditorOpen = true;
        auto editor = std::make_unique<Window>();
        // This helper never shows the window, so the movement editor gets Form_Activate called
        // here; shownEditor below shows the window and makes no such call.
        if constexpr (std::is_same_v<Window, frmEditPagamenti>)
            editor->Form_Activate();
        return editor;
    }
    static ZeltXPTextBox* box(QWidget& form, const char* name) { return form.findChild<ZeltXPTextBox*>(QString::fromLatin1(name)); }
    static ZeltXPDTPicker* date(QWidget& form, const char* name) { return form.findChild<ZeltXPDTPicker*>(QString::fromLatin1(name)); }
    static ZeltXPComboBox* accounts(QWidget& form) { return form.findChild<ZeltXPComboBox*>(QStringLiteral("cboAnagrafica")); }
    static ZeltXPOptionButton* option(QWidget& form, const char* name)
    {
        return form.findChild<ZeltXPOptionButton*>(QString::fromLatin1(name));
    }

    // A new movement filled in completely; each case then spoils one field.
    std::unique_ptr<frmEditPagamenti> filledMovement(const char* amount, bool outgoing = false)
    {
        // Account 2 must already exist; otherwise setBoundValue finds no key and leaves the combo
        // with nothing selected.
        auto editor = openEditor<frmEditPagamenti>(true);
        accounts(*editor)->setBoundValue(2);
        date(*editor, "txtDataPagamento")->setDateText(QStringLiteral("05/03/2024"));
        box(*editor, "txtImporto")->setText(QString::fromUtf8(amount));
        box(*editor, "txtCausale")->setText(QStringLiteral("Bonifico"));
        option(*editor, outgoing ? "optUscita" : "optEntrata")->setValue(true);
        return editor;
    }

    QString amountOf(int movement) const
    {
        // typeof shows whether Importo was stored as a real rather than as text or an integer, and
        // printf fixes two decimals, giving for example "real 7.25".
        return scalar(QStringLiteral("select typeof(Importo) || ' ' || printf('%.2f', Importo) from Pagamenti where PagamentiID = %1")
                          .arg(movement).toUtf8().constData());
    }
};


TEST_F(Editors, AccountRefusalsComeInOrderAndKeepTheWindowOpen)
{
    addAccount(1, "Banca Uno", "Mario Rossi");
    addAccount(2, "Banca Due", "Anna Bianchi");
    struct Case { bool newRecord; qint64 key; const char* name; const char* message; };
    // Empty and spaces-only names get the same refusal, while a duplicate name gets a message that
    // differs between insert and edit.
    const Case cases[] = {
        {true, -1, "   ", "Inserire la denominazione"},
        {false, 2, "", "Inserire la denominazione"},
        {true, -1, "Banca Uno", "Impossibile inserire il record: denominazione duplicata."},
        {false, 2, "Banca Uno", "Impossibile modificare il record: denominazione duplicata."},
    };
    for (const Case& c : cases) {
        // Clearing for each case means each expectation is exactly one message, the refusal of
        // that case alone.
        prompts->clear();
        auto editor = openEditor<frmEditAnagrafica>(c.newRecord, c.key);
        box(*editor, "txtCognome")->setText(QString::fromUtf8(c.name));
        editor->cmdOk_Click();
        EXPECT_EQ(prompts->messages(), QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_EQ(prompts->prompts().back().style, 48);
        EXPECT_TRUE(gEditorOpen) << "the editor stays open";
    }
    EXPECT_EQ(scalar("select group_concat(Cognome, '|') from Anagrafica"), "Banca Uno|Banca Due");
    // Every row still has the one fixed update stamp the query compares against, so no refusal
    // wrote an update.
    EXPECT_EQ(scalar("select count(*) from Anagrafica where DateTimeLastUpdated <> '2024-03-05 14:07:09'"), "0");
}

TEST_F(Editors, NewAccountIsStampedOnCreationOnly)
{
    auto editor = openEditor<frmEditAnagrafica>(true);
    box(*editor, "txtCognome")->setText(QStringLiteral("Banca d'Italia"));
    box(*editor, "txtNome")->setText(QStringLiteral("IT60X0542811101000000123456"));
    box(*editor, "txtIndirizzo")->setText(QStringLiteral("Mario Rossi"));
    box(*editor, "txtNoteAnagrafica")->setText(QStringLiteral("conto principale"));
    editor->cmdOk_Click();
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();
    EXPECT_FALSE(gEditorOpen);
    EXPECT_EQ(scalar("select Cognome || '|' || Nome || '|' || Indirizzo || '|' || NoteAnagrafica from Anagrafica"),
              "Banca d'Italia|IT60X0542811101000000123456|Mario Rossi|conto principale");
    // A new account gets a creation stamp from the clock and no update stamp.
    EXPECT_TRUE(Stamp.match(scalar("select DateTimeCreated from Anagrafica")).hasMatch());
    EXPECT_EQ(scalar("select coalesce(DateTimeLastUpdated, 'null') from Anagrafica"), "null");
}

TEST_F(Editors, IbanCheckDigitsFollowIso13616)
{
    // Lower case and space-separated groups are accepted as well as the compact form.
    for (const char* iban : {"IT60X0542811101000000123456", "it60 x054 2811 1010 0000 0123 456", "GB82WEST12345698765432",
                             "DE89370400440532013000", "NO9386011117947"})
        EXPECT_TRUE(isValidIban(QString::fromLatin1(iban))) << iban;
    // Refused cases are a changed check digit, two swapped digits, a wrong final digit, a bare
    // prefix, a digit in place of a country letter, a letter O among the check digits,
    // punctuation, excess length and the empty string.
    for (const char* iban : {"IT61X0542811101000000123456", "IT60X0542811101000000123465", "GB82WEST12345698765433", "IT60",
                             "1T60X0542811101000000123456", "IT6OX0542811101000000123456", "IT60X05428111010000001234-6",
                             "IT60X054281110100000012345612345678901", ""})
        EXPECT_FALSE(isValidIban(QString::fromLatin1(iban))) << iban;
}

TEST_F(Editors, InvalidIbanAsksBeforeSaving)
{
    const QString wrong = QStringLiteral("IT61X0542811101000000123456");
    const QString question = QStringLiteral("Il codice IBAN IT61X0542811101000000123456 non è valido: le cifre di controllo "
                                            "non corrispondono. Salvare comunque?");
    auto editor = openEditor<frmEditAnagrafica>(true);
    editor->show();
    QTest::keyClicks(box(*editor, "txtCognome"), QStringLiteral("Banca Uno"));
    QTest::keyClicks(box(*editor, "txtNome"), wrong);
    // Answering No to the YesNo question leaves the window open and writes nothing; answering Yes
    // saves the code exactly as typed.
    prompts->answer(MsgBoxResult::No);
    QTest::mouseClick(editor->findChild<QWidget*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    ASSERT_EQ(prompts->messages(), QStringList{question});
    EXPECT_EQ(prompts->prompts().back().style, MsgBoxStyle::YesNo);
    EXPECT_TRUE(gEditorOpen) << "No keeps the window open to mend the code";
    EXPECT_EQ(scalar("select count(*) from Anagrafica"), "0");

    prompts->answer(MsgBoxResult::Yes);
    QTest::mouseClick(editor->findChild<QWidget*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    EXPECT_FALSE(gEditorOpen);
    EXPECT_EQ(scalar("select Nome from Anagrafica"), wrong);

    prompts->clear();
    auto valid = openEditor<frmEditAnagrafica>(true);
    box(*valid, "txtCognome")->setText(QStringLiteral("Banca Due"));
    box(*valid, "txtNome")->setText(QStringLiteral("IT60 X054 2811 1010 0000 0123 456"));
    valid->cmdOk_Click();
    EXPECT_TRUE(prompts->messages().isEmpty()) << "a valid IBAN, spaced or not, asks nothing";
    EXPECT_FALSE(gEditorOpen);
}

TEST_F(Editors, EditingAccountKeepsCreationTimeAndAcceptsItsOwnName)
{
    addAccount(1, "Banca Uno", "Mario Rossi");
    // Opening with an existing key loads its fields. Saving under its own name is not a duplicate,
    // keeps the creation stamp and writes a fresh update stamp that differs from the setup value.
    auto editor = openEditor<frmEditAnagrafica>(false, 1);
    EXPECT_EQ(box(*editor, "txtCognome")->text(), "Banca Uno");
    EXPECT_EQ(box(*editor, "txtIndirizzo")->text(), "Mario Rossi");
    box(*editor, "txtIndirizzo")->setText(QStringLiteral("Mario e Anna Rossi"));
    editor->cmdOk_Click();
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();
    EXPECT_EQ(scalar("select Indirizzo || '|' || DateTimeCreated from Anagrafica"), "Mario e Anna Rossi|2024-01-02 00:00:00");
    const QString updated = scalar("select DateTimeLastUpdated from Anagrafica");
    EXPECT_TRUE(Stamp.match(updated).hasMatch());
    EXPECT_NE(updated, "2024-03-05 14:07:09");
}

TEST_F(Editors, CancelLeavesTheTablesAsTheyWere)
{
    addAccount(1, "Banca Uno", "Mario Rossi");
    auto account = openEditor<frmEditAnagrafica>(true);
    box(*account, "txtCognome")->setText(QStringLiteral("Banca Tre"));
    prompts->answer(MsgBoxResult::Yes);  // leave without saving
    account->cmdCancel_Click();
    EXPECT_FALSE(gEditorOpen);
    // Yes again answers the leave-without-saving question; the counts must stay at the one seeded
    // account and no movement.
    auto movement = filledMovement("10");
    prompts->answer(MsgBoxResult::Yes);
    movement->cmdCancel_Click();
    EXPECT_EQ(scalar("select (select count(*) from Anagrafica) || '/' || (select count(*) from Pagamenti)"), "1/0");
}

TEST_F(Editors, ListWindowOpensTheEditorsByNameAndShowsTheSavedRow)
{
    addAccount(1, "Banca Uno", "Mario Rossi");
    // The list window opens editors through the fixture's forms hook, so the editor is filled and
    // saved from inside the hook while the list waits.
    forms->onShow = [this](QDialog& window) {
        ASSERT_EQ(window.objectName(), "frmEditAnagrafica");
        box(window, "txtCognome")->setText(QStringLiteral("Banca Due"));
        static_cast<frmEditAnagrafica&>(window).cmdOk_Click();
    };
    auto list = openList(QStringLiteral("Anagrafica"));
    list->cmdAdd_Click();
    // After the editor closes, the list reloads: the new row appears second, with its name in
    // column 1.
    EXPECT_EQ(list->grid()->RowCount(), 2);
    EXPECT_EQ(list->grid()->CellText(1, 1), "Banca Due");

    addMovement(1, 1, "5");
    forms->onShow = [this](QDialog& window) {
        ASSERT_EQ(window.objectName(), "frmEditPagamenti");
        // A comma decimal typed in the amount is stored as the real 7.25.
        box(window, "txtImporto")->setText(QStringLiteral("7,25"));
        static_cast<frmEditPagamenti&>(window).cmdOk_Click();
    };
    auto movements = openList(QStringLiteral("Pagamenti"));
    movements->grid()->selectRow(0);
    movements->grid_DblClick();
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();
    EXPECT_EQ(amountOf(1), "real 7.25");
    EXPECT_EQ(forms->shown, (QStringList{"frmEditAnagrafica", "frmEditPagamenti"}));
}

TEST_F(Editors, MovementRefusalsComeInOrder)
{
    addAccount(2, "Banca Due", "Anna Bianchi");
    struct Case { const char* amount; std::function<void(frmEditPagamenti&)> spoil; const char* message; };
    // The first error found wins, which exposes the order of the checks. The account comes before
    // the amount (case one clears both), the value date comes before the amount (case four), and
    // format is checked before sign and zero.
    const Case cases[] = {
        {"10", [](frmEditPagamenti& e) { accounts(e)->setListIndex(-1); box(e, "txtImporto")->clear(); }, "Selezionare il conto corrente"},
        {"10", [](frmEditPagamenti& e) { date(e, "txtDataPagamento")->setDateText("  "); }, "Inserire la data del movimento"},
        {"10", [](frmEditPagamenti& e) { date(e, "txtDataPagamento")->setDateText("31/02/2024"); },
         "Formato della data del movimento non valido"},
        {"", [](frmEditPagamenti& e) { date(e, "txtDataValuta")->setDateText("domani"); }, "Formato della data valuta non valido"},
        {"  ", nullptr, "Inserire l'importo del movimento"},
        {"12,5abc", nullptr, "Formato dell'importo del movimento non valido"},
        {"1; DROP TABLE Pagamenti", nullptr, "Formato dell'importo del movimento non valido"},
        {"-5", nullptr, "Impossibile inserire importi negativi"},
        {"0", nullptr, "Impossibile inserire importi nulli"},
        {"0,00", nullptr, "Impossibile inserire importi nulli"},
    };
    for (const Case& c : cases) {
        prompts->clear();
        auto editor = filledMovement(c.amount);
        // Cases with no spoiler differ only in the amount passed to filledMovement.
        if (c.spoil)
            c.spoil(*editor);
        editor->cmdOk_Click();
        EXPECT_EQ(prompts->messages(), QStringList{QString::fromUtf8(c.message)}) << c.message;
        EXPECT_TRUE(gEditorOpen);
    }
    EXPECT_EQ(scalar("select count(*) from Pagamenti"), "0");
}

TEST_F(Editors, AmountIsStoredSignedWithADecimalPointAndReopensAbsolute)
{
    addAccount(2, "Banca Due", "Anna Bianchi");
    // Typed amounts are positive and the Uscita option supplies the stored sign. 1.234,5 is stored
    // as 1234.50, while 7.25 stays 7.25. On reopening, the amount shows absolute, with a comma and
    // two decimals and no grouping.
    struct Case { const char* typed; bool outgoing; const char* stored; const char* reopened; };
    const Case cases[] = {
        {"12,50", true, "real -12.50", "12,50"},
        {"1.234,5", false, "real 1234.50", "1234,50"},
        {"7.25", false, "real 7.25", "7,25"},
    };
    // Movements are numbered from 1 in save order, so id tracks the row just written.
    int id = 0;
    for (const Case& c : cases) {
        filledMovement(c.typed, c.outgoing)->cmdOk_Click();
        ASSERT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();
        ++id;
        EXPECT_EQ(amountOf(id), c.stored) << c.typed;
        auto reopened = openEditor<frmEditPagamenti>(false, id);
        EXPECT_EQ(box(*reopened, "txtImporto")->text(), c.reopened);
        EXPECT_EQ(option(*reopened, "optUscita")->Value(), c.outgoing);
        EXPECT_EQ(option(*reopened, "optEntrata")->Value(), !c.outgoing);
    }
}

TEST_F(Editors, StoredZeroReopensAsOutgoingAndEditStampsTheUpdate)
{
    addAccount(2, "Banca Due", "Anna Bianchi");
    addMovement(1, 2, "0");
    // A stored amount of zero reopens with Uscita chosen, and the dates show in day/month/year
    // form.
    auto editor = openEditor<frmEditPagamenti>(false, 1);
    EXPECT_TRUE(option(*editor, "optUscita")->Value());
    EXPECT_EQ(accounts(*editor)->Text(), "Banca Due");
    EXPECT_EQ(date(*editor, "txtDataPagamento")->DateText(), "05/03/2024");
    EXPECT_EQ(date(*editor, "txtDataValuta")->DateText(), "06/03/2024");
    box(*editor, "txtImporto")->setText(QStringLiteral("3"));
    option(*editor, "optEntrata")->setValue(true);
    editor->cmdOk_Click();
    // Importo is a real, so concatenation shows 3 as 3.0; the creation stamp is unchanged by the
    // edit.
    EXPECT_EQ(scalar("select Importo || '|' || DataValuta || '|' || DateTimeCreated from Pagamenti"),
              "3.0|2024-03-06 00:00:00|2024-03-05 10:00:00");
    EXPECT_TRUE(Stamp.match(scalar("select DateTimeLastUpdated from Pagamenti")).hasMatch());
}

TEST_F(Editors, NewMovementStartsTodayOnTheAccountItWasOpenedFrom)
{
    addAccount(1, "Banca Uno", "Mario Rossi");
    addAccount(2, "Banca Due", "Anna Bianchi");
    // Without a preselected account, the combo has nothing chosen and stays unlocked; Entrata is
    // preset, the movement date is today and the value date is empty.
    auto fromAll = openEditor<frmEditPagamenti>(true);
    EXPECT_EQ(accounts(*fromAll)->ListIndex(), -1);
    EXPECT_FALSE(accounts(*fromAll)->Locked());
    EXPECT_TRUE(option(*fromAll, "optEntrata")->Value());
    EXPECT_EQ(date(*fromAll, "txtDataPagamento")->Value().toDate(), QDate::currentDate());
    EXPECT_EQ(date(*fromAll, "txtDataValuta")->DateText(), "");

    // These globals name the account the list was filtered on; a new movement then starts bound to
    // it, with the combo locked.
    gSelectedAccountId = 2;
    gSelectedAccountName = QStringLiteral("Anna Bianchi");
    auto fromOne = openEditor<frmEditPagamenti>(true);
    EXPECT_EQ(accounts(*fromOne)->BoundValue().toLongLong(), 2);
    EXPECT_TRUE(accounts(*fromOne)->Locked());
    box(*fromOne, "txtImporto")->setText(QStringLiteral("100"));
    fromOne->cmdOk_Click();
    // Only the amount was typed, so the row has today's date at midnight, no value date and no
    // update stamp.
    EXPECT_EQ(scalar("select ANAGRAFICAID || '|' || DataPagamento || '|' || coalesce(DataValuta, 'null') || '|' || "
                     "coalesce(DateTimeLastUpdated, 'null') from Pagamenti"),
              QStringLiteral("2|%1 00:00:00|null|null").arg(QDate::currentDate().toString(Qt::ISODate)));
}

TEST_F(Editors, LeavingAWrongMovementDateKeepsTheFocus)
{
    addAccount(2, "Banca Due", "Anna Bianchi");
    auto editor = openEditor<frmEditPagamenti>(true);
    ZeltXPDTPicker* field = date(*editor, "txtDataPagamento");
    // Empty, impossible and non-date texts each make leave() refuse and prompt once.
    for (const char* typed : {"", "32/01/2024", "oggi"}) {
        prompts->clear();
        field->setDateText(QString::fromUtf8(typed));
        EXPECT_FALSE(field->leave()) << typed;
        EXPECT_EQ(prompts->messages(), QStringList{"Formato della data del movimento non valido"});
    }
    prompts->clear();
    // A single-digit day and month are accepted and padded to two digits.
    field->setDateText(QStringLiteral("1/2/2024"));
    EXPECT_TRUE(field->leave());
    EXPECT_EQ(field->DateText(), "01/02/2024");
    field->setDateText(QString());
    // The today button fills the date without any prompt.
    field->todayButton()->click();
    EXPECT_EQ(field->Value().toDate(), QDate::currentDate());
    EXPECT_TRUE(prompts->messages().isEmpty());
}

TEST_F(Editors, ValueDateIsTypedOrLeftEmptyAndReopens)
{
    addAccount(2, "Banca Due", "Anna Bianchi");
    auto editor = filledMovement("10");
    editor->show();
    ZeltXPDTPicker* valueDate = date(*editor, "txtDataValuta");
    // The value date accepts typing and has its own visible today button.
    EXPECT_FALSE(valueDate->editor()->isReadOnly());
    EXPECT_TRUE(valueDate->todayButton()->isVisibleTo(editor.get()));

    QTest::keyClicks(valueDate->editor(), QStringLiteral("domani"));
    EXPECT_FALSE(valueDate->leave());
    EXPECT_EQ(prompts->messages(), QStringList{"Formato della data valuta non valido"});
    valueDate->editor()->clear();
    EXPECT_TRUE(valueDate->leave()) << "an empty value date is allowed";
    QTest::mouseClick(valueDate->todayButton(), Qt::LeftButton);
    EXPECT_EQ(valueDate->Value().toDate(), QDate::currentDate());

    valueDate->editor()->clear();
    QTest::keyClicks(valueDate->editor(), QStringLiteral("07/03/2024"));
    editor->cmdOk_Click();
    // The single message is the earlier refusal of "domani", which was never cleared, so saving
    // added none.
    EXPECT_EQ(prompts->messages().size(), 1) << prompts->messages().join('\n').toStdString();
    EXPECT_EQ(scalar("select DataValuta from Pagamenti"), "2024-03-07 00:00:00");
    // Reopening shows the stored value date, and emptying it again saves null rather than an empty
    // string.
    auto reopened = openEditor<frmEditPagamenti>(false, 1);
    EXPECT_EQ(date(*reopened, "txtDataValuta")->DateText(), "07/03/2024");
    date(*reopened, "txtDataValuta")->setDateText(QString());
    reopened->cmdOk_Click();
    EXPECT_EQ(scalar("select coalesce(DataValuta, 'null') from Pagamenti"), "null") << "emptied again";
}

TEST_F(Editors, MovementEditorShowsThePictureOfTheMainWindowsMovementsButton)
{
    auto editor = openEditor<frmEditPagamenti>(true);
    editor->show();
    expectLentPicture(*editor, "cmdContiCorrenti");
}

TEST_F(Editors, ReceiptListsTheFieldsInTabOrderAndOpensThePreview)
{
    addAccount(2, "Banca Due", "Anna Bianchi");
    addMovement(1, 2, "-12.5", "Rata <b>mutuo</b> & spese");
    auto editor = openEditor<frmEditPagamenti>(false, 1);
    box(*editor, "txtNotePagamento")->setText(QStringLiteral("saldo"));
    // Printing builds the receipt HTML with one row per field in tab order and the amount unsigned
    // with a comma. Angle brackets in the causale are escaped while the ampersand is left as is,
    // and the preview goes through the forms hook.
    editor->cmdPrint_Click();
    const QString html = editor->web().documentHtml();
    const QString rows = QStringLiteral(
        "<table><tr><th>Conto corrente</th><td>Banca Due</td></tr><tr><th>Data movimento</th><td>05/03/2024</td></tr>"
        "<tr><th>Importo (€)</th><td>12,50</td></tr><tr><th>Data valuta</th><td>06/03/2024</td></tr>"
        "<tr><th>Causale</th><td>Rata &lt;b&gt;mutuo&lt;/b&gt; & spese</td></tr><tr><th>Note</th><td>saldo</td></tr></table>");
    EXPECT_TRUE(html.contains(rows)) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("22pt;\">Studio Rossi</p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("22pt;\">Ricevuta di pagamento</p>")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</body></html>")));
    EXPECT_EQ(forms->shown, QStringList{"PrintPreview"});
    // The same document must also print to a PDF file under the fixture's path.
    EXPECT_TRUE(editor->web().printToPdf(path("ricevuta.pdf")));
}

TEST_F(Editors, HostileTextIsStoredLiterally)
{
    // Quotes, semicolons, SQL fragments, LIKE wildcards, a 5000-character text ending in a quote
    // and non-Latin scripts must all round-trip unchanged.
    const QStringList hostile = {
        QStringLiteral("O'Neil \"quoted\""),
        QStringLiteral("a; b; c"),
        QStringLiteral("'); DROP TABLE Anagrafica; --"),
        QStringLiteral("100% _sure_"),
        QString(5000, QLatin1Char('x')) + QStringLiteral("'"),
        QStringLiteral("Ελληνικά 漢字 عربي ❤"),
        QStringLiteral("a', 'b"),
    };
    for (int i = 0; i < hostile.size(); ++i) {
        auto account = openEditor<frmEditAnagrafica>(true);
        for (const char* name : {"txtCognome", "txtNome", "txtIndirizzo", "txtNoteAnagrafica"})
            box(*account, name)->setText(hostile[i]);
        prompts->answer(MsgBoxResult::Yes);  // no IBAN: kept anyway
        account->cmdOk_Click();
        ASSERT_EQ(prompts->messages().size(), 1);
        ASSERT_TRUE(prompts->messages()[0].startsWith("Il codice IBAN " + hostile[i].trimmed() + " non è valido"));
        prompts->clear();

        auto movement = filledMovement("1");
        // Accounts are numbered from 1 in save order, so movement i goes to the account saved in
        // the same pass.
        accounts(*movement)->setBoundValue(i + 1);
        box(*movement, "txtCausale")->setText(hostile[i]);
        box(*movement, "txtNotePagamento")->setText(hostile[i]);
        movement->cmdOk_Click();
        ASSERT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();

        auto reopened = openEditor<frmEditAnagrafica>(false, i + 1);
        // The doubled Nome is still no valid IBAN, so the question comes again and is answered
        // Yes.
        box(*reopened, "txtNome")->setText(hostile[i] + hostile[i]);
        prompts->answer(MsgBoxResult::Yes);
        reopened->cmdOk_Click();
        ASSERT_EQ(prompts->messages().size(), 1);
        prompts->clear();
    }
    // The rows are read with the SQLite API straight from the database file, outside the
    // application's own reading code, so stored text is seen as written.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath()).constData(), &db), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "select a.Cognome, a.Nome, a.Indirizzo, a.NoteAnagrafica, p.Causale, p.NotePagamento "
                           "from Anagrafica a join Pagamenti p using (ANAGRAFICAID) order by a.ANAGRAFICAID", -1, &rows, nullptr);
    int i = 0;
    // Column 1 is Nome, doubled by the edit; every other column holds the text once.
    for (; sqlite3_step(rows) == SQLITE_ROW; ++i)
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, column))),
                      column == 1 ? hostile[i] + hostile[i] : hostile[i]) << i << " " << column;
    sqlite3_finalize(rows);
    sqlite3_close(db);
    // One joined row per text shows that each account got exactly one movement.
    EXPECT_EQ(i, hostile.size());
}

TEST_F(Editors, FocusLeavingAWrongDateComesBackUnlessCancelIsPressed)
{
    addAccount(2, "Banca Due", "Anna Bianchi");
    auto editor = openEditor<frmEditPagamenti>(true);
    editor->show();
    editor->activateWindow();
    // The editor must be the active window before the focus changes below can trigger its checks.
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor->isActiveWindow());
    ZeltXPDTPicker* field = date(*editor, "txtDataPagamento");
    field->editor()->setFocus();
    field->setDateText(QStringLiteral("31/02/2024"));
    // Moving focus to the amount validates the bad date, prompts, and puts focus back in the date
    // editor.
    box(*editor, "txtImporto")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts->messages(), QStringList{"Formato della data del movimento non valido"});
    EXPECT_EQ(QApplication::focusWidget(), field->editor());

    prompts->clear();
    // Focus going to cmdCancel skips the check, so the user can leave the window while the date is
    // still wrong.
    editor->findChild<QWidget*>(QStringLiteral("cmdCancel"))->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts->messages().isEmpty());
}

TEST_F(Editors, MissingRowIsReportedAndNothingIsSaved)
{
    // Key 42 does not exist. The load error is reported while the window is built, and a later Ok
    // reports its own error, saves nothing and leaves the editor open.
    auto editor = openEditor<frmEditAnagrafica>(false, 42);
    EXPECT_EQ(prompts->messages(),
              QStringList{"Errore n. 3021 (Nessun record corrente.) nalla procedura Form_Load del Form frmEditAnagrafica"});
    prompts->clear();
    box(*editor, "txtCognome")->setText(QStringLiteral("Banca"));
    editor->cmdOk_Click();
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_TRUE(prompts->messages()[0].endsWith(") nalla procedura cmdOk_Click del Form frmEditAnagrafica"));
    EXPECT_EQ(scalar("select count(*) from Anagrafica"), "0");
    EXPECT_TRUE(gEditorOpen);
}

TEST_F(Editors, FailedSaveIsReportedAndKeepsWhatWasTyped)
{
    addAccount(2, "Banca Due", "Anna Bianchi");
    // The trigger aborts every insert into Pagamenti. 19 is the SQLite result code that
    // RAISE(ABORT) yields, and the trigger's text appears as the error description.
    sql("create trigger bloccato before insert on Pagamenti begin select raise(abort, 'scrittura bloccata'); end;");
    auto editor = filledMovement("12,50", true);
    editor->cmdOk_Click();
    EXPECT_EQ(prompts->messages(),
              QStringList{"Errore n. 19 (scrittura bloccata) nalla procedura cmdOk_Click del Form frmEditPagamenti"});
    EXPECT_EQ(box(*editor, "txtImporto")->text(), "12,50");
    EXPECT_TRUE(gEditorOpen);
    EXPECT_EQ(scalar("select count(*) from Pagamenti"), "0");
}

// Enter is "Ok" and Escape "Annulla", on shown windows with real key presses.
class EditorKeys : public Editors {
protected:
    // Unlike openEditor, this shows the window and waits until it is exposed, so keys go through
    // real focus and default-button handling; it does not call Form_Activate.
    template <class Window>
    std::unique_ptr<Window> shownEditor(bool newRecord, qint64 key = -1)
    {
        gNewRecord = newRecord;
        gSelectedId = key;
        gEditorOpen = true;
        auto editor = std::make_unique<Window>();
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return editor;
    }
    static void typeInto(QWidget* field, const QString& text)
    {
        // Focus comes first so the typed keys reach this field, as they would for a user.
        field->setFocus();
        QTest::keyClicks(field, text);
    }
};

TEST_F(EditorKeys, EnterInTheAmountSavesTheMovement)
{
    addAccount(2, "Banca Due", "Anna Bianchi");
    // Preselecting the account binds and locks it, so only the causale and the amount are typed.
    gSelectedAccountId = 2;
    gSelectedAccountName = QStringLiteral("Anna Bianchi");
    auto editor = shownEditor<frmEditPagamenti>(true);
    typeInto(box(*editor, "txtCausale"), QStringLiteral("Bonifico"));
    typeInto(box(*editor, "txtImporto"), QStringLiteral("12,50"));
    QTest::keyClick(box(*editor, "txtImporto"), Qt::Key_Return);
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_FALSE(editor->isVisible());
    // Enter saved the movement without opening the print preview.
    EXPECT_FALSE(forms->shown.contains("PrintPreview"));
    EXPECT_EQ(amountOf(1), "real 12.50");
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();
}

TEST_F(EditorKeys, EnterSavesTheAccountAndRefusalsKeepTheWindow)
{
    auto editor = shownEditor<frmEditAnagrafica>(true);
    // Keypad Enter and main Return both act as Ok, and a refusal leaves the window shown.
    QTest::keyClick(box(*editor, "txtCognome"), Qt::Key_Enter);
    EXPECT_EQ(prompts->messages(), QStringList{"Inserire la denominazione"});
    EXPECT_TRUE(editor->isVisible());
    typeInto(box(*editor, "txtCognome"), QStringLiteral("Banca Tre"));
    QTest::keyClick(box(*editor, "txtCognome"), Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(scalar("select Cognome from Anagrafica"), "Banca Tre");
}

TEST_F(EditorKeys, EscapeLeavesAtOnceWithoutChangesAndAsksWithThem)
{
    addAccount(1, "Banca Uno", "Mario Rossi");
    auto untouched = shownEditor<frmEditAnagrafica>(false, 1);
    QTest::keyClick(box(*untouched, "txtNome"), Qt::Key_Escape);
    EXPECT_FALSE(untouched->isVisible());
    EXPECT_FALSE(gEditorOpen);
    EXPECT_TRUE(prompts->messages().isEmpty());

    const QString question = QStringLiteral("Le modifiche non sono state salvate. Uscire senza salvarle?");
    auto changed = shownEditor<frmEditAnagrafica>(false, 1);
    // Typing in a field counts as a change, so Escape now asks; No keeps the window, and Yes
    // closes it without saving.
    typeInto(box(*changed, "txtIndirizzo"), QStringLiteral(" e Anna"));
    prompts->answer(MsgBoxResult::No);
    QTest::keyClick(box(*changed, "txtIndirizzo"), Qt::Key_Escape);
    EXPECT_EQ(prompts->messages(), QStringList{question});
    EXPECT_EQ(prompts->prompts().back().style, MsgBoxStyle::YesNo);
    EXPECT_TRUE(changed->isVisible());
    prompts->answer(MsgBoxResult::Yes);
    QTest::keyClick(box(*changed, "txtIndirizzo"), Qt::Key_Escape);
    EXPECT_FALSE(changed->isVisible());
    EXPECT_EQ(scalar("select Indirizzo from Anagrafica"), "Mario Rossi");

    // A new movement counts today's date as shown, not as a change.
    addAccount(2, "Banca Due", "Anna Bianchi");
    prompts->clear();
    auto movement = shownEditor<frmEditPagamenti>(true);
    QTest::keyClick(box(*movement, "txtImporto"), Qt::Key_Escape);
    EXPECT_FALSE(movement->isVisible());
    EXPECT_TRUE(prompts->messages().isEmpty());
}
