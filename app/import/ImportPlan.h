#pragma once
// What an import would do, decided before anything is written: each row of
// the file is new, already in the account (the same identity), or a
// possible duplicate of a movement that only resembles it (the same amount
// a few days apart, another identity), which is left for the user to decide
// and never merged by itself.
#include "import/MovementIdentity.h"
#include "import/Statement.h"

#include <QtGlobal>

#include <vector>

class SqliteConnection;

enum class RowState : std::uint8_t { New, Present, PossibleDuplicate };

struct PlannedRow {
    RowState state = RowState::New;
    bool ticked = false;    // to be written; new rows start ticked, the others not
    qint64 movementId = 0;  // Present: the movement it is; PossibleDuplicate: the one it resembles
};

// Movements that lie at most this many days apart may be the same one.
constexpr int PossibleDuplicateDays = 3;

struct ImportPlan {
    qint64 accountId = 0;
    std::vector<MovementIdentity> identities;  // one per row, in file order
    std::vector<PlannedRow> rows;              // likewise

    int count(RowState state) const;
    int tickedCount() const;
    Cents tickedTotal(const std::vector<StatementEntry>& entries) const;
};

// The account's balance in the database, counting the movements dated
// before the day given.
Cents accountBalanceBefore(SqliteConnection& db, qint64 accountId, const QDate& before);

// Compares the rows with the account's movements, read once. A movement of
// the account answers for at most one row.
ImportPlan planImport(SqliteConnection& db, qint64 accountId, const std::vector<StatementEntry>& entries);
