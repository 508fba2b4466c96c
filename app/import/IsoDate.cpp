#include "import/IsoDate.h"

#include "import/DateText.h"

#include <optional>

namespace {
constexpr qsizetype IsoDateLength = 10;      // yyyy-mm-dd
constexpr qsizetype CompactDateLength = 8;   // yyyymmdd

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
    if (text.size() < IsoDateLength || text[4] != '-' || text[7] != '-')
        return {};
    return dateOf(text.sliced(0, 4), text.sliced(5, 2), text.sliced(8, 2));
}

QDate parseCompactDate(QByteArrayView text)
{
    text = text.trimmed();
    if (text.size() < CompactDateLength)
        return {};
    return dateOf(text.sliced(0, 4), text.sliced(4, 2), text.sliced(6, 2));
}
