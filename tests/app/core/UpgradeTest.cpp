/*
 * Checks the start-up upgrade. AprieAggiornaDb opens the database and runs the statements gathered
 * in gAggiornamenti, a list built once per process that holds at most 30 entries. Those statements
 * create the settings, add Anagrafica columns and count launches. Each start also runs
 * nuovireport.sql line by line. The script may change only the reportistica and settings tables;
 * every other line is refused, and all refused lines are listed in one message. start resets
 * gNumAggiornamenti to imitate a new process, and ReleaseDbConnection between starts makes the
 * next start reopen the database.
 */
#include "../../support/AppFixture.h"

#include "core/LocaleConversions.h"
#include "core/basGeneralCustom.h"

#include <QDate>

class Upgrade : public AppFixture {
protected:
    void SetUp() override { sql("create table Anagrafica (ANAGRAFICAID integer primary key autoincrement, Cognome text);"); }
    void start()
    {
        gNumAggiornamenti = 0;  // a new process builds the list again
        AprieAggiornaDb();
    }
    // Writes raw bytes, so the line endings and code-page letters reach the reader unchanged. The
    // file is closed when script goes out of scope.
    void writeScript(const QByteArray& content)
    {
        QFile script(path("nuovireport.sql"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(content);
    }
};

TEST_F(Upgrade, FirstStartAddsSettingsAndColumnsThenEachStartCounts)
{
    start();
    const QString today = shortDateText(QDate::currentDate());
    EXPECT_EQ(today, QDate::currentDate().toString("dd/MM/yyyy")) << "the Italian short date, with a four-digit year";
    // The first start inserts seven settings. NUMERLAN reads 2 after one start and 3 after the
    // next, so each start adds one.
    EXPECT_EQ(scalar("select count(*) from settings"), "7");
    EXPECT_EQ(scalar("select value from settings where mnemocode='NUMERLAN'"), "2");
    EXPECT_EQ(scalar("select value from settings where mnemocode='PRIMOLAN'"), today);
    EXPECT_EQ(scalar("select value from settings where mnemocode='ULTIMLAN'"), today);
    EXPECT_EQ(scalar("select value from settings where mnemocode='INTESTAZ'"), "Vantrelo");
    EXPECT_EQ(scalar("select value from settings where mnemocode='PRTCSIZE'"), "7");
    EXPECT_EQ(scalar("select value from settings where mnemocode='LOGSTATUS'"), "OFF");
    EXPECT_EQ(scalar("select value from settings where mnemocode='SPECIALFUNCTIONS'"), "OFF");
    const char* columns = "select group_concat(name, ',') from pragma_table_info('Anagrafica')";
    // The missing columns are appended after the existing ones. After the second start they still
    // appear once, so the step tolerates columns that already exist.
    EXPECT_EQ(scalar(columns), "ANAGRAFICAID,Cognome,Documento,LuogoNascita,ProvinciaNascita");

    // A stale ULTIMLAN with a two-digit year is replaced by today's date on the next start.
    sql("update settings set value='01/01/20' where mnemocode='ULTIMLAN'");
    ReleaseDbConnection();
    start();
    EXPECT_EQ(scalar("select value from settings where mnemocode='NUMERLAN'"), "3");
    EXPECT_EQ(scalar("select value from settings where mnemocode='ULTIMLAN'"), today);
    EXPECT_EQ(scalar(columns), "ANAGRAFICAID,Cognome,Documento,LuogoNascita,ProvinciaNascita");
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(Upgrade, ListIsBuiltOncePerProcess)
{
    start();
    // A second AggiornaDatabase in the same process neither rebuilds the list nor counts again.
    // NUMERLAN stays 2, and the list keeps 22 entries, the ninth being the counting update.
    AggiornaDatabase();
    EXPECT_EQ(scalar("select value from settings where mnemocode='NUMERLAN'"), "2");
    EXPECT_EQ(gNumAggiornamenti, 22);
    EXPECT_EQ(gAggiornamenti[8], "update settings set  value = cast((cast(value as integer)+1) as text) where mnemocode='NUMERLAN'");
}

TEST_F(Upgrade, ThirtyFirstStatementIsReported)
{
    // 30 entries fill the list. A further statement is refused with error 9, and the count stays
    // 30.
    gNumAggiornamenti = 30;
    aggiungiAggiornamentoDatabase("select 1");
    EXPECT_EQ(gNumAggiornamenti, 30);
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_EQ(prompts->messages()[0], "Errore n. 9 (Indice non compreso nell'intervallo) nalla procedura "
                                      "aggiungiAggiornamentoDatabase del Modulo basAggiornamentiDatabase")
        << "the same text as every other out-of-range index";
}

TEST_F(Upgrade, ReportScriptRunsEveryLineAtEveryStart)
{
    sql("create table reportistica (ordine integer, titolo text);");
    // CR LF, a lone CR and the code page's own letters.
    writeScript("delete from reportistica\r\ninsert into reportistica values (1, 'perch\xE8')\rinsert into reportistica values "
                "(2, 'b')\r\nupdate settings set value = 'ON' where mnemocode = 'SPECIALFUNCTIONS'\r\n");
    start();
    // The delete line empties the table, then two rows are inserted. The lone CR also ends a line,
    // and byte \xE8 is read from the code page as è.
    EXPECT_EQ(scalar("select count(*) from reportistica"), "2");
    EXPECT_EQ(scalar("select titolo from reportistica order by ordine"), QString::fromUtf8("perch\xC3\xA8"));
    EXPECT_EQ(scalar("select value from settings where mnemocode = 'SPECIALFUNCTIONS'"), "ON");
    // The extra row disappears at the next start because the script's delete runs again. The
    // script file is kept, not removed after running.
    sql("insert into reportistica values (3, 'c');");
    start();
    EXPECT_EQ(scalar("select count(*) from reportistica"), "2");
    EXPECT_TRUE(QFile::exists(path("nuovireport.sql")));
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(Upgrade, ReportScriptMayChangeOnlyReportsAndSettings)
{
    sql("create table reportistica (ordine integer, titolo text);"
        "create table Pagamenti (PagamentiID integer primary key, Importo real); insert into Pagamenti values (1, 10), (2, 20);"
        "insert into Anagrafica (Cognome) values ('Banca Uno');");
    writeScript("insert into reportistica values (1, 'Saldo')\r\n"
                "drop table Pagamenti\r\n"
                "delete from Anagrafica\r\n"
                "update Pagamenti set Importo = 0\r\n"
                "insert into settings (mnemocode, value) values ('NUOVA', 'x')\r\n"
                "create table estranea (x)\r\n"
                "pragma foreign_keys = off\r\n");
    start();
    // Pagamenti keeps both rows and amounts, so neither the drop nor the update ran.
    EXPECT_EQ(scalar("select group_concat(PagamentiID || ':' || Importo) from Pagamenti"), "1:10.0,2:20.0");
    EXPECT_EQ(scalar("select Cognome from Anagrafica"), "Banca Uno");
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name = 'estranea'"), "0");
    EXPECT_EQ(scalar("select titolo from reportistica"), "Saldo");
    EXPECT_EQ(scalar("select value from settings where mnemocode = 'NUOVA'"), "x");
    const QString refused = QString::fromUtf8(
        "Istruzioni di nuovireport.sql non eseguite: lo script può modificare soltanto le tabelle reportistica e settings.\n"
        "riga 2: drop table Pagamenti\nriga 3: delete from Anagrafica\nriga 4: update Pagamenti set Importo = 0\n"
        "riga 6: create table estranea (x)\nriga 7: pragma foreign_keys = off");
    EXPECT_EQ(prompts->messages(), QStringList{refused});
    EXPECT_EQ(prompts->prompts()[0].style, MsgBoxStyle::Exclamation);

    // Once the script has run, the program writes everywhere again.
    gDbExecute("delete from Pagamenti where PagamentiID = 2");
    EXPECT_EQ(scalar("select count(*) from Pagamenti"), "1");
}

TEST_F(Upgrade, StatementsOfTheScriptAreLogged)
{
    // The blank middle line is executed as a statement as well.
    writeScript("select 1\r\n\r\nselect 2\r\n");
    gLogStatus = "ON";
    AggiornaReportistica();
    const QByteArray log = logBytes();
    EXPECT_EQ(log.count("Executing: "), 3);  // the empty line is a statement too
    EXPECT_TRUE(log.contains("] Executing: select 2\r\n"));
}

TEST_F(Upgrade, MissingScriptDoesNothing)
{
    // Without nuovireport.sql in the directory, AggiornaReportistica shows nothing.
    AggiornaReportistica();
    EXPECT_TRUE(prompts->prompts().empty());
}
