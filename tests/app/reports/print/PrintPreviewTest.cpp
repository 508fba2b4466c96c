/*
 * Checks the HTML print preview that lists and reports write into a WebBrowser: the styled head
 * sized by gPrintCharSize, the heading and subtitle lines, the grid table, the closing tags and
 * the preview dialog. initPrintPreview comes first and endPrintPreview last, with titles and
 * strings written in between. printZeltGrid writes one table from a grid, leaving out the columns
 * listed in gPrintSkipColumns and those of zero width. Further tests cover PDF output, the blank
 * page and preview command as the only ones allowed, and the question asked before previewing very
 * long lists.
 */
#include "../../../support/ListFixture.h"

#include "lists/controls/ZeltXPListBox.h"
#include "reports/WebBrowser.h"
#include "reports/basPrintPreview.h"

#include <QPrintPreviewWidget>
#include <QTextDocument>

class PrintPreview : public ListFixture {};

namespace {
// The whole expected head for size 7. The size appears three times, in the th, td and
// fontDettaglio rules.
const QString Head7 = QStringLiteral(
    "<html><HEAD><STYLE>     table {border-collapse:collapse;} th {    margin:5px;    padding: 3px;    border:1px solid #336699; "
    "background-color:#336699;    color:#FFFFFF;   font-family: Arial;  font-size: 7pt;    font-weight:bold; }  td {    margin:5px;"
    "    padding: 3px;    border:1px solid #336699; background-color:#FFFFFF;    color:#000000;    font-family: Arial; "
    "font-size: 7pt; }         fontDettaglio { font-size: 7pt;  font-family: Arial; font-color: black; } </STYLE></HEAD><body>");
// The opening tag of each heading line; it is closed only by the </p> that follows the text.
const QString Font = QStringLiteral("<font style=\"font-family: arial ; font-size: 22pt;\">");
}  // namespace

TEST_F(PrintPreview, HeadCarriesTheCharacterSize)
{
    EXPECT_EQ(printPreviewHead(7), Head7);
    // Only the size differs between the heads.
    EXPECT_EQ(printPreviewHead(9), QString(Head7).replace("7pt", "9pt"));
    EXPECT_EQ(printPreviewHead(9).count("font-size: 9pt"), 3);

    WebBrowser web;
    // Text written before initPrintPreview is discarded, since the expected document starts at the
    // head.
    web.Write(QStringLiteral("vecchio"));
    // The global size set here is the one initPrintPreview writes into the head.
    gPrintCharSize = 9;
    initPrintPreview(web);
    printWebTitle(web);
    printWebSubtitle(web, QStringLiteral("Ricevuta di pagamento"));
    printString(QStringLiteral("<i>x</i>"), web);
    endPrintPreview(web);
    EXPECT_EQ(web.documentHtml(), printPreviewHead(9) + Font + "Studio Rossi</p>" + Font + "Ricevuta di pagamento</p><i>x</i></body></html>");
    // endPrintPreview also closes the browser.
    EXPECT_TRUE(web.isClosed());
}

TEST_F(PrintPreview, HeadingAndSubtitleStandOnLinesOfTheirOwn)
{
    WebBrowser web;
    initPrintPreview(web);
    printWebTitle(web);
    printWebSubtitle(web, QStringLiteral("Ricevuta di pagamento"));
    printString(QStringLiteral("<table><tr><th>Causale</th><td>Bonifico</td></tr></table>"), web);
    endPrintPreview(web);
    QTextDocument document;
    // Laying the HTML out as a document checks what a reader sees, not just the markup.
    web.layOut(document);
    QStringList lines;
    for (const QString& line : document.toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    // Each heading and each table cell lands on a line of its own once blank lines are dropped.
    EXPECT_EQ(lines, (QStringList{"Studio Rossi", "Ricevuta di pagamento", "Causale", "Bonifico"}));
    EXPECT_TRUE(web.documentHtml().contains(Font + "Studio Rossi</p>" + Font + "Ricevuta di pagamento</p>")) << "the text as written";
}

TEST_F(PrintPreview, ListPrintIsHeadHeadingsAndTable)
{
    // Markup in a stored value prints escaped: < and > become entities, while & is left as it is,
    // matching formattaPerStampa below.
    addAccount(1, "Banca <b>Uno</b> & C.", "Mario Rossi");
    auto list = openList(QStringLiteral("Anagrafica"), QStringLiteral("Conti correnti"));
    list->cmdPrintGrid_Click();
    EXPECT_EQ(forms->shown, QStringList{"PrintPreview"});
    // The table has no border or spacing. Dates print as day-month-year with dashes, and the
    // date-time keeps its seconds.
    const QString expected = Head7 + Font + "Studio Rossi</p>" + Font + "Conti correnti</p>"
        + "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">"
          "<tr><th>Denominazione</th><th>CodiceIban</th><th>Intestatari</th><th>Note</th><th>DataCreazione</th>"
          "<th>DataUltimaModifica</th></tr>"
          "<tr><td>Banca &lt;b&gt;Uno&lt;/b&gt; & C.</td><td>IT60X0542811101000000123456</td><td>Mario Rossi</td><td>nota</td>"
          "<td>02-01-2024</td><td>05-03-2024 14:07:09</td></tr></table></body></html>";
    EXPECT_EQ(list->web().documentHtml(), expected);
    EXPECT_TRUE(prompts->messages().isEmpty());
}

TEST_F(PrintPreview, MovementPrintLeavesOutKeysAndEndsWithTheTotal)
{
    addAccount(1, "Banca Uno", "Mario Rossi");
    addMovement(1, 1, "-12.5");
    // An amount stored as text still counts toward the total and prints as money.
    addMovement(2, 1, "'1234.5'");  // stored as text
    auto list = openList(QStringLiteral("Pagamenti"));
    list->cmdPrintGrid_Click();
    const QString html = list->web().documentHtml();
    EXPECT_TRUE(html.contains("<tr><th>ContoCorrente</th><th>DataMovimento</th><th>DataValuta</th><th>Causale</th>"
                              "<th>Importo</th><th>Note</th><th>DataCreazione</th><th>DataUltimaModifica</th></tr>"));
    EXPECT_TRUE(html.contains("<td>Banca Uno</td><td>05-03-2024</td><td>06-03-2024</td><td>Bonifico</td><td>-12,50</td>"));
    EXPECT_TRUE(html.contains("<td>Bonifico</td><td>1.234,50</td>")) << "amounts print as money";
    // The total is -12.5 + 1234.5 = 1222, printed with a thousands dot and a decimal comma.
    EXPECT_TRUE(html.endsWith("</table>Importo complessivo dei movimenti visualizzati: 1.222,00 €</body></html>"));
    // The movement list leaves out its first column, the key, by setting the global skip list.
    EXPECT_EQ(gPrintSkipColumns, QList<int>{0});
}

TEST_F(PrintPreview, GridTableSkipsListedAndHiddenColumns)
{
    ZeltXPListBox grid;
    grid.LoadRecordset(Recordset({"A", "B", "C"}, {{1, "x", "y"}}), QString());
    // Column C is given zero width, so every case leaves it out.
    grid.setColWidth(3, 0);
    struct Case { QList<int> skip; int rows; const char* table; };
    const Case cases[] = {
        {{}, 1, "<tr><th>A</th><th>B</th></tr><tr><td>1</td><td>x</td></tr>"},
        {{0}, 1, "<tr><th>B</th></tr><tr><td>x</td></tr>"},
        {{0}, 0, "<tr><th>B</th></tr>"},  // an empty list prints the heading row only
    };
    for (const Case& c : cases) {
        if (c.rows == 0)
            grid.ClearRows();
        // Each case sets the global skip list before writing; {0} drops column A.
        gPrintSkipColumns = c.skip;
        WebBrowser web;
        printZeltGrid(grid, web);
        EXPECT_EQ(web.documentHtml(), QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">") + c.table + "</table>");
    }
    // Angle brackets are escaped, but an ampersand is not.
    EXPECT_EQ(formattaPerStampa(QStringLiteral("<b>a & b</b> >")), "&lt;b&gt;a & b&lt;/b&gt; &gt;");
}

TEST_F(PrintPreview, PreviewRendersTheDocumentAndAPdfCanBeMade)
{
    addAccount(1, "Banca Uno", "Mario Rossi");
    auto list = openList(QStringLiteral("Anagrafica"));
    int pages = 0;
    // The show hook forces the preview to lay out, counts its pages, then rejects the dialog.
    forms->onShow = [&](QDialog& preview) {
        auto* widget = preview.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        widget->updatePreview();
        pages = widget->pageCount();
        preview.reject();
    };
    list->cmdPrintGrid_Click();
    EXPECT_GE(pages, 1);

    const QString pdf = path("elenco.pdf");
    ASSERT_TRUE(list->web().printToPdf(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file begins with the %PDF- signature.
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(PrintPreview, OnlyTheBlankPageAndThePreviewCommandExist)
{
    WebBrowser web;
    initPrintPreview(web);
    EXPECT_TRUE(prompts->messages().isEmpty());
    // Navigating to any other page, or any other ExecWB command, throws AppError.
    EXPECT_THROW(web.Navigate(QStringLiteral("http://example.org/")), AppError);
    EXPECT_THROW(web.ExecWB(6, 0), AppError);
}

TEST_F(PrintPreview, AListOfMoreThanTenThousandRowsAsksBeforeThePreview)
{
    addAccount(1, "Banca Uno", "Mario Rossi");
    // Exactly 10000 movements; at this size the preview opens without a question.
    sql("with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
        "insert into Pagamenti (ANAGRAFICAID, DataPagamento, Causale, Importo) select 1, '2024-03-05 00:00:00', 'Bonifico', 1 from n;");
    auto list = openList(QStringLiteral("Pagamenti"));
    list->cmdPrintGrid_Click();
    EXPECT_TRUE(prompts->messages().isEmpty());
    EXPECT_EQ(forms->shown, QStringList{"PrintPreview"});

    // One more row passes the limit once the grid is refilled.
    addMovement(10001, 1, "1");
    list->ReFillGrid();
    forms->shown.clear();
    const QString question = QStringLiteral(
        "L'elenco da stampare contiene 10.001 righe: la preparazione dell'anteprima di stampa può richiedere molto tempo. Vuoi continuare?");
    // Answering No shows the question and opens no preview.
    prompts->answer(MsgBoxResult::No);
    list->cmdPrintGrid_Click();
    EXPECT_EQ(prompts->messages(), QStringList{question});
    EXPECT_EQ(prompts->prompts().back().style, MsgBoxStyle::YesNo);
    EXPECT_TRUE(forms->shown.isEmpty());

    prompts->answer(MsgBoxResult::Yes);
    list->cmdPrintGrid_Click();
    EXPECT_EQ(forms->shown, QStringList{"PrintPreview"});
    // The 10001 data rows plus the heading row give 10002 <tr> tags.
    EXPECT_EQ(list->web().documentHtml().count(QStringLiteral("<tr>")), 10001 + 1);
}
