#include "../../support/AppFixture.h"

#include "core/AppGlobals.h"
#include "core/basGeneral.h"
#include "import/AccountMatch.h"
#include "import/ImportPlan.h"
#include "import/ImportWriter.h"
#include "lists/controls/ZeltXPListBox.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "lists/frmEditPagamenti.h"
#include "lists/frmGeneralGrid.h"

#include <QFile>

// A database as the program made it before imports existed (tables, reports,
// settings of a user of some months) is upgraded in place at start-up and
// takes imports, and its lists and editors keep working on imported rows.
class UpgradedDatabase : public AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZW_SOURCE_DIR "/tests/app/import/data/vantrelo-1.0.db3"), dbPath()));
        QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
        AprieAggiornaDb();
    }
};

TEST_F(UpgradedDatabase, StartUpAddsTheImportTablesAndKeepsTheData)
{
    EXPECT_TRUE(prompts->prompts().empty());
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name in ('Importazioni', 'MappatureImport', 'PagamentiPerIdentita')"), "3");
    EXPECT_EQ(scalar("select count(*) from pragma_table_info('Pagamenti') where name in ('ImportazioneID', 'IdentitaImport', "
                     "'ImprontaImport')"),
              "3");
    EXPECT_EQ(scalar("select value from settings where mnemocode='NUMERLAN'"), "42");
    EXPECT_EQ(scalar("select value from settings where mnemocode='INTESTAZ'"), "Studio Bianchi");
    EXPECT_EQ(scalar("select count(*) || ' ' || sum(Importo) from Pagamenti"), "2 437.6");
    EXPECT_EQ(scalar("pragma integrity_check"), "ok");
}

TEST_F(UpgradedDatabase, ImportsIntoTheAccountItsIbanNamesAndTheListsShowThem)
{
    StatementAccount account;
    account.iban = QStringLiteral("IT60X0542811101000000123456");  // stored with spaces in the database
    const auto accountId = accountOfStatement(knownAccounts(*gDbConnection), account);
    ASSERT_EQ(accountId, 1);

    StatementEntry salary;
    salary.bookingDate = QDate(2026, 3, 10);
    salary.amount = 180000;
    salary.text = QStringLiteral("Stipendio marzo");
    StatementEntry light = salary;
    light.bookingDate = QDate(2026, 3, 5);  // the bill typed by hand on the 4th, as the bank books it
    light.amount = -6240;
    light.text = QStringLiteral("ADDEBITO SDD ENEL");
    const std::vector<StatementEntry> entries{light, salary};
    const ImportPlan plan = planImport(*gDbConnection, *accountId, entries);
    EXPECT_EQ(plan.rows[0].state, RowState::PossibleDuplicate);
    EXPECT_EQ(plan.rows[1].state, RowState::New);
    writeImport(*gDbConnection, {"marzo.csv", "CSV", "h"}, entries, plan);

    gListMode = QStringLiteral("Pagamenti");
    gListTitle = QStringLiteral("Pagamenti");
    frmGeneralGrid list;
    EXPECT_EQ(list.grid()->RowCount(), 3);

    // The editor opens an imported movement and saves it, keeping its identity.
    gNewRecord = false;
    gSelectedId = 3;
    gEditorOpen = true;
    frmEditPagamenti editor;
    editor.findChild<ZeltXPTextBox*>("txtCausale")->setText("Stipendio di marzo");
    editor.cmdOk_Click();
    EXPECT_TRUE(prompts->prompts().empty()) << prompts->messages().join("\n").toStdString();
    EXPECT_EQ(scalar("select Causale || '|' || Importo || '|' || (IdentitaImport is not null) || '|' || (DateTimeLastUpdated is not null) "
                     "from Pagamenti where PagamentiID = 3"),
              "Stipendio di marzo|1800.0|1|1");
}
