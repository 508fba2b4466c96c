/*
 * Checks the layer's gradient painter against a rule computed here on its own, where
 * `rampComponent` gives one colour component and `referencePixel` picks the ramp length and
 * position for each direction. The parameterised test paints onto a surface with a margin on every
 * side and compares every pixel, so both the colours and the clipping to the rectangle are
 * covered. A second test checks the same rule byte for byte against a 32-bit DIB copied through
 * the layer onto 32-, 24- and 16-bit surfaces. The remaining tests cover single-entry averaging,
 * diagonal end points, default arguments, scheme colours, the side-menu entry point, and inputs
 * that must draw nothing.
 */
#include "DcFixture.h"

#include <zeltwerk2010/IXP.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace gdi = zw::gdi;
using gdi::COLORREF;

// The ramp rule stated on its own: entry i of U + 1 has c1 + trunc(dc * i / U)
// per component; a single entry is half of each colour added.
int rampComponent(int c1, int c2, long long i, long long u)
{
    // Each component is halved before adding, so the low bit of both is lost: 1 and 1 give 0 + 0 =
    // 0, not 1.
    if (u == 0)
        return c1 / 2 + c2 / 2;
    // Truncation goes toward zero, so a falling ramp also keeps its values near c1. For example,
    // 255 to 0 over u = 2 at i = 1 gives 255 + trunc(-127.5) = 128.
    return c1 + int(std::trunc(double(c2 - c1) * double(i) / double(u)));
}

// The expected colour at screen column x, row y (from the top) of a w x h gradient.
COLORREF referencePixel(int direction, int w, int h, int x, int y, COLORREF c1, COLORREF c2)
{
    // Direction 0 ramps across columns and 1 down rows. Direction 2 runs diagonally from the top
    // left, and every other value runs diagonally upward from the bottom left.
    long long u = 0, i = 0;
    if (direction == 0) {
        u = w - 1;
        i = x;
    } else if (direction == 1) {
        u = h - 1;
        i = y;
    } else if (direction == 2) {
        u = w + h - 2;
        i = y + x;
    } else {
        u = w + h - 2;
        // Rows are counted from the bottom here. For w = 7 and h = 4, u is 9: the bottom-left
        // pixel (0, 3) has i = 0 and gets c1, and the top-right pixel (6, 0) has i = 3 + 6 = 9 and
        // gets c2.
        i = (h - 1 - y) + x;
    }
    return gdi::RGB(rampComponent(gdi::GetRValue(c1), gdi::GetRValue(c2), i, u),
                    rampComponent(gdi::GetGValue(c1), gdi::GetGValue(c2), i, u),
                    rampComponent(gdi::GetBValue(c1), gdi::GetBValue(c2), i, u));
}

// One parameter set: the direction, the rectangle size, and the start and end colours.
struct GradientCase {
    int direction, width, height;
    COLORREF c1, c2;
};

class GradientRamp : public ::testing::TestWithParam<GradientCase> {};

TEST_P(GradientRamp, EveryPixelFollowsTheRampAndNothingOutsideIsTouched)
{
    const GradientCase g = GetParam();
    // The rectangle sits 3 columns and 2 rows in from the origin, with 2 more on the right and
    // bottom, so a stray write on any side shows up as a non-background pixel.
    constexpr int X = 3, Y = 2, Margin = 2;
    TestDc surface(X + g.width + Margin, Y + g.height + Margin);
    IXP ixp;
    ixp.XPaintGradient(surface.dc(), X, Y, g.width, g.height, qint32(g.c1), qint32(g.c2), g.direction);
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            // Positions inside the rectangle are compared in rectangle coordinates; every other
            // pixel must still be the fixture's background.
            const bool inside = x >= X && x < X + g.width && y >= Y && y < Y + g.height;
            const COLORREF expected =
                inside ? referencePixel(g.direction, g.width, g.height, x - X, y - Y, g.c1, g.c2) : TestDc::Background;
            // ASSERT_EQ ends the test at the first wrong pixel instead of reporting every pixel
            // after it.
            ASSERT_EQ(surface.pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

// Odd and even sizes, single rows and columns, falling and rising components,
// and direction numbers beyond 2 (all diagonal upward); rows wide enough for
// whole vector stores at every alignment, and ramps long enough to carry
// remainders over many entries.
INSTANTIATE_TEST_SUITE_P(
    AllDirections, GradientRamp,
    ::testing::Values(GradientCase{0, 7, 3, 0x000000, 0xFFFFFF}, GradientCase{0, 8, 4, 0xFF8001, 0x0040FE},
                      GradientCase{0, 1, 5, 0x102030, 0xF0E0D1}, GradientCase{0, 300, 2, 0xFF0000, 0x0000FF},
                      GradientCase{1, 5, 9, 0x000000, 0xFFFFFF}, GradientCase{1, 4, 10, 0x7F7F7F, 0x808080},
                      GradientCase{1, 3, 1, 0x0A0B0C, 0xF1F2F3}, GradientCase{2, 5, 5, 0x0000FF, 0xFF0000},
                      GradientCase{2, 6, 3, 0x123456, 0xFEDCBA}, GradientCase{2, 1, 1, 0x010101, 0x030303},
                      GradientCase{3, 7, 4, 0x00FF00, 0xFF00FF}, GradientCase{3, 4, 7, 0xFFFFFF, 0x000000},
                      GradientCase{9, 2, 2, 0x203040, 0x405060}, GradientCase{-1, 1, 6, 0x000000, 0xFEFEFE},
                      GradientCase{1, 77, 40, 0xFF0000, 0x01FE80}, GradientCase{1, 64, 700, 0x10F0FF, 0xF00A00},
                      GradientCase{0, 1000, 2, 0x03FE7F, 0xFE0180}, GradientCase{2, 150, 90, 0xC80A1E, 0x05FA5A}));

// The same pixels, byte for byte, as the layer's own copy of a bottom-up
// 32-bit DIB built by the rule, on surfaces of every layout, also where the
// gradient reaches past the surface's edges.
TEST(Gradient, SameBytesAsCopyingTheRuleThroughTheLayer)
{
    // A negative x or y makes the gradient start off the surface. bitCount and topDown choose the
    // surface's pixel layout.
    struct Case {
        int bitCount;
        bool topDown;
        int x, y, width, height, direction;
    };
    constexpr COLORREF c1 = 0x20F0A0, c2 = 0xA01050;
    // The first case spans columns -3..11 and rows -2..6 of a 10 x 8 surface, so it overhangs the
    // left, top and right edges.
    for (const Case c : {Case{32, true, -3, -2, 15, 9, 2}, Case{32, false, 4, 5, 9, 7, 3}, Case{32, false, -1, 3, 20, 4, 0},
                         Case{24, true, 2, -4, 7, 12, 1}, Case{24, false, -2, 1, 13, 6, 2},
                         Case{16, true, 1, 1, 5, 5, 3}}) {
        // Two identical surfaces: one gets the painter's output and the other gets the rule copied
        // in as a DIB.
        TestDc ours(10, 8, c.bitCount, c.topDown), reference(10, 8, c.bitCount, c.topDown);
        IXP ixp;
        ixp.XPaintGradient(ours.dc(), c.x, c.y, c.width, c.height, qint32(c1), qint32(c2), c.direction);
        // Row y from the top is stored at index height - 1 - y because the DIB header below has a
        // positive height, which means bottom-up. With height 9, row 0 lands in storage row 8.
        std::vector<quint32> rows(size_t(c.width) * size_t(c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const COLORREF rgb = referencePixel(c.direction, c.width, c.height, x, y, c1, c2);
                // Repacks the colour with red in bits 16–23 and blue in the low byte, the layout
                // of a 32-bit DIB pixel.
                rows[size_t(c.height - 1 - y) * size_t(c.width) + size_t(x)] =
                    quint32(gdi::GetRValue(rgb)) << 16 | quint32(gdi::GetGValue(rgb)) << 8 | quint32(gdi::GetBValue(rgb));
            }
        gdi::BITMAPINFO info;
        info.bmiHeader.biWidth = c.width;
        info.bmiHeader.biHeight = c.height;
        info.bmiHeader.biBitCount = 32;
        gdi::SetDIBitsToDevice(reference.dc(), c.x, c.y, quint32(c.width), quint32(c.height), 0, 0, 0,
                               unsigned(c.height), rows.data(), &info, gdi::DIB_RGB_COLORS);
        // The whole images are compared, so off-surface parts and the pixels around the rectangle
        // must match as well.
        EXPECT_EQ(ours.image(), reference.image()) << c.bitCount << " " << c.topDown << " " << c.direction;
    }
}

TEST(Gradient, WidthOneHorizontalIsTheAverageColumn)
{
    TestDc surface(1, 4);
    IXP ixp;
    // With width 1 the horizontal ramp has a single entry: 11/2 + 20/2 = 15, 100/2 + 51/2 = 75 and
    // 255/2 + 0/2 = 127.
    ixp.XPaintGradient(surface.dc(), 0, 0, 1, 4, qint32(gdi::RGB(11, 100, 255)), qint32(gdi::RGB(20, 51, 0)), 0);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(surface.pixel(0, y), gdi::RGB(5 + 10, 50 + 25, 127 + 0));
}

TEST(Gradient, DiagonalSquareRunsFromTopLeftToBottomRight)
{
    TestDc surface(6, 6);
    IXP ixp;
    // In a 6 x 6 diagonal, u = 10, so the top left (i = 0) is exactly c1 and the bottom right (i =
    // 10) is exactly c2.
    ixp.XPaintGradient(surface.dc(), 0, 0, 6, 6, qint32(gdi::RGB(200, 10, 30)), qint32(gdi::RGB(5, 250, 90)), 2);
    EXPECT_EQ(surface.pixel(0, 0), gdi::RGB(200, 10, 30));
    EXPECT_EQ(surface.pixel(5, 5), gdi::RGB(5, 250, 90));
}

TEST(Gradient, DefaultsGoFromBlackAtTheTopToWhite)
{
    TestDc surface(2, 3);
    IXP ixp;
    // The defaults are expected to give a vertical ramp from black to white. The middle row of
    // three has i = 1, u = 2: 255 / 2 = 127.5, which truncates to 127.
    ixp.XPaintGradient(surface.dc(), 0, 0, 2, 3);
    EXPECT_EQ(surface.pixel(1, 0), 0x000000u);
    EXPECT_EQ(surface.pixel(1, 1), gdi::RGB(127, 127, 127));
    EXPECT_EQ(surface.pixel(1, 2), 0xFFFFFFu);
}

TEST(Gradient, MyGradientXDefaultsAreWhiteOverTheBlueSchemeColour)
{
    TestDc surface(4, 10);
    IXP ixp;
    // The default call puts white in the top row and the blue scheme colour in the bottom row.
    ixp.DrawMyGradientX(surface.dc(), 0, 0, 4, 10);
    EXPECT_EQ(surface.pixel(2, 0), 0xFFFFFFu);
    EXPECT_EQ(surface.pixel(2, 9), gdi::RGB(151, 199, 240));
}

TEST(Gradient, MyGradientXSchemesAndOrder)
{
    struct Case {
        qint32 scheme;
        COLORREF light;
    };
    // Scheme 7 is expected to give the same light colour as scheme 2.
    for (const Case c : {Case{1, gdi::RGB(170, 184, 131)}, Case{2, gdi::RGB(178, 180, 191)},
                         Case{7, gdi::RGB(178, 180, 191)}}) {
        TestDc surface(5, 2);
        IXP ixp;
        // With the final argument false, the test expects the light colour in column 0 and white
        // in column 4.
        ixp.DrawMyGradientX(surface.dc(), 0, 0, 5, 2, c.scheme, 0, false);
        EXPECT_EQ(surface.pixel(0, 1), c.light) << c.scheme;
        EXPECT_EQ(surface.pixel(4, 1), 0xFFFFFFu) << c.scheme;
    }
}

TEST(Gradient, SideMenuTakesTheCornerAsASize)
{
    TestDc reference(12, 12), sideMenu(12, 12);
    IXP ixp;
    // Both calls get the same arguments, and the images must match, so the side-menu call treats 7
    // and 5 as width and height.
    ixp.XPaintGradient(reference.dc(), 2, 3, 7, 5, 0x3366CC, 0xCC6633, 0);
    ixp.DrawGrdSideMenu(sideMenu.dc(), 2, 3, 7, 5, 0x3366CC, 0xCC6633, 0);
    EXPECT_EQ(sideMenu.image(), reference.image());
}

TEST(Gradient, EmptyOrHugeSizesAndBadDcsDrawNothingAndNeverFail)
{
    TestDc surface(4, 4);
    const QImage before = surface.image();
    IXP ixp;
    // Zero width, negative height, and 100000 x 100000 (10^10 pixels, beyond a 32-bit count) must
    // each leave the surface unchanged.
    ixp.XPaintGradient(surface.dc(), 0, 0, 0, 4, 0, 0xFFFFFF, 1);
    ixp.XPaintGradient(surface.dc(), 0, 0, 4, -3, 0, 0xFFFFFF, 2);
    ixp.XPaintGradient(surface.dc(), 0, 0, 100000, 100000, 0, 0xFFFFFF, 2);
    EXPECT_EQ(surface.image(), before);
    // Passing DC 0 or an arbitrary number only has to return without failing. There is nothing to
    // compare afterwards.
    ixp.XPaintGradient(0, 0, 0, 10, 10);
    ixp.XPaintGradient(987654, 0, 0, 10, 10);
    ixp.DrawMyGradientX(0, 0, 0, 10, 10);
}

} // namespace
