/*
 * Checks the locale-aware number, date and rounding conversions, with the fixture making Italian
 * the default QLocale so the comma is the decimal sign and dates are read day first.
 */
#include "core/AppError.h"
#include "core/LocaleConversions.h"

#include <gtest/gtest.h>

#include <QLocale>

class LocaleConversions : public ::testing::Test {
protected:
    LocaleConversions() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
};

TEST_F(LocaleConversions, HalvesRoundToEvenAndDivisionTruncates)
{
    // Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and -1.5 gives -2.
    // 2.51 is past the half and rounds to 3.
    const std::pair<double, qint64> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.51, 3}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(roundHalfEven(value), rounded) << value;
    // intDiv truncates toward zero, so -7 / 2 gives -3, and dividing by zero throws AppError.
    EXPECT_EQ(intDiv(7, 2), 3);
    EXPECT_EQ(intDiv(-7, 2), -3);
    EXPECT_THROW(intDiv(1, 0), AppError);
}

TEST_F(LocaleConversions, NumbersAsTyped)
{
    // The dot is the Italian thousands separator and the comma the decimal sign; surrounding
    // spaces are ignored.
    EXPECT_EQ(parseLocaleNumber("1.234,5"), 1234.5);
    EXPECT_EQ(parseLocaleNumber(" -12,25 "), -12.25);
    EXPECT_FALSE(isLocaleNumber("abc"));
    EXPECT_FALSE(isLocaleNumber(""));
    EXPECT_EQ(toWholeNumber("7"), 7);
    // Text is truncated ("6,5" gives 6), while a double is rounded half to even (7.5 gives 8).
    // Empty or non-numeric text throws.
    EXPECT_EQ(toWholeNumber("6,5"), 6);
    EXPECT_EQ(toWholeNumber(QVariant(7.5)), 8);
    EXPECT_THROW(toWholeNumber(""), AppError);
    EXPECT_THROW(toWholeNumber("sette"), AppError);
}

TEST_F(LocaleConversions, DatesAsTypedOrStored)
{
    EXPECT_EQ(parseLocaleDate("31/12/2024")->date(), QDate(2024, 12, 31));
    // The two-digit year "24" is read as 2024, and the stored form yyyy-MM-dd hh:mm:ss is accepted
    // too.
    EXPECT_EQ(parseLocaleDate("01/03/24")->date(), QDate(2024, 3, 1));
    EXPECT_EQ(*parseLocaleDate("2024-03-01 10:20:30"), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    EXPECT_FALSE(isLocaleDate("32/12/2024"));
    EXPECT_FALSE(isLocaleDate("01/ab/2024"));
    EXPECT_FALSE(isLocaleDate(""));
    EXPECT_EQ(shortDateText(QDate(2019, 3, 13)), "13/03/2019") << "the desktop's short date has four digits";
    // shortDateText follows the current default locale, which is why Italian is set again before
    // the last check.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(shortDateText(QDate(2026, 12, 13)), "12/13/2026");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(shortDateText(QDate(2026, 12, 13)), "13.12.2026");
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(longTimeText(QTime(9, 5, 24)), "09:05:24");
}
