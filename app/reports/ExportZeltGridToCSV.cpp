#include "reports/ExportZeltGridToCSV.h"

#include "core/AppError.h"
#include "core/Ansi.h"
#include "core/Diagnostics.h"
#include "lists/controls/CellText.h"
#include "lists/controls/ZeltXPListBox.h"

#include <QBuffer>
#include <QSaveFile>

namespace {
void appendValue(QString& csv, const QString& value, bool first)
{
    if (!first)
        csv += QLatin1Char(';');
    csv += QLatin1Char('"');
    if (value.contains(QLatin1Char('"')))
        csv += QString(value).replace(QLatin1Char('"'), QLatin1String("\"\""));
    else
        csv += value;
    csv += QLatin1Char('"');
}
}  // namespace

namespace {
// Rows converted and written at a time: the file grows as it is written and
// the program holds no more than one batch of text.
constexpr int BatchRows = 4096;
constexpr int ExpectedCellChars = 16;

[[noreturn]] void failWrite(const QFileDevice& file)
{
    throw AppError::about(ErrorNumber::PathFileAccess, file.fileName() + QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
}

void writeAnsi(QIODevice& out, QString& text)
{
    const QByteArray bytes = toAnsi(text);
    if (out.write(bytes) != bytes.size())
        throw AppError::about(ErrorNumber::PathFileAccess, out.errorString());
    text.resize(0);  // keeps its room for the next batch
}
}  // namespace

void writeCsv(const ZeltXPListBox& grid, QIODevice& out)
{
    const Recordset& records = grid.BoundRecordset();
    const QStringList& names = records.columnNames();
    const int fields = int(names.size());
    const int rows = grid.RowCount();
    QString csv;
    csv.reserve(qsizetype(BatchRows + 1) * fields * ExpectedCellChars);
    for (int field = 0; field < fields; ++field)
        appendValue(csv, names[field], field == 0);
    csv += QLatin1String("\r\n");
    for (int row = 0; row < rows; ++row) {
        const std::vector<QVariant> values = records.rowValues(row);
        for (int field = 0; field < fields; ++field)  // the grid's cell text, read in place
            appendValue(csv, cellDisplayText(values[size_t(field)]), field == 0);
        csv += QLatin1String("\r\n");
        if ((row + 1) % BatchRows == 0)
            writeAnsi(out, csv);
    }
    writeAnsi(out, csv);
}

QByteArray csvBytes(const ZeltXPListBox& grid)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeCsv(grid, buffer);
    return bytes;
}

bool ExportZeltGridToCSV(const ZeltXPListBox& grid, const QString& path)
{
    return runReported(basGeneral, "ExportZeltGridToCSV", [&] {
        // Written aside and moved into place: a failure never leaves half a file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            failWrite(file);
        writeCsv(grid, file);
        if (!file.commit())
            failWrite(file);
        return true;
    });
}
