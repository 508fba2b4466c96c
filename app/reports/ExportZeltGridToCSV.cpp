#include "reports/ExportZeltGridToCSV.h"

#include "core/AppError.h"
#include "core/Ansi.h"
#include "core/Diagnostics.h"
#include "lists/controls/ZeltXPListBox.h"

#include <QSaveFile>

namespace {
void appendLine(QString& csv, const QStringList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            csv += QLatin1Char(';');
        csv += QLatin1Char('"');
        csv += QString(values[i]).replace(QLatin1Char('"'), QLatin1String("\"\""));
        csv += QLatin1Char('"');
    }
    csv += QLatin1String("\r\n");
}
}  // namespace

QByteArray csvBytes(const ZeltXPListBox& grid)
{
    const Recordset& records = grid.BoundRecordset();
    const QStringList& names = records.columnNames();
    QString csv;
    appendLine(csv, names);
    const int rows = grid.RowCount();
    QStringList values;
    for (int row = 0; row < rows; ++row) {
        values.clear();
        for (int field = 0; field < names.size(); ++field)
            values << grid.CellText(row, field);
        appendLine(csv, values);
    }
    return toAnsi(csv);
}

bool ExportZeltGridToCSV(const ZeltXPListBox& grid, const QString& path)
{
    return runReported(basGeneral, "ExportZeltGridToCSV", [&] {
        // Written aside and moved into place: a failure never leaves half a file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Errore di accesso al file %1: %2").arg(path, file.errorString()));
        const QByteArray bytes = csvBytes(grid);
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Errore di accesso al file %1: %2").arg(path, file.errorString()));
        return true;
    });
}
