/*
 * Checks IXP's numeric and date helpers: digit sums and number tests on text, integers converted
 * to and from little-endian bytes and eight-bit text, fixed and locale-driven date formats, day
 * and time serials, mail-style local time and regional settings. The locale and time-zone tests
 * change process-wide state, the default QLocale and the TZ variable, and put it back before they
 * end, so that later tests see the original settings.
 */
#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/LateBound.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cstdlib>
#include <ctime>

TEST(IxpNumbers, DigitsInText)
{
    IXP ixp;
    // CalcAngka sums the digits and ignores everything else: 1 + 2 + 3 + 9 is 15.
    EXPECT_EQ(ixp.CalcAngka(QStringLiteral("a1b2c3.9")), 15);
    EXPECT_EQ(ixp.CalcAngka(QString()), 0);
    struct Case {
        const char* text;
        bool number;
    };
    // IsAngkaX accepts digits with at most one point and treats empty text as a number; a sign, a
    // space, a letter or a second point makes it false.
    for (const Case c : {Case{"", true}, Case{"123", true}, Case{"12.5", true}, Case{".5", true}, Case{"1.2.3", false},
                         Case{"12a", false}, Case{"-1", false}, Case{"1 2", false}})
        EXPECT_EQ(ixp.IsAngkaX(QString::fromLatin1(c.text)), c.number) << c.text;
}

TEST(IxpNumbers, IntegersInBytesAndEightBitText)
{
    IXP ixp;
    // Only the low 16 bits count, read as unsigned: -1 becomes 65535 and -32768 becomes 32768,
    // while a value that fits is unchanged.
    EXPECT_EQ(ixp.IntegerToUnsigned(-1), 65535);
    EXPECT_EQ(ixp.IntegerToUnsigned(-32768), 32768);
    EXPECT_EQ(ixp.IntegerToUnsigned(1234), 1234);

    // Byte2Long reads the first four bytes low byte first and ignores any beyond them; fewer than
    // four bytes give 0.
    EXPECT_EQ(ixp.Byte2Long(QByteArray("\x01\x02\x03\x04\x05", 5)), 0x04030201);
    EXPECT_EQ(ixp.Byte2Long(QByteArray("\xFF\xFF\xFF\xFF", 4)), -1);
    EXPECT_EQ(ixp.Byte2Long(QByteArray("\x01\x02", 2)), 0);

    // Long2Byte2 writes four little-endian bytes over the start of an existing array and keeps the
    // rest; an array shorter than four bytes is left as it was.
    QByteArray bytes(6, '\x7F');
    ixp.Long2Byte2(-2, bytes);
    EXPECT_EQ(bytes, QByteArray("\xFE\xFF\xFF\xFF\x7F\x7F", 6));
    QByteArray shortArray(2, 'x');
    ixp.Long2Byte2(1, shortArray);
    EXPECT_EQ(shortArray, QByteArray("xx"));

    // Each value, including the sign bit alone and bytes above 0x7F, must round-trip through
    // exactly four characters.
    for (const qint32 value : {0, 1, -1, 0x41424344, 0x7F808182, qint32(0x80000000)}) {
        const QString text = ixp.Long2String(value);
        EXPECT_EQ(text.size(), 4);
        EXPECT_EQ(ixp.String2Long(text), value);
    }
    // The byte order matches Byte2Long, lowest byte first, so 0x44434241 reads "ABCD"; text
    // shorter than four characters gives 0.
    EXPECT_EQ(ixp.Long2String(0x44434241), QStringLiteral("ABCD"));
    EXPECT_EQ(ixp.String2Long(QStringLiteral("AB")), 0);
}

TEST(IxpDates, FixedPatterns)
{
    IXP ixp;
    // DateSys writes yyyy/MM/dd, or yyyy-MM-dd when the second argument is true, and returns empty
    // text for anything that is no date.
    EXPECT_EQ(ixp.DateSys(QDate(2019, 3, 13)), QStringLiteral("2019/03/13"));
    EXPECT_EQ(ixp.DateSys(QDate(2019, 3, 13), true), QStringLiteral("2019-03-13"));
    EXPECT_EQ(ixp.DateSys(QStringLiteral("2019/03/13"), true), QStringLiteral("2019-03-13"));
    EXPECT_EQ(ixp.DateSys(QStringLiteral("no date")), QString());
    EXPECT_EQ(ixp.SetMyDateV(QStringLiteral("2019-03-13")), QStringLiteral("2019-03-13"));
    // GetDateSys returns today in the slash form.
    EXPECT_EQ(ixp.GetDateSys(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
}

// Text dates are read in the order of the user's locale, in the forms it
// writes, with two-digit years in the window of the 80 years past and the 19
// to come; a text that is no date in that order is refused, never read another way.
TEST(IxpDates, TextDatesFollowTheUserLocale)
{
    struct Case {
        const char* locale;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"en_US", "3/4/2019", "2019-03-04"},
        {"en_US", "03/04/19", "2019-03-04"},
        {"en_US", "12/31/99", "1999-12-31"},
        {"en_US", "1/2/30", "2030-01-02"},
        {"en_US", "Monday, March 4, 2019", "2019-03-04"},
        {"en_US", "2019-03-04", "2019-03-04"},
        {"en_US", "2019-03-04 10:30:00", "2019-03-04"},
        {"en_US", "13/4/2019", ""},
        {"en_US", "2/30/2019", ""},
        {"en_US", "3/4/219", ""},
        {"it_IT", "3/4/2019", "2019-04-03"},
        {"it_IT", "04/03/19", "2019-03-04"},
        {"it_IT", "31.12.99", "1999-12-31"},
        {"it_IT", "luned\u00EC 4 marzo 2019", "2019-03-04"},
        {"it_IT", "2019/03/04", "2019-03-04"},
        {"it_IT", "4/13/2019", ""},
        {"it_IT", "32/1/2019", ""},
        {"it_IT", "no date", ""},
    };
    // Saved so that the default locale can be restored for later tests.
    const QLocale before;
    IXP ixp;
    for (const Case& c : cases) {
        // DateSys reads text in the order of the default locale, so that default is set for each
        // case.
        QLocale::setDefault(QLocale(QLatin1String(c.locale)));
        const QString text = QString::fromUtf8(c.text);
        // Called by name through zw::latebound::call with a variant list: the text, and true for
        // the dash form as in FixedPatterns.
        QVariantList mySql{text, true};
        EXPECT_EQ(zw::latebound::call(&ixp, QStringLiteral("DateSys"), mySql).toString(), QLatin1String(c.expected))
            << c.locale << " " << c.text;
        // SetMyDateV, given the text alone, is expected to give the same dash form.
        QVariantList plain{text};
        EXPECT_EQ(zw::latebound::call(&ixp, QStringLiteral("SetMyDateV"), plain).toString(),
                  QLatin1String(c.expected))
            << c.locale << " " << c.text;
    }
    // The locale's own short form of a date reads back as that date.
    for (const char* name : {"en_US", "it_IT"}) {
        const QLocale locale{QLatin1String(name)};
        // The default locale must be the one that wrote the text, since reading follows the
        // default.
        QLocale::setDefault(locale);
        const QDate date(2031, 11, 5);
        EXPECT_EQ(ixp.DateSys(locale.toString(date, QLocale::ShortFormat), true), QStringLiteral("2031-11-05")) << name;
    }
    QLocale::setDefault(before);
}

TEST(IxpDates, DaySerialNumbers)
{
    IXP ixp;
    // The second argument picks the layout: 3 reads year first, 0 reads dd/MM/yyyy.
    const qint32 yearFirst = ixp.GetDateLong(QStringLiteral("2019-03-13"), 3);
    EXPECT_EQ(yearFirst, qint32(QDate(1899, 12, 30).daysTo(QDate(2019, 3, 13))));
    EXPECT_EQ(ixp.GetDateLong(QStringLiteral("13/03/2019"), 0), yearFirst);
    // Serials count days from 1899-12-30, so the day after it is 1.
    EXPECT_EQ(ixp.GetDateLong(QStringLiteral("31/12/1899"), 0), 1);
    // Another length gives today.
    EXPECT_EQ(ixp.GetDateLong(QStringLiteral("13/3/2019"), 0), qint32(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
}

TEST(IxpDates, TimesSinceMidnight)
{
    IXP ixp;
    // The second argument picks the unit: 1 gives minutes, so 01:30 is 90, while 0 and 2 give
    // seconds, so 01:30:15 is 3600 + 1800 + 15 = 5415 and 23:59:59 is 86399.
    EXPECT_EQ(ixp.GetTimeLong(QStringLiteral("01:30"), 1), 90);
    EXPECT_EQ(ixp.GetTimeLong(QStringLiteral("01:30:15"), 0), 5415);
    EXPECT_EQ(ixp.GetTimeLong(QStringLiteral("23:59:59"), 2), 86399);
}

TEST(IxpDates, LocalTimeOnAUtcSystem)
{
    const QByteArray previous = qgetenv("TZ");
    // tzset makes the C library re-read TZ, so local time equals UTC for the calls that follow.
    qputenv("TZ", "UTC");
    tzset();
    IXP ixp;
    const QString time = ixp.GetLocalTime();
    const QString mail = ixp.GetLocalDateFormat();
    // The old value, or its absence, is restored before any expectation runs, so a failing check
    // cannot leave the time zone changed.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();

    EXPECT_TRUE(time.startsWith(QLatin1Char(' ')));
    EXPECT_TRUE(time.endsWith(QStringLiteral(" -00:00"))) << time.toStdString();
    // Mail date layout: weekday, day without a leading zero, month abbreviation, four-digit year,
    // two spaces, the time and then the -00:00 offset.
    static const QRegularExpression MailDate(
        QStringLiteral("^(Sun|Mon|Tue|Wed|Thu|Fri|Sat), [1-9]\\d? (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                       "\\d{4}  \\S.* -00:00$"));
    EXPECT_TRUE(MailDate.match(mail).hasMatch()) << mail.toStdString();
}

TEST(IxpDates, RegionalSettingsOfTheLocale)
{
    IXP ixp;
    const QLocale locale = QLocale::system();
    // Each code is compared with what QLocale::system reports, and 0x7FFF, a code with no setting,
    // gives empty text.
    EXPECT_EQ(ixp.GetRegionalSetting(0x0E), QString(locale.decimalPoint()));
    EXPECT_EQ(ixp.GetRegionalSetting(0x38), locale.monthName(1)); // the first month's name
    EXPECT_EQ(ixp.GetRegionalSetting(0x7FFF), QString());
}
