/*
 * Converts amounts between typed text, SQL text, stored values and editing text. parseTypedAmount
 * first checks the text's shape, then tries the user's locale, then a plain decimal point. Stored
 * text is read with a decimal point only, and every reading path drops infinities and NaN.
 */
#include "lists/TypedAmount.h"

#include "core/LocaleConversions.h"

#include <QLocale>

#include <cmath>

namespace {
// Gives nullopt for an infinity or NaN, as well as for an empty input.
std::optional<double> finiteOnly(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// Uses the C locale, whose decimal separator is the point whatever the user's locale is.
std::optional<double> plainNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? finiteOnly(value) : std::nullopt;
}

// Digits with an optional leading sign, the locale's separators and the
// decimal point only: no exponent, no spaces, no words that a looser
// conversion would take.
bool hasNumberShape(const QString& text)
{
    const QLocale locale;
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only ASCII digits count; digits of other scripts refuse the text.
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (!(i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'))) && c != QLatin1Char('.')
                 && QString(c) != locale.decimalPoint() && QString(c) != locale.groupSeparator())
            return false;
    }
    return digit;
}
}  // namespace

std::optional<double> parseTypedAmount(const QString& text)
{
    if (!hasNumberShape(text.trimmed()))
        return std::nullopt;
    // The locale reading comes first. When it fails or gives a non-finite value, the plain decimal
    // point is tried.
    if (const auto value = finiteOnly(parseLocaleNumber(text)))
        return value;
    return plainNumber(text);
}

// QString::number ignores the locale, so 12.5 gives "12.5" even under a decimal comma.
QString sqlNumberText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

std::optional<double> storedAmount(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return finiteOnly(value.toDouble());
    case QMetaType::QString:
        // Stored text is read with a decimal point only.
        return plainNumber(value.toString());
    default:
        return std::nullopt;
    }
}

QString amountForEditing(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString twoDecimals = locale.toString(value, 'f', 2);
    // Two decimals are kept when they give the value back. With a decimal comma, 12.5 shows as
    // "12,50"; 0.125 does not survive two decimals, so it shows in its shortest form, "0,125".
    if (locale.toDouble(twoDecimals) == value)
        return twoDecimals;
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}
