// Dates and times in fixed patterns, and the user's locale items.
#include <zeltwerk2010/IXP.h>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cstdlib>
#include <optional>

namespace {

const QDate SerialDayZero(1899, 12, 30);
constexpr qsizetype DateTextLength = 10;
constexpr int YearFirstFormat = 3;
constexpr int MinutesStyle = 1;
constexpr int SecondsPerMinute = 60;
constexpr int MinutesPerHour = 60;

// Basic's Val of a short digit field: its leading digits, 0 when none.
int fieldValue(const QString& text, qsizetype from, qsizetype length)
{
    static const QRegularExpression Leading(QStringLiteral("^\\s*[+-]?\\d+"));
    const QRegularExpressionMatch match = Leading.match(text.mid(from, length));
    return match.hasMatch() ? match.captured(0).trimmed().toInt() : 0;
}

// Like DateSerial: months and days beyond their range carry over.
QDate dateSerial(int year, int month, int day)
{
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

// A two-digit year falls in the hundred years that begin this many years ago.
constexpr int TwoDigitYearWindowStart = 80;
constexpr int YearsPerCentury = 100;

int fullYear(int twoDigitYear)
{
    const int windowStart = QDate::currentDate().year() - TwoDigitYearWindowStart;
    return windowStart + (twoDigitYear - windowStart % YearsPerCentury + YearsPerCentury) % YearsPerCentury;
}

// Three number fields with one separator, as short dates are written, and an
// optional time after them, which the date ignores.
const QRegularExpression& numericDatePattern()
{
    static const QRegularExpression Pattern(QStringLiteral(
        "^(\\d{1,4})([/.\\-])(\\d{1,2})\\2(\\d{1,4})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,3})?)?)?$"));
    return Pattern;
}

// The order of day, month and year in the locale's short date format, or
// nothing when that format writes names rather than numbers.
std::optional<QString> numericFieldOrder(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (format.contains(QStringLiteral("MMM")) || format.contains(QStringLiteral("ddd")))
        return std::nullopt;
    QString order;
    for (const QChar field : format)
        if ((field == QLatin1Char('d') || field == QLatin1Char('M') || field == QLatin1Char('y')) && !order.contains(field))
            order += field;
    return order.size() == 3 ? std::optional<QString>(order) : std::nullopt;
}

// A numeric date: year first when the first field has four digits, otherwise
// in the locale's order; a year of one or two digits falls in the window, one
// of three is refused. Fields that form no date refuse the text.
std::optional<QDate> numericDate(const QString& text, const QLocale& locale)
{
    const QRegularExpressionMatch match = numericDatePattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QStringList fields{match.captured(1), match.captured(3), match.captured(4)};
    const std::optional<QString> localeOrder = numericFieldOrder(locale);
    const QString order = fields[0].size() == 4 ? QStringLiteral("yMd") : localeOrder.value_or(QString());
    if (order.isEmpty())
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& field = fields[i];
        if (order[i] == QLatin1Char('y')) {
            if (field.size() == 3)
                return QDate();
            year = field.size() == 4 ? field.toInt() : fullYear(field.toInt());
        } else if (field.size() > 2) {
            return QDate();
        } else {
            (order[i] == QLatin1Char('M') ? month : day) = field.toInt();
        }
    }
    return QDate(year, month, day);
}

// A date given as a date or as text in a form the user's locale writes
// (short or long) or year first; invalid when none fits.
QDate dateOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDate>() || value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDate();
    const QString text = value.toString().trimmed();
    const QLocale locale;
    if (const std::optional<QDate> numeric = numericDate(text, locale))
        return *numeric;
    for (const QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDate date = locale.toDate(text, format);
        if (date.isValid())
            return date;
    }
    return QDateTime::fromString(text, Qt::ISODate).date();
}

QString dateText(const QVariant& value, QChar separator)
{
    const QDate date = dateOf(value);
    return date.isValid() ? date.toString(QStringLiteral("yyyy%1MM%1dd").arg(separator)) : QString();
}

// The locale's long time format without the time zone, which follows separately.
QString systemTimeText(const QTime& time)
{
    static const QRegularExpression Zone(QStringLiteral("\\s*\\bt+\\b"));
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(Zone);
    return QLocale::system().toString(time, format);
}

QString utcOffsetText(int seconds)
{
    const int minutes = std::abs(seconds) / SecondsPerMinute;
    return QStringLiteral("%1%2:%3")
        .arg(seconds > 0 ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(minutes / MinutesPerHour, 2, 10, QLatin1Char('0'))
        .arg(minutes % MinutesPerHour, 2, 10, QLatin1Char('0'));
}

constexpr std::array<const char*, 7> DayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Locale items by their Windows numbers (LOCALE_S...).
enum LocaleItem : qint32 {
    LOCALE_SLANGUAGE = 0x02,
    LOCALE_SCOUNTRY = 0x06,
    LOCALE_SDECIMAL = 0x0E,
    LOCALE_STHOUSAND = 0x0F,
    LOCALE_SCURRENCY = 0x14,
    LOCALE_SDATE = 0x1D,
    LOCALE_STIME = 0x1E,
    LOCALE_SSHORTDATE = 0x1F,
    LOCALE_SLONGDATE = 0x20,
    LOCALE_S1159 = 0x28,
    LOCALE_S2359 = 0x29,
    LOCALE_SDAYNAME1 = 0x2A,
    LOCALE_SABBREVDAYNAME1 = 0x31,
    LOCALE_SMONTHNAME1 = 0x38,
    LOCALE_SABBREVMONTHNAME1 = 0x44,
    LOCALE_SPOSITIVESIGN = 0x50,
    LOCALE_SNEGATIVESIGN = 0x51,
    LOCALE_SISO639LANGNAME = 0x59,
    LOCALE_SISO3166CTRYNAME = 0x5A,
    LOCALE_STIMEFORMAT = 0x1003,
};
constexpr int DaysPerWeek = 7;
constexpr int MonthsPerYear = 12;

// The first character that is neither a letter nor a digit in a format.
QString separatorIn(const QString& format)
{
    for (const QChar c : format)
        if (!c.isLetterOrNumber())
            return QString(c);
    return {};
}

QString localeItem(const QLocale& locale, qint32 item)
{
    if (item >= LOCALE_SDAYNAME1 && item < LOCALE_SDAYNAME1 + DaysPerWeek)
        return locale.dayName(item - LOCALE_SDAYNAME1 + 1, QLocale::LongFormat);
    if (item >= LOCALE_SABBREVDAYNAME1 && item < LOCALE_SABBREVDAYNAME1 + DaysPerWeek)
        return locale.dayName(item - LOCALE_SABBREVDAYNAME1 + 1, QLocale::ShortFormat);
    if (item >= LOCALE_SMONTHNAME1 && item < LOCALE_SMONTHNAME1 + MonthsPerYear)
        return locale.monthName(item - LOCALE_SMONTHNAME1 + 1, QLocale::LongFormat);
    if (item >= LOCALE_SABBREVMONTHNAME1 && item < LOCALE_SABBREVMONTHNAME1 + MonthsPerYear)
        return locale.monthName(item - LOCALE_SABBREVMONTHNAME1 + 1, QLocale::ShortFormat);
    switch (item) {
    case LOCALE_SLANGUAGE:
        return QLocale::languageToString(locale.language());
    case LOCALE_SCOUNTRY:
        return QLocale::territoryToString(locale.territory());
    case LOCALE_SDECIMAL:
        return locale.decimalPoint();
    case LOCALE_STHOUSAND:
        return locale.groupSeparator();
    case LOCALE_SCURRENCY:
        return locale.currencySymbol();
    case LOCALE_SDATE:
        return separatorIn(locale.dateFormat(QLocale::ShortFormat));
    case LOCALE_STIME:
        return separatorIn(locale.timeFormat(QLocale::ShortFormat));
    case LOCALE_SSHORTDATE:
        return locale.dateFormat(QLocale::ShortFormat);
    case LOCALE_SLONGDATE:
        return locale.dateFormat(QLocale::LongFormat);
    case LOCALE_S1159:
        return locale.amText();
    case LOCALE_S2359:
        return locale.pmText();
    case LOCALE_SPOSITIVESIGN:
        return locale.positiveSign();
    case LOCALE_SNEGATIVESIGN:
        return locale.negativeSign();
    case LOCALE_SISO639LANGNAME:
        return locale.name().section(QLatin1Char('_'), 0, 0);
    case LOCALE_SISO3166CTRYNAME:
        return locale.name().section(QLatin1Char('_'), 1, 1);
    case LOCALE_STIMEFORMAT:
        return locale.timeFormat(QLocale::LongFormat);
    default:
        return {};
    }
}

} // namespace

QString IXP::DateSys(const QVariant& StrDate, bool IsMySQL)
{
    return dateText(StrDate, IsMySQL ? QLatin1Char('-') : QLatin1Char('/'));
}

QString IXP::GetDateSys()
{
    return DateSys(QDate::currentDate());
}

QString IXP::SetMyDateV(const QVariant& vDate)
{
    return dateText(vDate, QLatin1Char('-'));
}

qint32 IXP::GetDateLong(const QString& vdata, qint32 m_Format)
{
    QDate date = QDate::currentDate();
    if (vdata.size() == DateTextLength) {
        const bool yearFirst = m_Format == YearFirstFormat;
        const int year = yearFirst ? fieldValue(vdata, 0, 4) : fieldValue(vdata, 6, 4);
        const int month = fieldValue(vdata, yearFirst ? 5 : 3, 2);
        const int day = yearFirst ? fieldValue(vdata, 8, 2) : fieldValue(vdata, 0, 2);
        date = dateSerial(year, month, day);
    }
    return date.isValid() ? qint32(SerialDayZero.daysTo(date)) : 0;
}

qint32 IXP::GetTimeLong(const QString& vdata, qint32 m_Style)
{
    const int hours = fieldValue(vdata, 0, 2);
    const int minutes = fieldValue(vdata, 3, 2);
    if (m_Style == MinutesStyle)
        return hours * MinutesPerHour + minutes;
    return (hours * MinutesPerHour + minutes) * SecondsPerMinute + fieldValue(vdata, 6, 2);
}

QString IXP::GetLocalTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QLatin1Char(' ') + systemTimeText(now.time()) + QLatin1Char(' ') + utcOffsetText(now.offsetFromUtc());
}

QString IXP::GetLocalDateFormat()
{
    const QDate today = QDate::currentDate();
    return QStringLiteral("%1, %2 %3 %4 %5")
        .arg(QLatin1String(DayNames[std::size_t(today.dayOfWeek() - 1)]))
        .arg(today.day())
        .arg(QLatin1String(MonthNames[std::size_t(today.month() - 1)]))
        .arg(today.year())
        .arg(GetLocalTime());
}

QString IXP::GetRegionalSetting(qint32 lRegionalSetting)
{
    return localeItem(QLocale::system(), lRegionalSetting);
}
