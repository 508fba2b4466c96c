/*
 * Formats amounts as money text with two decimals, in the running locale or in a fixed Italian
 * one. It reads a stored value as an amount first; moneyCellText chains storedMoney and moneyText
 * and gives none when the value is no finite number.
 */
#include "core/MoneyText.h"

#include <QLocale>

#include <cmath>

namespace {
constexpr int MoneyDecimals = 2;
}

bool isAmountField(const QString& fieldName) { return fieldName.startsWith(QLatin1String("Import")); }

QString moneyText(double value) { return QLocale().toString(value, 'f', MoneyDecimals); }

QString italianMoneyText(double value)
{
    static const QLocale italian(QLocale::Italian, QLocale::Italy);
    return italian.toString(value, 'f', MoneyDecimals);
}

std::optional<double> storedMoney(const QVariant& value)
{
    double number = 0;
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        number = value.toDouble();
        ok = true;
        break;
    case QMetaType::QString:
        // Stored text is read in the C locale, so "1234.5" gives 1234.5 in any user locale, while
        // "1234,5" gives none.
        number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        break;
    default:
        break;
    }
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<QString> moneyCellText(const QVariant& value)
{
    const std::optional<double> amount = storedMoney(value);
    return amount ? std::optional<QString>(moneyText(*amount)) : std::nullopt;
}
