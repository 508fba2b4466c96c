#pragma once
// What an import would do, decided before anything is written: each row of
// the file is new, already in the account (the same identity), or a
// possible duplicate of a movement that only resembles it (the same amount
// a few days apart, another identity), which is left for the user to decide
// and never merged by itself.
#include "import/MovementIdentity.h"
#include "import/Statement.h"

#include <QHash>
#include <QtGlobal>

#include <optional>
#include <vector>

class SqliteConnection;

enum class RowState : std::uint8_t { New, Present, PossibleDuplicate };

struct PlannedRow {
    RowState state = RowState::New;
    bool ticked = false;    // to be written; new rows start ticked, the others not
    qint64 movementId = 0;  // Present: the movement it is; PossibleDuplicate: the one it resembles
    Cents amount = 0;       // the row's, for the totals
};

// Movements that lie at most this many days apart may be the same one.
constexpr int PossibleDuplicateDays = 3;

struct ImportPlan {
    qint64 accountId = 0;
    std::vector<MovementIdentity> identities;  // one per row, in file order
    std::vector<PlannedRow> rows;              // likewise

    int count(RowState state) const;
    int tickedCount() const;
    Cents tickedTotal() const;
};

// Plans an import from the file's rows handed over in file order, a batch
// at a time, keeping some thirty bytes of each row rather than the row: a
// million-row file is planned in bounded memory.
class ImportPlanner {
public:
    void add(const std::vector<StatementEntry>& batch);
    // Compares the rows with the account's movements, read once. A movement
    // of the account answers for at most one row.
    ImportPlan plan(SqliteConnection& db, qint64 accountId) &&;

private:
    // What the comparison needs of a row.
    struct RowFacts {
        Fingerprint fingerprint;
        qint32 referenceIndex;  // into m_references; NoReference when the row has none
        qint64 day;             // Julian day of the booking date
        Cents amount;
    };
    class Matcher;
    static constexpr qint32 NoReference = -1;

    std::optional<FingerprintCounter> m_fingerprints{std::in_place};
    QHash<QString, qint32> m_referenceIndex;
    std::vector<QString> m_references;   // each distinct reference once
    std::vector<qint32> m_referenceUses;  // rows per reference
    std::vector<RowFacts> m_rows;
};

// The account's balance in the database, counting the movements dated
// before the day given.
Cents accountBalanceBefore(SqliteConnection& db, qint64 accountId, const QDate& before);

// The plan of rows held whole (the import window's).
ImportPlan planImport(SqliteConnection& db, qint64 accountId, const std::vector<StatementEntry>& entries);
