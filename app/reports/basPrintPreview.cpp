/*
 * Builds printed pages as HTML written into a WebBrowser. initPrintPreview empties the document
 * and writes the style head. Titles, strings and tables are then appended, endPrintPreview closes
 * the body, and goPrintPreview opens the preview. Each call only appends, so they must run in that
 * order. printThisForm runs the whole sequence itself for an editor window, making one table row
 * from each visible text box, date picker and combo box.
 */
#include "reports/basPrintPreview.h"

#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/basGeneralCustom.h"
#include "lists/controls/CellText.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPDTPicker.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPListBox.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "reports/WebBrowser.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {
// Most procedures of this module report in the module wording; the first
// ones written report in the English one.
constexpr ProcedureOwner basPrintPreview{"basPrintPreview", ReportWording::Modulo};
constexpr ProcedureOwner basPrintPreviewEnglish{"basPrintPreview", ReportWording::PrintModule};

// The font tag is never closed here. Callers end the heading with a lone "</p>", which
// WebBrowser's layOut turns into an empty paragraph, and that ends the line.
const QString HeadingFont = QStringLiteral("<font style=\"font-family: arial ; font-size: 22pt;\">");

// heading and value already hold their <th> and <td> cells; heading is empty when no label was
// found. tabIndex orders the rows.
struct ReceiptRow {
    int tabIndex;
    QString heading;
    QString value;
};

// The value a field shows; none for controls that give no receipt row.
std::optional<QString> shownValue(const QWidget* control)
{
    // Only these three control types give a value; every other widget, labels included, is
    // skipped.
    if (const auto* text = qobject_cast<const ZeltXPTextBox*>(control))
        return text->text();
    if (const auto* date = qobject_cast<const ZeltXPDTPicker*>(control))
        return date->DateText();
    if (const auto* combo = qobject_cast<const ZeltXPComboBox*>(control))
        return combo->currentText();
    return std::nullopt;
}

// Position of a control in the window's tab order.
int tabIndexOf(const QWidget& form, const QWidget* control)
{
    // Counts the steps along the focus chain until the control or one of its children is reached.
    // A control never met gets the chain's full length, so it sorts after all the others.
    int index = 0;
    for (const QWidget* next = form.nextInFocusChain(); next != &form; next = next->nextInFocusChain(), ++index)
        if (next == control || control->isAncestorOf(next))
            return index;
    return index;
}

std::vector<ReceiptRow> receiptRows(const QWidget& form)
{
    std::vector<ReceiptRow> rows;
    // findChildren searches the whole tree of the form, so fields inside panels are found too.
    for (const QWidget* control : form.findChildren<QWidget*>()) {
        const std::optional<QString> value = shownValue(control);
        if (!value || !control->isVisibleTo(&form))
            continue;
        // The label is found by name: the control's name with its first three characters replaced
        // by "lbl", so "txtImporto" looks for "lblImporto".
        const auto* label = form.findChild<ZeltXPLabel*>(QStringLiteral("lbl") + control->objectName().mid(3));
        const QString heading = label ? QStringLiteral("<th>") + formattaPerStampa(label->Caption()) + QStringLiteral("</th>") : QString();
        rows.push_back({tabIndexOf(form, control), heading, QStringLiteral("<td>") + formattaPerStampa(*value) + QStringLiteral("</td>")});
    }
    // A stable sort keeps findChildren's order among controls with the same index.
    std::stable_sort(rows.begin(), rows.end(), [](const ReceiptRow& a, const ReceiptRow& b) { return a.tabIndex < b.tabIndex; });
    return rows;
}
}  // namespace

QString printPreviewHead(int charSize)
{
    const QString size = QString::number(charSize);
    // The one size sets the font of the th and td cells and of the fontDettaglio rule.
    return QStringLiteral("<html><HEAD><STYLE>    ") + QStringLiteral(" table {border-collapse:collapse;}")
        + QStringLiteral(" th {    margin:5px;    padding: 3px;    border:1px solid #336699; ")
        + QStringLiteral("background-color:#336699;    color:#FFFFFF;   font-family: Arial;  font-size: ") + size
        + QStringLiteral("pt;    font-weight:bold; } ")
        + QStringLiteral(" td {    margin:5px;    padding: 3px;    border:1px solid #336699; ")
        + QStringLiteral("background-color:#FFFFFF;    color:#000000;    font-family: Arial; font-size: ") + size
        + QStringLiteral("pt; }        ") + QStringLiteral(" fontDettaglio { font-size: ") + size
        + QStringLiteral("pt;  font-family: Arial; font-color: black; } ") + QStringLiteral("</STYLE></HEAD><body>");
}

void initPrintPreview(WebBrowser& web)
{
    runReported(basPrintPreviewEnglish, "initPrintPreview", [&] {
        web.Navigate(QStringLiteral("about:blank"));
        web.Write(printPreviewHead(gPrintCharSize));
    });
}

void printWebTitle(WebBrowser& web)
{
    runReported(basPrintPreviewEnglish, "printWebTitle", [&] {
        web.Write(HeadingFont + getSetting(QStringLiteral("INTESTAZ")) + QStringLiteral("</p>"));
    });
}

void printWebSubtitle(WebBrowser& web, const QString& text)
{
    runReported(basPrintPreviewEnglish, "printWebSubtitle", [&] { web.Write(HeadingFont + text + QStringLiteral("</p>")); });
}

void printString(const QString& text, WebBrowser& web)
{
    runReported(basPrintPreviewEnglish, "printString", [&] { web.Write(text); });
}

void printZeltGrid(const ZeltXPListBox& grid, WebBrowser& web)
{
    runReported(basPrintPreview, "printZeltGrid", [&] {
        const QStringList& names = grid.BoundRecordset().columnNames();
        QList<int> printed;
        // A column is printed unless its index is in gPrintSkipColumns or the width read at c + 1
        // is zero.
        for (int c = 0; c < grid.ColCount(); ++c)
            if (!gPrintSkipColumns.contains(c) && grid.ColWidth(c + 1) != 0)
                printed << c;
        web.Write(QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">"));
        // Row -1 writes the heading row of field names; rows from 0 are the grid's records.
        for (int row = -1; row < grid.RowCount(); ++row) {
            web.Write(QStringLiteral("<tr>"));
            for (int c : printed) {
                if (row < 0)
                    web.Write(QStringLiteral("<th>") + formattaPerStampa(names.value(c)) + QStringLiteral("</th>"));
                else
                    web.Write(QStringLiteral("<td>") + formattaPerStampa(shownCellText(names.value(c), grid.CellValue(row, c)))
                              + QStringLiteral("</td>"));
            }
            web.Write(QStringLiteral("</tr>"));
        }
        web.Write(QStringLiteral("</table>"));
    });
}

void printThisForm(const QWidget& form, WebBrowser& web)
{
    runReported(basPrintPreview, "printThisForm", [&] {
        initPrintPreview(web);
        // Only the movement editor gets the INTESTAZ title and the receipt subtitle; other windows
        // print just the table.
        if (form.inherits("frmEditPagamenti")) {
            printWebTitle(web);
            printWebSubtitle(web, QStringLiteral("Ricevuta di pagamento"));
        }
        web.Write(QStringLiteral("<table>"));
        for (const ReceiptRow& row : receiptRows(form)) {
            web.Write(QStringLiteral("<tr>"));
            web.Write(row.heading);
            web.Write(row.value);
            web.Write(QStringLiteral("</tr>"));
        }
        web.Write(QStringLiteral("</table>"));
        endPrintPreview(web);
        goPrintPreview(web);
    });
}

// Only '<' and '>' are escaped, so a value cannot open a tag; '&' and quotes pass through
// unchanged.
QString formattaPerStampa(const QVariant& value)
{
    return runReported(basPrintPreview, "formattaPerStampa", [&] {
        QString text = value.toString();
        text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
        text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
        return text;
    });
}

void endPrintPreview(WebBrowser& web)
{
    runReported(basPrintPreview, "endPrintPreview", [&] {
        web.Write(QStringLiteral("</body></html>"));
        // Marks the document finished; Write still appends after this, since it does not check the
        // mark.
        web.Close();
    });
}

void goPrintPreview(WebBrowser& web)
{
    runReported(basPrintPreviewEnglish, "goPrintPreview", [&] { web.ExecWB(WebBrowser::PrintPreviewCommand, 0); });
}
