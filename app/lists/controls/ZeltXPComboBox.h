#pragma once
// Drop-down list. Loaded from a result set it holds rows of (key, text):
// column 0 is the key, TextColumn the text shown; BoundValue selects and
// reports by key. Locked, the user cannot change the selection.
#include "core/storage/Recordset.h"

#include <QComboBox>
#include <QMap>
#include <QVariant>

#include <vector>

class ZeltXPComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ZeltXPComboBox(QWidget* parent = nullptr);

    void LoadRecordset(const Recordset& records);
    int TextColumn() const { return m_textColumn; }
    void setTextColumn(int column);
    // Widths in twips by column from 1; kept for the callers that hide the key.
    int ColWidth(int column) const { return m_widths.value(column, -1); }
    void setColWidth(int column, int width) { m_widths[column] = width; }

    QVariant BoundValue() const;  // key of the selected row; null without one
    void setBoundValue(const QVariant& key);

    void AddItem(const QString& text);
    int NewIndex() const { return m_newIndex; }
    int ItemData(int index) const { return itemData(index).toInt(); }
    void setItemData(int index, int tag) { QComboBox::setItemData(index, tag); }

    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }

    bool Locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void showRows();
    std::vector<std::vector<QVariant>> m_rows;
    QMap<int, int> m_widths;
    int m_textColumn = 1;
    int m_newIndex = -1;
    bool m_locked = false;
};
