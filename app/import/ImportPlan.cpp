#include "import/ImportPlan.h"

#include "Invariant.h"

#include "core/storage/SqliteConnection.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {
constexpr double CentsPerUnit = 100.0;

struct FingerprintHash {
    size_t operator()(const Fingerprint& f) const
    {
        size_t h = 0;
        std::memcpy(&h, f.data(), sizeof h);  // already uniformly distributed
        return h;
    }
};

struct IdentifiedMovement {
    qint64 id;
    QString reference;
};

// A movement as the resemblance test sees it.
struct DatedAmount {
    Cents amount;
    qint64 day;  // Julian day
    qint64 id;
    bool operator<(const DatedAmount& other) const
    {
        return amount != other.amount ? amount < other.amount : day < other.day;
    }
};

// The account's movements, read in one query.
struct AccountMovements {
    QHash<QString, qint64> byTrustedKey;
    std::unordered_multimap<Fingerprint, IdentifiedMovement, FingerprintHash> byFingerprint;
    std::vector<DatedAmount> byAmountAndDay;  // sorted
};

AccountMovements readAccountMovements(SqliteConnection& db, qint64 accountId)
{
    AccountMovements movements;
    PreparedStatement query = db.prepare(QStringLiteral(
        "select PagamentiID, DataPagamento, Importo, IdentitaImport, ImprontaImport from Pagamenti where ANAGRAFICAID = ?"));
    query.bind(1, accountId);
    while (query.step()) {
        const qint64 id = query.int64At(0);
        const QDate day = QDate::fromString(query.textAt(1).left(10), Qt::ISODate);
        if (day.isValid() && !query.isNullAt(2))
            movements.byAmountAndDay.push_back({Cents(std::llround(query.doubleAt(2) * CentsPerUnit)), day.toJulianDay(), id});
        const QString key = query.textAt(3);
        if (key.isEmpty())
            continue;
        if (key.startsWith(QLatin1String("B:")))
            movements.byTrustedKey.insert(key, id);
        if (const auto fingerprint = fingerprintFromText(query.textAt(4)))
            movements.byFingerprint.emplace(*fingerprint, IdentifiedMovement{id, referenceOfKey(key)});
    }
    std::sort(movements.byAmountAndDay.begin(), movements.byAmountAndDay.end());
    return movements;
}

// Two references that do not tell the movements apart: equal, or one missing.
bool compatibleReferences(const QString& a, const QString& b) { return a.isEmpty() || b.isEmpty() || a == b; }

class Planner {
public:
    Planner(AccountMovements movements, const std::vector<StatementEntry>& entries, ImportPlan& plan)
        : m_movements(std::move(movements)), m_entries(entries), m_plan(plan)
    {
    }

    void run()
    {
        // References first: a trusted one must find its movement before a
        // fingerprint of another row could take it.
        for (size_t row = 0; row < m_entries.size(); ++row)
            if (m_plan.identities[row].referenceTrusted)
                matchReference(row);
        for (size_t row = 0; row < m_entries.size(); ++row)
            if (m_plan.rows[row].state == RowState::New)
                matchFingerprint(row);
        for (size_t row = 0; row < m_entries.size(); ++row)
            if (m_plan.rows[row].state == RowState::New)
                findResemblance(row);
        for (PlannedRow& row : m_plan.rows)
            row.ticked = row.state == RowState::New;
    }

private:
    void markPresent(size_t row, qint64 id)
    {
        m_plan.rows[row] = {RowState::Present, false, id};
        m_used.insert(id);
    }

    void matchReference(size_t row)
    {
        const auto found = m_movements.byTrustedKey.constFind(identityKey(m_entries[row], m_plan.identities[row]));
        if (found != m_movements.byTrustedKey.cend() && !m_used.contains(*found))
            markPresent(row, *found);
    }

    void matchFingerprint(size_t row)
    {
        const auto [first, last] = m_movements.byFingerprint.equal_range(m_plan.identities[row].fingerprint);
        for (auto candidate = first; candidate != last; ++candidate) {
            const IdentifiedMovement& movement = candidate->second;
            if (!m_used.contains(movement.id) && compatibleReferences(movement.reference, m_entries[row].bankReference)) {
                markPresent(row, movement.id);
                return;
            }
        }
    }

    // The nearest movement of the same amount within the days allowed that
    // no row has claimed.
    void findResemblance(size_t row)
    {
        const StatementEntry& entry = m_entries[row];
        const qint64 day = entry.bookingDate.toJulianDay();
        const auto& sorted = m_movements.byAmountAndDay;
        auto candidate = std::lower_bound(sorted.begin(), sorted.end(), DatedAmount{entry.amount, day - PossibleDuplicateDays, 0});
        qint64 nearest = 0;
        qint64 nearestDistance = PossibleDuplicateDays + 1;
        for (; candidate != sorted.end() && candidate->amount == entry.amount && candidate->day <= day + PossibleDuplicateDays;
             ++candidate) {
            const qint64 distance = std::abs(candidate->day - day);
            if (distance < nearestDistance && !m_used.contains(candidate->id)) {
                nearest = candidate->id;
                nearestDistance = distance;
            }
        }
        if (nearest != 0)
            m_plan.rows[row] = {RowState::PossibleDuplicate, false, nearest};
    }

    const AccountMovements m_movements;
    const std::vector<StatementEntry>& m_entries;
    ImportPlan& m_plan;
    std::unordered_set<qint64> m_used;
};
}  // namespace

int ImportPlan::count(RowState state) const
{
    return int(std::count_if(rows.begin(), rows.end(), [state](const PlannedRow& row) { return row.state == state; }));
}

int ImportPlan::tickedCount() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const PlannedRow& row) { return row.ticked; }));
}

Cents ImportPlan::tickedTotal(const std::vector<StatementEntry>& entries) const
{
    ZW_INVARIANT(entries.size() == rows.size());
    Cents total = 0;
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row].ticked)
            total += entries[row].amount;
    return total;
}

ImportPlan planImport(SqliteConnection& db, qint64 accountId, const std::vector<StatementEntry>& entries)
{
    ImportPlan plan;
    plan.accountId = accountId;
    plan.identities = identitiesOf(entries);
    plan.rows.resize(entries.size());
    Planner(readAccountMovements(db, accountId), entries, plan).run();
    return plan;
}

Cents accountBalanceBefore(SqliteConnection& db, qint64 accountId, const QDate& before)
{
    PreparedStatement sum = db.prepare(QStringLiteral(
        "select coalesce(sum(cast(round(Importo * 100) as integer)), 0) from Pagamenti where ANAGRAFICAID = ? and DataPagamento < ?"));
    sum.bind(1, accountId).bind(2, before.toString(Qt::ISODate));
    return sum.step() ? sum.int64At(0) : 0;
}
