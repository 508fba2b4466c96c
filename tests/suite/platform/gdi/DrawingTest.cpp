/*
 * Checks basic drawing calls against exact pixel results. A line leaves out its end point but
 * still moves the current position there. FillRect takes either a brush or a system colour index
 * plus one, and clips to the bitmap. SetPixel reports the palette colour it actually stored.
 * OleTranslateColor resolves high-bit values to system colours. Stock objects stay usable after
 * DeleteObject. Each test builds its own Canvas and frees the pens and brushes it creates.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

using namespace gditest;

TEST(Drawing, LinesStopBeforeTheirEndPoint)
{
    Canvas canvas(5, 5, 8, true, {quad(0, 0, 0), quad(255, 255, 255)});
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    const HGDIOBJ previous = SelectObject(canvas.dc, pen);
    MoveToEx(canvas.dc, 0, 0, nullptr);
    ASSERT_TRUE(LineTo(canvas.dc, 4, 4));
    // The diagonal pixel (i,i) holds index 1, which is white, for i from 0 to 3, and index 0 at
    // (4,4), because LineTo stops before its end point.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(canvas.row(i)[i], i < 4 ? 1 : 0) << i;
    POINT position;
    // MoveToEx is used here only to read back the current position, which LineTo left at its end
    // point (4,4).
    MoveToEx(canvas.dc, 0, 0, &position);
    EXPECT_TRUE(position == (POINT{4, 4}));
    SelectObject(canvas.dc, previous);
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(Drawing, FillRectTakesBrushesAndSystemColourIndices)
{
    Canvas canvas(4, 2, 32);
    const RECT left{0, 0, 2, 2};
    // A brush value of colour index plus one stands for the system colour with that index, here
    // index 5.
    EXPECT_EQ(FillRect(canvas.dc, &left, HBRUSH(5 + 1)), 1); // window colour
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), GetSysColor(5));
    const RECT outside{3, -5, 10, 1};
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The rectangle reaches past the right and top edges, so only column 3 of row 0 is painted and
    // row 1 stays 0.
    EXPECT_EQ(FillRect(canvas.dc, &outside, brush), 1);
    EXPECT_EQ(canvas.pixel32(3, 0), 0x00010203u);
    EXPECT_EQ(canvas.pixel32(3, 1), 0u);
    DeleteObject(brush);
}

TEST(Drawing, SetPixelAnswersTheColourActuallySet)
{
    Canvas canvas(2, 2, 8, true, {quad(0, 0, 0), quad(200, 0, 0)});
    // The palette holds only black and (200,0,0), so the pixel stores index 1 and the call returns
    // that entry's colour rather than the requested one.
    EXPECT_EQ(SetPixel(canvas.dc, 1, 1, RGB(250, 10, 10)), RGB(200, 0, 0));
    EXPECT_EQ(canvas.row(1)[1], 1);
    EXPECT_EQ(SetPixel(canvas.dc, 2, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc, -1, 0), CLR_INVALID);
}

TEST(Drawing, OleColoursResolveSystemIndices)
{
    COLORREF color = 0;
    EXPECT_EQ(OleTranslateColor(0x80000005, 0, &color), S_OK);
    EXPECT_EQ(color, GetSysColor(5));
    EXPECT_EQ(OleTranslateColor(0x00123456, 0, &color), S_OK);
    EXPECT_EQ(color, 0x123456u);
    // Both values are refused: the first sets the high bit with an index the call rejects, and the
    // second has 0x01 in its high byte.
    EXPECT_EQ(OleTranslateColor(0x80000040, 0, &color), E_INVALIDARG);
    EXPECT_EQ(OleTranslateColor(0x01000003, 0, &color), E_INVALIDARG);
    EXPECT_EQ(GetSysColor(99), 0u);
}

TEST(Drawing, StockObjectsSurviveDeletion)
{
    const HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    EXPECT_EQ(GetObjectType(white), OBJ_BRUSH);
    // Deleting a stock object reports success, yet the handle still answers GetObject with white
    // below.
    EXPECT_TRUE(DeleteObject(white));
    LOGBRUSH log;
    ASSERT_EQ(GetObject(white, sizeof log, &log), int(sizeof log));
    EXPECT_EQ(log.lbColor, 0xFFFFFFu);
    const HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    EXPECT_TRUE(DeleteDC(dc));
}
