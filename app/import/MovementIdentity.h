#pragma once
// The identity of a movement within its account, by which an import knows
// the rows it has already brought in. It is the bank's own reference when
// the file gives one that it does not repeat, and otherwise a fingerprint
// of the row: date, amount, text, and how many identical rows came before
// it in the same file, so that two genuine identical payments stay two and
// an overlapping file finds them again as the same two.
#include "import/Statement.h"

#include <QByteArray>
#include <QCryptographicHash>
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

// The fingerprints of a file's rows, handed over in file order: the count of
// identical rows before each one carries on from one batch of rows to the
// next, and is kept as 16 bytes per distinct row, not as the rows' texts.
// The fingerprint's form never changes: stored fingerprints must match
// those of files read later.
class FingerprintCounter {
public:
    FingerprintCounter();
    Fingerprint next(const StatementEntry& entry);

private:
    // Rows of identical content, told apart by two independent hashes of it.
    struct Slot {
        quint64 first = 0;
        quint32 second = 0;
        quint32 seen = 0;  // rows of this content so far; 0: the slot is free
    };
    static_assert(sizeof(Slot) == 16);
    quint32 countContent();  // the rows of m_content's content before this one
    void grow();

    std::vector<Slot> m_slots;
    size_t m_used = 0;
    QByteArray m_content;
    QCryptographicHash m_digest{QCryptographicHash::Sha256};
};

// As the database stores them: the fingerprint as 16 characters, and the
// key kept unique within an account ("B:" reference and amount for a
// trusted reference, "R:" reference and fingerprint for a repeated one,
// "F:" fingerprint without a reference).
QString fingerprintText(const Fingerprint& fingerprint);
std::optional<Fingerprint> fingerprintFromText(const QString& text);
QString identityKey(const QString& reference, Cents amount, const MovementIdentity& identity);
// The bank reference a stored key carries; empty for a fingerprint key.
QString referenceOfKey(const QString& key);
