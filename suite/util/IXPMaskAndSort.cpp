// Masked text input and index sorting.
#include <zeltwerk2010/IXP.h>

#include <zeltwerk2010/LateBound.h>

#include "platform/com/RuntimeErrors.h"
#include "util/IndexSort.h"

namespace {

// Placeholders: '#' takes a digit, '&' a printable character, '<' a letter made lowercase, '>' a
// letter made uppercase, '?' a letter, and 'A' a letter or digit. Every other mask character is a
// literal.
const QString Placeholders = QStringLiteral("#&<>?A");
// An empty placeholder slot shows '_' while the field has focus and a space otherwise;
// prepare_mask switches between the two.
constexpr QChar EmptyShown = QLatin1Char('_');
constexpr QChar EmptyHidden = QLatin1Char(' ');
// Printable means codes 32 to 126 and 128 to 255.
constexpr char16_t FirstPrintable = 32, LastAscii = 126, FirstHighPrintable = 128, LastByte = 255;

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isPrintable(char16_t code)
{
    return (code >= FirstPrintable && code <= LastAscii) || (code >= FirstHighPrintable && code <= LastByte);
}

// The character a placeholder accepts for the key, case-converted; none when refused.
std::optional<QChar> accepted(QChar placeholder, QChar key)
{
    switch (placeholder.unicode()) {
    case u'#':
        return isAsciiDigit(key) ? std::optional(key) : std::nullopt;
    case u'&':
        return isPrintable(key.unicode()) ? std::optional(key) : std::nullopt;
    case u'<':
        return isAsciiLetter(key) ? std::optional(key.toLower()) : std::nullopt;
    case u'>':
        return isAsciiLetter(key) ? std::optional(key.toUpper()) : std::nullopt;
    case u'?':
        return isAsciiLetter(key) ? std::optional(key) : std::nullopt;
    // Reached only for 'A', because Valid_Mask_Edit checks that the character is a placeholder
    // before calling.
    default: // "A"
        return isAsciiLetter(key) || isAsciiDigit(key) ? std::optional(key) : std::nullopt;
    }
}

// The bounds of the range to sort, when they and every index in it are usable.
std::optional<std::pair<qsizetype, qsizetype>> sortRange(const QList<int>& index, qsizetype valueCount,
                                                         const QVariant& lowerBound, const QVariant& upperBound)
{
    // A missing bound defaults to the whole index, so an empty index gives high -1 and nothing is
    // sorted.
    const qsizetype low = lowerBound.isValid() ? lowerBound.toLongLong() : 0;
    const qsizetype high = upperBound.isValid() ? upperBound.toLongLong() : index.size() - 1;
    if (low < 0 || high >= index.size() || low > high)
        return std::nullopt;
    // Every entry in the range must be a valid subscript into the values, or nothing is sorted.
    for (qsizetype i = low; i <= high; ++i)
        if (index[i] < 0 || index[i] >= valueCount)
            return std::nullopt;
    return std::pair(low, high);
}

template <class Greater>
void sortIndex(QList<int>& index, qsizetype valueCount, const QVariant& lower, const QVariant& upper,
               Greater greater)
{
    const auto range = sortRange(index, valueCount, lower, upper);
    // An unusable range does nothing quietly; the error is raised only when IndexSort::sortRange
    // reports failure.
    if (range && !IndexSort::sortRange(index, range->first, range->second, greater))
        zw::com::raise(zw::com::RuntimeError::SubscriptOutOfRange, QStringLiteral("IXP"));
}

} // namespace

QString IXP::Valid_Mask_Edit(qint32& KeyCode, qint32 Mask_code, const QString& m_Mask)
{
    // Mask_code is a 1-based position; at a literal position the literal is returned and KeyCode
    // is left unchanged.
    if (Mask_code >= 1 && Mask_code <= m_Mask.size()) {
        const QChar placeholder = m_Mask[Mask_code - 1];
        if (!Placeholders.contains(placeholder))
            return placeholder;
        if (KeyCode >= 0 && KeyCode <= 0xFFFF)
            if (const auto character = accepted(placeholder, QChar(char16_t(KeyCode))))
                return *character;
    }
    // A refused key or an out-of-range position clears KeyCode and returns empty text.
    KeyCode = 0;
    return {};
}

qint32 IXP::GetNewPos(const QString& m_Mask, qint32 iStart)
{
    // Gives the 0-based index of the first placeholder at or after the 1-based iStart, e.g. "(##)"
    // with iStart 1 gives 1; with none left it gives the mask length.
    for (qsizetype i = std::max(1, iStart); i <= m_Mask.size(); ++i)
        if (Placeholders.contains(m_Mask[i - 1]))
            return qint32(i - 1);
    return qint32(m_Mask.size());
}

void IXP::prepare_mask(QObject* myTxt, const QString& m_Mask, qint32 iStart, bool Focus)
{
    if (!myTxt)
        return;
    const qsizetype length = m_Mask.size();
    // The text is cut to the mask length, then padded with spaces to it.
    QString text = zw::latebound::property(myTxt, QStringLiteral("Text")).toString().left(length);
    text = text.leftJustified(length, QLatin1Char(' '));
    // Positions before iStart are left as they are; literals are rewritten, and typed characters
    // in placeholder slots are kept.
    for (qsizetype i = std::max(1, iStart); i <= length; ++i) {
        const QChar m = m_Mask[i - 1];
        QChar& shown = text[i - 1];
        if (!Placeholders.contains(m))
            shown = m;
        else if (shown == EmptyHidden || shown == EmptyShown)
            shown = Focus ? EmptyShown : EmptyHidden;
    }
    zw::latebound::setProperty(myTxt, QStringLiteral("maxLength"), qint32(length));
    zw::latebound::setProperty(myTxt, QStringLiteral("Text"), text);
}

void IXP::SortLongIndexArray(const QList<int>& TheArray, QList<int>& TheIndex, const QVariant& LowerBound,
                             const QVariant& UpperBound)
{
    const qint32* values = TheArray.constData();
    // The comparator compares the values the indices refer to, so only TheIndex is reordered.
    sortIndex(TheIndex, TheArray.size(), LowerBound, UpperBound,
              [values](qint32 a, qint32 b) { return values[a] > values[b]; });
}

void IXP::SortStringIndexArray(const QStringList& TheArray, QList<int>& TheIndex, const QVariant& LowerBound,
                               const QVariant& UpperBound)
{
    const QString* values = TheArray.constData();
    sortIndex(TheIndex, TheArray.size(), LowerBound, UpperBound, [values](qint32 a, qint32 b) {
        // Strings are compared without regard to case.
        return QString::compare(values[a], values[b], Qt::CaseInsensitive) > 0;
    });
}
