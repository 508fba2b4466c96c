/*
 * Turns stored cell values into the text the grid shows and recognises dates in the database's
 * storage form. The templated date rules read QString and Latin-1 bytes through the two unit
 * overloads, so storedDateKind, appendDisplayedDate and storedDateTime share one shape test.
 * cellDisplayText chooses a rendering from the variant's type. shownCellText tries money
 * formatting for amount fields before falling back to it, and alignsRight uses the same field and
 * type tests to decide alignment.
 */
#include "lists/controls/CellText.h"

#include "Invariant.h"

#include "core/MoneyText.h"

#include <QLocale>

namespace {
// The date rules read QString and ASCII bytes alike, one character at a time.
char16_t unit(const QString& text, qsizetype at) { return text[at].unicode(); }
// Latin-1 characters map one to one onto the first 256 UTF-16 units; going through uchar keeps
// bytes above 127 from sign-extending.
char16_t unit(QLatin1StringView text, qsizetype at) { return char16_t(uchar(text[at].toLatin1())); }

template <typename Text>
bool digitsAt(const Text& text, std::initializer_list<int> positions)
{
    // Every listed position must hold '0' to '9'. Callers check the length first, so each position
    // exists.
    for (int p : positions)
        if (unit(text, p) < u'0' || unit(text, p) > u'9')
            return false;
    return true;
}

// Only called on characters already found to be digits.
template <typename Text>
int number(const Text& text, int from, int length)
{
    // Accumulates base ten from left to right: the digits "0512" give 0, 5, 51 and then 512.
    int value = 0;
    for (int i = from; i < from + length; ++i) {
        ZW_INVARIANT(unit(text, i) >= u'0' && unit(text, i) <= u'9');
        value = value * 10 + (unit(text, i) - u'0');
    }
    return value;
}

template <typename Text>
StoredDate dateKind(const Text& text)
{
    // A quick shape test first: the grid asks this of every text cell it draws.
    const qsizetype length = text.size();
    // A length of 10 is the date alone and 19 is the date with " HH:MM:SS". Any other length fails
    // before a single character is read.
    if (length != 10 && length != 19)
        return StoredDate::None;
    if (unit(text, 4) != u'-' || unit(text, 7) != u'-' || !digitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9}))
        return StoredDate::None;
    // QDate::isValid rejects a well-shaped text whose day is past the month's end or whose month
    // is 0 or 13.
    if (!QDate::isValid(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2)))
        return StoredDate::None;
    if (length == 10)
        return StoredDate::Date;
    // Offset 10 must be a space and offsets 13 and 16 colons; the time digits sit at 11-12, 14-15
    // and 17-18.
    if (unit(text, 10) != u' ' || unit(text, 13) != u':' || unit(text, 16) != u':' || !digitsAt(text, {11, 12, 14, 15, 17, 18}))
        return StoredDate::None;
    const int hour = number(text, 11, 2), minute = number(text, 14, 2), second = number(text, 17, 2);
    // QTime::isValid rejects an hour of 24 or a minute or second of 60.
    if (!QTime::isValid(hour, minute, second))
        return StoredDate::None;
    // A date-time at exactly midnight counts as a plain Date, so "...00:00:00" is shown without
    // its time.
    return hour == 0 && minute == 0 && second == 0 ? StoredDate::Date : StoredDate::DateTime;
}

// The stored text rearranged into "dd-mm-yyyy[ hh:mm:ss]": every cell of a
// date column passes here, so the characters are moved rather than parsed
// and printed again.
template <typename Out, typename Text>
void appendRearrangedDate(Out& out, const Text& stored, bool withTime)
{
    // The day comes from offsets 8-9, the month from 5-6 and the year from 0-3. With the time, the
    // nine characters from offset 10 (the space and hh:mm:ss) follow unchanged.
    out.append(stored.sliced(8, 2)).append('-');
    out.append(stored.sliced(5, 2)).append('-');
    out.append(stored.sliced(0, 4));
    if (withTime)
        out.append(stored.sliced(10, 9));
}
}  // namespace

StoredDate storedDateKind(const QString& text) { return dateKind(text); }

StoredDate storedDateKind(QLatin1StringView text) { return dateKind(text); }

void appendDisplayedDate(QByteArray& out, QLatin1StringView stored, StoredDate kind)
{
    // The offsets used below assume the shape of the given kind, so the caller must pass the kind
    // this same text yields.
    ZW_INVARIANT(kind != StoredDate::None && kind == storedDateKind(stored));
    // The Latin-1 view is read as raw bytes, so its sliced pieces append straight onto the byte
    // array.
    appendRearrangedDate(out, QByteArrayView(stored.data(), stored.size()), kind == StoredDate::DateTime);
}

QByteArray realDigits(double number)
{
    // Format 'g' with 15 significant digits drops trailing zeros, so 2.50 gives "2.5". Very large
    // or very small magnitudes take exponent form.
    return QByteArray::number(number, 'g', 15);
}

std::optional<QDateTime> storedDateTime(const QString& text)
{
    if (storedDateKind(text) == StoredDate::None)
        return std::nullopt;
    // The shape and date fields were already checked above, so number only ever sees digits here.
    const QDate date(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    const QTime time = text.size() == 19 ? QTime(number(text, 11, 2), number(text, 14, 2), number(text, 17, 2)) : QTime(0, 0);
    // The value is built in UTC, so no local time-zone shift or daylight gap alters the stored
    // clock time.
    return QDateTime(date, time, Qt::UTC);
}

// Midnight is the stored form of a date without a time, so it counts as no time of day.
bool hasTimeOfDay(const QDateTime& moment) { return moment.time() != QTime(0, 0); }

namespace {
QString displayedDate(const QString& stored, bool withTime)
{
    QString text;
    // Reserves the output's final length: 10 characters for a date, 19 with the time.
    text.reserve(withTime ? 19 : 10);
    appendRearrangedDate(text, QStringView(stored), withTime);
    return text;
}

QString localeNumber(double number)
{
    // Shortest round-trip digits; only the decimal separator is the locale's.
    QString text = QString::fromLatin1(realDigits(number));
    const QString point = QLocale().decimalPoint();
    // The 'g' digits carry no grouping, so '.' is the only character that can need the locale's
    // point.
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}
}  // namespace

QString cellDisplayText(const QVariant& value)
{
    switch (value.typeId()) {
    // A QVariant with no type shows an empty cell.
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::LongLong:
    case QMetaType::Int:
        // Both integer widths go through toLongLong and print plain digits, without grouping.
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return localeNumber(value.toDouble());
    case QMetaType::QString: {
        // Reads the held string in place instead of converting the variant.
        const QString& text = *static_cast<const QString*>(value.constData());
        const StoredDate kind = storedDateKind(text);
        // Only texts in the storage form are rearranged; all other strings pass through unchanged.
        return kind == StoredDate::None ? text : displayedDate(text, kind == StoredDate::DateTime);
    }
    default:
        // Any other type falls back to QVariant's own conversion to text.
        return value.toString();
    }
}

QString shownCellText(const QString& fieldName, const QVariant& value)
{
    // Money formatting applies only to amount fields whose value moneyCellText accepts. Anything
    // else gets the ordinary display text.
    if (isAmountField(fieldName))
        if (const std::optional<QString> money = moneyCellText(value))
            return *money;
    return cellDisplayText(value);
}

bool alignsRight(const QString& fieldName, const QVariant& value)
{
    const int type = value.typeId();
    // Double and LongLong values align right, and so does an amount field whose value storedMoney
    // accepts.
    return type == QMetaType::Double || type == QMetaType::LongLong || (isAmountField(fieldName) && storedMoney(value));
}
