/*
 * Derives each row's fingerprint from its booking date, amount and normalised text, adding the
 * number of earlier rows with the same content seen by this counter. Two identical rows in one
 * file therefore get different fingerprints. The counting uses an open-addressing table that holds
 * two hashes per content and no content. The file also turns fingerprints into text and back, and
 * builds identity keys whose prefix records how a row is identified.
 */
#include "import/MovementIdentity.h"

#include "import/IsoDate.h"

#include <QHash>

#include <algorithm>

namespace {
constexpr char FieldSeparator = 0x1F;  // cannot occur in a normalised text or a reference
// Fingerprints become URL-safe base64 text without padding.
constexpr auto TextEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr size_t FirstSeed = 0x243F6A8885A308D3u;
constexpr size_t SecondSeed = 0x13198A2E03707344u;
constexpr size_t FirstSlots = 1024;  // a power of two
constexpr size_t FullPerFour = 3;    // the table grows when three quarters are used

// The ASCII whitespace characters: space, and tab through carriage return.
bool isAsciiSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Text as different downloads of the same movement may space or case it,
// appended as UTF-8. Plain ASCII text, the common case, takes a direct path
// that gives the same bytes.
void appendNormalisedText(QByteArray& to, const QString& text)
{
    // Text with any non-ASCII character goes through NFC, then whitespace collapsing and trimming,
    // then case folding.
    if (!std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        to += text.normalized(QString::NormalizationForm_C).simplified().toCaseFolded().toUtf8();
        return;
    }
    // For example, "  Foo\tBAR " becomes "foo bar". A space is written only before a later
    // character and only once something is already written, so leading and trailing runs vanish
    // and inner runs become one space.
    bool pendingSpace = false;
    const qsizetype start = to.size();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (isAsciiSpace(u)) {
            pendingSpace = to.size() > start;
            continue;
        }
        if (pendingSpace)
            to += ' ';
        pendingSpace = false;
        to += char(u >= u'A' && u <= u'Z' ? u - u'A' + u'a' : u);
    }
}
}  // namespace

FingerprintCounter::FingerprintCounter() : m_slots(FirstSlots) {}

Fingerprint FingerprintCounter::next(const StatementEntry& entry)
{
    m_content.clear();
    m_content += isoDateText(entry.bookingDate);
    m_content += FieldSeparator;
    m_content += QByteArray::number(entry.amount);
    m_content += FieldSeparator;
    appendNormalisedText(m_content, entry.text);
    // The first row with this content gets 0, the next gets 1, and so on.
    const quint32 occurrence = countContent();
    m_digest.reset();
    m_digest.addData(m_content);
    // The separator keeps the occurrence apart from the text's last characters.
    m_digest.addData(QByteArrayView(&FieldSeparator, 1));
    m_digest.addData(QByteArray::number(occurrence));
    const QByteArrayView digest = m_digest.resultView();
    Fingerprint fingerprint;
    // The fingerprint takes the digest's first fingerprint.size() bytes.
    std::copy_n(digest.data(), fingerprint.size(), fingerprint.begin());
    return fingerprint;
}

quint32 FingerprintCounter::countContent()
{
    // Two contents count as the same only when both seeded hashes agree.
    const quint64 first = qHash(QByteArrayView(m_content), FirstSeed);
    const auto second = quint32(qHash(QByteArrayView(m_content), SecondSeed));
    const size_t mask = m_slots.size() - 1;
    // Linear probing from the first hash. The table grows at three quarters full, so an empty slot
    // always ends the loop.
    for (size_t at = first & mask;; at = (at + 1) & mask) {
        Slot& slot = m_slots[at];
        if (slot.seen == 0) {
            slot = {first, second, 1};
            // With 1024 slots, the 769th entry (769 * 4 = 3076 > 3072) doubles the table.
            if (++m_used * 4 > m_slots.size() * FullPerFour)
                grow();
            return 0;
        }
        if (slot.first == first && slot.second == second)
            return slot.seen++;
    }
}

void FingerprintCounter::grow()
{
    // The swap leaves the doubled empty table in m_slots and the old entries in old.
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.seen == 0)
            continue;
        // Entries are placed again by the first hash under the new mask.
        size_t at = slot.first & mask;
        while (m_slots[at].seen != 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

QString fingerprintText(const Fingerprint& fingerprint)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(fingerprint.data()), qsizetype(fingerprint.size())).toBase64(TextEncoding));
}

std::optional<Fingerprint> fingerprintFromText(const QString& text)
{
    // Decoding fails on any bad character or on a length other than a fingerprint's.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), TextEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != qsizetype(sizeof(Fingerprint)))
        return std::nullopt;
    Fingerprint fingerprint;
    std::copy_n(decoded.decoded.constData(), fingerprint.size(), fingerprint.begin());
    return fingerprint;
}

QString identityKey(const QString& reference, Cents amount, const MovementIdentity& identity)
{
    const QChar separator = QLatin1Char(FieldSeparator);
    // A row without a reference is identified by its fingerprint alone.
    if (reference.isEmpty())
        return QStringLiteral("F:") + fingerprintText(identity.fingerprint);
    // A trusted reference identifies a row together with its amount: "B:", the reference, the
    // separator, then for example "1250".
    if (identity.referenceTrusted)
        return QStringLiteral("B:") + reference + separator + QString::number(amount);
    return QStringLiteral("R:") + reference + separator + fingerprintText(identity.fingerprint);
}

QString referenceOfKey(const QString& key)
{
    if (!key.startsWith(QLatin1String("B:")) && !key.startsWith(QLatin1String("R:")))
        return QString();
    // The last separator ends the reference. F: keys and keys without a separator give an empty
    // string.
    const qsizetype end = key.lastIndexOf(QLatin1Char(FieldSeparator));
    return end < 2 ? QString() : key.mid(2, end - 2);
}
