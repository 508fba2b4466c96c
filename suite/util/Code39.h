#pragma once

#include <QChar>
#include <QString>

#include <array>

// Code 39 symbols as pattern texts: the widths of the five bars, "1" narrow
// and "2" wide, with a blank after each bar followed by a wide gap (every
// other gap is narrow). A narrow element is one unit, a wide one two.
namespace Code39 {

constexpr int SymbolCount = 44;
constexpr QChar StartStop = QLatin1Char('*');

using PatternTable = std::array<QString, SymbolCount>;

PatternTable buildTable();

// The table index of an upper-case character; -1 when Code 39 lacks it.
int indexOf(QChar c);

// The width in units of a combined pattern drawn from a start gap to its end:
// one per blank, two per narrow bar and three per wide bar (each bar with the
// gap before it), plus the closing gap.
int patternUnits(const QString& pattern);

} // namespace Code39
