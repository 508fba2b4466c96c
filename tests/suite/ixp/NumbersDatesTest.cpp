/*
 * Pins IXP's number, byte and date helpers to fixed results: digit sums and number checks on text,
 * 16-bit and 32-bit conversions, date strings, day serial numbers counted from 1899-12-30, and
 * times since midnight. The local-time case sets TZ to UTC only while the two strings are taken,
 * then puts it back. The regional-settings case compares against QLocale::system, so it holds
 * under any locale.
 */
#include <zeltwerk2010/IXP.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>

#include <cstdlib>
#include <ctime>

TEST(IxpNumbers, DigitsInText)
{
    IXP ixp;
    // Only the digits are summed: 1 + 2 + 3 + 9 = 15, and empty text gives 0.
    EXPECT_EQ(ixp.CalcAngka(QStringLiteral("a1b2c3.9")), 15);
    EXPECT_EQ(ixp.CalcAngka(QString()), 0);
    struct Case {
        const char* text;
        bool number;
    };
    // Empty text and a single dot pass; a second dot, a letter, a sign or a space fails.
    for (const Case c : {Case{"", true}, Case{"123", true}, Case{"12.5", true}, Case{".5", true}, Case{"1.2.3", false},
                         Case{"12a", false}, Case{"-1", false}, Case{"1 2", false}})
        EXPECT_EQ(ixp.IsAngkaX(QString::fromLatin1(c.text)), c.number) << c.text;
}

TEST(IxpNumbers, IntegersInBytesAndEightBitText)
{
    IXP ixp;
    // Negative values gain 65536: -1 becomes 65535 and -32768 becomes 32768.
    EXPECT_EQ(ixp.IntegerToUnsigned(-1), 65535);
    EXPECT_EQ(ixp.IntegerToUnsigned(-32768), 32768);
    EXPECT_EQ(ixp.IntegerToUnsigned(1234), 1234);

    // The first four bytes are read lowest first and a fifth is ignored; fewer than four bytes
    // give 0.
    EXPECT_EQ(ixp.Byte2Long(QByteArray("\x01\x02\x03\x04\x05", 5)), 0x04030201);
    EXPECT_EQ(ixp.Byte2Long(QByteArray("\xFF\xFF\xFF\xFF", 4)), -1);
    EXPECT_EQ(ixp.Byte2Long(QByteArray("\x01\x02", 2)), 0);

    QByteArray bytes(6, '\x7F');
    // -2 is written lowest byte first into the first four places; later bytes and arrays shorter
    // than four stay as they were.
    ixp.Long2Byte2(-2, bytes);
    EXPECT_EQ(bytes, QByteArray("\xFE\xFF\xFF\xFF\x7F\x7F", 6));
    QByteArray shortArray(2, 'x');
    ixp.Long2Byte2(1, shortArray);
    EXPECT_EQ(shortArray, QByteArray("xx"));

    // Each value becomes four characters and back, including the sign bit in 0x80000000.
    for (const qint32 value : {0, 1, -1, 0x41424344, 0x7F808182, qint32(0x80000000)}) {
        const QString text = ixp.Long2String(value);
        EXPECT_EQ(text.size(), 4);
        EXPECT_EQ(ixp.String2Long(text), value);
    }
    // The lowest byte comes first: 0x41 gives the leading 'A'.
    EXPECT_EQ(ixp.Long2String(0x44434241), QStringLiteral("ABCD"));
    EXPECT_EQ(ixp.String2Long(QStringLiteral("AB")), 0);
}

TEST(IxpDates, FixedPatterns)
{
    IXP ixp;
    EXPECT_EQ(ixp.DateSys(QDate(2019, 3, 13)), QStringLiteral("2019/03/13"));
    EXPECT_EQ(ixp.DateSys(QDate(2019, 3, 13), true), QStringLiteral("2019-03-13"));
    EXPECT_EQ(ixp.DateSys(QStringLiteral("13/03/2019"), true), QStringLiteral("2019-03-13"));
    EXPECT_EQ(ixp.DateSys(QStringLiteral("no date")), QString());
    // A year-first date comes back unchanged.
    EXPECT_EQ(ixp.SetMyDateV(QStringLiteral("2019-03-13")), QStringLiteral("2019-03-13"));
    EXPECT_EQ(ixp.GetDateSys(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
}

TEST(IxpDates, DaySerialNumbers)
{
    IXP ixp;
    const qint32 yearFirst = ixp.GetDateLong(QStringLiteral("2019-03-13"), 3);
    // The serial counts days from 1899-12-30, so 31/12/1899 is day 1; mode 3 reads year first and
    // mode 0 reads day first.
    EXPECT_EQ(yearFirst, qint32(QDate(1899, 12, 30).daysTo(QDate(2019, 3, 13))));
    EXPECT_EQ(ixp.GetDateLong(QStringLiteral("13/03/2019"), 0), yearFirst);
    EXPECT_EQ(ixp.GetDateLong(QStringLiteral("31/12/1899"), 0), 1);
    // Another length gives today.
    EXPECT_EQ(ixp.GetDateLong(QStringLiteral("13/3/2019"), 0), qint32(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
}

TEST(IxpDates, TimesSinceMidnight)
{
    IXP ixp;
    // Mode 1 counts minutes (60 + 30 = 90); modes 0 and 2 count seconds (3600 + 1800 + 15 = 5415).
    EXPECT_EQ(ixp.GetTimeLong(QStringLiteral("01:30"), 1), 90);
    EXPECT_EQ(ixp.GetTimeLong(QStringLiteral("01:30:15"), 0), 5415);
    EXPECT_EQ(ixp.GetTimeLong(QStringLiteral("23:59:59"), 2), 86399);
}

TEST(IxpDates, LocalTimeOnAUtcSystem)
{
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();
    IXP ixp;
    const QString time = ixp.GetLocalTime();
    const QString mail = ixp.GetLocalDateFormat();
    // TZ is removed again if it was unset before, rather than left empty, and tzset makes the C
    // library reread it.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();

    EXPECT_TRUE(time.startsWith(QLatin1Char(' ')));
    EXPECT_TRUE(time.endsWith(QStringLiteral(" -00:00"))) << time.toStdString();
    // The expected pattern is a day name, the day without a leading zero, the month, the year, two
    // spaces, the time, and the UTC offset -00:00.
    static const QRegularExpression MailDate(
        QStringLiteral("^(Sun|Mon|Tue|Wed|Thu|Fri|Sat), [1-9]\\d? (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                       "\\d{4}  \\S.* -00:00$"));
    EXPECT_TRUE(MailDate.match(mail).hasMatch()) << mail.toStdString();
}

TEST(IxpDates, RegionalSettingsOfTheLocale)
{
    IXP ixp;
    const QLocale locale = QLocale::system();
    EXPECT_EQ(ixp.GetRegionalSetting(0x0E), QString(locale.decimalPoint()));
    EXPECT_EQ(ixp.GetRegionalSetting(0x38), locale.monthName(1)); // the first month's name
    // A code with no matching setting gives empty text.
    EXPECT_EQ(ixp.GetRegionalSetting(0x7FFF), QString());
}
