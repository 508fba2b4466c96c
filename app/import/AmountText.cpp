/*
 * Turns amount text into whole Cents. The readers strip blanks, currency and sign, and for tabular
 * text also thousands marks, then centsFromDigits builds the value digit by digit. Units are kept
 * to twelve significant digits and the result to LargestAmountCents.
 */
#include "import/AmountText.h"

#include <algorithm>

namespace {
constexpr int CentDigits = 2;
constexpr int LongestUnits = 12;  // more units than these are beyond 10^13 cents whatever they are
constexpr qsizetype ThousandsGroup = 3;
constexpr qsizetype MostDigits = 64;  // leading zeros included

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool allDigits(QByteArrayView text) { return std::all_of(text.begin(), text.end(), isDigit); }

bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

QByteArrayView trimmed(QByteArrayView text)
{
    static constexpr QByteArrayView Nbsp("\xC2\xA0");  // UTF-8 no-break space; alone, \xA0 is Windows-1252's
    // Strips one piece per pass from either end, two-byte no-break spaces before single bytes,
    // until neither end changes.
    for (;;) {
        if (text.startsWith(Nbsp))
            text = text.sliced(Nbsp.size());
        else if (text.endsWith(Nbsp))
            text.chop(Nbsp.size());
        else if (!text.isEmpty() && (isBlankByte(text.front()) || text.front() == '\xA0'))
            text = text.sliced(1);
        else if (!text.isEmpty() && (isBlankByte(text.back()) || text.back() == '\xA0'))
            text.chop(1);
        else
            return text;
    }
}

// A currency written before or after the number: €, EUR, $.
QByteArrayView withoutCurrency(QByteArrayView text)
{
    // Only one sign is removed per call, at the start or at the end; parseTabularAmount calls this
    // before and after the sign, so "-€ 5" and "€ -5" both come to 5, negative.
    static constexpr QByteArrayView Signs[] = {"\xE2\x82\xAC", "EUR", "\x80", "$"};  // € in UTF-8 and in Windows-1252
    for (QByteArrayView sign : Signs) {
        if (text.startsWith(sign))
            return trimmed(text.sliced(sign.size()));
        if (text.endsWith(sign))
            return trimmed(text.first(text.size() - sign.size()));
    }
    return text;
}

// The sign forms: leading - or +, trailing - or +, parentheses.
QByteArrayView withoutSign(QByteArrayView text, bool& negative)
{
    negative = false;
    // Parentheses are checked before the single signs, and only one sign form is taken off.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        return trimmed(text.sliced(1, text.size() - 2));
    }
    if (!text.isEmpty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        return trimmed(text.sliced(1));
    }
    if (!text.isEmpty() && (text.back() == '-' || text.back() == '+')) {
        negative = text.back() == '-';
        return trimmed(text.first(text.size() - 1));
    }
    return text;
}

bool isThousandsMark(char c, char decimalMark)
{
    // With ',' as the decimal mark, '.' separates thousands; with any other decimal mark, ','
    // does.
    return c == '\'' || c == ' ' || (c == (decimalMark == ',' ? '.' : ','));
}

// Units written with thousands marks: the first group has one to three
// digits, every later one exactly three; the marks are dropped. The digits
// go to a buffer of the caller's; too many of them are not an amount.
std::optional<QByteArrayView> unitsWithoutThousands(QByteArrayView units, char decimalMark, char (&digits)[MostDigits])
{
    qsizetype count = 0;
    qsizetype groupLength = 0;
    bool grouped = false;
    for (char c : units) {
        if (isDigit(c)) {
            if (count == MostDigits)
                return std::nullopt;
            digits[count++] = c;
            ++groupLength;
        } else if (isThousandsMark(c, decimalMark)) {
            // A mark after an empty group, a group longer than three, or a later group not of
            // three is refused: with ',' as the decimal mark, ".123" and "1.23.456" both fail
            // here.
            if (groupLength == 0 || groupLength > ThousandsGroup || (grouped && groupLength != ThousandsGroup))
                return std::nullopt;
            grouped = true;
            groupLength = 0;
        } else {
            return std::nullopt;
        }
    }
    // The group after the last mark must be three digits too: "1.2345" and "12.34" are refused.
    if (grouped && groupLength != ThousandsGroup)
        return std::nullopt;
    // The view points into the caller's buffer and is valid only while that buffer lives.
    return QByteArrayView(digits, count);
}
}  // namespace

std::optional<Cents> centsFromDigits(QByteArrayView units, QByteArrayView fraction, bool negative)
{
    // ",5" passes with empty units and gives 50; a lone mark leaves two empty parts and is
    // refused.
    if ((units.isEmpty() && fraction.isEmpty()) || !allDigits(units) || !allDigits(fraction))
        return std::nullopt;
    while (units.size() > 1 && units.front() == '0')
        units = units.sliced(1);
    if (units.size() > LongestUnits)
        return std::nullopt;
    // Decimals past the second must be zeros: "1,230" gives 123, while "1,235" is refused.
    const QByteArrayView extra = fraction.size() > CentDigits ? fraction.sliced(CentDigits) : QByteArrayView();
    if (std::any_of(extra.begin(), extra.end(), [](char c) { return c != '0'; }))
        return std::nullopt;
    Cents cents = 0;
    for (char c : units)
        cents = cents * 10 + (c - '0');
    for (int i = 0; i < CentDigits; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    if (cents > LargestAmountCents)
        return std::nullopt;
    return negative ? -cents : cents;
}

std::optional<Cents> parsePlainAmount(QByteArrayView text, char decimalMark)
{
    text = trimmed(text);
    bool negative = false;
    // Only a leading sign is accepted here; the other sign forms are left to parseTabularAmount.
    if (!text.isEmpty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    // A second decimal mark ends up in the fraction and fails the digit test.
    const qsizetype mark = text.indexOf(decimalMark);
    if (mark < 0)
        return centsFromDigits(text, {}, negative);
    return centsFromDigits(text.first(mark), text.sliced(mark + 1), negative);
}

std::optional<Cents> parseTabularAmount(QByteArrayView text, char decimalMark)
{
    text = withoutCurrency(trimmed(text));
    bool negative = false;
    text = withoutCurrency(withoutSign(text, negative));
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype mark = text.lastIndexOf(decimalMark);
    // Two decimal marks are refused, since the mark found last must be the only one.
    if (mark >= 0 && text.first(mark).contains(decimalMark))
        return std::nullopt;
    const QByteArrayView units = mark < 0 ? text : text.first(mark);
    const QByteArrayView fraction = mark < 0 ? QByteArrayView() : text.sliced(mark + 1);
    char buffer[MostDigits];
    const std::optional<QByteArrayView> digits = unitsWithoutThousands(units, decimalMark, buffer);
    if (!digits)
        return std::nullopt;
    return centsFromDigits(*digits, fraction, negative);
}
