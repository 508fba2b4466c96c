/*
 * Drives the statement import window through its widgets against the fixture's database. The tests
 * pick a file through scripted prompts, change column roles with the combos, tick rows by mouse
 * and keyboard, import, and undo from the list of imports. Controls are reached by object name
 * through child(), which records a failure when a name is missing. Results are checked against the
 * window's plan, its labels, the prompt service's messages and SQL counts. The fixture seeds one
 * account and one hand-typed payment that a row of the Italian CSV resembles, so that row is
 * planned as a possible duplicate. Prompt answers are queued before the action that asks for them.
 */
#include "../../support/ListFixture.h"

#include "import/ImportRowsModel.h"
#include "import/frmImportaEstratto.h"
#include "import/frmImportazioni.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPListBox.h"
#include "lists/frmGeneralGrid.h"

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {
// ZW_SOURCE_DIR is a build-time string macro, pasted next to the literal so the corpus is found
// wherever the tests run from.
const QString Corpus = QStringLiteral(ZW_SOURCE_DIR "/tests/corpus/statements/");
const QString ItalianCsv = Corpus + QStringLiteral("csv/01_punto_e_virgola_utf8.csv");  // 32 rows, no IBAN
// Every expected count below derives from this: 32 rows, less the possible duplicate left
// unticked, less two rows unticked by hand, gives 29 imported.
constexpr int CsvRows = 32;

// Uses EXPECT rather than ASSERT so it can return a value; a missing name is reported with the
// name streamed into the message, and the null still goes back to the caller.
template <class Widget>
Widget* child(QWidget& window, const char* name)
{
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void click(QWidget& window, const char* button) { QTest::mouseClick(child<ZeltXPButton>(window, button), Qt::LeftButton); }

// A click on the tick box of a row, where the style draws it.
void clickTick(QTableView& view, int row)
{
    // Builds the option the view would use for the tick cell, so the style returns the check
    // indicator's rectangle in viewport coordinates rather than the whole cell.
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(view.model()->index(row, ImportRowsModel::Tick));
    // Without this flag the style is not told the item has a check box, so it has no indicator to
    // place.
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// Reads the display text of a cell through the model, as the user would see it.
QString cell(QTableView& view, int row, int column) { return view.model()->index(row, column).data().toString(); }
}  // namespace

class ImportWindow : public ListFixture {
protected:
    void SetUp() override
    {
        // Account 1 is the one the first test selects as current and expects preselected in the
        // account combo.
        addAccount(1, "Conto principale", "Mario Rossi");
        // Typed by hand: the bank's withdrawal of 5 March 2024 resembles it.
        sql("insert into Pagamenti (PagamentiID, ANAGRAFICAID, DataPagamento, Causale, Importo) values "
            "(1, 1, '2024-03-06 00:00:00', 'Prelievo', -100)");
    }
    // The scalar comes back as text, so the tests compare counts with strings such as "0".
    QString count(const char* query) const { return scalar(query); }
};

// From one account's movements: pick the file, drop the value-date column,
// untick two rows by mouse and by keyboard, import, and undo the import.
TEST_F(ImportWindow, PickChangeAColumnUntickImportAndUndo)
{
    // These globals make the Pagamenti list show only account 1 and offer the import button, and
    // they are why the window preselects account 1.
    gSelectedAccountId = 1;
    gSelectedAccountName = QStringLiteral("Mario Rossi");
    gWherePagamenti = QStringLiteral(" a.anagraficaid=1");
    auto list = openList(QStringLiteral("Pagamenti"));
    ASSERT_TRUE(child<ZeltXPButton>(*list, "cmdImporta")->isVisibleTo(list.get()));
    // Two answers in the order they are asked: the file path for the open-file prompt, then the
    // name the layout is saved under at import.
    prompts->answer(ItalianCsv);
    prompts->answer(QStringLiteral("Banca del Borgo"));  // the name the layout is saved under
    bool imported = false;
    // The whole dialog session runs in this callback, triggered by the click on the list's import
    // button at the end. An ASSERT here only leaves the lambda, so the outcome is carried out
    // through imported.
    forms->onShow = [&](QDialog& form) {
        ASSERT_EQ(form.objectName(), "frmImportaEstratto");
        form.show();
        click(form, "cmdSfoglia");
        // Confirms that the browse button asked for a file to open, not some other prompt.
        ASSERT_EQ(prompts->prompts().front().kind, ScriptedPromptService::Kind::OpenFile);
        auto& window = static_cast<frmImportaEstratto&>(form);
        ASSERT_EQ(window.plan().rows.size(), size_t(CsvRows)) << prompts->messages().join("\n").toStdString();
        EXPECT_EQ(child<ZeltXPComboBox>(form, "cboConto")->BoundValue().toLongLong(), 1);
        EXPECT_TRUE(child<QWidget>(form, "fraColonne")->isVisible());
        auto* rows = child<QTableView>(form, "grdMovimenti");
        // Index of the first row planned as a possible duplicate; if there were none it would
        // equal the row count, and the state check below would read an empty cell and fail.
        const int withdrawal = int(std::find_if(window.plan().rows.begin(), window.plan().rows.end(),
                                                [](const PlannedRow& r) { return r.state == RowState::PossibleDuplicate; })
                                   - window.plan().rows.begin());
        EXPECT_EQ(cell(*rows, withdrawal, ImportRowsModel::State), "possibile doppione del movimento 1");
        // 31 of 32: the possible duplicate starts unticked.
        EXPECT_EQ(window.plan().tickedCount(), CsvRows - 1);
        EXPECT_EQ(cell(*rows, 0, ImportRowsModel::ValueDate), "31/03/2024");

        // The value-date column becomes "Ignora": the preview is read again without it.
        auto* valueDateRole = child<QComboBox>(form, "cboRuolo1");
        // Home on a focused combo selects its first item, which must be "Ignora"; combo 1 is the
        // value-date column of this file.
        valueDateRole->setFocus();
        QTest::keyClick(valueDateRole, Qt::Key_Home);
        EXPECT_EQ(valueDateRole->currentText(), "Ignora");
        EXPECT_EQ(cell(*rows, 0, ImportRowsModel::ValueDate), "");
        // Dropping a column re-reads the preview but keeps every row.
        ASSERT_EQ(window.plan().rows.size(), size_t(CsvRows));

        // Row 0 is unticked by mouse and row 2 by Space on its current tick cell, while row 1
        // between them must stay ticked.
        clickTick(*rows, 0);
        rows->setFocus();
        rows->setCurrentIndex(rows->model()->index(2, ImportRowsModel::Tick));
        QTest::keyClick(rows, Qt::Key_Space);
        EXPECT_FALSE(window.plan().rows[0].ticked);
        EXPECT_TRUE(window.plan().rows[1].ticked);
        EXPECT_FALSE(window.plan().rows[2].ticked);
        // 32 - 3 = 29: the duplicate and the two rows unticked by hand are left out of the total.
        EXPECT_TRUE(child<ZeltXPLabel>(form, "lblTotali")->Caption().startsWith(QStringLiteral("Da importare: %1 movimenti").arg(CsvRows - 3)));

        click(form, "cmdImporta");
        // Read after the click: an accepted result means the import finished and closed the
        // dialog.
        imported = form.result() == QDialog::Accepted;
    };
    click(*list, "cmdImporta");
    ASSERT_TRUE(imported) << prompts->messages().join("\n").toStdString();
    EXPECT_TRUE(prompts->messages().last().startsWith(QStringLiteral("Importati %1 movimenti nel conto Conto principale, totale ").arg(CsvRows - 3)))
        << prompts->messages().last().toStdString();
    // All 29 imported rows carry an import id and no value date, because the value-date column was
    // ignored before importing.
    EXPECT_EQ(count("select count(*) from Pagamenti where ImportazioneID is not null and DataValuta is null"), QString::number(CsvRows - 3));
    EXPECT_EQ(count("select count(*) from Pagamenti where Causale like 'PRELIEVO BANCOMAT%' and DataPagamento like '2024-03-05%'"), "0");  // the possible duplicate stayed out
    // 29 imported plus the hand-typed payment gives 30 rows once the list is refilled.
    EXPECT_EQ(list->grid()->RowCount(), CsvRows - 2);  // refilled
    // Exactly one saved layout, under the name queued for the import.
    EXPECT_EQ(count("select Nome from MappatureImport"), "Banca del Borgo");

    // The list of imports undoes it after asking, naming the movements.
    prompts->clear();
    // Answers the confirmation that the undo asks before deleting.
    prompts->answer(MsgBoxResult::Yes);
    frmImportazioni imports;
    imports.show();
    ASSERT_EQ(imports.grid()->RowCount(), 1);
    ZeltXPListBox& grid = *imports.grid();
    int column = 0;
    // Skips hidden columns so the click lands on a visible cell and selects the import's row.
    while (grid.isColumnHidden(column))
        ++column;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(grid.model()->index(0, column)).center());
    click(imports, "cmdAnnullaImportazione");
    ASSERT_GE(prompts->messages().size(), 2);
    // The first message is the confirmation, which must name the 29 movements.
    EXPECT_TRUE(prompts->messages()[0].contains(QStringLiteral("Verranno eliminati %1 movimenti").arg(CsvRows - 3)));
    // Only the hand-typed payment survives the undo.
    EXPECT_EQ(count("select count(*) from Pagamenti"), "1");
    EXPECT_EQ(count("select count(*) from Importazioni"), "0");
    EXPECT_EQ(imports.grid()->RowCount(), 0);
}

// The same file again: the saved layout comes back, every row is already
// there, and the window says when the file was imported.
TEST_F(ImportWindow, SameFileAgainIsAllPresentWithItsSavedLayout)
{
    {
        // A first import of the same file, done in its own scope so the window is gone before the
        // second one opens. setBoundValue is followed by a direct call of the click handler so the
        // plan is made for that account.
        frmImportaEstratto window;
        window.loadFile(ItalianCsv);
        child<ZeltXPComboBox>(window, "cboConto")->setBoundValue(1);
        window.cboConto_Click();
        prompts->answer(QStringLiteral("Borgo"));
        window.cmdImporta_Click();
    }
    prompts->clear();
    frmImportaEstratto window;
    window.loadFile(ItalianCsv);
    // Loading an already imported file must say so at once.
    ASSERT_FALSE(prompts->messages().isEmpty());
    EXPECT_TRUE(prompts->messages()[0].startsWith(QStringLiteral("Il file 01_punto_e_virgola_utf8.csv è già stato importato il ")));
    EXPECT_EQ(child<ZeltXPLabel>(window, "lblMappatura")->Caption(), "Disposizione salvata: Borgo");
    child<ZeltXPComboBox>(window, "cboConto")->setBoundValue(1);
    window.cboConto_Click();
    // The 31 rows imported the first time are now present; the remaining row is still the possible
    // duplicate, so nothing is ticked and the import button is off.
    EXPECT_EQ(window.plan().count(RowState::Present), CsvRows - 1);
    EXPECT_EQ(window.plan().tickedCount(), 0);
    EXPECT_FALSE(child<ZeltXPButton>(window, "cmdImporta")->isEnabled());
}

// A file naming an IBAN no account has: the account is made from the file
// after asking, and the statement's balances are shown beside the
// account's, with their difference.
TEST_F(ImportWindow, UnknownIbanCreatesTheAccountAfterAskingAndShowsTheBalances)
{
    // Yes is queued for the question whether to create the account from the file.
    prompts->answer(MsgBoxResult::Yes);
    frmImportaEstratto window;
    window.loadFile(Corpus + QStringLiteral("cbi/01_un_giorno.txt"));
    // Exactly one question is asked.
    ASSERT_EQ(prompts->prompts().size(), 1u);
    EXPECT_TRUE(prompts->messages()[0].startsWith(QStringLiteral("Il conto IT42V9901001600000012345678 del file non è tra i conti correnti.")));
    // The new account takes id 2, after the seeded one, and is named by the file's IBAN.
    EXPECT_EQ(count("select Nome from Anagrafica where ANAGRAFICAID = 2"), "IT42V9901001600000012345678");
    EXPECT_EQ(child<ZeltXPComboBox>(window, "cboConto")->BoundValue().toLongLong(), 2);
    EXPECT_EQ(window.plan().tickedCount(), 14);
    const QString balances = child<ZeltXPLabel>(window, "lblSaldi")->Caption();
    // The new account holds only the statement's movements: 388,92 where the bank says 3.509,47.
    EXPECT_TRUE(balances.contains(QStringLiteral("Saldo finale dell'estratto al "))) << balances.toStdString();
    // The difference is the app's balance less the bank's: 388,92 - 3.509,47 = -3.120,55.
    EXPECT_TRUE(balances.contains(QStringLiteral("3.509,47 €; in Vantrelo dopo l'importazione: 388,92 € (differenza -3.120,55 €)")))
        << balances.toStdString();
}

// Header words the reader does not know: the columns are shown with no role,
// the user picks the roles one combo at a time, and the file then imports
// with the layout saved under the name given.
TEST_F(ImportWindow, UnknownColumnsGetTheirRolesFromTheCombosAndImport)
{
    gSelectedAccountId = 1;
    gSelectedAccountName = QStringLiteral("Mario Rossi");
    // A file with three headers the reader cannot map, in a folder removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ignote.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Giorno;Cosa;Quanto\n01/04/2024;Affitto;-500,00\n02/04/2024;Rimborso;12,50\n");
    file.close();

    frmImportaEstratto window;
    // Shown so that the role combos are visible and take key presses.
    window.show();
    prompts->answer(path);
    click(window, "cmdSfoglia");
    // Unknown headers are not an error: no message, only the label and the column frame.
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join("\n").toStdString();
    EXPECT_TRUE(child<ZeltXPLabel>(window, "lblMappatura")->Caption().contains(QStringLiteral("non riconosco le colonne")));
    ASSERT_TRUE(child<QWidget>(window, "fraColonne")->isVisible());
    EXPECT_TRUE(window.plan().rows.empty());
    EXPECT_FALSE(child<ZeltXPButton>(window, "cmdImporta")->isEnabled());

    // Down steps through the roles in the combo's order.
    const auto chooseRole = [&](const char* combo, int steps, const char* role) {
        auto* roleBox = child<QComboBox>(window, combo);
        ASSERT_EQ(roleBox->currentText(), "Ignora");
        roleBox->setFocus();
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(roleBox, Qt::Key_Down);
        EXPECT_EQ(roleBox->currentText(), QString::fromLatin1(role));
    };
    chooseRole("cboRuolo0", 1, "Data contabile");
    // A date alone plans no rows, because the amount is still missing.
    EXPECT_TRUE(window.plan().rows.empty());  // no amount yet
    EXPECT_TRUE(child<ZeltXPLabel>(window, "lblMappatura")->Caption().contains(QStringLiteral("non indicano la data e l'importo")));
    chooseRole("cboRuolo1", 3, "Descrizione");
    chooseRole("cboRuolo2", 4, "Importo");
    // Both data rows are planned once date and amount have roles, and both start ticked.
    ASSERT_EQ(window.plan().rows.size(), 2u);
    EXPECT_EQ(window.plan().tickedCount(), 2);

    prompts->answer(QStringLiteral("Banca ignota"));
    click(window, "cmdImporta");
    // printf formats with a point, so "-500,00" from the file shows up as -500.00; ordering by
    // date fixes the order of the two rows.
    EXPECT_EQ(count("select group_concat(Causale || ' ' || printf('%.2f', Importo), ', ') from (select * from Pagamenti where ImportazioneID is not null "
                    "order by DataPagamento)"),
              "Affitto -500.00, Rimborso 12.50");
    // The saved layout is read back from its JSON, and its roles follow the columns' order.
    const auto saved = TabularMapping::fromJson(count("select Mappatura from MappatureImport where Nome = 'Banca ignota'"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->roles, (std::vector<ColumnRole>{ColumnRole::BookingDate, ColumnRole::Description, ColumnRole::Amount}));
}

TEST_F(ImportWindow, UnreadableFileIsSaidAndNothingIsPlanned)
{
    frmImportaEstratto window;
    // An OFX file the reader refuses.
    window.loadFile(Corpus + QStringLiteral("ofx/fail_nice/decimal_error.ofx"));
    // Exactly one message naming the file; no statement is kept, nothing is planned, and the
    // import button stays off.
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_TRUE(prompts->messages()[0].contains(QStringLiteral("decimal_error.ofx")));
    EXPECT_FALSE(window.statement());
    EXPECT_TRUE(window.plan().rows.empty());
    EXPECT_FALSE(child<ZeltXPButton>(window, "cmdImporta")->isEnabled());
}
