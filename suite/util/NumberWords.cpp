/*
 * Turns decimal number text into English or Indonesian words. On the English path, parseAmount
 * turns the text into an Amount: its sign, a 128-bit whole part capped by a digit count, and
 * whether any non-zero fraction digit exists. amountWords then returns empty, "Too big", or the
 * result of wordsFrom, which walks the Scales table and spells each scale's count through
 * wholeWords. On the Indonesian path, the leading number is read as a double, truncated, and spelt
 * by the mutually recursive kata, kataFromTen and headAndRest. These thread the caller's spoken
 * flag, so zero digits become empty words once a word from ten up has been made.
 */
#include "util/NumberWords.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace NumberWords {
namespace {

using Whole = unsigned __int128;

// Runs at compile time for the limits below. 10^38 still fits the 128-bit Whole, and no caller
// here asks for more than 10^30.
constexpr Whole power10(int exponent)
{
    Whole value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// ---- English ----

constexpr Whole EnglishLimit = power10(24);
// The whole part is below 10^30 before each multiply by ten, so it never exceeds 10^31 and the
// 128-bit value cannot overflow.
constexpr int MaxDigits = 30; // beyond the limit already, so larger texts need not be exact
// Below this value the units table alone names the number, so tens words start at twenty.
constexpr int Teens = 20;

// Indexed by a value from 0 to 19. Index 0 is empty, so a multiple of ten adds no units word, and
// each word carries its trailing space.
const std::array<const char*, 20> SmallWords = {
    "",        "one ",     "two ",       "three ",    "four ",     "five ",    "six ",
    "seven ",  "eight ",   "nine ",      "ten ",      "eleven ",   "twelve ",  "thirteen ",
    "fourteen ", "fifteen ", "sixteen ", "seventeen ", "eighteen ", "nineteen "};
const std::array<const char*, 10> TensWords = {
    "", "", "twenty ", "thirty ", "forty ", "fifty ", "sixty ", "seventy ", "eighty ", "ninety "};

// exact is used when nothing follows the scale word, remainderFollows when a lower part or a
// fraction still comes, as in "hundred " versus "hundred and ".
struct Scale {
    Whole size;
    const char* exact;
    const char* remainderFollows;
};
// Ordered from largest to smallest, which wordsFrom relies on: each scale takes its count from
// what the larger ones left.
const std::array<Scale, 4> Scales = {{
    {power10(12), "billion ", "billion, "},
    {power10(6), "million ", "million, "},
    {power10(3), "thousand ", "thousand, "},
    {power10(2), "hundred ", "hundred and "},
}};

// A decimal value as the words need it: its whole part and whether a fraction follows.
struct Amount {
    bool negative = false;
    Whole whole = 0;
    bool fraction = false;
    bool tooLarge = false; // more digits than are counted
};

// Example "1.5e2": digits "15" with point 1, moved to 3 by the exponent; the first loop gives 15
// and the second scales it to 150 with no fraction. For "12.5e-1", point is 1, so whole is 1 and
// fraction is true. Returns none when the text does not match or has neither integer nor fraction
// digits, so "" and "." fail.
std::optional<Amount> parseAmount(const QString& text)
{
    static const QRegularExpression Number(
        QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"));
    const QRegularExpressionMatch match = Number.match(text.trimmed());
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return std::nullopt;
    QString digits = match.captured(2) + match.captured(3);
    long long point = match.captured(2).size();
    if (!match.captured(4).isEmpty()) {
        // Beyond this every digit is either far above the limit or a fraction.
        constexpr long long ExponentReach = 1000;
        const QString exponent = match.captured(4);
        bool ok = false;
        const long long value = exponent.toLongLong(&ok);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        // An exponent too long for toLongLong still counts by its sign. Clamping to ±1000 keeps
        // point far from overflow while still putting each digit well past MaxDigits or into the
        // fraction.
        point += ok ? std::clamp(value, -ExponentReach, ExponentReach) : negative ? -ExponentReach : ExponentReach;
    }
    Amount amount;
    amount.negative = match.captured(1) == QLatin1String("-");
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int digit = digits[i].digitValue();
        // Digits at or after the point only decide whether a non-zero fraction exists; their
        // values are not kept.
        if (i >= point) {
            amount.fraction = amount.fraction || digit != 0;
        } else if (amount.whole >= power10(MaxDigits)) {
            amount.tooLarge = true;
        } else {
            amount.whole = amount.whole * 10 + Whole(digit);
        }
    }
    // Adds the zeros the exponent implies beyond the written digits. It stops early when the whole
    // part is zero, since zeros would not change it, or once the part is too large.
    for (long long i = digits.size(); i < point && amount.whole != 0 && !amount.tooLarge; ++i) {
        if (amount.whole >= power10(MaxDigits))
            amount.tooLarge = true;
        else
            amount.whole *= 10;
    }
    if (amount.negative && amount.whole == 0 && !amount.fraction)
        amount.negative = false; // minus zero is zero
    return amount;
}

QString wholeWords(Whole n);

// Steps from the scales on: each scale's count and word, then tens and units.
QString wordsFrom(Whole n, bool fraction)
{
    QString text;
    for (const Scale& scale : Scales) {
        // Scales the value does not reach add nothing, so 1000005 gives "one million, five ".
        if (n >= scale.size) {
            const Whole count = n / scale.size;
            n -= count * scale.size;
            const bool exact = n == 0 && !fraction;
            // The count is itself spelt through wholeWords, so 10^24 reads as "one billion billion
            // ".
            text += wholeWords(count) + QLatin1String(exact ? scale.exact : scale.remainderFollows);
        }
    }
    if (n >= Teens) {
        text += QLatin1String(TensWords[std::size_t(n / 10)]);
        n %= 10;
    }
    if (n > 0 && !fraction)
        text += QLatin1String(SmallWords[std::size_t(n)]);
    return text;
}

// Zero has its own word because wordsFrom makes nothing for it. Values above EnglishLimit give
// "Too big", while EnglishLimit itself is still spelt.
QString wholeWords(Whole n)
{
    if (n == 0)
        return QStringLiteral("zero ");
    return n > EnglishLimit ? QStringLiteral("Too big") : wordsFrom(n, false);
}

// A negative amount gives an empty text. tooLarge, anything past EnglishLimit, or the limit with a
// fraction gives "Too big".
QString amountWords(const Amount& amount)
{
    if (amount.negative)
        return {};
    if (amount.tooLarge || amount.whole > EnglishLimit || (amount.whole == EnglishLimit && amount.fraction))
        return QStringLiteral("Too big");
    if (!amount.fraction)
        return wholeWords(amount.whole);
    return wordsFrom(amount.whole, true);
}

// ---- Indonesian ----

using Count = unsigned long long;

const std::array<const char*, 10> DigitWords = {
    "nol", "satu", "dua", "tiga", "empat", "lima", "enam", "tujuh", "delapan", "sembilan"};

struct Tier {
    Count size;       // 10^3, 10^6, ...
    const char* one;  // exactly the size
    const char* join; // between the head and the rest
};
// Checked from the largest down. A value equal to a tier gets its fixed "satu ..." text; a larger
// one is split into head and rest at that tier.
const std::array<Tier, 3> Tiers = {{
    {Count(power10(12)), "satu triliun", " triliun "},
    {Count(power10(9)), "satu milyar", " milyar "},
    {Count(power10(6)), "satu juta", " juta "},
}};
// Values at or above this make kataFromTen answer "Unknown".
constexpr Count IndonesianLimit = Count(power10(15));
constexpr Count Thousand = 1000;
constexpr Count Hundred = 100;

// Once spoken is set, a zero digit gives an empty word; before that it gives "nol". The digit must
// be 0 to 9, as it indexes DigitWords.
QString digitWord(Count digit, bool spoken)
{
    return digit == 0 && spoken ? QString() : QLatin1String(DigitWords[std::size_t(digit)]);
}

QString kata(Count n, bool& spoken);

// The head's words, the join, and the rest when it is not 0.
QString headAndRest(Count n, Count size, const char* join, bool& spoken)
{
    QString text = kata(n / size, spoken) + QLatin1String(join);
    if (n % size != 0)
        text += kata(n % size, spoken);
    return text;
}

// Takes n from 10 up. 1000 to 1999 and 100 to 199 use the "se" forms, 12 to 19 the "belas" forms,
// and 20 to 99 tens and units; 25 gives "dua" + " puluh " + "lima".
QString kataFromTen(Count n, bool& spoken)
{
    if (n >= IndonesianLimit)
        return QStringLiteral("Unknown");
    for (const Tier& tier : Tiers) {
        if (n == tier.size)
            return QLatin1String(tier.one);
        if (n > tier.size)
            return headAndRest(n, tier.size, tier.join, spoken);
    }
    if (n == Thousand)
        return QStringLiteral("seribu");
    // 2000 and up take a counted thousand head; 1001 to 1999 use "seribu" and the rest.
    if (n > 2 * Thousand - 1)
        return headAndRest(n, Thousand, " ribu ", spoken);
    if (n > Thousand)
        return QStringLiteral("seribu ") + kata(n % Thousand, spoken);
    if (n == Hundred)
        return QStringLiteral("seratus");
    if (n >= 2 * Hundred) {
        QString text = digitWord(n / Hundred, spoken) + QLatin1String(" ratus ");
        return n % Hundred != 0 ? text + kata(n % Hundred, spoken) : text;
    }
    if (n > Hundred)
        return QStringLiteral("seratus ") + kata(n % Hundred, spoken);
    if (n == 10)
        return QStringLiteral("sepuluh");
    if (n == 11)
        return QStringLiteral("sebelas");
    if (n < 20)
        return digitWord(n % 10, spoken) + QLatin1String(" belas");
    QString text = digitWord(n / 10, spoken) + QLatin1String(" puluh ");
    return n % 10 != 0 ? text + digitWord(n % 10, spoken) : text;
}

// Sets spoken only after a word from ten up is built, so the nested calls inside that build still
// see the earlier value. Single digits never set it.
QString kata(Count n, bool& spoken)
{
    if (n < 10)
        return digitWord(n, spoken);
    QString text = kataFromTen(n, spoken);
    spoken = true;
    return text;
}

// The leading number of a text, blanks ignored, as Basic's Val reads it.
double leadingNumber(const QString& text)
{
    static const QRegularExpression Blanks(QStringLiteral("[ \\t\\n\\r]"));
    static const QRegularExpression Leading(QStringLiteral("^[+-]?\\d*(?:\\.\\d*)?(?:[eEdD][+-]?\\d+)?"));
    QString compact = text;
    compact.remove(Blanks);
    QString number = Leading.match(compact).captured(0);
    number.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

// Negative values give an empty text. Values at or past IndonesianLimit are passed to kata as the
// limit itself, which yields "Unknown".
QString integerWords(const QString& text, bool& spoken)
{
    const double value = std::trunc(leadingNumber(text));
    if (value < 0)
        return {};
    if (value >= double(IndonesianLimit))
        return kata(IndonesianLimit, spoken);
    return kata(Count(value), spoken);
}

} // namespace

std::optional<QString> english(const QString& numberText)
{
    // Only the first full stop splits the text, and each side is parsed on its own. The fraction
    // "05" therefore reads as the whole number 5, and "1.05" gives "one  point five ".
    const qsizetype stop = numberText.indexOf(QLatin1Char('.'));
    if (stop < 0) {
        const auto amount = parseAmount(numberText);
        return amount ? std::optional(amountWords(*amount)) : std::nullopt;
    }
    const auto integer = parseAmount(numberText.left(stop));
    const auto fraction = parseAmount(numberText.mid(stop + 1));
    if (!integer || !fraction)
        return std::nullopt;
    return amountWords(*integer) + QStringLiteral(" point ") + amountWords(*fraction);
}

// spoken is reset first, so it reflects only this call. The koma part is added only when the
// integer part gave words, and a non-digit fraction character reads as 0. Example "1.05": "satu",
// then "nol " and "lima ", giving "Satu koma nol lima ".
QString indonesian(const QString& numberText, bool& spoken)
{
    spoken = false;
    const qsizetype stop = numberText.indexOf(QLatin1Char('.'));
    QString text = integerWords(stop < 0 ? numberText : numberText.left(stop), spoken);
    if (stop >= 0 && !text.isEmpty()) {
        text += QStringLiteral(" koma ");
        for (const QChar c : numberText.mid(stop + 1)) {
            const int digit = c.digitValue();
            text += digitWord(Count(digit >= 0 && digit <= 9 ? digit : 0), spoken) + QLatin1Char(' ');
        }
    }
    // Empty zero words and joins such as " ribu " next to another space leave double spaces. Each
    // pair is replaced once, so a run of three spaces becomes two.
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace NumberWords

