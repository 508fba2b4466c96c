/*
 * Drives the report chooser end to end against a database loaded with the delivered reports, a few
 * movements, scripted answers and a fake form service. The fixture's run helper queues answers on
 * the prompt service and presses a chooser button. From the form service's show hook it copies
 * what the list window displays, then rejects the window, so each test sees one run's filled-in
 * SQL, title, first column and total. questions then reads back which input boxes were asked.
 * Tests cover the chooser's layout and loading limits, checking and filling in answers,
 * cancelling, refused writes, a cancelled endless query and opening from the main window.
 */
#include "../../support/LentPicture.h"
#include "../../support/ListFixture.h"

#include "lists/TypedAmount.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPListBox.h"
#include "lists/controls/ZeltXPPicture.h"
#include "reports/QueryProgressWindow.h"
#include "reports/ReportParameters.h"
#include "reports/frmSplashReports.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

// The delivered reports over a few movements around March 2024, one
// account and one causale with an apostrophe.
class Reports : public ListFixture {
protected:
    Reports()
    {
        // The delivered reports are read from the source tree and executed as one script, so the
        // tests run against the report rows that script stores.
        QFile reports(QStringLiteral(ZW_SOURCE_DIR "/app/data/reports.sql"));
        EXPECT_TRUE(reports.open(QIODevice::ReadOnly));
        sql(reports.readAll().constData());
        addAccount(1, "Banca Uno", "Mario Rossi");
        // The doubled apostrophe is SQL quoting, so the stored name holds a single apostrophe;
        // slot 7 later finds the account by that name.
        addAccount(2, "Banca dell''Orso", "Anna Bianchi");
        // Movements fall just before, inside and after one month, and about a year later, so month
        // and period bounds can be checked. Accounts 1 and 2 have three movements each, and all
        // six amounts add up to 1500 - 700 - 100.5 + 250 + 80 + 1.25 = 1030.75, the total the
        // first report expects.
        sql("insert into Pagamenti (PagamentiID, ANAGRAFICAID, DataPagamento, Causale, Importo) values "
            "(1, 1, '2024-02-28 00:00:00', 'Stipendio', 1500), (2, 1, '2024-03-01 00:00:00', 'Affitto', -700),"
            "(3, 1, '2024-03-31 00:00:00', 'Spesa dell''anno', -100.5), (4, 2, '2024-04-01 00:00:00', 'Bonifico', 250),"
            "(5, 2, '2025-02-15 00:00:00', 'Bonifico', 80), (6, 2, '2025-03-01 00:00:00', 'Interessi', 1.25);");
    }

    // Replaces the stored reports by rows of (ordine, titolo, sqlreport, numparametri, tipopar1, tipopar2).
    void storeReports(const QString& values)
    {
        // Deleting first means the chooser sees only the given rows. Each value must be a complete
        // SQL tuple over the eight listed columns, in that order, including both prompts.
        sql(("delete from reportistica; insert into reportistica (ordine, titolo, sqlreport, numparametri, tipopar1, tipopar2, "
             "promptpar1, promptpar2) values " + values + ";").toUtf8().constData());
    }

    struct ListSeen {
        QString sql;  // what the list ran, after "SELECT  "
        QString title;
        QStringList firstColumn;
        QString total;  // empty when the total label is hidden
    };

    // Presses a report's button with scripted answers; what the list
    // window showed, if one opened.
    std::optional<ListSeen> run(frmSplashReports& chooser, int slot, const QStringList& answers,
                                const std::function<void(frmGeneralGrid&)>& inList = nullptr)
    {
        // Answers are queued in order, one for each input box the report asks. Clearing first
        // keeps the prompts and messages of an earlier run out of this run's checks.
        prompts->clear();
        for (const QString& answer : answers)
            prompts->answer(answer);
        std::optional<ListSeen> seen;
        // The hook runs when the list window is shown, before click has returned, so the window
        // can only be read here.
        forms->onShow = [&](QDialog& window) {
            auto& list = dynamic_cast<frmGeneralGrid&>(window);
            // The report's slot holds the SQL with the answers filled in only while its list is
            // open; callers later check that it holds the stored text again.
            ListSeen s{gReports[size_t(gReportIndex)].sqlreport, list.windowTitle(), {}, {}};
            for (int row = 0; row < list.grid()->RowCount(); ++row)
                s.firstColumn << list.grid()->CellText(row, 0);
            // A hidden total label leaves total empty, which the case without amounts relies on.
            if (!list.totalLabel()->isHidden())
                s.total = list.totalLabel()->Caption();
            seen = s;
            if (inList)
                inList(list);
            // Rejecting ends the list so that the button press can return; any inList action runs
            // just before this.
            list.reject();
        };
        chooser.reportButton(slot)->click();
        // Reset so that windows opened later in the same test are not captured.
        forms->onShow = nullptr;
        // Empty when no list opened, as when an answer is refused or a question is cancelled.
        return seen;
    }

    // Returns each input box as "text|title", in the order asked. Message boxes are left out, so
    // refusals and errors do not count as questions.
    QStringList questions()
    {
        QStringList texts;
        for (const auto& prompt : prompts->prompts())
            if (prompt.kind == ScriptedPromptService::Kind::InputBox)
                texts << prompt.text + "|" + prompt.title;
        return texts;
    }
};


TEST_F(Reports, ChooserShowsAButtonForEachOfTheFirstSeventeenReportsWithSql)
{
    // With only the delivered rows, just the first eight slots hold reports.
    frmSplashReports delivered;
    EXPECT_EQ(delivered.windowTitle(), "Scegli Report");
    for (int slot = 0; slot < frmSplashReports::ButtonCount; ++slot)
        EXPECT_EQ(delivered.reportButton(slot)->isHidden(), slot >= 8) << slot;
    EXPECT_EQ(delivered.reportButton(0)->Caption(), "Saldo per conto");
    EXPECT_EQ(delivered.reportButton(7)->Caption(), "Movimenti di un conto nel mese");
    // Three rows of six; the close button takes the last cell.
    auto* close = delivered.findChild<ZeltXPButton*>("cmdClose");
    EXPECT_EQ(close->Caption(), "Es&ci");
    // Close sits in the sixth column of the third row, the row that holds button 12.
    EXPECT_EQ(close->pos(), QPoint(delivered.reportButton(5)->x(), delivered.reportButton(12)->y()));
    // Button 16, the seventeenth, takes the fifth column of the third row, just left of close.
    EXPECT_EQ(delivered.reportButton(16)->pos(), QPoint(delivered.reportButton(4)->x(), delivered.reportButton(12)->y()));
    // The first row's bottom edge lies above the second row's top edge, so the rows do not
    // overlap.
    EXPECT_LT(delivered.reportButton(5)->y() + delivered.reportButton(5)->height(), delivered.reportButton(6)->y());

    QStringList rows;
    // Builds eighteen reports numbered 1 to 18. Each has SQL equal to its number, except the
    // third, whose SQL is empty and so hides its button.
    for (int n = 1; n <= 18; ++n)
        rows << QStringLiteral("(%1, 'R%1', '%2', 0, null, null, null, null)").arg(n).arg(n == 3 ? QString() : QString::number(n));
    storeReports(rows.join(','));
    frmSplashReports eighteen;
    EXPECT_TRUE(eighteen.reportButton(2)->isHidden());  // empty SQL
    EXPECT_FALSE(eighteen.reportButton(16)->isHidden());
    EXPECT_EQ(eighteen.reportButton(16)->Caption(), "R17");
    // The eighteenth row is still read into gReports, but with seventeen buttons there is no
    // button 17 for it.
    EXPECT_EQ(gReports[17].titolo, "R18");  // loaded, but there is no button for it
    EXPECT_EQ(eighteen.reportButton(17), nullptr);
    EXPECT_TRUE(prompts->messages().isEmpty());

    // Adding rows 19 to 37 gives 37 reports. gReports takes 36 of them, and the 37th raises error
    // 9 in the loading procedure, which is reported once as a message.
    for (int n = 19; n <= 37; ++n)
        rows << QStringLiteral("(%1, 'R%1', '1', 0, null, null, null, null)").arg(n);
    storeReports(rows.join(','));
    frmSplashReports tooMany;
    ASSERT_EQ(prompts->messages().size(), 1);
    EXPECT_TRUE(prompts->messages()[0].startsWith("Errore n. 9 ("));
    EXPECT_TRUE(prompts->messages()[0].endsWith(") nalla procedura PopolaArrayReport del Form frmSplashReports"));
    // Rows read before the failure stay loaded, and the chooser still shows its buttons.
    EXPECT_EQ(gReports[35].titolo, "R36");
    EXPECT_FALSE(tooMany.reportButton(0)->isHidden());
}

TEST_F(Reports, EachDeliveredReportRunsWithItsAnswersFilledIn)
{
    // slot is the button pressed and answers the scripted replies. questions holds the expected
    // "text|title" input boxes, sqlParts the pieces the filled SQL must contain, ids the expected
    // first column and total the formatted sum.
    struct Case {
        int slot;
        QStringList answers;
        QStringList questions;
        QStringList sqlParts;
        QStringList ids;
        QString total;
    };
    const QString m = QStringLiteral("Inserisci il mese (MM/AAAA)|Vantrelo");
    // Worked examples follow. Slot 1 takes one month and keeps movements 2 and 3, -700 - 100.5 =
    // -800,50. Slot 2 accepts a padded one-digit month and spans twelve months from it, keeping
    // -700 - 100.5 + 250 + 80 = -470,50. Slot 4's between is inclusive, keeping 1500 - 700 =
    // 800,00. Slot 6 keeps the absolute amounts that reach 100.5: 1500 - 700 + 250 - 100.5 =
    // 949,50.
    const Case cases[] = {
        {0, {}, {}, {"group by a.ANAGRAFICAID"}, {"1", "2"}, "1.030,75"},
        {1, {"03/2024"}, {m}, {">= '2024-03-01 00:00:00' and", "< '2024-04-01 00:00:00' order"}, {"2", "3"}, "-800,50"},
        {2, {" 3/2024 "}, {"Inserisci il primo mese (MM/AAAA)|Vantrelo"}, {">= '2024-03-01 00:00:00'", "< '2025-03-01 00:00:00'"},
         {"2", "3", "4", "5"}, "-470,50"},
        {3, {"01/04/2024"}, {"Inserisci la data (GG/MM/AAAA)|Vantrelo"}, {"date('2024-04-01 00:00:00')"}, {"4"}, "250,00"},
        {4, {"28/02/2024", "1/3/24"},
         {"Inserisci la data di partenza (GG/MM/AAAA)|Vantrelo", "Inserisci la data di arrivo (GG/MM/AAAA)|Vantrelo"},
         {"between date('2024-02-28 00:00:00') and date('2024-03-01 00:00:00')"}, {"1", "2"}, "800,00"},
        {5, {"dell'anno"}, {"Inserisci il testo della causale|Vantrelo"}, {"like '%dell''anno%'"}, {"3"}, "-100,50"},
        {6, {"100,5"}, {"Inserisci l'importo minimo (in valore assoluto)|Vantrelo"}, {"abs(p.Importo) >= 100.5 order"},
         {"1", "2", "4", "3"}, "949,50"},
        {7, {"Banca dell'Orso", "04/2024"}, {"Inserisci la denominazione del conto|Vantrelo", m},
         {"a.Cognome = 'Banca dell''Orso'", ">= '2024-04-01 00:00:00'", "< '2024-05-01 00:00:00'"}, {"4"}, "250,00"},
    };
    frmSplashReports chooser;
    for (const Case& c : cases) {
        // Kept to prove that the filled-in SQL sits in the slot only for the length of the run.
        const QString stored = gReports[size_t(c.slot)].sqlreport;
        const auto seen = run(chooser, c.slot, c.answers);
        ASSERT_TRUE(seen) << c.slot;
        EXPECT_EQ(questions(), c.questions) << c.slot;
        for (const QString& part : c.sqlParts)
            EXPECT_TRUE(seen->sql.contains(part)) << c.slot << ": " << seen->sql.toStdString();
        // No "[P" may remain, so every placeholder of a delivered report was replaced.
        EXPECT_FALSE(seen->sql.contains("[P")) << c.slot;
        EXPECT_EQ(seen->title, "Report - " + gReports[size_t(c.slot)].titolo);
        EXPECT_EQ(seen->firstColumn, c.ids) << c.slot;
        // Totals use a comma for decimals and a dot for thousands, as 1.030,75 shows.
        EXPECT_EQ(seen->total, "Totale complessivo degli importi visualizzati: " + c.total + " €") << c.slot;
        EXPECT_TRUE(prompts->messages().isEmpty()) << c.slot << prompts->messages().join('\n').toStdString();
        EXPECT_EQ(gReports[size_t(c.slot)].sqlreport, stored) << "slot holds its stored SQL again";
    }

    // A result without an "Import*" column has no total.
    storeReports("(1, 'Causali', 'distinct Causale from Pagamenti order by 1', 0, null, null, null, null)");
    frmSplashReports noAmount;
    const auto seen = run(noAmount, 0, {});
    ASSERT_TRUE(seen);
    // There are five distinct causali among the six movements, since Bonifico appears twice.
    EXPECT_EQ(seen->firstColumn.size(), 5);
    EXPECT_TRUE(seen->total.isEmpty());
}

TEST_F(Reports, AReportResultPrintsWithItsCaptionAndTotal)
{
    frmSplashReports chooser;
    QString html;
    // Printing happens while the list is open, and the HTML is read from the list's web view
    // before the hook rejects the window.
    ASSERT_TRUE(run(chooser, 1, {"03/2024"}, [&](frmGeneralGrid& list) {
        list.cmdPrintGrid_Click();
        html = list.web().documentHtml();
    }));
    // The print opens with the heading stored in settings, followed by the report's window title.
    EXPECT_TRUE(html.contains("Studio Rossi</p>")) << html.toStdString();
    EXPECT_TRUE(html.contains("Report - Movimenti del mese</p>"));
    EXPECT_TRUE(html.contains("<tr><th>DataPagamento</th><th>Conto</th><th>Causale</th><th>Importo</th></tr>"));
    // Dates print as day-month-year with dashes and amounts with a decimal comma; the doubled
    // quote from the SQL prints as a single apostrophe.
    EXPECT_TRUE(html.contains("<td>31-03-2024</td><td>Banca Uno</td><td>Spesa dell'anno</td><td>-100,50</td>"));
    // The total follows the table as plain text, just before the body closes.
    EXPECT_TRUE(html.endsWith("</table>Totale complessivo degli importi visualizzati: -800,50 €</body></html>"));
}

TEST_F(Reports, RefusedAnswerShowsItsMessageAndOpensNoList)
{
    // Seven reports, one for each checked type. Slots 4 to 6 ask free text first and check their
    // second answer. Every stored SQL only echoes a placeholder, so any refusal comes from
    // checking the answer.
    storeReports("(1, 'Mese', '''[P1]'' as A', 1, 'DATAMESE', null, 'il mese', null),"
                 "(2, 'Giorno', '''[P1]'' as A', 1, 'DATAPRECISA', null, 'il giorno', null),"
                 "(3, 'Periodo', '''[P1]'' as A', 1, 'DUEDATEPRECISE', null, null, null),"
                 "(4, 'Soglia', '[P1] as A', 1, 'NUMERICO', null, 'la soglia', null),"
                 "(5, 'Due giorni', '''[P2]'' as A', 2, 'STRINGA', 'DATAPRECISA', 'il nome', 'il giorno'),"
                 "(6, 'Due soglie', '[P2] as A', 2, 'STRINGA', 'NUMERICO', 'il nome', 'la soglia'),"
                 "(7, 'Due mesi', '''[P2]'' as A', 2, 'STRINGA', 'DATAMESE', 'il nome', 'il mese')");
    struct Case {
        int slot;
        QStringList answers;
        QString message;
        int questionsAsked;
    };
    const QString month = QStringLiteral("Formato del mese non valido");
    const QString date = QStringLiteral("Formato data non valida");
    const QString number = QStringLiteral("Formato numerico non valido");
    // questionsAsked counts the input boxes up to the refused one, because a refusal stops the
    // asking. A bad first date of the period report therefore asks only one question. Months need
    // a month from 1 to 12 before the year, dates must exist, and numbers refuse words, exponents,
    // trailing text, hex and several commas.
    const Case cases[] = {
        {0, {"marzo/2024"}, month, 1},
        {0, {"13/2024"}, month, 1},
        {0, {"15/03/2024"}, month, 1},
        {1, {"31/02/2024"}, date, 1},
        {1, {"domani"}, date, 1},
        {2, {"ieri"}, date, 1},  // the arrival date is not asked
        {2, {"28/02/2024", "oggi"}, date, 2},
        {3, {"cento"}, number, 1},
        {3, {"1e3"}, number, 1},
        {3, {"100 or 1=1"}, number, 1},
        {3, {"12abc"}, number, 1},
        {3, {"1,2,3"}, number, 1},
        {4, {"Rossi", "32/01/2024"}, "Formato della data non valido", 2},
        {5, {"Rossi", "0x10"}, number, 2},
        {6, {"Rossi", "marzo"}, month, 2},
    };
    frmSplashReports chooser;
    for (const Case& c : cases) {
        const QString stored = gReports[size_t(c.slot)].sqlreport;
        // A refused answer opens no list.
        EXPECT_FALSE(run(chooser, c.slot, c.answers)) << c.slot << " " << c.answers.join('|').toStdString();
        EXPECT_EQ(questions().size(), c.questionsAsked) << c.answers.join('|').toStdString();
        ASSERT_EQ(prompts->messages(), QStringList{c.message}) << c.answers.join('|').toStdString();
        // Each refusal is shown as a message box of style 48, under the same title the questions
        // use.
        EXPECT_EQ(prompts->prompts().back().style, 48);
        EXPECT_EQ(prompts->prompts().back().title, "Vantrelo");
        // The slot keeps its stored SQL even when a run stops halfway.
        EXPECT_EQ(gReports[size_t(c.slot)].sqlreport, stored);
    }
    // Across all the cases, no form of any kind was shown.
    EXPECT_TRUE(forms->shown.isEmpty());
}

TEST_F(Reports, NumbersTakeTheEditorsFormsAndAreWrittenWithADecimalPoint)
{
    const std::pair<const char*, const char*> accepted[] = {
        {"100,5", "100.5"}, {"1.234,5", "1234.5"}, {"-3", "-3"}, {"+7", "7"}, {"0,25", "0.25"}, {" 42 ", "42"}, {"007", "7"},
        {"-0,125", "-0.125"}, {"12345678901234", "12345678901234"}, {"100.5", "100.5"}, {"7.25", "7.25"},
    };
    // Each pair is a typed answer and the text written into the SQL. A comma is the decimal mark,
    // and dots before a comma group thousands. A dot alone is a decimal point, and signs and
    // leading zeros are normalised, so "1.234,5" becomes 1234.5, "+7" becomes 7 and "007" becomes
    // 7.
    for (const auto& [typed, written] : accepted) {
        EXPECT_EQ(ReportParameters::sqlNumber(typed).value_or("<refused>"), written) << typed;
        // The report parameter and the movement editor accept the same forms.
        EXPECT_TRUE(parseTypedAmount(typed)) << "the movement editor takes " << typed << " too";
    }
    // Both refuse empty text, a lone sign or comma, words, exponents, infinities, hex, inner
    // spaces, several commas, doubled or trailing signs and trailing punctuation.
    for (const char* typed : {"", "-", ",", "cento", "1e3", "1E3", "inf", "nan", "0x10", "1 000", "1,2,3", "--1", "1-", "5;"}) {
        EXPECT_FALSE(ReportParameters::sqlNumber(typed)) << typed;
        EXPECT_FALSE(parseTypedAmount(typed)) << "the movement editor refuses " << typed << " too";
    }
}

TEST_F(Reports, AnswersNeverBringInPlaceholdersAndUnknownTypesLeaveTheirs)
{
    // [P2+1A] is the month answer moved on by one year, as the expected column C shows.
    storeReports("(1, 'Testo e mese', '''[P1]'' as A, ''[P2]'' as B, ''[P2+1A]'' as C', 2, 'STRINGA', 'DATAMESE', 'il testo', 'il mese'),"
                 "(2, 'Tipo ignoto', '''[P1]'' as A, ''[P2]'' as B', 2, 'DATAORA', 'DUEDATEPRECISE', null, null),"
                 "(3, 'Senza parametri', '''[P1]'' as A', 0, 'STRINGA', null, 'mai', null)");
    frmSplashReports chooser;
    // The text answer itself contains pieces that look like placeholders. They stay literal, so
    // substituted text is never scanned again.
    auto seen = run(chooser, 0, {"[P2] e [P1+1M]", "02/2024"});
    ASSERT_TRUE(seen);
    // The month answer becomes the first day of that month at midnight, and C falls exactly one
    // year later.
    EXPECT_EQ(seen->sql, "'[P2] e [P1+1M]' as A, '2024-02-01 00:00:00' as B, '2025-02-01 00:00:00' as C");
    EXPECT_EQ(seen->firstColumn, QStringList{"[P2] e [P1+1M]"});

    // Slot 1 has an unknown first type and slot 2 a parameter count of zero. Neither asks
    // anything, and [P1] stays in the SQL as text.
    for (int slot : {1, 2}) {
        seen = run(chooser, slot, {});
        ASSERT_TRUE(seen) << slot;
        EXPECT_TRUE(questions().isEmpty()) << slot;
        EXPECT_EQ(seen->firstColumn, QStringList{"[P1]"}) << slot;
    }
}

TEST_F(Reports, CancellingAQuestionStopsSilentlyAndTheNextRunAsksAgain)
{
    frmSplashReports chooser;
    // An answer made only of spaces cancels at the first question, so no second question follows.
    EXPECT_FALSE(run(chooser, 7, {"   "}));
    EXPECT_EQ(questions().size(), 1);
    // An empty second answer cancels after the first one was given.
    EXPECT_FALSE(run(chooser, 7, {"Banca Uno", ""}));
    EXPECT_EQ(questions().size(), 2);
    // The period report cancels at its arrival date in the same way.
    EXPECT_FALSE(run(chooser, 4, {"28/02/2024", ""}));
    EXPECT_EQ(questions().size(), 2);
    // Cancelling shows no message and opens no list.
    EXPECT_TRUE(prompts->messages().isEmpty());
    EXPECT_TRUE(forms->shown.isEmpty());

    // After the cancelled runs, the chooser asks both questions afresh and the report runs
    // normally.
    const auto seen = run(chooser, 7, {"Banca dell'Orso", "04/2024"});
    ASSERT_TRUE(seen);
    EXPECT_EQ(questions().size(), 2);
    EXPECT_EQ(seen->firstColumn, QStringList{"4"});
}

TEST_F(Reports, AReportThatWouldChangeDataChangesNothingAndIsReported)
{
    // The first two reports follow a query with a writing statement, and the third is a write
    // alone. Every run must still open its list and leave the movements untouched.
    storeReports("(1, 'Cancella', '1; DELETE FROM Pagamenti', 0, null, null, null, null),"
                 "(2, 'Azzera', '1 as Uno; UPDATE Pagamenti SET Importo = 0 WHERE PagamentiID IN (SELECT PagamentiID FROM Pagamenti)', 0, null, null, null, null),"
                 "(3, 'Solo cancella', 'DELETE FROM Pagamenti', 0, null, null, null, null),"
                 "(4, 'Testo', '''[P1]'' as A', 1, 'STRINGA', null, 'il testo', null)");
    // A fingerprint of every key and amount, compared after each run.
    const QString before = scalar("select group_concat(PagamentiID || ':' || Importo) from Pagamenti");
    frmSplashReports chooser;
    for (int slot : {0, 1, 2}) {
        const auto seen = run(chooser, slot, {});
        ASSERT_TRUE(seen) << slot;
        // The list still opens, empty, and a single error message is shown.
        EXPECT_TRUE(seen->firstColumn.isEmpty()) << slot;
        ASSERT_EQ(prompts->messages().size(), 1) << slot;
        EXPECT_TRUE(prompts->messages()[0].startsWith("Errore n. ")) << prompts->messages()[0].toStdString();
        EXPECT_EQ(scalar("select group_concat(PagamentiID || ':' || Importo) from Pagamenti"), before) << slot;
    }
    // An answer that tries to close the quote stays inside it.
    const auto seen = run(chooser, 3, {"x'; DELETE FROM Pagamenti; --"});
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->firstColumn, QStringList{"x'; DELETE FROM Pagamenti; --"});
    EXPECT_EQ(scalar("select count(*) from Pagamenti"), "6");

    // The connection writes again once the report has run.
    gDbExecute("delete from Pagamenti where PagamentiID = 6");
    EXPECT_EQ(scalar("select count(*) from Pagamenti"), "5");
    EXPECT_TRUE(prompts->messages().isEmpty());
}

TEST_F(Reports, ChooserShowsThePictureOfTheMainWindowsReportsButton)
{
    frmSplashReports chooser;
    chooser.show();
    // The chooser's picture is expected to be the one lent by the main window's cmdReportistica
    // button.
    expectLentPicture(chooser, "cmdReportistica");
}

TEST_F(Reports, NeverEndingReportIsCancelledAndTheWindowStaysUsable)
{
    // A recursive query with no bound, which never finishes on its own; the second report checks
    // the connection afterwards.
    storeReports("(1, 'Senza fine', 'max(x) as Ultimo from (with recursive c(x) as (select 1 union all select x + 1 from c) "
                 "select x from c)', 0, null, null, null, null),"
                 "(2, 'Conti', 'Cognome from Anagrafica order by Cognome', 0, null, null, null, null)");
    frmSplashReports chooser;
    chooser.show();
    // Presses "Annulla" as soon as the progress window shows.
    bool progressShown = false;
    // A timer stands in for the user. It can only fire if the running report processes events. It
    // clicks cancel on any visible progress window not yet cancelled, so each window gets one
    // click.
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QueryProgressWindow*>(window);
            if (progress && progress->isVisible() && !progress->cancelled()) {
                progressShown = true;
                QTest::mouseClick(progress->findChild<ZeltXPButton*>("cmdCancel"), Qt::LeftButton);
            }
        }
    });
    user.start();
    int closed = -1;
    // The cancelled report still opens its list, empty, and the list's close button rejects it.
    const auto seen = run(chooser, 0, {}, [&](frmGeneralGrid& list) {
        list.button("cmdClose")->click();
        closed = list.result();
    });
    user.stop();
    EXPECT_TRUE(progressShown);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->firstColumn.isEmpty());
    EXPECT_EQ(seen->title, "Report - Senza fine");
    EXPECT_EQ(closed, QDialog::Rejected);
    // Cancelling is not an error, so no message follows.
    EXPECT_TRUE(prompts->messages().isEmpty()) << prompts->messages().join('\n').toStdString();

    // The chooser and the connection go on as before.
    const auto next = run(chooser, 1, {});
    ASSERT_TRUE(next);
    // The accounts come ordered by name, and the second one's apostrophe shows as a single
    // character.
    EXPECT_EQ(next->firstColumn, (QStringList{"Banca Uno", "Banca dell'Orso"}));
    EXPECT_TRUE(prompts->messages().isEmpty());
}

TEST_F(Reports, MainWindowButtonOpensTheChooserAndCloseUnloadsIt)
{
    int result = -1;
    bool buttonsShown = false;
    // The chooser is shown as a form, so it is inspected and closed from inside the show hook.
    forms->onShow = [&](QDialog& window) {
        auto& chooser = dynamic_cast<frmSplashReports&>(window);
        buttonsShown = !chooser.reportButton(0)->isHidden();
        chooser.findChild<ZeltXPButton*>("cmdClose")->click();
        result = chooser.result();
    };
    frmMain main;
    main.cmdReportistica_Click();
    // The form service records the chooser once, by its object name.
    EXPECT_EQ(forms->shown, QStringList{"frmSplashReports"});
    EXPECT_TRUE(buttonsShown);
    EXPECT_EQ(result, QDialog::Rejected);
}
