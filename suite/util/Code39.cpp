/*
 * Converts the standard's element table into the pattern texts the header describes, maps
 * characters to table indices and measures patterns in units. buildTable converts all 44 symbols
 * in one pass. A caller looks a character up with indexOf, takes its pattern from the table and
 * sums widths with patternUnits.
 */
#include "util/Code39.h"

namespace Code39 {
namespace {

constexpr int ElementsPerSymbol = 9; // bar, gap, bar, ..., bar
constexpr int DigitCount = 10;
constexpr int LetterCount = 26;
constexpr int LetterOffset = 55;     // "A" has index 10
const QString Punctuation = QStringLiteral("-. $/+%*");

// The elements of each symbol from its first bar, "1" for wide: the standard's table.
constexpr const char* Elements[SymbolCount] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", // 0-4
    "100110000", "001110000", "000100101", "100100100", "001100100", // 5-9
    "100001001", "001001001", "101001000", "000011001", "100011000", // A-E
    "001011000", "000001101", "100001100", "001001100", "000011100", // F-J
    "100000011", "001000011", "101000010", "000010011", "100010010", // K-O
    "001010010", "000000111", "100000110", "001000110", "000010110", // P-T
    "110000001", "011000001", "111000000", "010010001", "110010000", // U-Y
    "011010000",                                                     // Z
    "010000101", "110000100", "011000100", "010101000",              // - . space $
    "010100010", "010001010", "000101010", "010010100",              // / + % *
};

// Bars sit at even positions and gaps at odd ones. A narrow gap writes nothing, so only wide gaps
// leave a blank: for "0", "000110100" gives "11 221".
QString patternOf(const char* elements)
{
    QString pattern;
    for (int i = 0; i < ElementsPerSymbol; ++i) {
        const bool wide = elements[i] == '1';
        if (i % 2 == 0)
            pattern += QLatin1Char(wide ? '2' : '1');
        else if (wide)
            pattern += QLatin1Char(' ');
    }
    return pattern;
}

} // namespace

PatternTable buildTable()
{
    PatternTable table;
    for (int i = 0; i < SymbolCount; ++i)
        table[std::size_t(i)] = patternOf(Elements[i]);
    return table;
}

int indexOf(QChar c)
{
    const char16_t unit = c.unicode();
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    // Subtracting 55 puts "A" (65) at 10 and "Z" at 35, right after the digits.
    if (unit >= u'A' && unit <= u'Z')
        return unit - LetterOffset;
    const qsizetype punctuation = Punctuation.indexOf(c);
    // Punctuation follows from 36, so "*" is 43. Lower-case letters match nothing and give -1.
    return punctuation < 0 ? -1 : DigitCount + LetterCount + int(punctuation);
}

int patternUnits(const QString& pattern)
{
    // The starting 1 is the closing gap: "11 221" gives 1 + 2 + 2 + 1 + 3 + 3 + 2 = 14.
    int units = 1;
    for (const QChar element : pattern)
        units += element == QLatin1Char(' ') ? 1 : element == QLatin1Char('1') ? 2 : 3;
    return units;
}

} // namespace Code39
