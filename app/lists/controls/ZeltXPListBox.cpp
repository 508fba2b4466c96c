/*
 * Shows a result set in a read-only, single-row-selection table through RecordsetModel.
 * LoadRecordset replaces the data, unhides every column and sizes the columns to their contents.
 * Cell and column accessors check their indexes and throw SubscriptOutOfRange, with cells numbered
 * from 0 and columns from 1. Selection changes, clicks and key presses are re-emitted as the
 * class's own signals. When the grid has no rows, the empty text is painted over it.
 */
#include "lists/controls/ZeltXPListBox.h"

#include "core/AppError.h"
#include "lists/controls/CellText.h"
#include "lists/controls/Twips.h"
#include "export/GridExport.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace {
QFont courier(double pointSize, bool bold)
{
    QFont font(QStringLiteral("Courier New"));
    // The TypeWriter hint lets a fixed-width font stand in when Courier New is not installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Initial widths are measured on the first rows only, so a long list opens at once.
constexpr int MeasuredRows = 200;
}  // namespace

ZeltXPListBox::ZeltXPListBox(QWidget* parent) : QTableView(parent)
{
    setModel(&m_model);
    setFont(courier(8.25, false));
    horizontalHeader()->setFont(courier(9, true));
    // resizeColumnsToContents measures only this many rows, so widths fit the first rows and may
    // be narrow for later ones.
    horizontalHeader()->setResizeContentsPrecision(MeasuredRows);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setVisible(false);
    // Every row has the same fixed height: the font's line height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    connect(this, &QTableView::clicked, this, [this] { emit Click(); });
    connect(this, &QTableView::doubleClicked, this, [this] { emit DblClick(); });
    // The current row is the selected one, however it was reached.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // Moving the current row by keys or keyboard search also selects it, so SelectedRow and
        // RowColChange follow the cursor. An invalid index, such as after clearing, changes
        // nothing.
        if (current.isValid())
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit RowColChange(); });
}

void ZeltXPListBox::LoadRecordset(const Recordset& records, const QString& emptyText)
{
    m_emptyText = emptyText;
    m_model.load(records);
    // Columns hidden by a width of 0 for the previous data are shown again before the new sizing.
    for (int c = 0; c < m_model.columnCount(); ++c)
        setColumnHidden(c, false);
    resizeColumnsToContents();
}

::Fields ZeltXPListBox::BoundFields() const { return m_model.records().Fields(); }

int ZeltXPListBox::SelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With single selection at most one row is selected, so the first entry is the selected row.
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString ZeltXPListBox::SelectedText(int field) const
{
    const int row = SelectedRow();
    // With no selection this returns an empty string instead of throwing from requireCell.
    return row < 0 ? QString() : CellText(row, field);
}

void ZeltXPListBox::requireCell(int row, int field) const
{
    if (row < 0 || row >= RowCount() || field < 0 || field >= ColCount())
        throw AppError(ErrorNumber::SubscriptOutOfRange);
}

void ZeltXPListBox::requireColumn(int column) const
{
    if (column < 1 || column > ColCount())
        throw AppError(ErrorNumber::SubscriptOutOfRange);
}

QVariant ZeltXPListBox::CellValue(int row, int field) const
{
    requireCell(row, field);
    return m_model.records().cell(row, field);
}

QString ZeltXPListBox::CellText(int row, int field) const { return cellDisplayText(CellValue(row, field)); }

int ZeltXPListBox::ColWidth(int column) const
{
    requireColumn(column);
    // A hidden column reports 0. A visible one converts its pixel width to twips by multiplying by
    // TwipsPerPixel.
    return isColumnHidden(column - 1) ? 0 : columnWidth(column - 1) * TwipsPerPixel;
}

void ZeltXPListBox::setColWidth(int column, int width)
{
    requireColumn(column);
    // Zero or a negative width hides the column. A positive width is converted to pixels and kept
    // at no less than 1, so a very small width never becomes 0.
    setColumnHidden(column - 1, width <= 0);
    if (width > 0)
        setColumnWidth(column - 1, qMax(1, twips(width)));
}

QString ZeltXPListBox::ColHeader(int column) const
{
    requireColumn(column);
    return m_model.heading(column - 1);
}

void ZeltXPListBox::setColHeader(int column, const QString& heading)
{
    requireColumn(column);
    m_model.setHeading(column - 1, heading);
}

void ZeltXPListBox::ClearRows() { m_model.clear(); }

void ZeltXPListBox::Redraw() { viewport()->update(); }

void ZeltXPListBox::ExportToExcel() { GridExport::toExcel(*this); }

void ZeltXPListBox::ExportToClipboard() { GridExport::toClipboard(*this); }

void ZeltXPListBox::ExportToHtml(const QString& path) { GridExport::toHtml(*this, path); }

void ZeltXPListBox::ExportToXml(const QString& path) { GridExport::toXml(*this, path); }

void ZeltXPListBox::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The table is painted first, and the text is drawn over it only when there are no rows and an
    // empty text was given.
    if (RowCount() > 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop, m_emptyText);
}

void ZeltXPListBox::keyPressEvent(QKeyEvent* event)
{
    // KeyDown is emitted for every key, Enter included, before the key is handled.
    emit KeyDown(event->key());
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting Enter here keeps it from reaching the window's default button.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Home and End go to the first and last row, as in a list of records.
QModelIndex ZeltXPListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // With Control added, QTableView moves Home and End to the first and last row instead of the
    // first and last column.
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(cursorAction, modifiers);
}
