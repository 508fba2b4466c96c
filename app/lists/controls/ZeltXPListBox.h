#pragma once
// The record grid: one row per record of a result set, one column per
// field, headings first set to the field names. Columns are numbered from 1
// for widths and headings, rows and fields from 0 for cells. Widths are in
// twips; width 0 hides a column.
#include "core/storage/Recordset.h"
#include "lists/controls/RecordsetModel.h"

#include <QTableView>

class ZeltXPListBox : public QTableView {
    Q_OBJECT
public:
    explicit ZeltXPListBox(QWidget* parent = nullptr);

    void LoadRecordset(const Recordset& records, const QString& emptyText);
    const Recordset& BoundRecordset() const { return m_model.records(); }
    ::Fields BoundFields() const;

    int RowCount() const { return m_model.rowCount(); }
    int ColCount() const { return m_model.columnCount(); }

    // Text of field i of the selected row; empty without a selection.
    QString SelectedText(int field) const;
    int SelectedRow() const;  // -1 without a selection

    QVariant CellValue(int row, int field) const;
    QString CellText(int row, int field) const;

    int ColWidth(int column) const;
    void setColWidth(int column, int width);
    QString ColHeader(int column) const;
    void setColHeader(int column, const QString& heading);

    void ClearRows();
    void Redraw();

    // The visible columns with their headings leave in each form.
    void ExportToExcel();
    void ExportToClipboard();
    void ExportToHtml(const QString& path);
    void ExportToXml(const QString& path);

    QString EmptyText() const { return m_emptyText; }

signals:
    void Click();
    void DblClick();
    // The selected row changed, by mouse, keys or keyboard search.
    void RowColChange();
    // A key pressed on the grid. Enter stays with the grid: the window's
    // default button does not take it.
    void KeyDown(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void requireCell(int row, int field) const;
    void requireColumn(int column) const;
    RecordsetModel m_model;
    QString m_emptyText;
};
