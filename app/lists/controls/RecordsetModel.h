#pragma once
// Table model over a result set: the rows stay in the result set and each
// cell's text is made only when the view asks for it, so a large list opens
// at once.
#include "core/storage/Recordset.h"

#include <QAbstractTableModel>
#include <QStringList>

class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void load(const Recordset& records);
    void clear();
    const Recordset& records() const { return m_records; }

    void setHeading(int column, const QString& heading);
    QString heading(int column) const { return m_headings.value(column); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Recordset m_records;
    QStringList m_headings;
    int m_rows = 0;
};
