#pragma once
// The identity of a movement within its account, by which an import knows
// the rows it has already brought in. It is the bank's own reference when
// the file gives one that it does not repeat, and otherwise a fingerprint
// of the row: date, amount, text, and how many identical rows came before
// it in the same file, so that two genuine identical payments stay two and
// an overlapping file finds them again as the same two.
#include "import/Statement.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// 96 bits of a SHA-256 digest: no practical chance that two different rows
// of an account share one.
using Fingerprint = std::array<std::uint8_t, 12>;

struct MovementIdentity {
    Fingerprint fingerprint{};
    // The row's bank reference is unique in its file, so it identifies the
    // movement (together with its amount, so that a bank reusing references
    // across files cannot make a new movement pass for an old one).
    bool referenceTrusted = false;
};

// The fingerprint of a row that is preceded in its file by `occurrence`
// rows with the same date, amount and text. Its form never changes: stored
// fingerprints must match those of files read later.
Fingerprint movementFingerprint(const StatementEntry& entry, int occurrence);

// The identities of a file's rows, in their order.
std::vector<MovementIdentity> identitiesOf(const std::vector<StatementEntry>& entries);

// As the database stores them: the fingerprint as 16 characters, and the
// key kept unique within an account ("B:" reference and amount for a
// trusted reference, "R:" reference and fingerprint for a repeated one,
// "F:" fingerprint without a reference).
QString fingerprintText(const Fingerprint& fingerprint);
std::optional<Fingerprint> fingerprintFromText(const QString& text);
QString identityKey(const StatementEntry& entry, const MovementIdentity& identity);
// The bank reference a stored key carries; empty for a fingerprint key.
QString referenceOfKey(const QString& key);
