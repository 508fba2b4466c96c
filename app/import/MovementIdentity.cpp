#include "import/MovementIdentity.h"

#include "Invariant.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {
const QChar FieldSeparator(0x1F);  // cannot occur in a normalised text or a reference
constexpr auto TextEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Text as different downloads of the same movement may space or case it.
QString normalisedText(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).simplified().toCaseFolded();
}

// What makes two rows identical for the occurrence counter.
QString rowContent(const StatementEntry& entry)
{
    return entry.bookingDate.toString(Qt::ISODate) + FieldSeparator + QString::number(entry.amount) + FieldSeparator
        + normalisedText(entry.text);
}

Fingerprint fingerprintOf(const QString& content, int occurrence)
{
    const QByteArray digest =
        QCryptographicHash::hash((content + FieldSeparator + QString::number(occurrence)).toUtf8(), QCryptographicHash::Sha256);
    Fingerprint fingerprint;
    std::copy_n(digest.constData(), fingerprint.size(), fingerprint.begin());
    return fingerprint;
}

// Rows of identical content, told apart by two independent 64-bit hashes
// of it: a large file is counted without keeping every row's text.
struct ContentKey {
    size_t first;
    size_t second;
    auto operator<=>(const ContentKey&) const = default;
};
constexpr size_t FirstSeed = 0x243F6A8885A308D3u;
constexpr size_t SecondSeed = 0x13198A2E03707344u;

// For each row, how many rows of the same content come before it.
std::vector<int> occurrencesOf(const std::vector<StatementEntry>& entries)
{
    std::vector<ContentKey> keys;
    keys.reserve(entries.size());
    for (const StatementEntry& entry : entries) {
        const QString content = rowContent(entry);
        keys.push_back({qHash(content, FirstSeed), qHash(content, SecondSeed)});
    }
    ZW_INVARIANT(entries.size() <= std::numeric_limits<quint32>::max());
    std::vector<quint32> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return keys[a] < keys[b]; });
    std::vector<int> occurrences(entries.size(), 0);
    for (size_t i = 1; i < order.size(); ++i)
        if (keys[order[i]] == keys[order[i - 1]])
            occurrences[order[i]] = occurrences[order[i - 1]] + 1;
    return occurrences;
}
}  // namespace

Fingerprint movementFingerprint(const StatementEntry& entry, int occurrence)
{
    ZW_INVARIANT(occurrence >= 0);
    return fingerprintOf(rowContent(entry), occurrence);
}

std::vector<MovementIdentity> identitiesOf(const std::vector<StatementEntry>& entries)
{
    QHash<QString, int> referenceUses;
    for (const StatementEntry& entry : entries)
        if (!entry.bankReference.isEmpty())
            ++referenceUses[entry.bankReference];
    const std::vector<int> occurrences = occurrencesOf(entries);
    std::vector<MovementIdentity> identities;
    identities.reserve(entries.size());
    for (size_t row = 0; row < entries.size(); ++row) {
        const StatementEntry& entry = entries[row];
        const bool trusted = !entry.bankReference.isEmpty() && referenceUses.value(entry.bankReference) == 1;
        identities.push_back({movementFingerprint(entry, occurrences[row]), trusted});
    }
    return identities;
}

QString fingerprintText(const Fingerprint& fingerprint)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(fingerprint.data()), qsizetype(fingerprint.size())).toBase64(TextEncoding));
}

std::optional<Fingerprint> fingerprintFromText(const QString& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), TextEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != qsizetype(sizeof(Fingerprint)))
        return std::nullopt;
    Fingerprint fingerprint;
    std::copy_n(decoded.decoded.constData(), fingerprint.size(), fingerprint.begin());
    return fingerprint;
}

QString identityKey(const StatementEntry& entry, const MovementIdentity& identity)
{
    if (entry.bankReference.isEmpty())
        return QStringLiteral("F:") + fingerprintText(identity.fingerprint);
    if (identity.referenceTrusted)
        return QStringLiteral("B:") + entry.bankReference + FieldSeparator + QString::number(entry.amount);
    return QStringLiteral("R:") + entry.bankReference + FieldSeparator + fingerprintText(identity.fingerprint);
}

QString referenceOfKey(const QString& key)
{
    if (!key.startsWith(QLatin1String("B:")) && !key.startsWith(QLatin1String("R:")))
        return QString();
    const qsizetype end = key.lastIndexOf(FieldSeparator);
    return end < 2 ? QString() : key.mid(2, end - 2);
}
