#include "reports/ExportZeltGridToCSV.h"

#include "core/AppError.h"
#include "core/Ansi.h"
#include "core/Diagnostics.h"
#include "lists/controls/CellText.h"
#include "lists/controls/ZeltXPListBox.h"

#include <QBuffer>
#include <QSaveFile>

namespace {
// Rows converted and written at a time: the file grows as it is written and
// the program holds no more than one batch of text.
constexpr int BatchRows = 4096;
constexpr int ExpectedCellBytes = 16;

// The value quoted, inner quotes doubled, straight into the file's code page.
void appendValue(QByteArray& csv, const QString& value, bool first)
{
    if (!first)
        csv += ';';
    csv += '"';
    if (value.contains(QLatin1Char('"')))
        appendAnsi(csv, QString(value).replace(QLatin1Char('"'), QLatin1String("\"\"")));
    else
        appendAnsi(csv, value);
    csv += '"';
}

[[noreturn]] void failWrite(const QFileDevice& file)
{
    throw AppError::about(ErrorNumber::PathFileAccess, file.fileName() + QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
}

void writeBatch(QIODevice& out, QByteArray& bytes)
{
    if (out.write(bytes) != bytes.size())
        throw AppError::about(ErrorNumber::PathFileAccess, out.errorString());
    bytes.resize(0);  // keeps its room for the next batch
}
}  // namespace

void writeCsv(const ZeltXPListBox& grid, QIODevice& out)
{
    const Recordset& records = grid.BoundRecordset();
    const QStringList& names = records.columnNames();
    const int fields = int(names.size());
    const int rows = grid.RowCount();
    QByteArray csv;
    csv.reserve(qsizetype(BatchRows + 1) * fields * ExpectedCellBytes);
    for (int field = 0; field < fields; ++field)
        appendValue(csv, names[field], field == 0);
    csv += "\r\n";
    for (int row = 0; row < rows; ++row) {
        const std::vector<QVariant>& values = records.rowValues(row);
        for (int field = 0; field < fields; ++field)  // the grid's cell text, read in place
            appendValue(csv, cellDisplayText(values[size_t(field)]), field == 0);
        csv += "\r\n";
        if ((row + 1) % BatchRows == 0)
            writeBatch(out, csv);
    }
    writeBatch(out, csv);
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
