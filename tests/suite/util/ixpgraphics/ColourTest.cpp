/*
 * Checks IXP's colour helpers against the GDI layer: lightening and darkening, translation of
 * system colours into RGB values together with each function's failure result, splitting into
 * components with an offset, and the fixed colour tables for caption, edge, bar and scroll
 * schemes. A value with the high bit set names a system colour by index and resolves through
 * gdi::GetSysColor. Untranslatable cannot be resolved, so it brings out each function's failure
 * result.
 */
#include <zeltwerk2010/IXP.h>

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace {

namespace gdi = zw::gdi;

// The high bit marks a system colour; its index is added to this value.
constexpr qint32 SystemColour = qint32(0x80000000u);
// Indexes as gdi::GetSysColor takes them.
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr qint32 Untranslatable = qint32(0x81000005u); // a palette index: no palette here

TEST(Colour, ShiftColorLightensRedAndGreenByTheValueAndBlueByItsShare)
{
    struct Case {
        qint32 colour, value, expected;
    };
    IXP ixp;
    // With 50, red and green of 128 each become 178 while blue becomes 161; every component is
    // held to 0..255, as the 100 and -1000 cases show, and zero changes nothing.
    for (const Case c : {Case{qint32(gdi::RGB(128, 128, 128)), 50, qint32(gdi::RGB(178, 178, 161))},
                         Case{qint32(gdi::RGB(250, 10, 10)), -20, qint32(gdi::RGB(230, 0, 9))},
                         Case{qint32(gdi::RGB(240, 250, 255)), 100, qint32(gdi::RGB(255, 255, 255))},
                         Case{qint32(gdi::RGB(1, 2, 100)), -1000, 0},
                         Case{qint32(gdi::RGB(10, 20, 30)), 0, qint32(gdi::RGB(10, 20, 30))}})
        EXPECT_EQ(ixp.ShiftColor(c.colour, c.value), c.expected) << std::hex << c.colour << " " << std::dec << c.value;
    // The one-argument call is expected to act as a value of 50.
    EXPECT_EQ(ixp.ShiftColor(qint32(gdi::RGB(128, 128, 128))), qint32(gdi::RGB(178, 178, 161)));
}

TEST(Colour, TranslationResolvesSystemColoursAndReportsFailures)
{
    IXP ixp;
    const qint32 highlight = qint32(gdi::GetSysColor(COLOR_HIGHLIGHT));
    // ColorToRGB, TransColor and TranslateColor resolve system colours the same way and give -1 on
    // failure; ConvertFromSystemColor gives 0 instead.
    EXPECT_EQ(ixp.ColorToRGB(SystemColour + COLOR_HIGHLIGHT), highlight);
    EXPECT_EQ(ixp.TransColor(SystemColour + COLOR_HIGHLIGHT), highlight);
    EXPECT_EQ(ixp.TranslateColor(0x00123456), 0x123456);
    EXPECT_EQ(ixp.ColorToRGB(Untranslatable), -1);
    EXPECT_EQ(ixp.TranslateColor(SystemColour + 9999), -1);
    EXPECT_EQ(ixp.ConvertFromSystemColor(SystemColour + COLOR_HIGHLIGHT), highlight);
    EXPECT_EQ(ixp.ConvertFromSystemColor(Untranslatable), 0);
    // Components are read from the low byte up: red, green, blue.
    EXPECT_EQ(ixp.getRedVal(0x00563412), 0x12);
    EXPECT_EQ(ixp.getGreenVal(0x00563412), 0x34);
    EXPECT_EQ(ixp.getBlueVal(0x00563412), 0x56);
    // The component getters resolve a system colour before splitting it.
    EXPECT_EQ(ixp.getBlueVal(SystemColour + COLOR_HIGHLIGHT), gdi::GetBValue(gdi::COLORREF(highlight)));
    EXPECT_EQ(ixp.BreakApart(SystemColour + COLOR_HIGHLIGHT), highlight);
    // GetLngColor takes the colour by reference; an ordinary RGB value comes back unchanged.
    qint32 lng = SystemColour + COLOR_HIGHLIGHT;
    EXPECT_EQ(ixp.GetLngColor(lng), highlight);
    lng = 0x00ABCDEF;
    EXPECT_EQ(ixp.GetLngColor(lng), 0x00ABCDEF);
}

TEST(Colour, TranslateToComponentsWithOffset)
{
    IXP ixp;
    qint32 r = -5, g = -5, b = -5;
    // An offset of 300 saturates every component whatever the system colour, so the result is
    // white, and r, g and b receive the components.
    EXPECT_EQ(ixp.TranslateColorToRGB(SystemColour + COLOR_WINDOWTEXT, r, g, b, 300), 0xFFFFFF);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 255);
    // Each component drops by 20, (10, 200, 30) becoming (0, 180, 10), with red held at 0.
    EXPECT_EQ(ixp.TranslateColorToRGB(qint32(gdi::RGB(10, 200, 30)), r, g, b, -20), qint32(gdi::RGB(0, 180, 10)));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 180);
    EXPECT_EQ(b, 10);
    // An untranslatable colour counts as black: the offset alone, held to the range.
    EXPECT_EQ(ixp.TranslateColorToRGB(Untranslatable, r, g, b, 40), -1);
    EXPECT_EQ(r, 40);
    EXPECT_EQ(g, 40);
    EXPECT_EQ(b, 40);
    // The simple form returns the offset colour itself and not -1 for an untranslatable input.
    EXPECT_EQ(ixp.TranslateColorToRGBSimple(Untranslatable, 40), qint32(gdi::RGB(40, 40, 40)));
    // Red 250 plus 10 is held at 255, while the other two components simply rise by 10.
    EXPECT_EQ(ixp.TranslateColorToRGBSimple(qint32(gdi::RGB(250, 5, 128)), 10), qint32(gdi::RGB(255, 15, 138)));
}

TEST(SchemeTables, ActiveCaptionRowsOfTheBlueScheme)
{
    const qint32 blue[] = {0xE75A00, 0xFF9439, 0xFF9429, 0xFF6B00, 0xF76300, 0xE75A00, 0xE75A00, 0xE75200,
                           0xE75200, 0xE75200, 0xE75200, 0xE75200, 0xE75200, 0xE75200, 0xE75200, 0xE75200,
                           0xE75200, 0xEF5A00, 0xEF5A00, 0xF75A00, 0xF76300, 0xFF6300, 0xFF6300, 0xFF6B00,
                           0xFF6B00, 0xFF6B00, 0xFF6300, 0xF76300, 0xE74200, 0xCE4200};
    IXP ixp;
    // Pre-filled with -1 so that any row InitActive left unwritten would show in the comparison.
    QList<qint32> rows(30, -1);
    // With no scheme given, the default scheme's thirty caption rows overwrite the list.
    ixp.InitActive(rows);
    EXPECT_EQ(rows, QList<qint32>(std::begin(blue), std::end(blue)));
}

TEST(SchemeTables, FirstAndLastCaptionRowsOfEveryScheme)
{
    struct Case {
        bool active;
        qint32 scheme, first, last;
    };
    IXP ixp;
    // Scheme 5 is expected to give the same first and last rows as scheme 2.
    for (const Case c : {Case{true, 1, 0x69A18B, 0x67A896}, Case{true, 2, 0x7E6666, 0x927777},
                         Case{true, 5, 0x7E6666, 0x927777}, Case{false, 0, 0xD27954, 0xDD9377},
                         Case{false, 1, 0xBCD9D6, 0xB7D0CC}, Case{false, 2, 0xC5BABA, 0xD9CBCC}}) {
        QList<qint32> rows;
        if (c.active)
            ixp.InitActive(rows, c.scheme);
        else
            ixp.InitDeactive(rows, c.scheme);
        ASSERT_EQ(rows.size(), 30); // a short list is lengthened
        EXPECT_EQ(rows.first(), c.first) << c.active << c.scheme;
        EXPECT_EQ(rows.last(), c.last) << c.active << c.scheme;
    }
}

TEST(SchemeTables, Edges)
{
    IXP ixp;
    QList<qint32> edge;
    ixp.InitEgdeLeft(edge);
    EXPECT_EQ(edge, (QList<qint32>{0xCE1800, 0xDE3108, 0xEF6B10, 0xDE5208}));
    // The same list is reused, so each call must replace its contents and not append to them.
    ixp.InitEgdeRight(edge);
    EXPECT_EQ(edge, (QList<qint32>{0xF74A00, 0xDE3900, 0xA51800, 0x8C1000}));
    ixp.InitEgdeLeft(edge, 2);
    // For scheme 2 the right edge is the left edge reversed, which is not so for the default
    // scheme.
    EXPECT_EQ(edge, (QList<qint32>{0x7E6666, 0xFDFCFB, 0xBBA9A8, 0x7E6666}));
    ixp.InitEgdeRight(edge, 2);
    EXPECT_EQ(edge, (QList<qint32>{0x7E6666, 0xBBA9A8, 0xFDFCFB, 0x7E6666}));
    QList<qint32> inactive;
    // A false third argument asks for the inactive edge, which must differ from the active one.
    ixp.InitEgdeLeft(inactive, 0, false);
    EXPECT_EQ(inactive.size(), 4);
    ixp.InitEgdeLeft(edge, 0, true);
    EXPECT_NE(inactive, edge);
}

TEST(SchemeTables, BarAndScrollBackground)
{
    IXP ixp;
    QList<QList<qint32>> bar;
    // Three rows of sixteen share their first, fifteenth and last entries and differ in the
    // second.
    ixp.InitBarColor(0, bar);
    ASSERT_EQ(bar.size(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(bar[i].size(), 16);
        EXPECT_EQ(bar[i][0], 0xFFFFFF);
        EXPECT_EQ(bar[i][14], 0xFFFFFF);
        EXPECT_EQ(bar[i][15], 0xD2B59F);
    }
    EXPECT_EQ(bar[0][1], 0xF5CAB7);
    EXPECT_EQ(bar[1][1], 0xFFCBA9);
    EXPECT_EQ(bar[2][1], 0xD49B83);

    QList<qint32> scroll;
    qint16 index = 0;
    // The scheme index is passed by reference, and the seventeen entries end with the same colour
    // at both ends.
    ixp.GetBackColorScroll(index, scroll);
    ASSERT_EQ(scroll.size(), 17);
    EXPECT_EQ(scroll[0], 0xE5EDEE);
    EXPECT_EQ(scroll[16], 0xE5EDEE);
    EXPECT_EQ(scroll[15], 0xFBFEFE);
    index = 3;
    ixp.GetBackColorScroll(index, scroll);
    EXPECT_EQ(scroll[0], 0xEEE6E5);
    EXPECT_EQ(scroll[16], 0xEEE6E5);
    EXPECT_EQ(scroll[15], 0xFEFBFB);
}

} // namespace
