#include "core/LocaleConversions.h"

#include "core/AppError.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

qint64 roundHalfEven(double value)
{
    return qint64(std::nearbyint(value));  // the default rounding mode is to nearest, ties to even
}

qint64 intDiv(qint64 dividend, qint64 divisor)
{
    if (divisor == 0)
        throw AppError(ErrorNumber::DivisionByZero);
    return dividend / divisor;
}

std::optional<double> parseLocaleNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale().toDouble(trimmed, &ok);
    if (ok)
        return value;
    return std::nullopt;
}

bool isLocaleNumber(const QString& text) { return parseLocaleNumber(text).has_value(); }

int toWholeNumber(const QVariant& value)
{
    std::optional<double> number;
    if (value.typeId() == QMetaType::QString)
        number = parseLocaleNumber(value.toString());
    else if (value.canConvert<double>() && !value.isNull())
        number = value.toDouble();
    if (!number || std::abs(*number) > 2147483647.0)
        throw AppError(ErrorNumber::TypeMismatch);
    return int(roundHalfEven(*number));
}

std::optional<QDateTime> parseLocaleDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QLocale locale;
    const QStringList dateFormats = {locale.dateFormat(QLocale::ShortFormat), QStringLiteral("d/M/yyyy"),
                                     QStringLiteral("d/M/yy"), QStringLiteral("d-M-yyyy"), QStringLiteral("d.M.yyyy"),
                                     QStringLiteral("yyyy-MM-dd")};
    const QStringList timeFormats = {QString(), QStringLiteral(" H:mm:ss"), QStringLiteral(" H:mm")};
    for (const QString& timeFormat : timeFormats) {
        for (const QString& dateFormat : dateFormats) {
            QDateTime parsed = locale.toDateTime(trimmed, dateFormat + timeFormat);
            if (!parsed.isValid())
                continue;
            if (dateFormat.endsWith(QLatin1String("yy")) && !dateFormat.endsWith(QLatin1String("yyyy"))
                && parsed.date().year() < 1930)
                parsed = parsed.addYears(100);  // two-digit years: 30 to 99 are the 1900s, the rest this century
            return parsed;
        }
    }
    return std::nullopt;
}

bool isLocaleDate(const QString& text) { return parseLocaleDate(text).has_value(); }

QString shortDateText(const QDate& date)
{
    // Qt's short formats often have a two-digit year ("dd/MM/yy"); the
    // desktop's short date, and every stored date, has four.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return QLocale().toString(date, format);
}

QString longTimeText(const QTime& time)
{
    // The long format of some locales names the time zone; the system's long
    // time text is hours, minutes and seconds only.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}
