/*
 * Builds RowCell values either straight from a stepped SQLite statement or as pointers to
 * QVariants held elsewhere, and turns either kind into a QVariant when asked. Neither path copies
 * text, blob or held data; only toVariant does.
 */
#include "core/storage/RowCell.h"

#include "Invariant.h"

#include <sqlite3.h>

RowCell RowCell::fromStatement(sqlite3_stmt* statement, int column)
{
    ZW_INVARIANT(statement && column >= 0 && column < sqlite3_data_count(statement));
    RowCell cell;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        cell.m_kind = Kind::Integer;
        cell.m_integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        cell.m_kind = Kind::Real;
        cell.m_real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_NULL:
        break;
    case SQLITE_BLOB: {
        cell.m_kind = Kind::Blob;
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        // The view points into SQLite's buffer, which changes when the statement steps again, so
        // the cell is valid only during its row. The length is asked after the pointer, so it
        // counts the bytes of the form just read.
        cell.m_bytes = QByteArrayView(data, sqlite3_column_bytes(statement, column));
        break;
    }
    // SQLITE_TEXT lands here.
    default: {
        cell.m_kind = Kind::Text;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        cell.m_bytes = QByteArrayView(text, sqlite3_column_bytes(statement, column));
        break;
    }
    }
    return cell;
}

RowCell RowCell::held(const QVariant& value)
{
    RowCell cell;
    cell.m_kind = Kind::Held;
    // Only the address is kept, so value must outlive the cell.
    cell.m_held = &value;
    return cell;
}

void RowCell::holdRow(const std::vector<QVariant>& values, std::vector<RowCell>& cells)
{
    // Resizing keeps the vector's storage across rows of the same width.
    cells.resize(values.size());
    for (size_t c = 0; c < values.size(); ++c)
        cells[c] = held(values[c]);
}

qint64 RowCell::integer() const
{
    ZW_INVARIANT(m_kind == Kind::Integer);
    return m_integer;
}

double RowCell::real() const
{
    ZW_INVARIANT(m_kind == Kind::Real);
    return m_real;
}

QByteArrayView RowCell::bytes() const
{
    ZW_INVARIANT(m_kind == Kind::Text || m_kind == Kind::Blob);
    return m_bytes;
}

QVariant RowCell::toVariant() const
{
    switch (m_kind) {
    case Kind::Null: return QVariant();
    case Kind::Integer: return QVariant(qlonglong(m_integer));
    case Kind::Real: return QVariant(m_real);
    case Kind::Text: return QVariant(QString::fromUtf8(m_bytes));
    case Kind::Blob: return QVariant(m_bytes.toByteArray());
    case Kind::Held: return *m_held;
    }
    // No kind reaches this; it keeps every path returning a value.
    return QVariant();
}
