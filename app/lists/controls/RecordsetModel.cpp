/*
 * Presents a Recordset as a flat Qt table model. Rows and headings are counted once at load, and
 * each cell is read from the recordset only when the view asks for it. Display text and right
 * alignment both follow CellText's rules, keyed by the column's field name. Headings can be
 * renamed without affecting those rules.
 */
#include "lists/controls/RecordsetModel.h"

#include "core/AppError.h"
#include "lists/controls/CellText.h"

void RecordsetModel::load(const Recordset& records)
{
    // The reset brackets the swap, so views drop every index into the old result set.
    beginResetModel();
    m_records = records;
    // A closed result set loads as an empty model with no columns.
    m_headings = records.isOpen() ? records.columnNames() : QStringList();
    m_rows = records.isOpen() ? records.RecordCount() : 0;
    endResetModel();
}

void RecordsetModel::clear()
{
    beginResetModel();
    // Only the row count is cleared; the result set and headings stay, so the columns still show.
    m_rows = 0;
    endResetModel();
}

void RecordsetModel::setHeading(int column, const QString& heading)
{
    // Columns out of range are ignored.
    if (column < 0 || column >= m_headings.size())
        return;
    m_headings[column] = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int RecordsetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_headings.size()); }

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    // Rows at or past m_rows return nothing, which also covers a model cleared while still holding
    // its result set.
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return {};
    QVariant value;
    try {
        value = m_records.cell(index.row(), index.column());
    } catch (const AppError&) {
        return {};  // a page that cannot be read shows empty cells rather than stop the window
    }
    // Formatting uses the result set's own column name, not the heading shown, so a renamed
    // heading keeps its money and alignment rules.
    const QString field = m_records.columnNames().value(index.column());
    if (role == Qt::DisplayRole)
        return shownCellText(field, value);
    if (alignsRight(field, value))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_headings.value(section);
    // Vertical headers number the rows from 1.
    return section + 1;
}
