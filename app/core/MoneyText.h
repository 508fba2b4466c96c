#pragma once
// Amounts shown as money: two decimals and the locale's grouping,
// "-1.234,50" in Italian. Amount fields are those named "Import...".
#include <QString>
#include <QVariant>

#include <optional>

bool isAmountField(const QString& fieldName);
QString moneyText(double value);
// The same in the program's Italian form whatever the process's locale
// ("-1.234,50"), for text that leaves the windows (the command line).
QString italianMoneyText(double value);
// A stored amount (a number, or text with a decimal point) as money; none
// for anything else, which is then shown as it is.
std::optional<QString> moneyCellText(const QVariant& value);
// The amount a stored value holds, as moneyCellText reads it.
std::optional<double> storedMoney(const QVariant& value);
