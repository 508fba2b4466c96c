#pragma once
// Amounts as statement files write them, read into whole cents without
// floating point. Anything beyond ±10^13 cents is refused rather than let
// overflow, and so are more than two decimals unless the extra ones are 0.
#include "import/Statement.h"

#include <QByteArrayView>

#include <optional>

constexpr Cents LargestAmountCents = 10'000'000'000'000;  // 10^13 cents

// A plain decimal: optional sign, digits, at most one decimal mark.
std::optional<Cents> parsePlainAmount(QByteArrayView text, char decimalMark);

// A spreadsheet or home-banking amount: thousands marks ('.' or ',' the one
// that is not the decimal mark, apostrophe, blank) in groups of three, a
// currency sign or code around it, negative as "-1,00", "(1,00)" or "1,00-".
std::optional<Cents> parseTabularAmount(QByteArrayView text, char decimalMark);

// Whole units and a fraction given as digit strings, checked and bounded.
std::optional<Cents> centsFromDigits(QByteArrayView units, QByteArrayView fraction, bool negative);
