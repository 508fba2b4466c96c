#include "lists/controls/CellText.h"

#include "core/MoneyText.h"

#include <QLocale>

#include <cassert>

namespace {
bool digitsAt(const QString& text, std::initializer_list<int> positions)
{
    for (int p : positions)
        if (text[p] < QLatin1Char('0') || text[p] > QLatin1Char('9'))
            return false;
    return true;
}

// Only called on characters already found to be digits.
int number(const QString& text, int from, int length)
{
    int value = 0;
    for (int i = from; i < from + length; ++i) {
        assert(text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'));
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}
}  // namespace

StoredDate storedDateKind(const QString& text)
{
    // A quick shape test first: the grid asks this of every text cell it draws.
    const qsizetype length = text.size();
    if (length != 10 && length != 19)
        return StoredDate::None;
    if (text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') || !digitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9}))
        return StoredDate::None;
    if (!QDate::isValid(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2)))
        return StoredDate::None;
    if (length == 10)
        return StoredDate::Date;
    if (text[10] != QLatin1Char(' ') || text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':')
        || !digitsAt(text, {11, 12, 14, 15, 17, 18}))
        return StoredDate::None;
    const int hour = number(text, 11, 2), minute = number(text, 14, 2), second = number(text, 17, 2);
    if (!QTime::isValid(hour, minute, second))
        return StoredDate::None;
    return hour == 0 && minute == 0 && second == 0 ? StoredDate::Date : StoredDate::DateTime;
}

std::optional<QDateTime> storedDateTime(const QString& text)
{
    if (storedDateKind(text) == StoredDate::None)
        return std::nullopt;
    const QDate date(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    const QTime time = text.size() == 19 ? QTime(number(text, 11, 2), number(text, 14, 2), number(text, 17, 2)) : QTime(0, 0);
    return QDateTime(date, time, Qt::UTC);
}

bool hasTimeOfDay(const QDateTime& moment) { return moment.time() != QTime(0, 0); }

namespace {
// The stored text rearranged into "dd-mm-yyyy[ hh:mm:ss]": every cell of a
// date column passes here, so the characters are moved rather than parsed
// and printed again.
QString displayedDate(const QString& stored, bool withTime)
{
    QString text;
    text.reserve(withTime ? 19 : 10);
    text.append(QStringView(stored).mid(8, 2)).append(QLatin1Char('-'));
    text.append(QStringView(stored).mid(5, 2)).append(QLatin1Char('-'));
    text.append(QStringView(stored).mid(0, 4));
    if (withTime)
        text.append(QStringView(stored).mid(10, 9));
    return text;
}

QString localeNumber(double number)
{
    // Shortest round-trip digits; only the decimal separator is the locale's.
    QString text = QString::number(number, 'g', 15);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}
}  // namespace

QString cellDisplayText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return localeNumber(value.toDouble());
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(value.constData());
        const StoredDate kind = storedDateKind(text);
        return kind == StoredDate::None ? text : displayedDate(text, kind == StoredDate::DateTime);
    }
    default:
        return value.toString();
    }
}

QString shownCellText(const QString& fieldName, const QVariant& value)
{
    if (isAmountField(fieldName))
        if (const std::optional<QString> money = moneyCellText(value))
            return *money;
    return cellDisplayText(value);
}

bool alignsRight(const QString& fieldName, const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::LongLong || (isAmountField(fieldName) && storedMoney(value));
}
