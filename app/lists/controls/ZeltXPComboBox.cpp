/*
 * Combo box filled from a result set. Each row's cells are kept: the text column chooses what is
 * shown, and the first column is each item's bound value. showRows rebuilds the items after a load
 * or a change of text column, and keeps the same bound value selected when it is still present.
 */
#include "lists/controls/ZeltXPComboBox.h"

#include "lists/controls/CellText.h"

#include <QKeyEvent>

ZeltXPComboBox::ZeltXPComboBox(QWidget* parent) : QComboBox(parent) {}

void ZeltXPComboBox::LoadRecordset(const Recordset& records)
{
    // Every cell of every row is copied, so the list no longer depends on the result set.
    m_rows.clear();
    const int columns = int(records.columnNames().size());
    for (int row = 0; row < records.RecordCount(); ++row) {
        std::vector<QVariant> values;
        for (int c = 0; c < columns; ++c)
            values.push_back(records.cell(row, c));
        m_rows.push_back(std::move(values));
    }
    showRows();
}

void ZeltXPComboBox::setTextColumn(int column)
{
    m_textColumn = column;
    showRows();
}

void ZeltXPComboBox::showRows()
{
    // The selection is remembered by value, because clearing the items loses the current index.
    const QVariant selected = BoundValue();
    clear();
    for (const std::vector<QVariant>& row : m_rows) {
        // A negative or out-of-range text column gives empty item texts.
        const QVariant text = m_textColumn >= 0 && size_t(m_textColumn) < row.size() ? row[size_t(m_textColumn)] : QVariant();
        // A row with no cells gets a null data value.
        addItem(cellDisplayText(text), row.empty() ? QVariant() : row.front());
    }
    setBoundValue(selected);
}

QVariant ZeltXPComboBox::BoundValue() const { return currentIndex() < 0 ? QVariant() : currentData(); }

void ZeltXPComboBox::setBoundValue(const QVariant& key)
{
    int found = -1;
    if (!key.isNull())
        for (int i = 0; i < count() && found < 0; ++i)
            if (itemData(i).toString() == key.toString())
                found = i;
    setCurrentIndex(found);
}

void ZeltXPComboBox::AddItem(const QString& text)
{
    addItem(text);
    // m_newIndex records the position of this last added item.
    m_newIndex = count() - 1;
}

void ZeltXPComboBox::mousePressEvent(QMouseEvent* event)
{
    if (!m_locked)
        QComboBox::mousePressEvent(event);
}

void ZeltXPComboBox::keyPressEvent(QKeyEvent* event)
{
    // An ignored key goes on to the parent widget instead of changing the selection.
    if (m_locked)
        event->ignore();
    else
        QComboBox::keyPressEvent(event);
}

void ZeltXPComboBox::wheelEvent(QWheelEvent* event)
{
    if (!m_locked)
        QComboBox::wheelEvent(event);
}
