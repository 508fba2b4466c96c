/*
 * Drives the account list through real events on a shown window. The fixture stores four accounts
 * with keys 1 to 4, and shownList waits until the window is exposed so cell geometry and clicks
 * are real. clickRow and keyOfHighlightedRow turn rows into clicks and keys. Each test first
 * clicks a row, then moves with keys and checks that gSelectedId, the grid's current index and the
 * delete or open action all follow the highlighted row. Confirmation texts are read back from the
 * fixture's recorded prompts.
 */
#include "../../support/ListFixture.h"

#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPListBox.h"

#include <QTest>

// The list as a person uses it: a shown window, real clicks and key presses.
class GridKeyboard : public ListFixture {
protected:
    void SetUp() override
    {
        addAccount(1, "Banca Uno", "Mario Rossi");
        addAccount(2, "Banca Due", "Anna Bianchi");
        addAccount(3, "Cassa Rurale", "Luca Verdi");
        addAccount(4, "Posta", "Sara Neri");
    }
    std::unique_ptr<frmGeneralGrid> shownList(const QString& mode)
    {
        auto list = openList(mode);
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        return list;
    }
    static void clickRow(ZeltXPListBox& grid, int row)
    {
        // Hidden columns have no cell on screen to click, so the first visible column is used.
        int column = 0;
        while (grid.isColumnHidden(column))
            ++column;
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    static qint64 keyOfHighlightedRow(const ZeltXPListBox& grid)
    {
        const int row = grid.SelectedRow();
        // When no row is highlighted this gives -1, which no account key matches, instead of
        // reading row -1.
        return row < 0 ? -1 : grid.CellValue(row, 0).toLongLong();
    }
    // Names are sorted before being joined with '|', so the result does not depend on row order in
    // the table.
    QString accountNames() const { return scalar("select group_concat(Cognome, '|') from (select Cognome from Anagrafica order by 1)"); }
};

TEST_F(GridKeyboard, ArrowsThenEliminaDeletesTheHighlightedRow)
{
    auto list = shownList("Anagrafica");
    ZeltXPListBox& grid = *list->grid();
    clickRow(grid, 0);
    ASSERT_EQ(gSelectedId, 1);
    // Two Downs from row 0 reach row 2, key 3, whose name the delete prompt must show.
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(keyOfHighlightedRow(grid), 3);
    prompts->answer(MsgBoxResult::Yes);
    QTest::mouseClick(list->button("cmdDelete"), Qt::LeftButton);
    EXPECT_EQ(prompts->messages(), QStringList{"Sei sicuro di voler eliminare il record?\nCassa Rurale"});
    EXPECT_EQ(accountNames(), "Banca Due|Banca Uno|Posta");
}

TEST_F(GridKeyboard, EveryWayOfMovingMakesTheHighlightedRowTheSelection)
{
    auto list = shownList("Anagrafica");
    ZeltXPListBox& grid = *list->grid();
    clickRow(grid, 1);
    struct Step { Qt::Key key; qint64 highlighted; };
    // With four rows, PageDown reaches the last one; typing C jumps to key 3, the only name
    // starting with C.
    const Step steps[] = {
        {Qt::Key_End, 4}, {Qt::Key_Home, 1}, {Qt::Key_PageDown, 4}, {Qt::Key_Up, 3}, {Qt::Key_PageUp, 1}, {Qt::Key_C, 3},
    };
    for (const Step& step : steps) {
        QTest::keyClick(&grid, step.key);
        EXPECT_EQ(keyOfHighlightedRow(grid), step.highlighted) << QTest::toString(step.key);
        EXPECT_EQ(grid.currentIndex().row(), grid.SelectedRow()) << QTest::toString(step.key);
        EXPECT_EQ(gSelectedId, step.highlighted) << QTest::toString(step.key);
    }
}

TEST_F(GridKeyboard, EnterOpensTheCurrentRowAndDeleteAsksToDeleteIt)
{
    auto list = shownList("Anagrafica");
    ZeltXPListBox& grid = *list->grid();
    clickRow(grid, 0);
    QTest::keyClick(&grid, Qt::Key_Down);
    qint64 edited = -1;
    bool newRecord = true;
    // The hook runs when the editor is shown. It records the globals the editor was opened with
    // and rejects the editor so the key press returns.
    forms->onShow = [&](QDialog& editor) {
        edited = gSelectedId;
        newRecord = gNewRecord;
        editor.reject();
    };
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(forms->shown, QStringList{"frmEditAnagrafica"});  // not "Aggiungi"
    EXPECT_EQ(edited, 2);
    EXPECT_FALSE(newRecord);

    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Delete);  // unscripted question: No
    EXPECT_EQ(prompts->messages(), QStringList{"Sei sicuro di voler eliminare il record?\nCassa Rurale"});
    EXPECT_EQ(accountNames(), "Banca Due|Banca Uno|Cassa Rurale|Posta");
}

TEST_F(GridKeyboard, ShowMovementsOpensTheHighlightedAccount)
{
    addMovement(1, 1, "10");
    addMovement(2, 2, "20");
    auto list = shownList("Anagrafica");
    ZeltXPListBox& grid = *list->grid();
    clickRow(grid, 0);
    QTest::keyClick(&grid, Qt::Key_Down);
    QString caption;
    forms->onShow = [&](QDialog& window) {
        caption = window.windowTitle();
        window.reject();
    };
    QTest::mouseClick(list->button("cmdApriPagamenti"), Qt::LeftButton);
    // One Down from row 0 highlights key 2, so both the caption and the movement filter name that
    // account.
    EXPECT_EQ(caption, "Movimenti del conto Anna Bianchi");
    EXPECT_EQ(gWherePagamenti, " a.anagraficaid=2");
}

TEST_F(GridKeyboard, MovementDeleteNamesDateAmountAndCausale)
{
    addMovement(1, 1, "-1234.5", "Rata mutuo");
    auto list = shownList("Pagamenti");
    clickRow(*list->grid(), 0);
    QTest::keyClick(list->grid(), Qt::Key_Delete);
    // The prompt names the movement by its date, its signed amount with dot grouping, two comma
    // decimals and the euro sign, and its causale.
    EXPECT_EQ(prompts->messages(),
              QStringList{QString::fromUtf8("Sei sicuro di voler eliminare il record?\n05/03/2024 - -1.234,50 € - Rata mutuo")});
}

TEST_F(GridKeyboard, DeleteWhoseMovementCheckCannotRunIsRefused)
{
    addMovement(1, 2, "10");
    sql("alter table Pagamenti rename to PagamentiArchivio;");  // the check's table is gone
    auto list = shownList("Anagrafica");
    clickRow(*list->grid(), 1);
    // Yes is scripted so that the account would be deleted if the question were asked; the loop
    // proves it never is.
    prompts->answer(MsgBoxResult::Yes);
    QTest::mouseClick(list->button("cmdDelete"), Qt::LeftButton);
    for (const QString& message : prompts->messages())
        EXPECT_FALSE(message.startsWith("Sei sicuro")) << message.toStdString();
    EXPECT_FALSE(prompts->messages().isEmpty());  // the failing check was reported
    EXPECT_EQ(accountNames(), "Banca Due|Banca Uno|Cassa Rurale|Posta");
}
