/*
 * Tests for the search windows frmSelectAnagrafica and frmSelectPagamenti, which turn typed
 * criteria into a WHERE fragment stored in gWhereAnagrafica or gWherePagamenti and refill an open
 * list with it. The fixture constructor clears gSearchState, the saved contents of the windows,
 * and the search helper clears it again before each run. The tests check the fragment for each
 * criterion, the order of fields and of validation messages, and that hostile text is matched
 * literally. They also check what OK, Cancel and Clear do to the saved state, and that Return and
 * Escape act from the keyboard.
 */
#include "../../../support/ListFixture.h"

#include "lists/SearchFilter.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPListBox.h"
#include "lists/controls/ZeltXPOptionButton.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "lists/frmSelectAnagrafica.h"
#include "lists/frmSelectPagamenti.h"

#include <QTest>

class Search : public ListFixture {
protected:
    // Every test starts with no saved criteria from an earlier test.
    Search() { gSearchState.clear(); }

    static void type(QWidget& form, const char* name, const QString& text)
    {
        form.findChild<ZeltXPTextBox*>(QString::fromLatin1(name))->setText(text);
    }
    static QString typed(QWidget& form, const char* name) { return form.findChild<ZeltXPTextBox*>(QString::fromLatin1(name))->text(); }

    // Runs a fresh search window's OK with the fields given and returns the stored fragment.
    template <class Window>
    QString search(std::initializer_list<std::pair<const char*, QString>> fields, bool useOr = false)
    {
        // Clearing the saved state first keeps criteria from a previous call out of the new
        // window.
        gSearchState.clear();
        Window window;
        for (const auto& [name, text] : fields)
            type(window, name, text);
        if (useOr)
            window.optOR()->setValue(true);
        window.cmdOK_Click();
        // Only the global for the given window type is returned; the other global is not touched
        // here.
        return std::is_same_v<Window, frmSelectAnagrafica> ? gWhereAnagrafica : gWherePagamenti;
    }

    // Reads one column's CellText for every row; field 0 is the key column.
    static QStringList column(const ZeltXPListBox& grid, int field)
    {
        QStringList texts;
        for (int row = 0; row < grid.RowCount(); ++row)
            texts << grid.CellText(row, field);
        return texts;
    }
};

TEST_F(Search, AccountCriteriaGiveTheirFragments)
{
    struct Case { std::initializer_list<std::pair<const char*, QString>> fields; bool useOr; const char* fragment; };
    // Blank or all-space text adds nothing. Several fields join with AND, or with OR when chosen.
    // A comma makes an exact IN list, with or without a space after it. Surrounding spaces are
    // trimmed and a quote is doubled. The last case shows the fixed order Nome, Cognome,
    // Indirizzo, NoteAnagrafica, whatever order the fields were filled in.
    const Case cases[] = {
        {{}, false, ""},
        {{{"txtCognome", "  "}}, false, ""},
        {{{"txtCognome", "Rossi"}, {"txtIndirizzo", "Anna"}}, false, "a.Cognome Like '%Rossi%' AND a.Indirizzo Like '%Anna%'"},
        {{{"txtCognome", "Rossi"}, {"txtIndirizzo", "Anna"}}, true, "a.Cognome Like '%Rossi%' OR a.Indirizzo Like '%Anna%'"},
        {{{"txtCognome", "Rossi, Bianchi"}}, false, "a.Cognome IN ('Rossi', 'Bianchi')"},
        {{{"txtCognome", "Rossi,Bianchi"}}, false, "a.Cognome IN ('Rossi', 'Bianchi')"},
        {{{"txtCognome", " O'Neil "}}, false, "a.Cognome Like '%O''Neil%'"},
        {{{"txtNote", "x"}, {"txtIndirizzo", "y"}, {"txtCognome", "z"}, {"txtNome", "IT"}}, false,
         "a.Nome Like '%IT%' AND a.Cognome Like '%z%' AND a.Indirizzo Like '%y%' AND a.NoteAnagrafica Like '%x%'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search<frmSelectAnagrafica>(c.fields, c.useOr), QString::fromUtf8(c.fragment));
    EXPECT_TRUE(prompts->messages().isEmpty());
}

TEST_F(Search, FragmentFiltersTheOpenList)
{
    addAccount(1, "Rossi", "Anna Rossi");
    // Inserted with sql so that the apostrophe can be written doubled inside the literal.
    sql("insert into Anagrafica (ANAGRAFICAID, Cognome) values (2, 'O''Neil')");
    addAccount(3, "Bianchi", "Anna Bianchi");
    auto list = openList(QStringLiteral("Anagrafica"));
    // A search refills the open list, so column 1 shows only the matching Cognome values.
    search<frmSelectAnagrafica>({{"txtCognome", "O'Neil"}});
    EXPECT_EQ(column(*list->grid(), 1), QStringList{"O'Neil"});
    search<frmSelectAnagrafica>({{"txtCognome", "Rossi, Bianchi"}});
    EXPECT_EQ(column(*list->grid(), 1), (QStringList{"Rossi", "Bianchi"}));
    // An empty search clears the filter, and all 3 rows come back.
    search<frmSelectAnagrafica>({});
    EXPECT_EQ(list->grid()->RowCount(), 3);
    EXPECT_TRUE(prompts->messages().isEmpty());
}

TEST_F(Search, MovementCriteriaComeInTheirOrder)
{
    addAccount(1, "Rossi", "");
    addAccount(2, "Bianchi", "");
    frmSelectPagamenti window;
    auto* accounts = window.findChild<ZeltXPComboBox*>(QStringLiteral("cboSocio"));
    // The combo lists accounts by name, so Bianchi (id 2) comes first, and no account is chosen at
    // the start.
    ASSERT_EQ(accounts->count(), 2);
    EXPECT_EQ(accounts->itemText(0), "Bianchi");
    EXPECT_EQ(accounts->ListIndex(), -1);
    accounts->setListIndex(0);
    // The fields are typed in the reverse of the fragment order, showing that the window fixes the
    // order.
    for (const auto& [name, text] : {std::pair{"txtNotePagamento", "n"}, {"txtCausale", "c"}, {"txtImportoA", "1.000,5"},
                                     {"txtImportoDa", "12,5"}, {"txtDataValutaA", "02/02/2024"}, {"txtDataValutaDa", "01/02/2024"},
                                     {"txtDataA", "31/01/2024"}, {"txtDataDa", "1/1/2024"}})
        type(window, name, QString::fromUtf8(text));
    window.optOR()->setValue(true);
    window.cmdOK_Click();
    // Dates in d/m/yyyy become quoted yyyy-mm-dd 00:00:00 values, so 1/1/2024 becomes 2024-01-01.
    // Amounts with dots for thousands and a decimal comma become plain numbers, so 1.000,5 turns
    // into 1000.5 and 12,5 into 12.5.
    EXPECT_EQ(gWherePagamenti,
              "a.ANAGRAFICAID = 2 OR a.Datapagamento >= ('2024-01-01 00:00:00') OR a.Datapagamento <= ('2024-01-31 00:00:00') OR "
              "a.datavaluta >= ('2024-02-01 00:00:00') OR a.datavaluta <= ('2024-02-02 00:00:00') OR a.Importo >= 12.5  OR "
              "a.Importo <= 1000.5  OR a.Causale Like '%c%' OR a.notepagamento Like '%n%'");
    EXPECT_TRUE(prompts->messages().isEmpty());
}

TEST_F(Search, MovementChecksRefuseInOrderAndChangeNothing)
{
    gWherePagamenti = QStringLiteral("a.Importo > 0");
    struct Case { std::initializer_list<std::pair<const char*, QString>> fields; const char* message; };
    // The first two cases each have a second bad field, but only the date message appears: checks
    // run in field order and stop at the first failure. Day 32, month 13, words, hex, a trailing
    // statement and infinity are all refused.
    const Case cases[] = {
        {{{"txtDataDa", "32/01/2024"}, {"txtImportoDa", "x"}}, "Formato della data movimento di partenza non valido"},
        {{{"txtDataA", "ieri"}, {"txtDataValutaDa", "x"}}, "Formato della data movimento di arrivo non valido"},
        {{{"txtDataValutaDa", "1/13/2024"}}, "Formato della data valuta di partenza non valido"},
        {{{"txtDataValutaA", "'); DROP TABLE Pagamenti; --"}}, "Formato della data valuta di arrivo non valido"},
        {{{"txtImportoDa", "12,5; DROP TABLE Pagamenti"}}, "Formato dell'importo minimo non valido"},
        {{{"txtImportoDa", "0x10"}}, "Formato dell'importo minimo non valido"},
        {{{"txtImportoA", "1 OR 1=1"}}, "Formato dell'importo massimo non valido"},
        {{{"txtImportoA", "inf"}}, "Formato dell'importo massimo non valido"},
    };
    for (const Case& c : cases) {
        prompts->clear();
        search<frmSelectPagamenti>(c.fields);
        EXPECT_EQ(prompts->messages(), QStringList{QString::fromUtf8(c.message)}) << c.message;
        // A refused search leaves the earlier fragment in place.
        EXPECT_EQ(gWherePagamenti, "a.Importo > 0");
    }
}

TEST_F(Search, OneDayRangeHoldsMidnightOnlyAndCommaAmountsWork)
{
    addAccount(1, "Rossi", "");
    // Three movements: one at midnight, one at ten o'clock the same day, and one a second before
    // that day begins.
    sql("insert into Pagamenti (ANAGRAFICAID, DataPagamento, Importo) values (1, '2024-03-05 00:00:00', 12.5), "
        "(1, '2024-03-05 10:00:00', 20), (1, '2024-03-04 23:59:59', 30);");
    auto list = openList(QStringLiteral("Pagamenti"));
    // A one-day range gives two midnight bounds, so only the first movement matches and the 10:00
    // one is left out.
    EXPECT_EQ(search<frmSelectPagamenti>({{"txtDataDa", "05/03/2024"}, {"txtDataA", "05/03/2024"}}),
              "a.Datapagamento >= ('2024-03-05 00:00:00') AND a.Datapagamento <= ('2024-03-05 00:00:00')");
    EXPECT_EQ(column(*list->grid(), 0), QStringList{"1"});
    // The comma amounts 12,5 to 20,00 include both ends, so the first two movements match.
    search<frmSelectPagamenti>({{"txtImportoDa", "12,5"}, {"txtImportoA", "20,00"}});
    EXPECT_EQ(column(*list->grid(), 0), (QStringList{"1", "2"}));
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();
}

TEST_F(Search, ReopeningShowsThePreviousCriteriaAndChoice)
{
    addAccount(1, "Rossi", "");
    addAccount(2, "Bianchi", "");
    {
        frmSelectPagamenti window;
        // Index 1 is Rossi, id 1, because the combo sorts by name.
        window.findChild<ZeltXPComboBox*>(QStringLiteral("cboSocio"))->setListIndex(1);
        type(window, "txtCausale", QStringLiteral("Bonifico"));
        window.optOR()->setValue(true);
        window.cmdOK_Click();
    }
    {
        frmSelectPagamenti window;
        // The second window restores the account, the text and the OR choice from the saved state.
        EXPECT_EQ(window.findChild<ZeltXPComboBox*>(QStringLiteral("cboSocio"))->ListIndex(), 1);
        EXPECT_EQ(typed(window, "txtCausale"), "Bonifico");
        EXPECT_TRUE(window.optOR()->Value());
        EXPECT_FALSE(window.optAND()->Value());
        type(window, "txtCausale", QStringLiteral("cambiato"));
        window.cmdCancel_Click();
    }
    {
        frmSelectPagamenti window;
        EXPECT_EQ(typed(window, "txtCausale"), "Bonifico") << "Annulla keeps the saved state";
        // Clear empties the fields and the account choice, and the next window shows this reset
        // even though this window is then cancelled.
        window.cmdClear_Click();
        EXPECT_EQ(window.findChild<ZeltXPComboBox*>(QStringLiteral("cboSocio"))->ListIndex(), -1);
        window.cmdCancel_Click();
    }
    // Neither Cancel nor Clear changes the fragment made by the first OK.
    EXPECT_EQ(gWherePagamenti, "a.ANAGRAFICAID = 1 OR a.Causale Like '%Bonifico%'");
    frmSelectPagamenti window;
    EXPECT_EQ(typed(window, "txtCausale"), "");
    EXPECT_EQ(window.findChild<ZeltXPComboBox*>(QStringLiteral("cboSocio"))->ListIndex(), -1);

    frmSelectAnagrafica accounts;
    EXPECT_EQ(typed(accounts, "txtCognome"), "") << "each window keeps its own state";
    // A fresh account window defaults to AND.
    EXPECT_TRUE(accounts.optAND()->Value());
}

TEST_F(Search, ReopeningKeepsTheChosenAccountAfterAccountsChange)
{
    addAccount(1, "Rossi", "");
    addAccount(2, "Verdi", "");
    {
        frmSelectPagamenti window;
        auto* accounts = window.findChild<ZeltXPComboBox*>(QStringLiteral("cboSocio"));
        // The choice is found by its text, picking Verdi, id 2.
        accounts->setListIndex(accounts->findText(QStringLiteral("Verdi")));
        window.cmdOK_Click();
    }
    EXPECT_EQ(gWherePagamenti, "a.ANAGRAFICAID = 2");
    addAccount(3, "Bianchi", "");  // sorts before both: every position moves
    {
        frmSelectPagamenti window;
        auto* accounts = window.findChild<ZeltXPComboBox*>(QStringLiteral("cboSocio"));
        // The saved choice follows the account, not its position, so Verdi is chosen again after
        // Bianchi is added in front of it.
        EXPECT_EQ(accounts->Text(), "Verdi");
        window.cmdCancel_Click();
    }
    sql("delete from Anagrafica where ANAGRAFICAID = 2");
    frmSelectPagamenti window;
    EXPECT_EQ(window.findChild<ZeltXPComboBox*>(QStringLiteral("cboSocio"))->ListIndex(), -1) << "a deleted account is not replaced by another";
}

TEST_F(Search, ListWindowOpensTheSearchOfItsMode)
{
    addAccount(1, "Rossi", "Anna");
    addAccount(2, "Bianchi", "Luca");
    // The list shows the search window modally; onShow fills Indirizzo and presses OK, which
    // refills the list behind it.
    forms->onShow = [](QDialog& window) {
        ASSERT_EQ(window.objectName(), "frmSelectAnagrafica");
        type(window, "txtIndirizzo", QStringLiteral("Luca"));
        static_cast<frmSelectAnagrafica&>(window).cmdOK_Click();
    };
    auto list = openList(QStringLiteral("Anagrafica"));
    list->cmdSelect_Click();
    EXPECT_EQ(column(*list->grid(), 1), QStringList{"Bianchi"});
    EXPECT_EQ(forms->shown, QStringList{"frmSelectAnagrafica"});
}

TEST_F(Search, HostileTextIsFoundLiterallyAndTablesStayWhole)
{
    // Quotes, semicolons, an injected statement, a LIKE wildcard, a 5000-character string ending
    // in a quote, and non-Latin scripts.
    const QStringList hostile = {
        QStringLiteral("O'Neil \"quoted\""),
        QStringLiteral("a; b; c"),
        QStringLiteral("'); DROP TABLE Anagrafica; --"),
        QStringLiteral("100% sure"),
        QString(5000, QLatin1Char('y')) + QStringLiteral("'"),
        QStringLiteral("Ελληνικά 漢字 عربي"),
    };
    for (int i = 0; i < hostile.size(); ++i) {
        // Quotes are doubled only for the fixture's own inserts; the search windows get the raw
        // text.
        const QString literal = QString(hostile[i]).replace(QLatin1Char('\''), QLatin1String("''"));
        // Row i+1 stores the text in every searched field of both tables; row 99 holds ordinary
        // text and must never match.
        sql(QStringLiteral("insert into Anagrafica (ANAGRAFICAID, Cognome, Nome, Indirizzo, NoteAnagrafica) values (%1, '%2', '%2', '%2', '%2');"
                           "insert into Pagamenti (PagamentiID, ANAGRAFICAID, Importo, Causale, NotePagamento) values (%1, %1, 1, '%2', '%2');")
                .arg(i + 1).arg(literal).toUtf8().constData());
    }
    sql("insert into Anagrafica (ANAGRAFICAID, Cognome) values (99, 'ordinario');"
        "insert into Pagamenti (PagamentiID, ANAGRAFICAID, Importo, Causale) values (99, 99, 1, 'ordinario');");
    auto accounts = openList(QStringLiteral("Anagrafica"));
    for (int i = 0; i < hostile.size(); ++i) {
        for (const char* field : {"txtCognome", "txtNome", "txtIndirizzo", "txtNote"}) {
            search<frmSelectAnagrafica>({{field, hostile[i]}});
            // Each field search must find its own row and never the unrelated row 99.
            EXPECT_TRUE(column(*accounts->grid(), 0).contains(QString::number(i + 1))) << i << field;
            EXPECT_FALSE(column(*accounts->grid(), 0).contains("99")) << i << field;
        }
    }
    auto movements = openList(QStringLiteral("Pagamenti"));
    for (int i = 0; i < hostile.size(); ++i) {
        for (const char* field : {"txtCausale", "txtNotePagamento"}) {
            search<frmSelectPagamenti>({{field, hostile[i]}});
            EXPECT_TRUE(column(*movements->grid(), 0).contains(QString::number(i + 1))) << i << field;
            EXPECT_FALSE(column(*movements->grid(), 0).contains("99")) << i << field;
        }
    }
    // A comma makes a list of exact names; quotes inside it stay text.
    movements.reset();
    accounts = openList(QStringLiteral("Anagrafica"));
    // The text is split at each comma into three trimmed names with each quote doubled, so the
    // first becomes 'x''' and only ordinario matches, giving row 99.
    EXPECT_EQ(search<frmSelectAnagrafica>({{"txtCognome", "x', DROP TABLE Anagrafica; --, ordinario"}}),
              "a.Cognome IN ('x''', 'DROP TABLE Anagrafica; --', 'ordinario')");
    EXPECT_EQ(column(*accounts->grid(), 0), QStringList{"99"});
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();
    // 7 accounts and 7 movements, the six hostile rows plus row 99, show that no statement from
    // the text was run.
    EXPECT_EQ(scalar("select (select count(*) from Anagrafica) || '/' || (select count(*) from Pagamenti)"), "7/7");
}

TEST_F(Search, EnterSearchesAndEscapeLeavesTheCriteriaAsTheyWere)
{
    addAccount(1, "Rossi", "Anna Rossi");
    addAccount(2, "Bianchi", "Anna Bianchi");
    auto list = openList(QStringLiteral("Anagrafica"));
    {
        frmSelectAnagrafica window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* name = window.findChild<ZeltXPTextBox*>(QStringLiteral("txtCognome"));
        name->setFocus();
        // Typing into the shown window and pressing Return runs OK and closes the dialog as
        // accepted.
        QTest::keyClicks(name, QStringLiteral("Bian"));
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    EXPECT_EQ(gWhereAnagrafica, "a.Cognome Like '%Bian%'");
    EXPECT_EQ(column(*list->grid(), 1), QStringList{"Bianchi"});

    frmSelectAnagrafica again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    auto* name = again.findChild<ZeltXPTextBox*>(QStringLiteral("txtCognome"));
    EXPECT_EQ(name->text(), "Bian");  // kept, not wiped by "Reimposta"
    QTest::keyClicks(name, QStringLiteral("chi"));
    // Escape closes the window without OK, so the fragment stays as it was with Bian.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(gWhereAnagrafica, "a.Cognome Like '%Bian%'");
    EXPECT_TRUE(prompts->messages().isEmpty());
}
