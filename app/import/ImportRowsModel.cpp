/*
 * Lists a plan's rows in a table next to the statement entries they were planned from: model row i
 * reads entries[i] and plan rows[i]. The model owns neither vector. show swaps both inside a
 * reset, and with null pointers it shows no rows. Only the Tick column can be edited, and setData
 * writes the tick straight into the plan and then emits tickedChanged.
 */
#include "import/ImportRowsModel.h"

#include "Invariant.h"

#include "core/MoneyText.h"
#include "import/ImportWriter.h"

#include <QBrush>
#include <QColor>

namespace {
const QString ShownDate = QStringLiteral("dd/MM/yyyy");
const QColor PresentColour(120, 120, 120);
const QColor DuplicateColour(176, 96, 0);
}  // namespace

ImportRowsModel::ImportRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void ImportRowsModel::show(const std::vector<StatementEntry>* entries, ImportPlan* plan)
{
    // Either both pointers are null or both are set, with one plan row per entry. data indexes the
    // entries by plan row and relies on this.
    ZW_INVARIANT(!entries == !plan && (!entries || entries->size() == plan->rows.size()));
    // The reset brackets the pointer swap so views drop every row they know of before the old
    // vectors can go away.
    beginResetModel();
    m_entries = entries;
    m_plan = plan;
    endResetModel();
}

int ImportRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_plan ? 0 : int(m_plan->rows.size());
}

int ImportRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString ImportRowsModel::stateText(const PlannedRow& row)
{
    switch (row.state) {
    case RowState::New:
        return QStringLiteral("nuovo");
    case RowState::Present:
        return QStringLiteral("già presente");
    case RowState::PossibleDuplicate:
        // A movementId of 42, for example, reads "possibile doppione del movimento 42".
        return QStringLiteral("possibile doppione del movimento %1").arg(row.movementId);
    }
    // Reached only for a value outside the enum.
    return QString();
}

QVariant ImportRowsModel::displayed(const StatementEntry& entry, const PlannedRow& row, int column) const
{
    switch (column) {
    case BookingDate:
        // An invalid date shows as an empty string.
        return entry.bookingDate.toString(ShownDate);
    case ValueDate:
        return entry.valueDate.toString(ShownDate);
    case Amount:
        // Cents become units before formatting, so 12345 shows as 123.45.
        return moneyText(amountOfCents(entry.amount));
    case Text:
        return entry.text;
    case Reference:
        return entry.bankReference;
    case State:
        return stateText(row);
    default:
        return QVariant();
    }
}

QVariant ImportRowsModel::data(const QModelIndex& index, int role) const
{
    // The row check rejects indexes that outlive a show with fewer rows.
    if (!index.isValid() || !m_plan || index.row() >= rowCount())
        return QVariant();
    const PlannedRow& row = m_plan->rows[size_t(index.row())];
    const StatementEntry& entry = (*m_entries)[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return displayed(entry, row, index.column());
    case Qt::CheckStateRole:
        // Only the Tick column has a check state.
        return index.column() == Tick ? QVariant(row.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == Amount ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // Present rows are greyed and possible duplicates take their own colour. New rows keep the
    // view's default.
    case Qt::ForegroundRole:
        if (row.state == RowState::Present)
            return QBrush(PresentColour);
        return row.state == RowState::PossibleDuplicate ? QVariant(QBrush(DuplicateColour)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant ImportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    static const QStringList headings{QStringLiteral("Importa"), QStringLiteral("Data"), QStringLiteral("Data valuta"),
                                      QStringLiteral("Importo"), QStringLiteral("Descrizione"), QStringLiteral("Riferimento"),
                                      QStringLiteral("Stato")};
    // The headings follow the Column enum order. value returns an empty string for ColumnCount or
    // beyond.
    return headings.value(section);
}

Qt::ItemFlags ImportRowsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Tick)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool ImportRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !m_plan || index.column() != Tick || role != Qt::CheckStateRole)
        return false;
    // Any state other than Checked, partial included, unticks the row.
    m_plan->rows[size_t(index.row())].ticked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Emitted once for each row whose tick changes, so listeners can recount the ticked rows.
    emit tickedChanged();
    return true;
}
