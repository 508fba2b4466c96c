#pragma once
// Amounts as the user types them and as SQL and the database take them.
#include <QString>
#include <QVariant>

#include <optional>

// A typed amount or number: the user's locale first (decimal comma,
// grouping), then a plain decimal point. Nothing else passes: no exponent,
// no trailing text, no infinities.
std::optional<double> parseTypedAmount(const QString& text);
// The number as SQL and the database read it: decimal point, no grouping.
QString sqlNumberText(double value);
// A stored amount (a number, or text with a decimal point) as a number.
std::optional<double> storedAmount(const QVariant& value);
// An amount for editing in the user's locale: two decimals, more when the
// value needs them.
QString amountForEditing(double value);
