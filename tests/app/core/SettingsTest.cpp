/*
 * Checks the settings lookup and record-existence helpers of basGeneralCustom against small tables
 * built in SetUp. Each helper queries through gRsOpen. With the log on, the exact SQL a helper
 * built can be read back from the log. A failed query is reported twice, first inside gRsOpen and
 * then by the helper.
 */
#include "../../support/AppFixture.h"

#include "core/basGeneralCustom.h"

class Settings : public AppFixture {
protected:
    void SetUp() override
    {
        // In pagamenti, row 1 holds anagraficaid 5 and a causale containing an apostrophe, doubled
        // for SQL. Row 2 holds anagraficaid 6 and the text '5'.
        sql("create table settings (mnemocode text primary key, value text);"
            "insert into settings values ('INTESTAZ', 'Ditta'), ('SPECIALFUNCTIONS', 'ALTRO,COMBOSOCIOCONNUMEROTESSERA');"
            "create table pagamenti (pagamentiid integer primary key, anagraficaid integer, causale text);"
            "insert into pagamenti (anagraficaid, causale) values (5, 'dell''anno'), (6, '5');");
    }
};

TEST_F(Settings, GetSettingReadsValueOrEmpty)
{
    EXPECT_EQ(getSetting("INTESTAZ"), "Ditta");
    // A missing key gives an empty string and no report.
    EXPECT_EQ(getSetting("NESSUNA"), "");
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(Settings, GetSettingWithoutTableReportsTwice)
{
    // Without the table the result is empty, and the two reports come in the order gRsOpen, then
    // getSetting.
    sql("drop table settings");
    EXPECT_EQ(getSetting("INTESTAZ"), "");
    const QStringList messages = prompts->messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].endsWith("nalla procedura gRsOpen del Modulo basGeneral"));
    EXPECT_TRUE(messages[1].endsWith("nalla procedura getSetting del Modulo basGeneralCustom"));
}

TEST_F(Settings, EsisteRecordQuotesByKind)
{
    gLogStatus = "ON";
    struct Case { const char* value; const char* kind; const char* excludedColumn; const char* excludedValue; bool found; const char* sql; };
    // The kind decides the quoting. "N" writes the value bare, while lower-case "n" quotes it like
    // text, so the kind is case sensitive. An excluded column appends " and column <>value" after
    // two spaces.
    const Case cases[] = {
        {"5", "N", "", "", true, "select count(*) as conteggio from pagamenti where anagraficaid = 5"},
        {"7", "N", "", "", false, "select count(*) as conteggio from pagamenti where anagraficaid = 7"},
        {"5", "n", "", "", true, "select count(*) as conteggio from pagamenti where anagraficaid = '5'"},
        {"5", "N", "pagamentiid", "1", false,
         "select count(*) as conteggio from pagamenti where anagraficaid = 5  and pagamentiid <>1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(esisteRecord("pagamenti", "anagraficaid", c.value, c.kind, c.excludedColumn, c.excludedValue), c.found) << c.sql;
        // The built SQL is read from the log, which needs gLogStatus set to "ON" above.
        EXPECT_TRUE(logBytes().contains(QByteArray("Opening Recordset: ") + c.sql + "\r\n")) << c.sql;
    }
    // Kind "S" quotes the value and doubles its apostrophe, as the logged where clause shows.
    EXPECT_TRUE(esisteRecord("pagamenti", "causale", "dell'anno", "S"));
    EXPECT_TRUE(logBytes().contains("where causale = 'dell''anno'\r\n"));
    EXPECT_TRUE(prompts->prompts().empty());
}

TEST_F(Settings, EsisteRecordSqlAndFailures)
{
    EXPECT_TRUE(esisteRecordSQL("select count(*) as conteggio from pagamenti where anagraficaid=6"));
    EXPECT_FALSE(esisteRecordSQL("select count(*) as conteggio from pagamenti where anagraficaid=9"));
    EXPECT_FALSE(esisteRecord("assente", "a", "1", "N"));
    EXPECT_EQ(prompts->messages().size(), 2);  // the query's report and esisteRecord's own
}

TEST_F(Settings, SpecialFunctionIsCaseSensitiveSubstring)
{
    // The setting holds a comma list, and the match is a case-sensitive substring search. Setting
    // the value to "OFF" disables every name, because none occurs in that text.
    EXPECT_TRUE(isSpecialFunction("COMBOSOCIOCONNUMEROTESSERA"));
    EXPECT_FALSE(isSpecialFunction("combosocioconnumerotessera"));
    sql("update settings set value='OFF' where mnemocode='SPECIALFUNCTIONS'");
    EXPECT_FALSE(isSpecialFunction("COMBOSOCIOCONNUMEROTESSERA"));
}
