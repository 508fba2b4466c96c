#include "core/Iban.h"

namespace {
constexpr qsizetype ShortestIban = 5;  // country, check digits and one character
constexpr qsizetype LongestIban = 34;
constexpr int CheckModulus = 97;
constexpr int LetterBase = 10;  // A reads as 10, Z as 35

bool isLetter(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The remainder over 97 of the number the characters spell, built digit by
// digit so that no number grows beyond a few digits.
int remainderOf(const QString& characters)
{
    int remainder = 0;
    for (QChar c : characters) {
        if (isDigit(c))
            remainder = (remainder * 10 + (c.unicode() - '0')) % CheckModulus;
        else
            remainder = (remainder * 100 + (c.unicode() - 'A' + LetterBase)) % CheckModulus;
    }
    return remainder;
}
}  // namespace

bool isValidIban(const QString& text)
{
    QString iban = text.toUpper();
    iban.remove(QLatin1Char(' '));
    if (iban.size() < ShortestIban || iban.size() > LongestIban)
        return false;
    if (!isLetter(iban[0]) || !isLetter(iban[1]) || !isDigit(iban[2]) || !isDigit(iban[3]))
        return false;
    for (QChar c : iban)
        if (!isLetter(c) && !isDigit(c))
            return false;
    return remainderOf(iban.mid(4) + iban.left(4)) == 1;
}
