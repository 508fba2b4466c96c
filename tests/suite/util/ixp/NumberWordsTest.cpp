/*
 * Checks IXP's number-to-words routines against models built independently in this file:
 * NumToWordX for English and xTerbilang for Indonesian. Every value from zero to a thousand is
 * compared with a model spelt from small word lists. Fixed case tables then cover larger scales,
 * fractions, negatives, other variant types and malformed text. Refused input is checked by
 * comparing the number that raisedNumber, from the test support header, returns for the call.
 */
#include "IxpTestSupport.h"

#include <zeltwerk2010/IXP.h>

#include <QDate>

namespace {

// Indexed by a value from one to nineteen; the teens have their own words, so a value below twenty
// needs no tens entry.
const char* const Ones[] = {"",        "one",     "two",       "three",    "four",     "five",    "six",
                            "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
                            "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit; the first two entries are empty because values below twenty come from
// Ones instead.
const char* const Tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// English below a thousand as a person writes it with these word lists:
// every word followed by a space, "and" after a hundred that has a rest.
QString englishModel(int n)
{
    // Zero needs its own word, since every step below writes nothing for it.
    if (n == 0)
        return QStringLiteral("zero ");
    // Without this case the hundreds step would index Ones with ten and write "ten hundred ".
    if (n == 1000)
        return QStringLiteral("one thousand ");
    QString words;
    if (n >= 100) {
        // "and" is added only when a rest below a hundred follows: 115 gives "one hundred and "
        // and then "fifteen ", while 300 gives "three hundred ".
        words += QLatin1String(Ones[n / 100]) + QLatin1String(n % 100 ? " hundred and " : " hundred ");
        n %= 100;
    }
    // From twenty up, the tens word comes first and the unit is left for the next step: 47 writes
    // "forty " and leaves 7.
    if (n >= 20) {
        words += QLatin1String(Tens[n / 10]) + QLatin1Char(' ');
        n %= 10;
    }
    // A unit or teen below twenty; a zero rest, as after 40, adds nothing.
    if (n > 0)
        words += QLatin1String(Ones[n]) + QLatin1Char(' ');
    return words;
}

// Unlike Ones, entry zero holds a word, which the model returns for the number zero itself.
const char* const Digits[] = {"nol", "satu", "dua", "tiga", "empat", "lima", "enam", "tujuh", "delapan", "sembilan"};

// Indonesian below a thousand, before capitalising: "se-" for one ten,
// hundred or thousand, "belas" for the teens.
QString indonesianBelowThousand(int n)
{
    if (n < 10)
        return QLatin1String(Digits[n]);
    // Ten and eleven take the "se-" form; the other teens build on their unit, so 15 gives "lima
    // belas".
    if (n == 10)
        return QStringLiteral("sepuluh");
    if (n == 11)
        return QStringLiteral("sebelas");
    if (n < 20)
        return QLatin1String(Digits[n % 10]) + QLatin1String(" belas");
    // The unit follows only when nonzero, so 30 gives "tiga puluh " with a trailing space while 35
    // gives "tiga puluh lima".
    if (n < 100)
        return QLatin1String(Digits[n / 10]) + QLatin1String(" puluh ") + (n % 10 ? QLatin1String(Digits[n % 10]) : QLatin1String(""));
    const QString hundreds = n / 100 == 1 ? QStringLiteral("seratus") : QLatin1String(Digits[n / 100]) + QLatin1String(" ratus");
    // A rest is spelt recursively after one space; a round hundred keeps a trailing space unless
    // it is one hundred, so 200 gives "dua ratus " but 100 gives "seratus".
    return n % 100 ? hundreds + QLatin1Char(' ') + indonesianBelowThousand(n % 100)
                   : (n / 100 == 1 ? hundreds : hundreds + QLatin1Char(' '));
}

QString indonesianModel(int n)
{
    // A thousand has its own word and is the one value here that indonesianBelowThousand does not
    // spell.
    QString words = n == 1000 ? QStringLiteral("seribu") : indonesianBelowThousand(n);
    // Every branch yields at least one character, so index 0 exists; xTerbilang is expected to
    // capitalise only the first letter.
    words[0] = words[0].toUpper();
    return words;
}

} // namespace

TEST(NumToWordX, ZeroToAThousand)
{
    IXP ixp;
    // ASSERT stops at the first mismatch, and the streamed n names the value that failed.
    for (int n = 0; n <= 1000; ++n)
        ASSERT_EQ(ixp.NumToWordX(n), englishModel(n)) << n;
}

TEST(NumToWordX, ScaleBoundariesAndBeyond)
{
    IXP ixp;
    struct Case {
        const char* number;
        const char* words;
    };
    // The expected texts use the long scale, with a thousand million before a billion and a
    // billion meaning a million million; a comma follows a scale word when a rest comes after it,
    // and one past a billion billion gives "Too big".
    const Case cases[] = {
        {"1001", "one thousand, one "},
        {"1100", "one thousand, one hundred "},
        {"115", "one hundred and fifteen "},
        {"1000000", "one million "},
        {"1000001", "one million, one "},
        {"1000000000", "one thousand million "},
        {"1000000001", "one thousand million, one "},
        {"1000000000000", "one billion "},
        {"1000000000001", "one billion, one "},
        {"2000000000000", "two billion "},
        {"1000000000000000", "one thousand billion "},
        {"1000000000000001", "one thousand billion, one "},
        {"1000000000000000000000000", "one billion billion "},
        {"1000000000000000000000001", "Too big"},
        {"123456789", "one hundred and twenty three million, four hundred and fifty six thousand, seven hundred and eighty nine "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixp.NumToWordX(QString::fromLatin1(c.number)), QString::fromLatin1(c.words)) << c.number;
    // A qlonglong argument is expected to give the same words as the same number written as text.
    EXPECT_EQ(ixp.NumToWordX(qlonglong(2000000000000)), QStringLiteral("two billion "));
}

TEST(NumToWordX, FractionsNegativesAndNumbersOfOtherTypes)
{
    IXP ixp;
    struct Case {
        QVariant number;
        const char* words;
    };
    // A negative whole part gives no words, leaving only the fraction for "-12.5"; a double gives
    // the same words as its text, and a null variant reads as zero.
    const Case cases[] = {
        {QStringLiteral("12.5"), "twelve  point five "},
        {12.5, "twelve  point five "},
        {QStringLiteral("1.05"), "one  point five "},   // the fraction reads as a whole number
        {QStringLiteral("0.007"), "zero  point seven "},
        {QStringLiteral("3.10"), "three  point ten "},
        {-5, ""},
        {QStringLiteral("-1000"), ""},
        {QStringLiteral("-12.5"), " point five "},
        {QVariant(), "zero "},
        {true, ""}, // True is -1
        {1e20, "one hundred million billion "},
        {QStringLiteral("1e9000000000000000000"), "Too big"}, // an exponent beyond any count
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixp.NumToWordX(c.number), QString::fromLatin1(c.words)) << c.number.toString().toStdString();
}

TEST(NumToWordX, WhatIsNoNumberIsATypeMismatch)
{
    IXP ixp;
    // Text that is not wholly a number, including "5." with nothing after the point, and a date
    // are both expected to raise error number 13 instead of returning words.
    for (const QVariant& value : {QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("12a")),
                                  QVariant(QStringLiteral("5.")), QVariant(QDate(2020, 1, 1))})
        EXPECT_EQ(raisedNumber([&] { ixp.NumToWordX(value); }), 13) << value.toString().toStdString();
}

TEST(XTerbilang, ZeroToAThousand)
{
    IXP ixp;
    // xTerbilang takes its number as text, so each value is passed in its decimal form.
    for (int n = 0; n <= 1000; ++n)
        ASSERT_EQ(ixp.xTerbilang(QString::number(n)), indonesianModel(n)) << n;
}

TEST(XTerbilang, LargeNumbersFractionsAndTrailingLetters)
{
    IXP ixp;
    struct Case {
        const char* number;
        const char* words;
    };
    // Round values led by a single one, such as 1000000, end without a space, while others such as
    // 2000 keep one; trailing letters are dropped, a space between digits is skipped so "7 5"
    // reads as 75, text with no digits reads as zero, and a thousand trillion or more gives
    // "Unknown".
    const Case cases[] = {
        {"1005", "Seribu lima"},
        {"1999", "Seribu sembilan ratus sembilan puluh sembilan"},
        {"2000", "Dua ribu "},
        {"25000", "Dua puluh lima ribu "},
        {"1000000", "Satu juta"},
        {"1000001", "Satu juta satu"},
        {"2500000", "Dua juta lima ratus ribu "},
        {"1000000000", "Satu milyar"},
        {"1000000001", "Satu milyar satu"},
        {"3000000000", "Tiga milyar "},
        {"1000000000000", "Satu triliun"},
        {"1000000000001", "Satu triliun satu"},
        {"999999999999999", "Sembilan ratus sembilan puluh sembilan triliun sembilan ratus sembilan puluh sembilan "
                            "milyar sembilan ratus sembilan puluh sembilan juta sembilan ratus sembilan puluh sembilan "
                            "ribu sembilan ratus sembilan puluh sembilan"},
        {"1000000000000000", "Unknown"},
        {"1000000000000001", "Unknown"},
        {"1.05", "Satu koma nol lima "},
        {"12.05", "Dua belas koma lima "},
        {"0.0", "Nol koma nol "},
        {"7.50", "Tujuh koma lima nol "},
        {"12abc", "Dua belas"},
        {"25xyz.5", "Dua puluh lima koma lima "},
        {"7 5", "Tujuh puluh lima"},
        {"abc", "Nol"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ixp.xTerbilang(QString::fromLatin1(c.number)), QString::fromLatin1(c.words)) << c.number;
}

TEST(XTerbilang, NegativeIntegerPartIsAnInvalidArgument)
{
    IXP ixp;
    // A minus sign on the whole part, even when a fraction follows, is expected to raise error
    // number 5.
    for (const char* number : {"-1", "-25", "-3.5"})
        EXPECT_EQ(raisedNumber([&] { ixp.xTerbilang(QString::fromLatin1(number)); }), 5) << number;
}
