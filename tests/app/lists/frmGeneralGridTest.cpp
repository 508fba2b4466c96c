/*
 * Tests for the list window frmGeneralGrid, using helpers inherited from ListFixture: database
 * seeding, openList, the recorded prompts and the log of shown forms. Each test seeds accounts and
 * movements and opens a list in one of the modes "Anagrafica", "Pagamenti" or "Reportistica". It
 * then checks the logged query, the grid contents and formatting, the total label, the buttons and
 * any editor that was opened. Globals such as gWhereAnagrafica, gWherePagamenti, gReportIndex,
 * gSelectedId and gEditorOpen carry the filter, the chosen report and the selection between the
 * list and the windows it opens, so each test sets them before the call that reads them.
 */
#include "../../support/ListFixture.h"

#include "lists/controls/CellText.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPListBox.h"
#include "shell/frmMain.h"


class GeneralGrid : public ListFixture {
protected:
    // Seeds two accounts and two movements, both on account 1, so their amounts add up to 1000.25
    // + 234.25 = 1234.50; several tests compare totals against that sum, and account 2 is left
    // without movements.
    void addDemo()
    {
        addAccount(1, "Banca Uno", "Mario Rossi");
        addAccount(2, "Banca Due", "Anna Bianchi");
        addMovement(1, 1, "1000.25");
        addMovement(2, 1, "234.25");
    }
    // Collects the headings in grid order; ColCount and ColHeader are 1-based, so a grid of 7
    // columns is read from 1 through 7.
    static QStringList headings(const ZeltXPListBox& grid)
    {
        QStringList texts;
        for (int c = 1; c <= grid.ColCount(); ++c)
            texts << grid.ColHeader(c);
        return texts;
    }
};

TEST_F(GeneralGrid, EachFillRunsItsQueryWithTheFilterRule)
{
    addDemo();
    // With logging on, each query the list runs is written to socievo20.log, which queriesLogged
    // reads back.
    gLogStatus = QStringLiteral("ON");
    const QString accounts = QStringLiteral(
        "SELECT  a.ANAGRAFICAID, a.cogNome as Denominazione, a.Nome as CodiceIban,  a.Indirizzo as Intestatari, "
        "a.NoteAnagrafica as Note, DateTimeCreated as DataCreazione,  a.DateTimeLastUpdated as DataUltimaModifica FROM Anagrafica a ");
    const QString movements = QStringLiteral(
        "SELECT  a.pagamentiID, a.ANAGRAFICAID, b.cognome as ContoCorrente, a.DataPagamento as DataMovimento, "
        "a.DataValuta as DataValuta,a.Causale, a.Importo,  a.NotePagamento as Note, a.DateTimeCreated as DataCreazione, "
        "a.DateTimeLastUpdated as DataUltimaModifica FROM pagamenti a, Anagrafica b WHERE a.ANAGRAFICAID = b.ANAGRAFICAID  ");
    // Report mode puts SELECT in front of the sqlreport of gReports[gReportIndex], giving the
    // expected text of the last case.
    gReports[3].sqlreport = QStringLiteral("Causale, Importo from Pagamenti");
    gReportIndex = 3;

    struct Case { QString mode; QString whereAnagrafica; QString wherePagamenti; QString expected; };
    // Pagamenti wraps a filter in AND ( ... ) because its query already has a WHERE join, and it
    // always ends with the order by; Anagrafica adds WHERE only when a fragment is set.
    const Case cases[] = {
        {"Anagrafica", "", "", accounts},
        {"Anagrafica", "a.Cognome like 'Banca%'", "", accounts + " WHERE a.Cognome like 'Banca%'"},
        {"Pagamenti", "", "", movements + " order by a.PagamentiID "},
        {"Pagamenti", "", " a.anagraficaid=1", movements + " AND ( a.anagraficaid=1) order by a.PagamentiID "},
        {"Reportistica", "", "", "SELECT  Causale, Importo from Pagamenti "},
    };
    for (const Case& c : cases) {
        gWhereAnagrafica = c.whereAnagrafica;
        gWherePagamenti = c.wherePagamenti;
        // Removing the log before each open leaves only this case's queries in it.
        QFile::remove(path("socievo20.log"));
        auto list = openList(c.mode);
        ASSERT_EQ(queriesLogged(), QStringList{c.expected}) << c.mode.toStdString();
        gSelectedId = 7;
        // ReFillGrid reruns the same query, so the log then holds it twice, and it resets
        // gSelectedId to -1 even though 7 was set.
        list->ReFillGrid();
        EXPECT_EQ(gSelectedId, -1);
        EXPECT_EQ(queriesLogged(), (QStringList{c.expected, c.expected}));
    }
    // A fragment that already meets a WHERE in the account query is joined with AND.
    gWhereAnagrafica = QStringLiteral("ANAGRAFICAID in (select ANAGRAFICAID from Pagamenti where Importo > 0)");
    QFile::remove(path("socievo20.log"));
    openList(QStringLiteral("Anagrafica"));
    // The lower-case where inside the subquery does not change the prefix: the result is still the
    // plain query, then " WHERE ", then the fragment.
    EXPECT_EQ(queriesLogged().value(0), accounts + " WHERE " + gWhereAnagrafica);
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();
}

TEST_F(GeneralGrid, MovementTotalUsesTheItalianPatternAndKeysAreHidden)
{
    addDemo();
    auto list = openList(QStringLiteral("Pagamenti"));
    ZeltXPListBox& grid = *list->grid();
    EXPECT_EQ(grid.RowCount(), 2);
    // The two demo rows give 1000.25 + 234.25 = 1234.50, shown with a dot for thousands, a comma
    // for decimals and the euro sign.
    EXPECT_EQ(list->totalLabel()->Caption(), "Importo complessivo dei movimenti visualizzati: 1.234,50 €");
    EXPECT_FALSE(list->totalLabel()->isHidden());
    // Columns 1 and 2 hold pagamentiID and ANAGRAFICAID and are hidden by a zero width; column 3,
    // ContoCorrente, keeps a width.
    EXPECT_EQ(grid.ColWidth(1), 0);
    EXPECT_EQ(grid.ColWidth(2), 0);
    EXPECT_GT(grid.ColWidth(3), 0);
    EXPECT_EQ(list->titleCaption(), "Movimenti");
    EXPECT_EQ(list->windowTitle(), "Movimenti");
    EXPECT_TRUE(list->button("cmdSelect")->isEnabled());
    // The per-account movements button is hidden in the movement list; the empty-list test shows
    // it visible in the account list.
    EXPECT_TRUE(list->button("cmdApriPagamenti")->isHidden());
    EXPECT_TRUE(forms->shown.isEmpty());
}

TEST_F(GeneralGrid, EmptyListsOpenTheEditorForANewRecord)
{
    // Nothing is seeded, so both lists open empty.
    auto movements = openList(QStringLiteral("Pagamenti"));
    EXPECT_EQ(movements->grid()->EmptyText(), "Nessun movimento presente nel database");
    // The movement total stays visible at 0,00 € with no rows, while the account list hides its
    // label.
    EXPECT_EQ(movements->totalLabel()->Caption(), "Importo complessivo dei movimenti visualizzati: 0,00 €");
    EXPECT_FALSE(movements->totalLabel()->isHidden());
    // An empty list sets gNewRecord and opens the matching editor at once.
    EXPECT_TRUE(gNewRecord);
    EXPECT_TRUE(opened("frmEditPagamenti"));

    // The second argument of openList becomes the window title.
    auto accounts = openList(QStringLiteral("Anagrafica"), QStringLiteral("Conti correnti"));
    EXPECT_EQ(accounts->grid()->EmptyText(), "Nessun conto corrente presente nel database");
    EXPECT_TRUE(accounts->totalLabel()->isHidden());
    EXPECT_TRUE(opened("frmEditAnagrafica"));
    EXPECT_EQ(accounts->windowTitle(), "Conti correnti");
    EXPECT_FALSE(accounts->button("cmdApriPagamenti")->isHidden());
}

TEST_F(GeneralGrid, ReportModeTotalsOnlyAnAmountFieldAndMovesItsButtons)
{
    addDemo();
    gReportIndex = 2;
    // The aliases drive the layout: the field ending in ID gets width 0, and ImportoTotale counts
    // as an amount to total.
    gReports[2].sqlreport = QStringLiteral("PagamentiID as ID, Causale, Importo as ImportoTotale from Pagamenti");
    auto withAmount = openList(QStringLiteral("Reportistica"), QStringLiteral("Report - Prova"));
    EXPECT_EQ(withAmount->totalLabel()->Caption(), "Totale complessivo degli importi visualizzati: 1.234,50 €");
    EXPECT_FALSE(withAmount->totalLabel()->isHidden());
    EXPECT_EQ(withAmount->grid()->ColWidth(1), 0);  // "*ID" field
    for (const char* name : {"cmdAdd", "cmdSelect", "cmdDelete", "cmdApriPagamenti"})
        EXPECT_TRUE(withAmount->button(name)->isHidden()) << name;
    // In report mode the print and export buttons take the x positions of cmdAdd and cmdDelete.
    EXPECT_EQ(withAmount->button("cmdPrintGrid")->x(), withAmount->button("cmdAdd")->x());
    EXPECT_EQ(withAmount->button("cmdEsportaDati")->x(), withAmount->button("cmdDelete")->x());
    EXPECT_EQ(withAmount->windowTitle(), "Report - Prova");

    // "where 0" returns no rows and its only field is not an amount, so the label hides, the empty
    // text is the generic one and no editor opens.
    gReports[2].sqlreport = QStringLiteral("Causale from Pagamenti where 0");
    auto withoutAmount = openList(QStringLiteral("Reportistica"));
    EXPECT_TRUE(withoutAmount->totalLabel()->isHidden());
    EXPECT_EQ(withoutAmount->grid()->EmptyText(), "Nessun record");
    EXPECT_TRUE(forms->shown.isEmpty());  // an empty report opens no editor
    EXPECT_TRUE(prompts->messages().isEmpty());
}

TEST_F(GeneralGrid, FailuresAreReportedNamingTheFillAndKeepTheRows)
{
    addDemo();
    // The amount is the SQL text 'dieci', so reading it as a number fails during the fill.
    addMovement(3, 2, "'dieci'");
    auto list = openList(QStringLiteral("Pagamenti"));
    // The error is reported, yet all 3 rows read stay in the grid.
    EXPECT_EQ(list->grid()->RowCount(), 3);
    ASSERT_EQ(prompts->messages().size(), 1);
    // The message starts with the error number and ends by naming the fill procedure and the form;
    // the text between them is not checked.
    EXPECT_TRUE(prompts->messages()[0].startsWith("Errore n. 13 ("));
    EXPECT_TRUE(prompts->messages()[0].endsWith(") nalla procedura FillGridPagamenti del Form frmGeneralGrid"));

    // A rejected filter lists nothing rather than an earlier query's rows.
    prompts->clear();
    // An unknown column makes the query itself fail inside gRsOpen, which reports under its own
    // procedure and module name.
    gWherePagamenti = QStringLiteral("no_such_column = 1");
    list->ReFillGrid();
    EXPECT_EQ(list->grid()->RowCount(), 0);
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_TRUE(prompts->messages()[0].endsWith(") nalla procedura gRsOpen del Modulo basGeneral"));
}

TEST_F(GeneralGrid, HeadingsAreCleanedUpAfterEveryFill)
{
    addDemo();
    auto accounts = openList(QStringLiteral("Anagrafica"));
    // Headings are split before capitals, so CodiceIban becomes Codice Iban, while the all-capital
    // key ANAGRAFICAID stays whole.
    EXPECT_EQ(headings(*accounts->grid()), (QStringList{"ANAGRAFICAID", "Denominazione", "Codice Iban", "Intestatari", "Note",
                                                        "Data Creazione", "Data Ultima Modifica"}));
    gReportIndex = 1;
    // These aliases check the named substitutions: two become longer phrases, NoteInterne and
    // EmailUfficio are shortened, DataValuta is split, and codiceABI only gains a space before its
    // capital run.
    gReports[1].sqlreport = QStringLiteral(
        "1 as CognomeRagioneSociale, 2 as CFIva, 3 as NoteInterne, 4 as EmailUfficio, 5 as DataValuta, 6 as codiceABI");
    auto report = openList(QStringLiteral("Reportistica"));
    EXPECT_EQ(headings(*report->grid()), (QStringList{"Cognome / Ragione Sociale", "Codice Fiscale / Partita IVA", "Note",
                                                      "E-mail", "Data Valuta", "codice ABI"}));
}

TEST_F(GeneralGrid, DateColumnsAreWidenedByTheirHeadingLength)
{
    gReportIndex = 1;
    // Both fields hold the same date text, so any difference in width comes from the heading
    // alone.
    gReports[1].sqlreport = QStringLiteral("'2024-03-05 14:07:09' as Scad, '2024-03-05 14:07:09' as DataX");
    auto report = openList(QStringLiteral("Reportistica"));
    const ZeltXPListBox& grid = *report->grid();
    // Same contents, wider than either heading: only "Data X" grows, by 1 + 6 / 35.
    EXPECT_NEAR(grid.columnWidth(1), grid.columnWidth(0) * (1 + 6.0 / 35), 2.0);
}

TEST_F(GeneralGrid, CellsShowDatesAndNumbersTheUserWay)
{
    struct Case { QVariant value; const char* text; };
    // Only the space-separated yyyy-mm-dd forms are turned into dd-mm-yyyy, and a midnight time is
    // dropped; an impossible month or a T separator leaves the text as it was. Doubles use a
    // decimal comma, integers print plainly, and a null shows as empty.
    const Case cases[] = {
        {QString("2024-03-05 00:00:00"), "05-03-2024"},
        {QString("2024-03-05 14:07:09"), "05-03-2024 14:07:09"},
        {QString("2024-03-05"), "05-03-2024"},
        {QString("2024-13-05"), "2024-13-05"},
        {QString("2024-03-05T14:07:09"), "2024-03-05T14:07:09"},
        {1234.5, "1234,5"},
        {qlonglong(40000), "40000"},
        {QVariant(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellDisplayText(c.value), c.text) << c.text;
}

TEST_F(GeneralGrid, AmountColumnsShowMoneyAtTheRight)
{
    // A grid used with no list window, loaded straight from an in-memory Recordset whose second
    // argument is empty.
    ZeltXPListBox grid;
    grid.LoadRecordset(Recordset({"Causale", "Importo", "ImportoMedio", "Numero"},
                                 {{QString("Stipendio"), -1234.5, QString("-12.5"), qlonglong(1234)},
                                  {QString("Bonifico"), qlonglong(1000000), QString("non numerico"), 2.5},
                                  {QString("Vuoto"), QVariant(), QVariant(), QVariant()}}),
                       QString());
    struct Case { int row; int column; const char* shown; bool right; };
    // Importo and ImportoMedio are money: numbers and numeric strings alike get two decimals, dots
    // for thousands and right alignment, and text that does not parse stays as it is,
    // left-aligned. Numero is right-aligned but keeps its plain number text, and a null is empty
    // and left-aligned.
    const Case cases[] = {
        {0, 1, "-1.234,50", true}, {0, 2, "-12,50", true}, {0, 3, "1234", true},  // only "Import..." fields are money
        {1, 1, "1.000.000,00", true}, {1, 2, "non numerico", false}, {1, 3, "2,5", true},
        {2, 1, "", false}, {0, 0, "Stipendio", false},
    };
    for (const Case& c : cases) {
        const QModelIndex cell = grid.model()->index(c.row, c.column);
        // The display role carries the formatted text, while CellText below keeps the raw value
        // text.
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), c.shown) << c.row << "," << c.column;
        EXPECT_EQ(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignRight), c.right) << c.shown;
    }
    EXPECT_EQ(grid.CellText(0, 1), "-1234,5") << "the CSV text of a cell stays as it was";
}

TEST_F(GeneralGrid, ClickSelectsByKeyAndDoubleClickOpensTheEditor)
{
    addAccount(40000, "Banca Grande", "Luca Verdi");  // keys above 32767 stay selectable
    addAccount(2, "Banca Due", "Anna Bianchi");
    auto list = openList(QStringLiteral("Anagrafica"));
    ZeltXPListBox& grid = *list->grid();
    // With no row selected, a click sets gSelectedId to -1.
    list->grid_Click();
    EXPECT_EQ(gSelectedId, -1);
    // Row 1 holds account 40000, so the click takes the key from the row's data, not from the row
    // number.
    grid.selectRow(1);
    list->grid_Click();
    EXPECT_EQ(gSelectedId, 40000);

    // Double-click opens the selected record for editing, so gNewRecord is false; the call returns
    // only after the modal editor closes.
    list->grid_DblClick();
    EXPECT_FALSE(gNewRecord);
    EXPECT_TRUE(opened("frmEditAnagrafica"));
    EXPECT_FALSE(gEditorOpen);  // the modal editor has closed again

    // While an editor is open the grid ignores clicks.
    gEditorOpen = true;
    grid.selectRow(0);
    list->grid_Click();
    // The selection is still 40000 because the click was ignored.
    EXPECT_EQ(gSelectedId, 40000);
    gEditorOpen = false;
}

TEST_F(GeneralGrid, DeleteGuardsAndQuestion)
{
    addDemo();
    auto accounts = openList(QStringLiteral("Anagrafica"));
    // Nothing is selected yet, so the delete stops at the first guard.
    accounts->cmdDelete_Click();
    EXPECT_EQ(prompts->messages(), QStringList{"Selezionare il record da eliminare."});

    // An account with movements is refused before any question.
    prompts->clear();
    gSelectedId = 1;
    accounts->cmdDelete_Click();
    EXPECT_EQ(prompts->messages(), QStringList{"Impossibile eliminare il record. Esistono movimenti collegati."});
    EXPECT_EQ(scalar("select count(*) from Anagrafica"), "2");

    struct Case { int answer; const char* remaining; };
    // Each answer is tried in turn on account 2, which has no movements: No keeps both rows, Yes
    // removes one.
    for (const Case& c : {Case{MsgBoxResult::No, "2"}, Case{MsgBoxResult::Yes, "1"}}) {
        prompts->clear();
        prompts->answer(c.answer);
        gSelectedId = 2;
        accounts->cmdDelete_Click();
        EXPECT_EQ(prompts->messages(), QStringList{"Sei sicuro di voler eliminare il record?\nBanca Due"});
        // The question uses the YesNo style, and the answer queued with prompts->answer decides
        // the outcome.
        EXPECT_EQ(prompts->prompts()[0].style, MsgBoxStyle::YesNo);
        EXPECT_EQ(scalar("select count(*) from Anagrafica"), c.remaining);
        EXPECT_EQ(gSelectedId, -1);  // refilled also after No
    }
    EXPECT_EQ(accounts->grid()->RowCount(), 1);

    // Deleting movement 2 with Yes leaves movement 1 alone and refills the total to 1000.25, shown
    // as 1.000,25 €.
    auto movements = openList(QStringLiteral("Pagamenti"));
    prompts->clear();
    prompts->answer(MsgBoxResult::Yes);
    gSelectedId = 2;
    movements->cmdDelete_Click();
    // A movement is described by its date as dd/mm/yyyy, its amount with a decimal comma and euro
    // sign, and its Causale, joined by dashes.
    EXPECT_EQ(prompts->messages(), QStringList{QString::fromUtf8("Sei sicuro di voler eliminare il record?\n05/03/2024 - 234,25 € - Bonifico")});
    EXPECT_EQ(scalar("select group_concat(PagamentiID) from Pagamenti"), "1");
    EXPECT_EQ(movements->totalLabel()->Caption(), "Importo complessivo dei movimenti visualizzati: 1.000,25 €");
}

TEST_F(GeneralGrid, ShowMovementsOfOneAccountReopensTheWindow)
{
    addDemo();
    auto accounts = openList(QStringLiteral("Anagrafica"));
    // Without a selected account the button only warns.
    accounts->cmdApriPagamenti_Click();
    EXPECT_EQ(prompts->messages(),
              QStringList{"Selezionare il conto corrente di cui si vogliono visualizzare i movimenti."});

    prompts->clear();
    accounts->grid()->selectRow(1);  // Banca Due, without movements
    accounts->grid_Click();
    accounts->cmdApriPagamenti_Click();
    // Account 2 has no movements, so the button warns and no window opens.
    EXPECT_EQ(prompts->messages(), QStringList{"Non risultano movimenti per questo conto corrente."});
    EXPECT_TRUE(forms->shown.isEmpty());

    prompts->clear();
    accounts->grid()->selectRow(0);
    accounts->grid_Click();
    QString caption;
    int rows = -1;
    bool searchEnabled = true;
    // The movement list is shown modally, so its state is read inside onShow and the window is
    // then rejected so that the call returns.
    forms->onShow = [&](QDialog& window) {
        auto* list = qobject_cast<frmGeneralGrid*>(&window);
        ASSERT_NE(list, nullptr);
        caption = list->windowTitle();
        rows = list->grid()->RowCount();
        searchEnabled = list->button("cmdSelect")->isEnabled();
        window.reject();
    };
    accounts->cmdApriPagamenti_Click();
    EXPECT_EQ(forms->shown, QStringList{"frmGeneralGrid"});
    // The new list is titled after the account and holds account 1's two movements; its search
    // button is disabled, and the filter stays in gWherePagamenti.
    EXPECT_EQ(caption, "Movimenti del conto Mario Rossi");
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(searchEnabled);
    EXPECT_EQ(gWherePagamenti, " a.anagraficaid=1");
    EXPECT_EQ(gSelectedAccountId, 1);
    EXPECT_EQ(gListMode, "Pagamenti");
    EXPECT_EQ(gListTitle, "Movimenti");
    // The account list hides itself while the movement list is open.
    EXPECT_TRUE(accounts->isHidden());
    EXPECT_TRUE(prompts->messages().isEmpty());
}

TEST_F(GeneralGrid, ResizingKeepsTheMinimumAndLaysOutTheControls)
{
    addDemo();
    auto list = openList(QStringLiteral("Pagamenti"));
    list->show();
    // Shrinking to 50 by 50 stops at 6500 by 4000 divided by 15, that is 433 by 266 pixels with
    // integer division.
    list->resize(50, 50);
    EXPECT_EQ(list->size(), QSize(6500 / 15, 4000 / 15));
    list->resize(900, 600);
    const QRect grid = list->grid()->geometry();
    // The grid keeps the same margin on both sides and leaves half its top offset free again below
    // itself.
    EXPECT_EQ(grid.width(), 900 - 2 * grid.left());
    EXPECT_EQ(grid.height(), 600 - 3 * grid.top() / 2);
    // The total label sits 500/15 = 33 pixels above the bottom, at y 567, and cmdClose sits
    // 1600/15 = 106 pixels from the right, at x 794.
    EXPECT_EQ(list->totalLabel()->y(), 600 - 500 / 15);
    EXPECT_EQ(list->button("cmdClose")->x(), 900 - 1600 / 15);
}

TEST_F(GeneralGrid, MainWindowButtonsOpenTheList)
{
    addDemo();
    QStringList captions;
    forms->onShow = [&](QDialog& window) {
        captions << window.windowTitle();
        window.reject();
    };
    frmMain main;
    gSelectedAccountName = QStringLiteral("Mario Rossi");
    gWherePagamenti = QStringLiteral(" a.anagraficaid=1");
    // cmdAnagrafica opens the list titled Conti correnti and cmdContiCorrenti the one titled
    // Movimenti; onShow rejects each list so the calls return.
    main.cmdAnagrafica_Click();
    main.cmdContiCorrenti_Click();
    EXPECT_EQ(forms->shown, (QStringList{"frmGeneralGrid", "frmGeneralGrid"}));
    EXPECT_EQ(captions, (QStringList{"Conti correnti", "Movimenti"}));
    // Opening movements from the main window clears the filter left over from a single-account
    // view.
    EXPECT_TRUE(gWherePagamenti.isEmpty());
}
