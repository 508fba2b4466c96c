/*
 * Tests the grid exports against fixed expected output. The fixture loads a two-row grid; each
 * test writes it, or a list from the fixture's database, as CSV, xlsx, HTML, XML or clipboard
 * data. Before each cmdEsportaDati_Click, the chooser is scripted through forms->onShow and the
 * file and overwrite prompts through prompts->answer. The document opener is replaced so
 * spreadsheets are captured instead of launched, and the destructor installs an empty opener so no
 * lambda holding a test's locals stays installed. Spreadsheet checks unzip the file and read its
 * XML with QXmlStreamReader.
 */
#include "../../support/ListFixture.h"
#include "ZipEntries.h"

#include "lists/controls/ZeltXPListBox.h"
#include "lists/controls/ZeltXPOptionButton.h"
#include "export/ExportZeltGridToCSV.h"
#include "export/GridExport.h"
#include "export/ListExport.h"
#include "export/frmSplashExport.h"
#include "shell/VantreloApp.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QXmlStreamReader>

#include <map>

class Export : public ListFixture {
protected:
    Export()
    {
        // Row 7 carries a name with quotes and a semicolon, a double amount, a midnight date
        // string and a note with CR LF and non-ASCII text. Row 8 has markup-like text, nulls and a
        // date with a time, so each export shows dates both with and without a time.
        grid.LoadRecordset(Recordset({"ID", "Nome", "Importo", "Data", "Nota"},
                                     {{qlonglong(7), QString::fromUtf8("Caffè \"Roma\"; bar"), 1234.5,
                                       QString("2024-03-05 00:00:00"), QString::fromUtf8("riga 1\r\nriga 2 €")},
                                      {qlonglong(8), QString("<b>&amp;</b>"), QVariant(), QString("2024-03-05 12:00:00"), QVariant()}}),
                           QString());
    }
    ~Export() override { GridExport::setDocumentOpener({}); }

    // The chooser answers with the option at index, or is cancelled with -1.
    void choose(int index)
    {
        // When the dialog is shown, a negative index presses Cancel; otherwise the option is
        // selected and OK pressed, so the choice reaches cmdEsportaDati_Click as if typed by a
        // user.
        forms->onShow = [index](QDialog& window) {
            auto* chooser = qobject_cast<frmSplashExport*>(&window);
            ASSERT_NE(chooser, nullptr);
            if (index < 0) {
                chooser->cmdAnnulla_Click();
                return;
            }
            chooser->option(index)->setValue(true);
            chooser->cmdOk_Click();
        };
    }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        // A file that cannot be opened reads as empty, so a missing export fails the comparison
        // instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static int xmllint(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xmllint"), arguments);
        process.waitForFinished(60000);
        // An abnormal exit gives -1, which can never match the 0 the tests expect from xmllint.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // The query into paged, read a page of four rows at a time, and into
    // grid, read whole by a connection of its own.
    void loadPagedAndWhole(const QString& query, ZeltXPListBox& paged)
    {
        // Four rows per page makes a list span many pages, while the separate connection is not
        // given this setting, so grid holds the same rows read whole for comparison.
        gDbConnection->setPageRows(4);
        paged.LoadRecordset(gDbConnection->openRecordset(query), QString());
        SqliteConnection whole;
        whole.open(dbPath());
        grid.LoadRecordset(whole.openRecordset(query), QString());
    }
    ZeltXPListBox grid;
};

TEST_F(Export, CsvIsQuotedSemicolonSeparatedWindows1252WithCrLf)
{
    const QString file = path("elenco.csv");
    ASSERT_TRUE(ExportZeltGridToCSV(grid, file));
    // Every field is quoted with inner quotes doubled, separated by semicolons and ended with CR
    // LF. The amount uses a decimal comma, the midnight date loses its time and turns
    // day-month-year, the embedded CR LF stays inside its quotes, and a null is an empty quoted
    // field.
    const QByteArray expected =
        "\"ID\";\"Nome\";\"Importo\";\"Data\";\"Nota\"\r\n"
        "\"7\";\"Caff\xE8 \"\"Roma\"\"; bar\";\"1234,5\";\"05-03-2024\";\"riga 1\r\nriga 2 \x80\"\r\n"
        "\"8\";\"<b>&amp;</b>\";\"\";\"05-03-2024 12:00:00\";\"\"\r\n";
    EXPECT_EQ(read(file), expected);

    // With no rows left the header line is still written.
    grid.ClearRows();
    ASSERT_TRUE(ExportZeltGridToCSV(grid, file));
    EXPECT_EQ(read(file), "\"ID\";\"Nome\";\"Importo\";\"Data\";\"Nota\"\r\n");

    // A path in a missing folder makes the function return false and show one message naming the
    // procedure and module.
    EXPECT_FALSE(ExportZeltGridToCSV(grid, path("manca/elenco.csv")));
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_TRUE(prompts->messages()[0].endsWith(") nalla procedura ExportZeltGridToCSV del Modulo basGeneral"));
}

TEST_F(Export, FileNamesGetTheirExtension)
{
    struct Case { const char* typed; const char* ext; const char* name; };
    // A matching extension is recognised without regard to case and kept as typed; otherwise the
    // lower-cased one is appended, and surrounding spaces are trimmed. For example, conti.txt with
    // CSV becomes conti.txt.csv.
    const Case cases[] = {
        {"conti.CSV", "CSV", "conti.CSV"},
        {"conti", "CSV", "conti.csv"},
        {"conti.txt", "CSV", "conti.txt.csv"},
        {"  conti.htm ", "HTM", "conti.htm"},
        {"dati.Xml", "XML", "dati.Xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportFileName(c.typed, c.ext), c.name) << c.typed;
}

TEST_F(Export, CommandAsksChooserAndFileThenExports)
{
    gListMode = QStringLiteral("Anagrafica");
    addAccount(1, "Banca Uno", "Mario Rossi");
    auto list = openList(QStringLiteral("Anagrafica"));
    const QString base = path("conti");

    // Cancelling the chooser or the file dialog exports nothing and says nothing.
    choose(-1);
    list->cmdEsportaDati_Click();
    // Option 2 selects the CSV file, as the prompt title and gExportChoice confirm.
    choose(2);
    list->cmdEsportaDati_Click();  // the unscripted dialog is cancelled
    EXPECT_TRUE(prompts->messages().isEmpty());
    EXPECT_EQ(prompts->prompts().back().title, "File CSV|*.csv");
    EXPECT_TRUE(gExportChoice == "filecsv");

    // Answered without an extension, the name gets .csv added before the file is written.
    prompts->answer(base);
    list->cmdEsportaDati_Click();
    EXPECT_EQ(prompts->messages(), QStringList{"I dati sono stati esportati con successo."});
    EXPECT_TRUE(read(base + ".csv").startsWith("\"ANAGRAFICAID\";\"Denominazione\""));

    // No at the overwrite question leaves the old file untouched.
    QFile old(base + ".csv");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vecchio");
    old.close();
    prompts->clear();
    prompts->answer(base + ".csv");
    // The first scripted answer fills the file prompt, the second answers the overwrite question.
    prompts->answer(MsgBoxResult::No);
    list->cmdEsportaDati_Click();
    EXPECT_EQ(prompts->messages(), QStringList{"Il file " + base + ".csv già esiste. Sei sicuro di volerlo sovrascrivere?"});
    EXPECT_EQ(read(base + ".csv"), "vecchio");

    prompts->clear();
    prompts->answer(base + ".csv");
    prompts->answer(MsgBoxResult::Yes);
    list->cmdEsportaDati_Click();
    EXPECT_EQ(prompts->messages().last(), "I dati sono stati esportati con successo.");
    EXPECT_TRUE(read(base + ".csv").startsWith("\"ANAGRAFICAID\""));

    // The other file targets and the spreadsheet.
    QStringList opened;
    GridExport::setDocumentOpener([&](const QString& file) {
        opened << file;
        return true;
    });
    prompts->clear();
    // Options 3 and 4 write .htm and .xml under the typed base name. Option 0 goes to the
    // spreadsheet with no file answer scripted, and only that .xlsx reaches the opener, which the
    // test then deletes.
    choose(3);
    prompts->answer(base);
    list->cmdEsportaDati_Click();
    choose(4);
    prompts->answer(base);
    list->cmdEsportaDati_Click();
    choose(0);
    list->cmdEsportaDati_Click();
    EXPECT_TRUE(QFile::exists(base + ".htm"));
    EXPECT_TRUE(QFile::exists(base + ".xml"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(".xlsx"));
    EXPECT_TRUE(zipEntry(opened[0], "xl/worksheets/sheet1.xml").contains("<sheetData>"));
    QFile::remove(opened[0]);
    EXPECT_EQ(prompts->messages(), QStringList(3, "I dati sono stati esportati con successo."));

    // A spreadsheet program that cannot be started is a reported failure, not a success.
    GridExport::setDocumentOpener([](const QString& file) { return !QFile::remove(file); });
    prompts->clear();
    list->cmdEsportaDati_Click();
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_TRUE(prompts->messages()[0].endsWith(") nalla procedura cmdEsportaDati_Click del Form frmGeneralGrid"));
}

TEST_F(Export, SpreadsheetHasHeadingsNumbersAndDates)
{
    // Setting column 1 to zero width hides it, and the sheet keeps only the visible columns, so
    // the headings read Nome to Nota in A to D.
    grid.setColWidth(1, 0);
    const QString file = path("elenco.xlsx");
    GridExport::writeXlsx(grid, file);

    QStringList shared;
    QXmlStreamReader strings(zipEntry(file, "xl/sharedStrings.xml"));
    // Collects the shared-string table in order so that a cell of type s can be resolved by its
    // index.
    while (strings.readNextStartElement() || !strings.atEnd())
        if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            shared << strings.readElementText().replace("_x000D_", "\r");  // the spreadsheet escape of CR
    struct Cell { QString type; QString style; QString value; };
    std::map<QString, Cell> cells;
    QXmlStreamReader sheet(zipEntry(file, "xl/worksheets/sheet1.xml"));
    QString ref;
    // Each c element starts a cell keyed by its reference; a following v or inline t fills its
    // value, so a cell with neither keeps an empty value.
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value("r").toString();
            cells[ref] = {sheet.attributes().value("t").toString(), sheet.attributes().value("s").toString(), QString()};
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
            cells[ref].value = sheet.readElementText();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("t")) {  // a string written in its cell
            cells[ref].value = sheet.readElementText().replace("_x000D_", "\r");
        }
    }
    ASSERT_FALSE(sheet.hasError());
    auto text = [&](const char* r) {
        if (cells[r].type == "inlineStr")
            return cells[r].value;
        // Only shared or inline strings count as text; any other type yields a marker that can
        // never equal an expected heading.
        return cells[r].type == "s" ? shared.value(cells[r].value.toInt()) : QString("<not text>");
    };
    EXPECT_EQ(text("A1"), "Nome");
    EXPECT_EQ(text("B1"), "Importo");
    EXPECT_EQ(text("D1"), "Nota");
    EXPECT_EQ(text("A2"), QString::fromUtf8("Caffè \"Roma\"; bar"));
    EXPECT_EQ(text("D2"), QString::fromUtf8("riga 1\r\nriga 2 €"));
    EXPECT_TRUE(cells["B2"].type.isEmpty());
    EXPECT_EQ(cells["B2"].value.toDouble(), 1234.5);
    // Dates are serial days counted from 1899-12-30, so 2024-03-05 is that day count and noon adds
    // 0.5. The two cells need different styles because only the second shows a time.
    const qint64 serial = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5));
    EXPECT_TRUE(cells["C2"].type.isEmpty());
    EXPECT_FALSE(cells["C2"].style.isEmpty());
    EXPECT_EQ(cells["C2"].value.toDouble(), double(serial));
    EXPECT_EQ(cells["C3"].value.toDouble(), serial + 0.5);
    EXPECT_NE(cells["C3"].style, cells["C2"].style);  // date-time and date formats
    EXPECT_EQ(cells.count("B3"), 0u);                 // a missing value leaves the cell empty
    EXPECT_EQ(cells.count("E2"), 0u);                 // hidden column left out
}

TEST_F(Export, SpreadsheetAmountsAreNumbersWithTwoDecimals)
{
    ZeltXPListBox amounts;
    amounts.LoadRecordset(Recordset({"Causale", "Importo", "ImportoTesto"},
                                    {{QString("Rata"), -1234.5, QString("-12.50")}, {QString("Saldo"), qlonglong(7), QString("n.d.")}}),
                          QString());
    const QString file = path("importi.xlsx");
    GridExport::writeXlsx(amounts, file);
    // The cells' styles, and the number format of each style (4 is the built-in "#,##0.00").
    QStringList styleFormats;
    // Id 4 is built in and never written as a numFmt element, so it is seeded by hand; custom
    // formats are added as they appear.
    std::map<QString, QString> formatCodes = {{"4", "#,##0.00"}};
    QXmlStreamReader styles(zipEntry(file, "xl/styles.xml"));
    bool inCellStyles = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement() && styles.name() == QLatin1String("numFmt"))
            formatCodes[styles.attributes().value("numFmtId").toString()] = styles.attributes().value("formatCode").toString();
        // inCellStyles is true only between the start and end of cellXfs, so xf entries of other
        // sections do not shift the style indexes.
        if (styles.name() == QLatin1String("cellXfs"))
            inCellStyles = styles.isStartElement();
        if (inCellStyles && styles.isStartElement() && styles.name() == QLatin1String("xf"))
            styleFormats << formatCodes[styles.attributes().value("numFmtId").toString()];
    }
    std::map<QString, std::pair<QString, QString>> cells;  // reference: value, number format
    QXmlStreamReader sheet(zipEntry(file, "xl/worksheets/sheet1.xml"));
    QString ref;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value("r").toString();
            const QString type = sheet.attributes().value("t").toString();
            // A typed cell stores its type in angle brackets as its value, and the v branch then
            // leaves it alone because first is no longer empty; an untyped numeric cell takes its
            // v text.
            cells[ref] = {type.isEmpty() ? QString() : "<" + type + ">", styleFormats.value(sheet.attributes().value("s").toInt())};
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v") && cells[ref].first.isEmpty()) {
            cells[ref].first = sheet.readElementText();
        }
    }
    using Cell = std::pair<QString, QString>;
    // A double amount is written raw and shown with two decimals through its style; the text
    // -12.50 is parsed into a number, giving -12.5.
    EXPECT_EQ(cells["B2"], (Cell{"-1234.5", "#,##0.00"}));
    EXPECT_EQ(cells["C2"], (Cell{"-12.5", "#,##0.00"})) << "an amount stored as text is a number too";
    EXPECT_EQ(cells["B3"], (Cell{"7", "#,##0.00"}));
    EXPECT_TRUE(cells["C3"].first == "<s>" || cells["C3"].first == "<inlineStr>")
        << "what is not a number stays text, shared or in its cell: " << cells["C3"].first.toStdString();
}

TEST_F(Export, SpreadsheetsHandedToTheDesktopGoWhenTheProgramEnds)
{
    QStringList opened;
    GridExport::setDocumentOpener([&](const QString& file) {
        opened << file;
        return true;
    });
    {
        // Spreadsheets opened while the VantreloApp exists stay on disk and are removed when it is
        // destroyed at the end of this block.
        VantreloApp program;
        grid.ExportToExcel();
        grid.ExportToExcel();
        ASSERT_EQ(opened.size(), 2);
        for (const QString& file : std::as_const(opened))
            EXPECT_TRUE(QFile::exists(file)) << "the spreadsheet program still reads it";
    }
    for (const QString& file : std::as_const(opened))
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}

TEST_F(Export, HtmlAndXmlFilesAreValid)
{
    const QString html = path("elenco.htm");
    GridExport::toHtml(grid, html);
    EXPECT_EQ(xmllint({"--noout", html}), 0);
    EXPECT_EQ(xmllint({"--html", "--noout", html}), 0);
    // The markup-like name is escaped and its existing &amp; becomes &amp;amp;, so the cell shows
    // the text literally.
    EXPECT_TRUE(read(html).contains("<td>&lt;b&gt;&amp;amp;&lt;/b&gt;</td>"));

    ZeltXPListBox odd;
    // Names that are not valid element names are rewritten: a leading digit gets an underscore,
    // slash and space become underscores, an empty name becomes _, and the control character is
    // dropped from the value.
    odd.LoadRecordset(Recordset({"1a", "Note/Extra", "", "Data Valuta", "Nome"},
                                {{1, QString("a<b>&"), QString("x\x01y"), QString("2024-03-05 00:00:00"), 2.5}}),
                      QString());
    const QString xml = path("elenco.xml");
    GridExport::toXml(odd, xml);
    EXPECT_EQ(xmllint({"--noout", xml}), 0);
    const QByteArray bytes = read(xml);
    for (const char* element : {"<_1a>1</_1a>", "<Note_Extra>a&lt;b&gt;&amp;</Note_Extra>", "<_>xy</_>",
                                "<Data_Valuta>2024-03-05 00:00:00</Data_Valuta>", "<Nome>2.5</Nome>"})
        EXPECT_TRUE(bytes.contains(element)) << element;
    // One data row gives exactly one Record element.
    EXPECT_EQ(bytes.count("<Record>"), 1);
}

TEST_F(Export, ClipboardCarriesTabbedTextAndATable)
{
    grid.setColWidth(1, 0);
    grid.ExportToClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Plain text joins visible cells with tabs and rows with newlines, and the note's CR LF
    // becomes two spaces so each row stays on one line; the HTML part escapes markup as the HTML
    // export does.
    EXPECT_EQ(data->text(), QString::fromUtf8("Nome\tImporto\tData\tNota\n"
                                              "Caffè \"Roma\"; bar\t1234,5\t05-03-2024\triga 1  riga 2 €\n"
                                              "<b>&amp;</b>\t\t05-03-2024 12:00:00\t\n"));
    EXPECT_TRUE(data->html().contains("<tr><td>&lt;b&gt;&amp;amp;&lt;/b&gt;</td><td></td><td>05-03-2024 12:00:00</td><td></td></tr>"));
}

TEST_F(Export, AListReadAPageAtATimeWritesTheSameFiles)
{
    addAccount(1, "Banca \"Uno\"; <b>", "Mario Rossi");
    // Every fourth movement is 1000 and the others -12.5, and every third causale has a semicolon
    // and quotes, so paging must not change quoting or number text.
    for (int id = 1; id <= 50; ++id)
        addMovement(id, 1, id % 4 ? "-12.5" : "1000", id % 3 ? "Bonifico" : "Caffè; \"bar\"");
    const QString query = QStringLiteral("select a.PagamentiID, b.Cognome, a.Importo, a.DataPagamento, a.Causale "
                                         "from Pagamenti a, Anagrafica b where a.ANAGRAFICAID = b.ANAGRAFICAID order by a.PagamentiID");
    ZeltXPListBox paged;
    loadPagedAndWhole(query, paged);
    ASSERT_EQ(paged.RowCount(), 50);

    // Paged and whole-read grids must give byte-identical CSV, HTML and XML.
    EXPECT_EQ(csvBytes(paged), csvBytes(grid));
    GridExport::toHtml(paged, path("paged.htm"));
    GridExport::toHtml(grid, path("whole.htm"));
    EXPECT_EQ(read(path("paged.htm")), read(path("whole.htm")));
    GridExport::toXml(paged, path("paged.xml"));
    GridExport::toXml(grid, path("whole.xml"));
    EXPECT_EQ(read(path("paged.xml")), read(path("whole.xml")));
}

// A long list's CSV is written from the values as SQLite gives them; every
// kind of value must come out as the grid's text, as from a list held whole.
TEST_F(Export, CsvOfAListReadFromTheDatabaseHasTheGridsTextOfEveryValue)
{
    // Covers integer extremes, signed zero, large and small exponents, plain and quoted text,
    // non-ASCII text and an emoji, an empty string, CR LF, valid and invalid dates, blobs and
    // null.
    const char* const values[] = {
        "0", "-9223372036854775808", "42", "0.1", "-0.0", "1e21", "1e-7", "1234.5", "-1452.98",
        "'semplice'", "'un \"titolo\" tra virgolette'", "'Caffè'", "'€ 5'", "'😀'", "''", "'riga 1' || char(13, 10) || 'riga 2'",
        "'2024-03-05'", "'2024-03-05 00:00:00'", "'2024-03-05 12:34:56'", "'2024-02-30'", "'2024-03-05 25:00:00'",
        "'2024-03-05T12:34:56'", "'2024-3-05'", "x'00ff'", "x'41'", "null",
    };
    gDbExecute(QStringLiteral("create table valori (id integer primary key, v, w)"));
    int id = 0;
    for (const char* value : values)
        gDbExecute(QStringLiteral("insert into valori values (%1, %2, %2)").arg(++id).arg(QString::fromUtf8(value)));
    // The alias holds doubled quotes, so the header must escape the column name as well as the
    // values.
    const QString query = QStringLiteral("select id, v, w as \"Testo \"\"w\"\"\" from valori order by id");
    ZeltXPListBox paged;
    loadPagedAndWhole(query, paged);
    ASSERT_EQ(paged.RowCount(), id);
    EXPECT_EQ(csvBytes(paged), csvBytes(grid));
    // Rows 13 and 14 pin the code-page bytes of the euro text and of the emoji, which comes out as
    // a question mark in both columns.
    EXPECT_TRUE(csvBytes(paged).contains("\"13\";\"\x80 5\";\"\x80 5\"\r\n\"14\";\"?\";\"?\"\r\n"));
}
