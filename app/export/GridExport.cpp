/*
 * Writes a grid's visible columns as an .xlsx workbook, as clipboard text with an HTML table, as
 * an HTML page or as an XML file. visibleColumns picks the columns to write, and each writer then
 * walks grid rows 0 to RowCount()-1. The HTML page and the XML file go through QSaveFile, so a
 * failure raises AppError before commit and the target keeps its old contents; the workbook is
 * written straight to its path by libxlsxwriter. BatchedText lets the same HTML table code either
 * stream to a file or gather everything in memory for the clipboard. toExcel opens the workbook
 * through a single shared opener that setDocumentOpener can replace.
 */
#include "export/GridExport.h"

#include "Invariant.h"

#include "core/AppError.h"
#include "core/MoneyText.h"
#include "core/TemporaryFiles.h"
#include "lists/controls/CellText.h"
#include "lists/controls/ZeltXPListBox.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <memory>
#include <vector>

namespace GridExport {
namespace {

constexpr qsizetype MaxCellBytes = 32767;  // the most a spreadsheet cell holds
// Up to this many rows the clipboard also carries the list as a table; a
// longer list goes as text only, which every spreadsheet pastes.
constexpr int ClipboardTableRows = 10000;

// UTF-8 of a cell text, cut to what a cell holds without splitting a character.
QByteArray cellUtf8(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= MaxCellBytes)
        return utf8;
    // The cut can fall inside a multibyte character: UTF-8 continuation bytes look like 10xxxxxx,
    // and a lead byte is 11xxxxxx.
    utf8.truncate(MaxCellBytes);
    // Drops trailing continuation bytes, and then the lead byte they belong to. Example: a 3-byte
    // character at bytes 32766–32768 keeps two bytes after the cut, one continuation byte goes,
    // and then its lead byte goes.
    while (!utf8.isEmpty() && (uchar(utf8.back()) & 0xC0) == 0x80)
        utf8.chop(1);
    if (!utf8.isEmpty() && uchar(utf8.back()) >= 0xC0)
        utf8.chop(1);
    return utf8;
}

// One visible grid column, tied to its recordset field.
struct Column {
    int field;        // from 0
    QString heading;  // as the grid shows it
    QString name;     // the field's own name
};

// Grid columns count from 1 and fields from 0, and a width of 0 hides a column. names.value gives
// an empty name when the recordset has fewer names than the grid has columns.
std::vector<Column> visibleColumns(const ZeltXPListBox& grid)
{
    std::vector<Column> columns;
    const QStringList& names = grid.BoundRecordset().columnNames();
    for (int c = 1; c <= grid.ColCount(); ++c)
        if (grid.ColWidth(c) > 0)
            columns.push_back({c - 1, grid.ColHeader(c), names.value(c - 1)});
    return columns;
}

[[noreturn]] void failWrite(const QString& path, const QString& reason)
{
    throw AppError::about(ErrorNumber::PathFileAccess, path + QStringLiteral(" (") + reason + QLatin1Char(')'));
}

// Only here does QSaveFile put the written file in place of the target; a failure raises and
// leaves the target as it was.
void commit(QSaveFile& file)
{
    if (!file.commit())
        failWrite(file.fileName(), file.errorString());
}

// Rows of text gathered and written out as UTF-8 a batch at a time, so a
// long list never sits whole in memory; without a device it gathers all.
class BatchedText {
public:
    // Without a device (the clipboard case), endRow never flushes and text() returns the whole
    // table.
    explicit BatchedText(QFileDevice* out = nullptr) : m_out(out) {}
    BatchedText& operator+=(const QString& text)
    {
        m_text += text;
        return *this;
    }
    void endRow()
    {
        // Rows are counted only when there is a device: every 4096th row writes the gathered text
        // out.
        if (m_out && ++m_rows % BatchRows == 0)
            flush();
    }
    void flush()
    {
        // Only a device-backed batcher may flush; toClipboard never calls this.
        ZW_INVARIANT(m_out);
        const QByteArray bytes = m_text.toUtf8();
        if (m_out->write(bytes) != bytes.size())
            failWrite(m_out->fileName(), m_out->errorString());
        // Cleared after each write, so every byte reaches the file once.
        m_text.clear();
    }
    const QString& text() const { return m_text; }

private:
    static constexpr int BatchRows = 4096;
    QFileDevice* m_out;
    QString m_text;
    int m_rows = 0;
};

QString htmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// Cells use the grid's displayed text, HTML-escaped. endRow after each row gives a file-backed
// batcher its chance to write.
void writeHtmlTable(const ZeltXPListBox& grid, const std::vector<Column>& columns, BatchedText& html)
{
    html += QStringLiteral("<table>\n<thead><tr>");
    for (const Column& column : columns)
        html += QStringLiteral("<th>") + htmlEscaped(column.heading) + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (int row = 0; row < grid.RowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (const Column& column : columns)
            html += QStringLiteral("<td>") + htmlEscaped(grid.CellText(row, column.field)) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
        html.endRow();
    }
    html += QStringLiteral("</tbody>\n</table>");
}

// One line per row for a spreadsheet paste: tabs and line breaks inside a
// value would split it, so they become spaces.
QString tabbedLine(QStringList values)
{
    // values is a copy, so the replacement leaves the caller's list alone: "a\tb" becomes "a b".
    for (QString& value : values)
        for (QChar& ch : value)
            if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
                ch = QLatin1Char(' ');
    return values.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

// Characters XML 1.0 cannot carry at all are left out.
QString xmlText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // Keeps tab, LF, CR and everything from U+0020 up, except U+FFFE and U+FFFF. Other control
        // characters are dropped.
        if (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D)
            if (u != 0xFFFE && u != 0xFFFF)
                clean += ch;
    }
    return clean;
}

// Stored values as data: numbers with a decimal point, dates as stored.
QString xmlValue(const QVariant& value)
{
    // Always uses "." and up to 15 significant digits, whatever the locale: 1234.5 gives "1234.5".
    // Any other value, dates included, goes out as its stored text.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return xmlText(value.toString());
}

DocumentOpener& opener()
{
    // Built on first use and shared by every call. While it is empty, toExcel falls back to
    // QDesktopServices.
    static DocumentOpener current;
    return current;
}

// Lets the unique_ptr close the workbook when an exception leaves writeXlsx early.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

}  // namespace

QString xmlElementName(const QString& fieldName)
{
    QString name;
    for (QChar ch : fieldName) {
        // Example: "Importo €" gives "Importo__", since neither the space nor "€" is a letter or
        // digit. "1Data" gives "_1Data", and an empty name gives "_".
        const bool allowed = ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('-') || ch == QLatin1Char('.');
        name += allowed ? ch : QLatin1Char('_');
    }
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_')))
        name.prepend(QLatin1Char('_'));
    return name;
}

void setDocumentOpener(DocumentOpener newOpener) { opener() = std::move(newOpener); }

void writeXlsx(const ZeltXPListBox& grid, const QString& path)
{
    const std::vector<Column> columns = visibleColumns(grid);
    // Sheet row 0 holds the headings, so n data rows need n+1 sheet rows. A list of LXW_ROW_MAX or
    // more rows is refused before anything is written.
    if (grid.RowCount() >= int(LXW_ROW_MAX))
        throw AppError::about(ErrorNumber::InvalidProcedureCall, QStringLiteral("troppe righe per un foglio di calcolo"));
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;  // each row goes to disk as the next one starts
    lxw_workbook* raw = workbook_new_opt(file.constData(), &options);
    if (!raw)
        failWrite(path, QStringLiteral("impossibile creare la cartella di lavoro"));
    // From here any exception still closes the workbook.
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(raw);
    lxw_worksheet* sheet = workbook_add_worksheet(raw, "Dati");
    lxw_format* bold = workbook_add_format(raw);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(raw);
    format_set_num_format(dateFormat, "dd-mm-yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(raw);
    format_set_num_format(dateTimeFormat, "dd-mm-yyyy hh:mm:ss");
    lxw_format* moneyFormat = workbook_add_format(raw);
    format_set_num_format(moneyFormat, "#,##0.00");

    auto writeText = [sheet](lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format) {
        worksheet_write_string(sheet, row, col, cellUtf8(text).constData(), format);
    };
    for (size_t c = 0; c < columns.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), columns[c].heading.startsWith(QLatin1String("Data")) ? 20 : 16, nullptr);
    for (size_t c = 0; c < columns.size(); ++c)
        writeText(0, lxw_col_t(c), columns[c].heading, bold);
    for (int row = 0; row < grid.RowCount(); ++row) {
        const auto sheetRow = lxw_row_t(row + 1);
        for (size_t c = 0; c < columns.size(); ++c) {
            const QVariant value = grid.CellValue(row, columns[c].field);
            const auto col = lxw_col_t(c);
            // An amount field whose value storedMoney reads is written as a number in the money
            // format. Otherwise the value falls through to the general handling below.
            if (isAmountField(columns[c].name)) {
                if (const std::optional<double> amount = storedMoney(value)) {
                    worksheet_write_number(sheet, sheetRow, col, *amount, moneyFormat);
                    continue;
                }
            }
            // Null cells stay empty, and integers and reals become unformatted numbers. Any other
            // value is tried as a stored date or time, with the date-only format when it has no
            // time of day, and is written as text otherwise.
            switch (value.typeId()) {
            case QMetaType::UnknownType:
                break;
            case QMetaType::LongLong:
            case QMetaType::Int:
            case QMetaType::Double:
                worksheet_write_number(sheet, sheetRow, col, value.toDouble(), nullptr);
                break;
            default:
                if (const auto moment = storedDateTime(value.toString())) {
                    lxw_datetime stamp = {moment->date().year(), moment->date().month(), moment->date().day(),
                                          moment->time().hour(), moment->time().minute(), double(moment->time().second())};
                    worksheet_write_datetime(sheet, sheetRow, col, &stamp, hasTimeOfDay(*moment) ? dateTimeFormat : dateFormat);
                } else {
                    writeText(sheetRow, col, value.toString(), nullptr);
                }
            }
        }
    }
    // Released first so that the deleter does not close the workbook a second time. The close
    // writes the file, and its error is raised.
    const lxw_error result = workbook_close(workbook.release());
    if (result != LXW_NO_ERROR)
        failWrite(path, QString::fromUtf8(lxw_strerror(result)));
}

void toExcel(const ZeltXPListBox& grid)
{
    // XXXXXX is replaced by a unique part, keeping the .xlsx suffix that the opening application
    // needs.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("vantrelo-XXXXXX.xlsx")));
    file.setAutoRemove(false);  // the spreadsheet program reads it after we return
    if (!file.open())
        failWrite(file.fileTemplate(), file.errorString());
    const QString path = file.fileName();
    // Closed so that libxlsxwriter can write the file at the reserved path.
    file.close();
    keepUntilProgramEnds(path);
    writeXlsx(grid, path);
    // A replacement opener set by setDocumentOpener takes precedence over the desktop's default
    // application.
    const bool opened = opener() ? opener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        throw AppError::about(ErrorNumber::CannotCreateObject, QStringLiteral("nessun programma apre il file ") + path);
}

void toClipboard(const ZeltXPListBox& grid)
{
    const std::vector<Column> columns = visibleColumns(grid);
    QStringList headings;
    for (const Column& column : columns)
        headings << column.heading;
    // The tab-separated text is always set; the HTML table is added only up to ClipboardTableRows
    // rows.
    QString text = tabbedLine(headings);
    for (int row = 0; row < grid.RowCount(); ++row) {
        QStringList values;
        for (const Column& column : columns)
            values << grid.CellText(row, column.field);
        text += tabbedLine(values);
    }
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    if (grid.RowCount() <= ClipboardTableRows) {
        BatchedText html;
        html += QStringLiteral("<html><body>");
        writeHtmlTable(grid, columns, html);
        html += QStringLiteral("</body></html>");
        data->setHtml(html.text());
    }
    // The clipboard takes ownership of the mime data, so the unique_ptr lets go of it.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

void toHtml(const ZeltXPListBox& grid, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failWrite(path, file.errorString());
    BatchedText html(&file);
    html += QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        "<title>Esportazione dati</title>\n<style>\n"
        "table { border-collapse: collapse; font-family: Arial, sans-serif; font-size: 10pt; }\n"
        "th, td { border: 1px solid #336699; padding: 3px; }\n"
        "th { background-color: #336699; color: #FFFFFF; }\n"
        "</style>\n</head>\n<body>\n");
    writeHtmlTable(grid, visibleColumns(grid), html);
    html += QStringLiteral("\n</body>\n</html>\n");
    // Writes the rows after the last full batch; without this the page would end early.
    html.flush();
    commit(file);
}

void toXml(const ZeltXPListBox& grid, const QString& path)
{
    const std::vector<Column> columns = visibleColumns(grid);
    // Element names are worked out once per column, not once per cell.
    QStringList elements;
    for (const Column& column : columns)
        elements << xmlElementName(column.name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        failWrite(path, file.errorString());
    QXmlStreamWriter xml(&file);  // written to the file as it goes
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Dati"));
    for (int row = 0; row < grid.RowCount(); ++row) {
        xml.writeStartElement(QStringLiteral("Record"));
        for (size_t c = 0; c < columns.size(); ++c)
            xml.writeTextElement(elements[qsizetype(c)], xmlValue(grid.CellValue(row, columns[c].field)));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // A device write failure shows up here, and the file's error string explains it.
    if (xml.hasError())
        failWrite(path, file.errorString());
    commit(file);
}

}  // namespace GridExport
