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
    EXPECT_EQ(scalar("select count(*) from settings"), "7");
    EXPECT_EQ(scalar("select value from settings where mnemocode='NUMERLAN'"), "2");
    EXPECT_EQ(scalar("select value from settings where mnemocode='PRIMOLAN'"), today);
    EXPECT_EQ(scalar("select value from settings where mnemocode='ULTIMLAN'"), today);
    EXPECT_EQ(scalar("select value from settings where mnemocode='INTESTAZ'"), "Vantrelo");
    EXPECT_EQ(scalar("select value from settings where mnemocode='PRTCSIZE'"), "7");
    EXPECT_EQ(scalar("select value from settings where mnemocode='LOGSTATUS'"), "OFF");
    EXPECT_EQ(scalar("select value from settings where mnemocode='SPECIALFUNCTIONS'"), "OFF");
    const char* columns = "select group_concat(name, ',') from pragma_table_info('Anagrafica')";
    EXPECT_EQ(scalar(columns), "ANAGRAFICAID,Cognome,Documento,LuogoNascita,ProvinciaNascita");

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
    AggiornaDatabase();
    EXPECT_EQ(scalar("select value from settings where mnemocode='NUMERLAN'"), "2");
    EXPECT_EQ(gNumAggiornamenti, 13);
    EXPECT_EQ(gAggiornamenti[8], "update settings set  value = cast((cast(value as integer)+1) as text) where mnemocode='NUMERLAN'");
}

TEST_F(Upgrade, ThirtyFirstStatementIsReported)
{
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
    // CR LF, a lone CR and the code page's own letters.
    writeScript("create table r (t text)\r\ninsert into r values ('perch\xE8')\rinsert into r values ('b')\r\n");
    start();
    EXPECT_EQ(scalar("select count(*) from r"), "2");
    EXPECT_EQ(scalar("select t from r order by rowid"), QString::fromUtf8("perch\xC3\xA8"));
    start();
    EXPECT_EQ(scalar("select count(*) from r"), "4");
    EXPECT_TRUE(QFile::exists(path("nuovireport.sql")));
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(Upgrade, StatementsOfTheScriptAreLogged)
{
    writeScript("select 1\r\n\r\nselect 2\r\n");
    gLogStatus = "ON";
    AggiornaReportistica();
    const QByteArray log = logBytes();
    EXPECT_EQ(log.count("Executing: "), 3);  // the empty line is a statement too
    EXPECT_TRUE(log.contains("] Executing: select 2\r\n"));
}

TEST_F(Upgrade, MissingScriptDoesNothing)
{
    AggiornaReportistica();
    EXPECT_TRUE(prompts->prompts().empty());
}
