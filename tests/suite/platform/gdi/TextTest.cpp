/*
 * Tests text output on a 200x60 32-bit canvas, with the Text fixture selecting a bold 20-pixel
 * font. Box grows a half-open bounding box, and boxOf scans every pixel with GetPixel, so each
 * check compares the painted area with a measured extent. Opaque TextOutW must fill exactly the
 * reported extent from its reference point, and the alignment flags must shift that area.
 * DrawTextW must measure two lines with the mnemonic ampersand hidden, and clip single-line output
 * to its rectangle.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace gditest;

namespace {

struct Box {
    // Edges start inverted so the first add sets all four; a box that never grew keeps right below
    // left.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void add(int x, int y)
    {
        left = std::min(left, x), top = std::min(top, y);
        // right and bottom are exclusive: a single pixel at (7,5) gives the spans 7..8 and 5..6.
        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
    }
};

Box boxOf(HDC dc, int width, int height, COLORREF color)
{
    Box box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(dc, x, y) == color)
                box.add(x, y);
    return box;
}

const char16_t sample[] = u"Hello, Zelt!";
const int sampleLength = 12;

struct Text : ::testing::Test {
    Canvas canvas{200, 60, 32};
    // A negative height asks for a character height of 20 pixels, and weight 700 is bold.
    HFONT font = CreateFontW(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 3, 0, QStringLiteral("DejaVu Sans"));
    // Members are built in declaration order, so the canvas and font exist before this selection;
    // the destructor selects previous back before deleting the font.
    HGDIOBJ previous = SelectObject(canvas.dc, font);
    ~Text() override
    {
        SelectObject(canvas.dc, previous);
        DeleteObject(font);
    }
};

} // namespace

TEST_F(Text, OpaqueTextCoversExactlyTheExtentItReports)
{
    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, sample, sampleLength, &extent));
    EXPECT_GT(extent.cx, 40);
    EXPECT_GE(extent.cy, 20);

    fill(canvas.dc, 200, 60, RGB(255, 255, 255));
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    SetTextColor(canvas.dc, RGB(255, 0, 0));
    ASSERT_TRUE(TextOutW(canvas.dc, 7, 5, sample, sampleLength));
    Box changed;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (GetPixel(canvas.dc, x, y) != RGB(255, 255, 255))
                changed.add(x, y);
    EXPECT_EQ(changed.left, 7);
    EXPECT_EQ(changed.top, 5);
    // The opaque background fills the whole text cell, so the changed area must match the measured
    // extent exactly.
    EXPECT_EQ(changed.right - changed.left, extent.cx);
    EXPECT_EQ(changed.bottom - changed.top, extent.cy);
    const Box ink = boxOf(canvas.dc, 200, 60, RGB(255, 0, 0));
    // Red ink spanning more than half the width shows that glyphs were drawn, not only the
    // background.
    EXPECT_GT(ink.right - ink.left, extent.cx / 2); // the glyphs themselves are there
}

TEST_F(Text, AlignmentMovesTheTextAroundTheReferencePoint)
{
    SIZE extent;
    GetTextExtentPoint32W(canvas.dc, sample, sampleLength, &extent);
    SetBkColor(canvas.dc, RGB(0, 255, 0));
    struct Case {
        quint32 align;
        int left;
        int top;
    };
    // TA_RIGHT ends the text at x 100, and TA_CENTER | TA_BOTTOM centres it on 100 with its bottom
    // at 30; expected edges are clamped to 0 below, since boxOf sees only the canvas.
    for (const Case& c : {Case{TA_LEFT | TA_TOP, 100, 30}, Case{TA_RIGHT | TA_TOP, 100 - extent.cx, 30},
                          Case{TA_CENTER | TA_BOTTOM, 100 - extent.cx / 2, 30 - extent.cy}}) {
        fill(canvas.dc, 200, 60, RGB(255, 255, 255));
        SetTextAlign(canvas.dc, c.align);
        TextOutW(canvas.dc, 100, 30, sample, sampleLength);
        const Box box = boxOf(canvas.dc, 200, 60, RGB(0, 255, 0));
        EXPECT_EQ(box.left, std::max(0, c.left)) << c.align;
        EXPECT_EQ(box.top, std::max(0, c.top)) << c.align;
    }
}

TEST_F(Text, DrawTextMeasuresLinesAndClipsToItsRectangle)
{
    SIZE extent;
    GetTextExtentPoint32W(canvas.dc, u"Zelt", 4, &extent);
    RECT measure{0, 0, 0, 0};
    // The string holds two lines, and DT_CALCRECT only measures, returning the height of 2 *
    // extent.cy.
    EXPECT_EQ(DrawTextW(canvas.dc, u"Zelt\r\n&Zelt", -1, &measure, DT_CALCRECT), 2 * extent.cy);
    EXPECT_EQ(measure.right, extent.cx); // "&Z" shows as "Z"
    EXPECT_EQ(measure.bottom, 2 * extent.cy);

    fill(canvas.dc, 200, 60, RGB(255, 255, 255));
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(0, 0, 0));
    RECT clip{10, 10, 20, 50};
    // The rectangle is 10 pixels wide, far narrower than the sample, so the ink must stop at x 20.
    DrawTextW(canvas.dc, sample, sampleLength, &clip, DT_SINGLELINE | DT_VCENTER);
    const Box ink = boxOf(canvas.dc, 200, 60, RGB(0, 0, 0));
    EXPECT_GT(ink.right, ink.left);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 20);
}
