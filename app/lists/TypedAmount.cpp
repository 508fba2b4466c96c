#include "lists/TypedAmount.h"

#include "core/LocaleConversions.h"

#include <QLocale>

#include <cmath>

namespace {
std::optional<double> finiteOnly(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

std::optional<double> plainNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? finiteOnly(value) : std::nullopt;
}
}  // namespace

std::optional<double> parseTypedAmount(const QString& text)
{
    if (const auto value = finiteOnly(parseLocaleNumber(text)))
        return value;
    return plainNumber(text);
}

QString sqlNumberText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

std::optional<double> storedAmount(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return finiteOnly(value.toDouble());
    case QMetaType::QString:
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
    if (locale.toDouble(twoDecimals) == value)
        return twoDecimals;
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}
