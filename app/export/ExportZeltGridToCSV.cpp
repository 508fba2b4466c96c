#include "export/ExportZeltGridToCSV.h"

#include "core/AppError.h"
#include "core/Ansi.h"
#include "core/Diagnostics.h"
#include "lists/controls/CellText.h"
#include "lists/controls/ZeltXPListBox.h"

#include <QBuffer>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <charconv>

namespace {
// Rows converted and written at a time: the file grows as it is written and
// the program holds no more than one batch of text.
constexpr int BatchRows = 4096;
constexpr int ExpectedCellBytes = 16;

// A value's text with inner quotes doubled, straight into the file's code page.
void appendText(QByteArray& csv, const QString& value)
{
    if (value.contains(QLatin1Char('"')))
        appendAnsi(csv, QString(value).replace(QLatin1Char('"'), QLatin1String("\"\"")));
    else
        appendAnsi(csv, value);
}

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
}

// The grid's text of each cell, as the file's bytes. Numbers and ASCII text
// read from the database, nearly every cell of a long list, go to bytes
// without a QString (ASCII is the same in the code page); any other value
// takes the grid's own conversion.
class CsvCells {
public:
    void append(QByteArray& csv, const RowCell& cell) const
    {
        switch (cell.kind()) {
        case RowCell::Kind::Null:
            return;
        case RowCell::Kind::Integer: {
            char digits[24];
            const auto written = std::to_chars(std::begin(digits), std::end(digits), cell.integer());
            csv.append(digits, written.ptr - digits);
            return;
        }
        case RowCell::Kind::Real: {
            QByteArray digits = realDigits(cell.real());
            if (m_point != ".")
                digits.replace('.', m_point);
            csv += digits;
            return;
        }
        case RowCell::Kind::Text:
            if (isAscii(cell.bytes())) {
                appendAsciiText(csv, cell.bytes());
                return;
            }
            break;
        case RowCell::Kind::Blob:
        case RowCell::Kind::Held:
            break;
        }
        appendText(csv, cellDisplayText(cell.toVariant()));
    }

private:
    static void appendAsciiText(QByteArray& csv, QByteArrayView text)
    {
        const QLatin1StringView latin(text.data(), text.size());
        if (const StoredDate kind = storedDateKind(latin); kind != StoredDate::None)
            appendDisplayedDate(csv, latin, kind);
        else if (text.contains('"'))
            csv += text.toByteArray().replace("\"", "\"\"");
        else
            csv += text;
    }

    // The locale's decimal point, in the code page.
    const QByteArray m_point = toAnsi(QLocale().decimalPoint());
};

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
    QByteArray csv;
    csv.reserve(qsizetype(BatchRows + 1) * names.size() * ExpectedCellBytes);
    for (qsizetype field = 0; field < names.size(); ++field) {
        csv += field > 0 ? ";\"" : "\"";
        appendText(csv, names[field]);
        csv += '"';
    }
    csv += "\r\n";
    const CsvCells cells;
    records.visitRows(0, grid.RowCount(), [&](int row, std::span<const RowCell> values) {
        for (size_t field = 0; field < values.size(); ++field) {
            csv += field > 0 ? ";\"" : "\"";
            cells.append(csv, values[field]);
            csv += '"';
        }
        csv += "\r\n";
        if ((row + 1) % BatchRows == 0)
            writeBatch(out, csv);
    });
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
