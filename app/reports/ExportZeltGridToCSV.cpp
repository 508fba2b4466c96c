#include "reports/ExportZeltGridToCSV.h"

#include "core/AppError.h"
#include "core/Ansi.h"
#include "core/Diagnostics.h"
#include "lists/controls/CellText.h"
#include "lists/controls/ZeltXPListBox.h"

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

QByteArray csvBytes(const ZeltXPListBox& grid)
{
    const Recordset& records = grid.BoundRecordset();
    const QStringList& names = records.columnNames();
    const int fields = int(names.size());
    const int rows = grid.RowCount();
    QString csv;
    csv.reserve(qsizetype(rows + 1) * fields * 16);
    for (int field = 0; field < fields; ++field)
        appendValue(csv, names[field], field == 0);
    csv += QLatin1String("\r\n");
    for (int row = 0; row < rows; ++row) {
        for (int field = 0; field < fields; ++field)  // the grid's cell text, read in place
            appendValue(csv, cellDisplayText(records.cell(row, field)), field == 0);
        csv += QLatin1String("\r\n");
    }
    return toAnsi(csv);
}

bool ExportZeltGridToCSV(const ZeltXPListBox& grid, const QString& path)
{
    return runReported(basGeneral, "ExportZeltGridToCSV", [&] {
        // Written aside and moved into place: a failure never leaves half a file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw AppError::about(ErrorNumber::PathFileAccess, path + QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
        const QByteArray bytes = csvBytes(grid);
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw AppError::about(ErrorNumber::PathFileAccess, path + QStringLiteral(" (") + file.errorString() + QLatin1Char(')'));
        return true;
    });
}
