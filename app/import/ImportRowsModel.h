#pragma once
// The rows of a planned import as the import window lists them: a tick
// box, the movement's fields and its state. Ticking changes the plan.
#include "import/ImportPlan.h"

#include <QAbstractTableModel>

class ImportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tick, BookingDate, ValueDate, Amount, Text, Reference, State, ColumnCount };

    explicit ImportRowsModel(QObject* parent = nullptr);

    // Shows these rows; both must outlive the model's use of them, or be
    // replaced by the next show (nullptr: no rows).
    void show(const std::vector<StatementEntry>* entries, ImportPlan* plan);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    static QString stateText(const PlannedRow& row);

signals:
    void tickedChanged();

private:
    QVariant displayed(const StatementEntry& entry, const PlannedRow& row, int column) const;
    const std::vector<StatementEntry>* m_entries = nullptr;
    ImportPlan* m_plan = nullptr;
};
