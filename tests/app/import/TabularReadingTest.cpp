// CSV and TSV files: what the reader must find out by itself (encoding,
// separator, header, date and number forms, signs) and what a given mapping
// settles instead.
#include "StatementFiles.h"

#include "import/AmountText.h"
#include "import/DateText.h"

#include <QStringEncoder>

namespace {

// One row of the amount table: the text, the decimal mark handed to the parser, and the expected
// cents, or nullopt where the text must be refused.
struct AmountCase {
    const char* text;
    char decimalMark;
    std::optional<Cents> cents;
};

// Both the accepted and the refused forms are checked through the same call. For example,
// "1.234,56" with ',' drops the '.' grouping and gives 123456 cents. "(1,00)" and "1,00-" both
// give -100. "1234" with no decimals gives 123400.
TEST(TabularAmount, ReadsEveryWrittenFormAndRefusesTheRest)
{
    // The upper rows fix the accepted ceiling at exactly 100000000000,00, and one cent more is
    // refused. "12,345" is refused because it has a third decimal. "1.23456" with ',' is refused
    // because its '.' does not group three digits.
    const AmountCase cases[] = {
        {"1.234,56", ',', 123456},     {"-1.234,56", ',', -123456},  {"1,234.56", '.', 123456},
        {"(1,00)", ',', -100},         {"1,00-", ',', -100},         {"-1,00", ',', -100},
        {"+5,5", ',', 550},            {"\xE2\x82\xAC 12,50", ',', 1250}, {"12,50 EUR", ',', 1250},
        {"1'234.50", '.', 123450},     {"1 234,50", ',', 123450},    {"1234", ',', 123400},
        {" 0,5 ", ',', 50},            {"1.000.000,00", ',', 100000000}, {"99999999999,99", ',', 9999999999999},
        {"100000000000,00", ',', 10000000000000},
        // refused: never 1.23456 read as 123456, no third decimal, no overflow
        {"1.23456", ',', std::nullopt}, {"1,23456", '.', std::nullopt}, {"12,345", ',', std::nullopt},
        {"1.2.3,00", ',', std::nullopt}, {"100000000000,01", ',', std::nullopt},
        {"999999999999999999999", ',', std::nullopt}, {"abc", ',', std::nullopt}, {"", ',', std::nullopt},
        {"--1", ',', std::nullopt},    {"1,0,0", ',', std::nullopt}, {"(1,00", ',', std::nullopt},
    };
    // The parser's optional result is compared as a whole, so a refused text must give nullopt and
    // not 0. Streaming c.text names the failing row.
    for (const AmountCase& c : cases)
        EXPECT_EQ(parseTabularAmount(c.text, c.decimalMark), c.cents) << c.text;
}

// The second argument is the current year. With 2026, a two-digit year lands at most 20 years
// ahead and otherwise in the previous century.
TEST(TabularDate, TwoDigitYearsSlideAroundToday)
{
    EXPECT_EQ(yearFromTwoDigits(24, 2026), 2024);
    EXPECT_EQ(yearFromTwoDigits(46, 2026), 2046);
    // 2047 would be 21 years past 2026, one beyond the window, so 47 falls back to 1947.
    EXPECT_EQ(yearFromTwoDigits(47, 2026), 1947);
    EXPECT_EQ(yearFromTwoDigits(99, 2026), 1999);
    // The window follows the current year across a century: 2090 + 20 = 2110, so 05 becomes 2105
    // and not 2005.
    EXPECT_EQ(yearFromTwoDigits(5, 2090), 2105);
}

// This empty subclass gives these tests their own suite name over the StatementFiles fixture.
class TabularReading : public StatementFiles {};

// A user's mapping of a UTF-8 file with ';': date, text, signed amount.
TabularMapping dateTextAmount(const char* dateFormat, char decimalMark)
{
    // Only the fields set below are chosen. The other TabularMapping fields keep whatever the type
    // starts with.
    TabularMapping mapping;
    mapping.encoding = QStringLiteral("UTF-8");
    mapping.separator = QLatin1Char(';');
    mapping.dateFormat = QLatin1StringView(dateFormat);
    mapping.decimalMark = QLatin1Char(decimalMark);
    // Roles are given by column position, one per column, so this mapping fits files of exactly
    // three columns in this order.
    mapping.roles = {ColumnRole::BookingDate, ColumnRole::Description, ColumnRole::Amount};
    return mapping;
}

// The same statement is read from five byte forms. Each must decode to the same description and
// amount, and the mapping must report which encoding was found.
TEST_F(TabularReading, DetectsEachEncoding)
{
    // The description holds non-ASCII characters, so a wrong encoding guess would show up as a
    // different entries[0].text.
    const QString text = QString::fromUtf8("Data;Descrizione;Importo\n01/02/2024;Caffè «bar» € 1;-1,50\n");
    const QByteArray utf16le = QStringEncoder(QStringConverter::Utf16LE).encode(text);
    const QByteArray utf16be = QStringEncoder(QStringConverter::Utf16BE).encode(text);
    const struct {
        const char* encoding;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-8", text.toUtf8()},
        {"UTF-16LE", "\xFF\xFE" + utf16le},
        {"UTF-16BE", "\xFE\xFF" + utf16be},
        {"windows-1252", QByteArray("Data;Descrizione;Importo\n01/02/2024;Caff\xE8 \xAB" "bar\xBB \x80 1;-1,50\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        // No mapping is passed, so the reader has to find the encoding, separator and other
        // settings by itself.
        const ReadResult result = read(c.bytes);
        const Statement& statement = only(result);
        ASSERT_EQ(statement.entries.size(), 1u);
        EXPECT_EQ(statement.entries[0].text, QString::fromUtf8("Caffè «bar» € 1"));
        EXPECT_EQ(statement.entries[0].amount, -150);
        EXPECT_EQ(result.mapping->encoding, QLatin1StringView(c.encoding));
    }
}

// Every row writes the same date and the same amount in a different dress, so the expected entry
// stays constant and only the detected separator, date form and decimal mark vary.
TEST_F(TabularReading, DetectsEachSeparatorDateFormAndDecimalMark)
{
    const struct {
        char separator;
        const char* date;
        const char* form;
        const char* amount;
        char decimalMark;
    } cases[] = {
        {';', "05/03/2024", "dd/MM/yyyy", "-1.234,50", ','},
        {',', "05/03/24", "dd/MM/yy", "\"-1,234.50\"", '.'},
        {'\t', "05.03.2024", "dd.MM.yyyy", "-1234,50", ','},
        {'|', "05-03-2024", "dd-MM-yyyy", "-1234.50", '.'},
        {';', "2024-03-05", "yyyy-MM-dd", "(1.234,50)", ','},
        {';', "05/03/2024", "dd/MM/yyyy", "1.234,50-", ','},
    };
    // "05/03/..." must be read day-first, because the expected date is 5 March, not 3 May.
    // "05/03/24" also relies on the two-digit year rule to reach 2024.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.separator) + " " + c.date + " " + c.amount);
        // The single separator character is used to join both the header and the data line. In the
        // ',' case the amount is quoted so its grouping comma stays inside the field.
        const QByteArray s(1, c.separator);
        // The three header names are the only clue to the column roles, since no mapping is given.
        const ReadResult result = read("Data operazione" + s + "Causale" + s + "Importo\n" + c.date + s + "Spesa" + s
                                       + c.amount + "\n");
        const Statement& statement = only(result);
        ASSERT_EQ(statement.entries.size(), 1u);
        EXPECT_EQ(statement.entries[0].bookingDate, QDate(2024, 3, 5));
        EXPECT_EQ(statement.entries[0].amount, -123450);
        EXPECT_EQ(result.mapping->separator, QLatin1Char(c.separator));
        EXPECT_EQ(result.mapping->dateFormat, QLatin1StringView(c.form));
        EXPECT_EQ(result.mapping->decimalMark, QLatin1Char(c.decimalMark));
    }
}

TEST_F(TabularReading, RecognisesTheColumnRolesBelowAccountLines)
{
    const ReadResult result = read("Banca di prova;;;;;\n"
                                   "IBAN: IT60 X054 2811 1010 0000 0123 456;;;;;\n"
                                   "\n"
                                   "Data contabile;Data valuta;Causale;Descrizione;Addebiti;Accrediti;Divisa;Riferimento\n"
                                   "02/01/2024;01/01/2024;BONIFICO;DA ROSSI;;100,00;EUR;R1\n"
                                   "03/01/2024;;POS;BAR  SPORT;2,50;;EUR;R2\n"
                                   "Totale movimenti;;;;2,50;100,00;;\n"
                                   "Saldo finale al 03/01/2024;;;;;97,50;;\n");
    const Statement& statement = only(result);
    // The IBAN is kept with its spaces removed.
    EXPECT_EQ(statement.account.iban, QStringLiteral("IT60X0542811101000000123456"));
    ASSERT_EQ(statement.entries.size(), 2u);
    // The two Description columns are joined with one space.
    EXPECT_EQ(statement.entries[0].text, QStringLiteral("BONIFICO DA ROSSI"));
    EXPECT_EQ(statement.entries[0].amount, 10000);
    EXPECT_EQ(statement.entries[0].valueDate, QDate(2024, 1, 1));
    EXPECT_EQ(statement.entries[0].currency, QStringLiteral("EUR"));
    EXPECT_EQ(statement.entries[0].bankReference, QStringLiteral("R1"));
    EXPECT_EQ(statement.entries[0].sourceLine, 5);
    // The double space in "BAR  SPORT" is collapsed to a single space in the joined text.
    EXPECT_EQ(statement.entries[1].text, QStringLiteral("POS BAR SPORT"));
    EXPECT_EQ(statement.entries[1].amount, -250);
    EXPECT_FALSE(statement.entries[1].valueDate.isValid());
    EXPECT_TRUE(statement.closing.present);
    // The closing balance is taken from the "Saldo finale" line, 97,50, which is not counted as a
    // movement.
    EXPECT_EQ(statement.closing.amount, 9750);
    EXPECT_EQ(result.mapping->headerRow, 3);
    EXPECT_EQ(result.skippedRows.size(), 2u);
    EXPECT_EQ(result.skippedRows[0].line, 7);
    ASSERT_EQ(result.preview.header.size(), 8);
    EXPECT_EQ(result.preview.firstRows.size(), 5u);
    EXPECT_EQ(result.mapping->roles,
              (std::vector<ColumnRole>{ColumnRole::BookingDate, ColumnRole::ValueDate, ColumnRole::Description,
                                       ColumnRole::Description, ColumnRole::Debit, ColumnRole::Credit,
                                       ColumnRole::Currency, ColumnRole::Reference}));
}

TEST_F(TabularReading, ListsRowsThatAreNotMovements)
{
    const ReadResult result = read("Data;Descrizione;Importo\n"
                                   "01/02/2024;Buono;1,00\n"
                                   ";;\n"
                                   "31/02/2024;Data impossibile;1,00\n"
                                   "02/02/2024;Importo illeggibile;1,2,3\n"
                                   "03/02/2024;Buono anche questo;2,00\n");
    const Statement& statement = only(result);
    ASSERT_EQ(statement.entries.size(), 2u);
    std::vector<int> lines;
    for (const StatementReadError& skipped : result.skippedRows)
        lines.push_back(skipped.line);
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5}));
    // The skipped-row message quotes the offending text, so the user can find it.
    EXPECT_TRUE(result.skippedRows[2].message.contains(QStringLiteral("1,2,3")));
}

// This covers quoting: a separator inside quotes is kept, a doubled quote becomes one quote, and a
// line break inside quotes stays in the field. The record also ends in CRLF.
TEST_F(TabularReading, QuotedFieldsKeepSeparatorsQuotesAndLineBreaks)
{
    const Statement& statement = only(read("Data,Descrizione,Importo\n"
                                           "01/02/2024,\"Rossi, Mario \"\"il bar\"\"\nseconda riga\",\"-1,234.00\"\r\n"
                                           "02/02/2024,Dopo,5.00\n"));
    ASSERT_EQ(statement.entries.size(), 2u);
    // The embedded line break reaches the text as a single space.
    EXPECT_EQ(statement.entries[0].text, QStringLiteral("Rossi, Mario \"il bar\" seconda riga"));
    EXPECT_EQ(statement.entries[0].amount, -123400);
    EXPECT_EQ(statement.entries[1].sourceLine, 4);
}

// Refused, but with what the user needs to set the roles by hand: the
// header, the first rows, and all else the file tells.
TEST_F(TabularReading, UnknownColumnsAreRefusedWithTheirPreviewAndNoRoleSet)
{
    // Both files have header names the reader cannot map. The refusal must still report every
    // detected setting, so the user only has to add the roles. In the second case the header sits
    // at zero-based row 2, after an account line and a blank line.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* encoding;
        char separator;
        int headerRow;
        const char* dateFormat;
        char decimalMark;
    } cases[] = {
        {"iso.csv", "Colonna A;Colonna B;Colonna C\n2024-02-01;Affitto;-500.00\n2024-02-02;Luce, gas;-1,234.50\n",
         "UTF-8", ';', 0, "yyyy-MM-dd", '.'},
        {"conto.tsv", "Conto\tIT60X0542811101000000123456\n\nGiorno\tCosa\tQuanto\n01.02.2024\tCaff\xE8\t-1,50\n"
                      "02.02.2024\tPane\t1.234,00\n",
         "windows-1252", '\t', 2, "dd.MM.yyyy", ','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name is passed so that the error message can name it.
        const ReadResult refused = read(c.bytes, QString::fromLatin1(c.name));
        ASSERT_TRUE(refused.error);
        EXPECT_TRUE(refused.error->message.contains(QLatin1StringView(c.name)));
        EXPECT_TRUE(refused.error->message.contains(QStringLiteral("non riconosco le colonne")));
        EXPECT_TRUE(refused.file.statements.empty());
        ASSERT_TRUE(refused.mapping);
        const TabularMapping& mapping = *refused.mapping;
        // There are three Ignore roles, one per header column, so the mapping already has the
        // right width for the user to fill in.
        EXPECT_EQ(mapping.roles, std::vector<ColumnRole>(3, ColumnRole::Ignore));
        EXPECT_EQ(mapping.encoding, QLatin1StringView(c.encoding));
        EXPECT_EQ(mapping.separator, QLatin1Char(c.separator));
        EXPECT_EQ(mapping.headerRow, c.headerRow);
        EXPECT_EQ(mapping.dateFormat, QLatin1StringView(c.dateFormat));
        EXPECT_EQ(mapping.decimalMark, QLatin1Char(c.decimalMark));
        // The mapping carries the header it was found with, the same list the preview shows.
        EXPECT_EQ(mapping.header, refused.preview.header);
        EXPECT_EQ(refused.preview.header.size(), 3);
        ASSERT_EQ(refused.preview.firstRows.size(), 3u);
        // The preview rows start at the header itself, followed by the two movement rows.
        EXPECT_EQ(refused.preview.firstRows[0], refused.preview.header);
        EXPECT_EQ(refused.preview.firstRows[2].size(), 3);
    }
    // The TSV is read again to check that the detected encoding is also applied to the preview
    // cells.
    const ReadResult latin = read(cases[1].bytes, QStringLiteral("conto.tsv"));
    EXPECT_EQ(latin.preview.header, (QStringList{"Giorno", "Cosa", "Quanto"}));
    EXPECT_EQ(latin.preview.firstRows[1][1], QString::fromUtf8("Caffè"));
}

// These are the same bytes as the first refused case, now read with roles supplied by the user.
TEST_F(TabularReading, UnknownColumnsAreReadWithAGivenMapping)
{
    const QByteArray bytes = "Colonna A;Colonna B;Colonna C\n2024-02-01;Affitto;-500.00\n";

    const ReadResult result = read(bytes, QStringLiteral("senza_nomi.csv"), dateTextAmount("yyyy-MM-dd", '.'));
    const Statement& statement = only(result);
    ASSERT_EQ(statement.entries.size(), 1u);
    // "-500.00" with the given '.' mark gives -50000 cents.
    EXPECT_EQ(statement.entries[0].amount, -50000);
    // The header is filled from the file even though the given mapping had none.
    EXPECT_EQ(result.mapping->header, (QStringList{"Colonna A", "Colonna B", "Colonna C"}));
}

TEST_F(TabularReading, GivenEncodingThatDoesNotFitIsOneMessageWithTheLine)
{
    const ReadResult result = read("Data;Descrizione;Importo\n01/02/2024;ok;1,00\n02/02/2024;Caff\xE8;1,00\n",
                                   QStringLiteral("ansi.csv"), dateTextAmount("dd/MM/yyyy", ','));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, 3);
    EXPECT_TRUE(result.error->message.contains(QStringLiteral("ansi.csv")));
}

// The mapping is filled with non-default values, including ten roles and a non-ASCII header name,
// so that a round trip through JSON must keep each field.
TEST(TabularMappingJson, RoundTripsAndRefusesMalformedText)
{
    TabularMapping mapping;
    mapping.encoding = QStringLiteral("windows-1252");
    mapping.separator = QLatin1Char('\t');
    mapping.headerRow = 4;
    mapping.dateFormat = QStringLiteral("dd/MM/yy");
    mapping.decimalMark = QLatin1Char(',');
    mapping.roles = {ColumnRole::BookingDate, ColumnRole::ValueDate, ColumnRole::Description, ColumnRole::Debit,
                     ColumnRole::Credit, ColumnRole::DebitCreditMark, ColumnRole::Currency, ColumnRole::Reference,
                     ColumnRole::Amount, ColumnRole::Ignore};
    mapping.header = QStringList{QString::fromUtf8("Data contabile"), QString::fromUtf8("Città")};
    EXPECT_EQ(TabularMapping::fromJson(mapping.toJson()), mapping);

    // The malformed variants are built by text replacement on this output. They depend on toJson's
    // exact spelling, for example "headerRow":4 with no space. If that spelling changed, a replace
    // would match nothing, the JSON would stay valid, and its EXPECT_FALSE would fail.
    const QString good = mapping.toJson();
    // Each variant breaks one thing: empty text, a JSON array, a truncated object, an unknown
    // encoding, a negative or fractional headerRow, a month-first date form, an unknown role name,
    // a ';' decimal mark, a two-character separator, or a number inside roles.
    const QString malformed[] = {
        QString(), QStringLiteral("[]"), QStringLiteral("{"), QString(good).replace("windows-1252", "latin9"),
        QString(good).replace("\"headerRow\":4", "\"headerRow\":-1"),
        QString(good).replace("\"headerRow\":4", "\"headerRow\":2.5"),
        QString(good).replace("dd/MM/yy", "MM/dd/yy"), QString(good).replace("\"debit\"", "\"debito\""),
        QString(good).replace("\"decimalMark\":\",\"", "\"decimalMark\":\";\""),
        QString(good).replace("\"separator\":\"\\t\"", "\"separator\":\"xx\""),
        QString(good).replace("\"roles\":[", "\"roles\":[1,"),
    };
    for (const QString& json : malformed)
        EXPECT_FALSE(TabularMapping::fromJson(json)) << json.toStdString();
}

// The test expects "Importo (EUR)" and "importo" to match as well. Header c, which lacks the
// "Città" column, must not match.
TEST(TabularMappingJson, HeaderSignatureIgnoresCaseAccentsAndBlanks)
{
    TabularMapping a;
    a.header = QStringList{QStringLiteral("Data Contabile "), QString::fromUtf8("Città"), QStringLiteral("Importo (EUR)")};
    TabularMapping b;
    b.header = QStringList{QStringLiteral("data  contabile"), QStringLiteral("CITTA"), QStringLiteral("importo")};
    TabularMapping c;
    c.header = QStringList{QStringLiteral("Data contabile"), QStringLiteral("Importo")};
    EXPECT_EQ(a.headerSignature(), b.headerSignature());
    EXPECT_NE(a.headerSignature(), c.headerSignature());
}

}  // namespace
