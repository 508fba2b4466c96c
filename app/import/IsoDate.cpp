/*
 * Reads dates at fixed byte positions and writes ISO dates digit by digit. Both parsers trim
 * whitespace and check the length, and the ISO parser also checks the dashes. They then read year,
 * month and day at fixed offsets and ignore whatever follows. dateOf gives an invalid QDate when
 * any part yields no digits value or when the three parts make no real date.
 */
#include "import/IsoDate.h"

#include "import/DateText.h"

#include <optional>

namespace {
constexpr qsizetype IsoDateLength = 10;      // yyyy-mm-dd
constexpr qsizetype CompactDateLength = 8;   // yyyymmdd
constexpr int LargestFourDigitYear = 9999;

QDate dateOf(QByteArrayView year, QByteArrayView month, QByteArrayView day)
{
    const std::optional<int> y = digitsValue(year);
    const std::optional<int> m = digitsValue(month);
    const std::optional<int> d = digitsValue(day);
    return y && m && d ? QDate(*y, *m, *d) : QDate();
}
}  // namespace

QDate parseIsoDate(QByteArrayView text)
{
    text = text.trimmed();
    // Dashes must sit at offsets 4 and 7. Any time or zone after the tenth byte is ignored.
    if (text.size() < IsoDateLength || text[4] != '-' || text[7] != '-')
        return {};
    return dateOf(text.sliced(0, 4), text.sliced(5, 2), text.sliced(8, 2));
}

QDate parseCompactDate(QByteArrayView text)
{
    text = text.trimmed();
    // Only the length is checked here. The digits are checked by dateOf.
    if (text.size() < CompactDateLength)
        return {};
    return dateOf(text.sliced(0, 4), text.sliced(4, 2), text.sliced(6, 2));
}

QByteArray isoDateText(const QDate& date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // Invalid dates and years outside 0 to 9999 fall back to Qt's formatter.
    if (!date.isValid() || year < 0 || year > LargestFourDigitYear)
        return date.toString(Qt::ISODate).toLatin1();
    // The buffer starts filled with '-', so offsets 4 and 7 keep their dashes. put writes digits
    // from right to left, so month 7 at offset 5 becomes "07".
    QByteArray text(IsoDateLength, '-');
    const auto put = [&](qsizetype at, int value, int digits) {
        for (qsizetype i = at + digits - 1; i >= at; --i, value /= 10)
            text[i] = char('0' + value % 10);
    };
    put(0, year, 4);
    put(5, month, 2);
    put(8, day, 2);
    return text;
}
