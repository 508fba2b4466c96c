/*
 * Decides for each statement entry whether the account already holds it, may hold it, or lacks it.
 * ImportPlanner::add keeps compact RowFacts per entry (fingerprint, an index into a list of
 * distinct bank references with use counts, day, amount) and can be fed in several batches. plan
 * then trusts references used exactly once, reads the account's movements in one query, and
 * Matcher runs three passes: trusted reference keys, fingerprints, then the nearest movement of
 * the same amount within PossibleDuplicateDays. A movement matched as present is recorded in
 * m_used, so no other row can match it. Rows left New are ticked.
 */
#include "import/ImportPlan.h"

#include "Invariant.h"

#include "core/storage/SqliteConnection.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
    // Sorting by amount, then day, lets lower_bound find the first movement of an amount from a
    // given day on; the id plays no part in the order.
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
        // left(10) keeps the date part when DataPagamento holds a date and time.
        const QDate day = QDate::fromString(query.textAt(1).left(10), Qt::ISODate);
        // A movement without a valid date or with a null amount is left out of the resemblance
        // test, but its keys are still read.
        if (day.isValid() && !query.isNullAt(2))
            movements.byAmountAndDay.push_back({Cents(std::llround(query.doubleAt(2) * CentsPerUnit)), day.toJulianDay(), id});
        const QString key = query.textAt(3);
        // Movements with no import key, such as ones entered by hand, take part only in the
        // resemblance test.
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
}  // namespace

class ImportPlanner::Matcher {
public:
    Matcher(AccountMovements movements, const ImportPlanner& planner, ImportPlan& plan)
        : m_movements(std::move(movements)), m_planner(planner), m_facts(planner.m_rows), m_plan(plan)
    {
    }

    void run()
    {
        // References first: a trusted one must find its movement before a
        // fingerprint of another row could take it.
        for (size_t row = 0; row < m_facts.size(); ++row)
            if (m_plan.identities[row].referenceTrusted)
                matchReference(row);
        // Fingerprints come before resemblance, so a movement matched exactly is already in m_used
        // and cannot also be offered as a possible duplicate.
        for (size_t row = 0; row < m_facts.size(); ++row)
            if (m_plan.rows[row].state == RowState::New)
                matchFingerprint(row);
        for (size_t row = 0; row < m_facts.size(); ++row)
            if (m_plan.rows[row].state == RowState::New)
                findResemblance(row);
        // Present and PossibleDuplicate rows are left unticked, which is how the caller leaves
        // them out.
        for (PlannedRow& row : m_plan.rows)
            row.ticked = row.state == RowState::New;
    }

private:
    const QString& referenceOf(size_t row) const
    {
        static const QString none;
        const qint32 index = m_facts[row].referenceIndex;
        // A row with no reference reads as empty, which compatibleReferences treats as missing.
        return index == NoReference ? none : m_planner.m_references[size_t(index)];
    }

    void mark(size_t row, RowState state, qint64 id)
    {
        PlannedRow& planned = m_plan.rows[row];
        planned.state = state;
        planned.movementId = id;
    }

    void markPresent(size_t row, qint64 id)
    {
        mark(row, RowState::Present, id);
        m_used.insert(id);
    }

    void matchReference(size_t row)
    {
        const auto found = m_movements.byTrustedKey.constFind(identityKey(referenceOf(row), m_facts[row].amount, m_plan.identities[row]));
        // A trusted key whose movement another row already took leaves this row to the later
        // passes.
        if (found != m_movements.byTrustedKey.cend() && !m_used.contains(*found))
            markPresent(row, *found);
    }

    void matchFingerprint(size_t row)
    {
        const auto [first, last] = m_movements.byFingerprint.equal_range(m_facts[row].fingerprint);
        // The first unused candidate with a compatible reference wins; candidates sharing a
        // fingerprint come in the unordered_multimap's unspecified order.
        for (auto candidate = first; candidate != last; ++candidate) {
            const IdentifiedMovement& movement = candidate->second;
            if (!m_used.contains(movement.id) && compatibleReferences(movement.reference, referenceOf(row))) {
                markPresent(row, movement.id);
                return;
            }
        }
    }

    // The nearest movement of the same amount within the days allowed that
    // no row has claimed.
    void findResemblance(size_t row)
    {
        const RowFacts& facts = m_facts[row];
        const auto& sorted = m_movements.byAmountAndDay;
        // For a row on day D, the scan starts at the first movement of the same amount on day
        // D−PossibleDuplicateDays or later and stops at another amount or past
        // D+PossibleDuplicateDays. Movements at D−2 and D+1 give distances 2 and 1, so D+1 is
        // chosen; on equal distances the earlier day stays, because only a smaller distance
        // replaces it.
        auto candidate = std::lower_bound(sorted.begin(), sorted.end(), DatedAmount{facts.amount, facts.day - PossibleDuplicateDays, 0});
        qint64 nearest = 0;
        qint64 nearestDistance = PossibleDuplicateDays + 1;
        for (; candidate != sorted.end() && candidate->amount == facts.amount && candidate->day <= facts.day + PossibleDuplicateDays;
             ++candidate) {
            const qint64 distance = std::abs(candidate->day - facts.day);
            if (distance < nearestDistance && !m_used.contains(candidate->id)) {
                nearest = candidate->id;
                nearestDistance = distance;
            }
        }
        if (nearest != 0)
            mark(row, RowState::PossibleDuplicate, nearest);
    }

    const AccountMovements m_movements;
    const ImportPlanner& m_planner;
    const std::vector<RowFacts>& m_facts;
    ImportPlan& m_plan;
    std::unordered_set<qint64> m_used;
};

void ImportPlanner::add(const std::vector<StatementEntry>& batch)
{
    for (const StatementEntry& entry : batch) {
        qint32 reference = NoReference;
        // Each distinct bank reference is stored once and rows keep its index; m_referenceUses
        // counts uses across all batches, so trust can only be decided in plan.
        if (!entry.bankReference.isEmpty()) {
            auto slot = m_referenceIndex.find(entry.bankReference);
            if (slot == m_referenceIndex.end()) {
                ZW_INVARIANT(m_references.size() < size_t(std::numeric_limits<qint32>::max()));
                slot = m_referenceIndex.insert(entry.bankReference, qint32(m_references.size()));
                m_references.push_back(entry.bankReference);
                m_referenceUses.push_back(0);
            }
            reference = *slot;
            ++m_referenceUses[size_t(reference)];
        }
        m_rows.push_back({m_fingerprints->next(entry), reference, entry.bookingDate.toJulianDay(), entry.amount});
    }
}

ImportPlan ImportPlanner::plan(SqliteConnection& db, qint64 accountId) &&
{
    ImportPlan plan;
    plan.accountId = accountId;
    plan.identities.reserve(m_rows.size());
    plan.rows.reserve(m_rows.size());
    for (const RowFacts& facts : m_rows) {
        // A reference the file repeats is not trusted alone.
        const bool trusted = facts.referenceIndex != NoReference && m_referenceUses[size_t(facts.referenceIndex)] == 1;
        plan.identities.push_back({facts.fingerprint, trusted});
        // Every row starts New, unticked and with movement id 0; Matcher then fills in state and
        // id, and run sets the tick.
        plan.rows.push_back({RowState::New, false, 0, facts.amount});
    }
    // The reference index is no longer needed once trust is decided. m_references is kept because
    // Matcher reads the text through referenceOf.
    m_referenceIndex.clear();
    m_fingerprints.reset();  // its counts are no longer needed
    Matcher(readAccountMovements(db, accountId), *this, plan).run();
    return plan;
}

int ImportPlan::count(RowState state) const
{
    return int(std::count_if(rows.begin(), rows.end(), [state](const PlannedRow& row) { return row.state == state; }));
}

int ImportPlan::tickedCount() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const PlannedRow& row) { return row.ticked; }));
}

Cents ImportPlan::tickedTotal() const
{
    Cents total = 0;
    for (const PlannedRow& row : rows)
        if (row.ticked)
            total += row.amount;
    return total;
}

// The one-shot form for entries already in memory: add everything, then plan.
ImportPlan planImport(SqliteConnection& db, qint64 accountId, const std::vector<StatementEntry>& entries)
{
    ImportPlanner planner;
    planner.add(entries);
    return std::move(planner).plan(db, accountId);
}

Cents accountBalanceBefore(SqliteConnection& db, qint64 accountId, const QDate& before)
{
    PreparedStatement sum = db.prepare(QStringLiteral(
        "select coalesce(sum(cast(round(Importo * 100) as integer)), 0) from Pagamenti where ANAGRAFICAID = ? and DataPagamento < ?"));
    sum.bind(1, accountId).bind(2, before.toString(Qt::ISODate));
    return sum.step() ? sum.int64At(0) : 0;
}
