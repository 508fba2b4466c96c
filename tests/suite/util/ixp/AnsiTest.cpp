/*
 * Checks zw::ansi's conversion between single bytes and Unicode text: every byte from 0 to 255
 * survives a round trip, chosen characters map to their Windows-1252 bytes in both directions, and
 * unmappable characters become '?'.
 */
#include "platform/text/Ansi.h"

#include <gtest/gtest.h>

TEST(Ansi, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QString text = zw::ansi::toUnicode(all);
    // Each byte must give exactly one character, or the round trip below could not restore 256
    // bytes.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(zw::ansi::fromUnicode(text), all);
}

TEST(Ansi, MapsTheWindows1252Characters)
{
    struct Case {
        char16_t character;
        uchar byte;
    };
    // 0x81 has no Windows-1252 character, yet it must map to U+0081 both ways; this is what lets
    // all 256 bytes survive the round trip.
    for (const Case c : {Case{u'\u20AC', 0x80}, Case{u'\u201C', 0x93}, Case{u'\u0178', 0x9F}, Case{u'\u00E8', 0xE8},
                         Case{u'\u0081', 0x81}, Case{u'A', 0x41}}) {
        EXPECT_EQ(zw::ansi::fromUnicode(QString(QChar(c.character))), QByteArray(1, char(c.byte))) << int(c.byte);
        EXPECT_EQ(zw::ansi::toUnicode(QByteArray(1, char(c.byte))), QString(QChar(c.character))) << int(c.byte);
    }
}

TEST(Ansi, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    // U+1F600 is two UTF-16 units but must still become a single '?', just like U+0100.
    EXPECT_EQ(zw::ansi::fromUnicode(QStringLiteral("a\u0100b\U0001F600c")), QByteArray("a?b?c"));
}
