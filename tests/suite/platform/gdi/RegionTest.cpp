/*
 * Tests how regions are built and queried. regionFromRects packs rectangles behind an
 * RGNDATAHEADER for ExtCreateRegion, with a count that may differ from the rectangles supplied.
 * rectsOf reads a region back, first asking GetRegionData for the size and then for the data. The
 * tests check that rectangle lists become bands, with touching runs joined and empty rectangles
 * dropped. They also check that headers claiming too much are refused, each CombineRgn mode by
 * type and area, OffsetRgn, and that FillRgn paints only the covered pixels.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gditest;

namespace {

HRGN regionFromRects(const std::vector<RECT>& rects, quint32 declaredCount)
{
    // The block is sized from the rectangles actually given, not from declaredCount, so a larger
    // declaredCount claims data the block does not hold.
    std::vector<quint8> block(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER header;
    header.nCount = declaredCount;
    header.nRgnSize = quint32(rects.size() * sizeof(RECT));
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, quint32(block.size()), reinterpret_cast<const RGNDATA*>(block.data()));
}

std::vector<RECT> rectsOf(HRGN region)
{
    // A call with size 0 and no buffer returns the number of bytes needed.
    const quint32 size = GetRegionData(region, 0, nullptr);
    std::vector<quint8> block(size);
    auto* data = reinterpret_cast<RGNDATA*>(block.data());
    // A short or failed read gives an empty list rather than partial rectangles.
    if (GetRegionData(region, size, data) != size)
        return {};
    return std::vector<RECT>(data->Buffer, data->Buffer + data->rdh.nCount);
}

} // namespace

TEST(Region, RectangleListsAreMergedIntoBands)
{
    // two touching runs on one row, an overlapping rectangle below, an empty one
    const HRGN region = regionFromRects({{0, 0, 2, 1}, {2, 0, 4, 1}, {3, 1, 6, 3}, {4, 2, 5, 3}, {5, 5, 5, 9}}, 5);
    ASSERT_NE(region, 0);
    // The two runs on row 0 touch and merge, {4,2,5,3} lies inside {3,1,6,3} and disappears, and
    // the zero-width {5,5,5,9} is dropped.
    const std::vector<RECT> expected = {{0, 0, 4, 1}, {3, 1, 6, 3}};
    EXPECT_EQ(rectsOf(region), expected);
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_TRUE(box == (RECT{0, 0, 6, 3}));
    EXPECT_TRUE(PtInRegion(region, 3, 0));
    // Rows 1 and 2 cover only x 3 to 5, so (0,1) is outside.
    EXPECT_FALSE(PtInRegion(region, 0, 1));
    DeleteObject(region);
}

TEST(Region, RowRunsAsAnAlphaShapeProduces)
{
    // visible, visible, transparent, visible on each of two rows
    const HRGN region = regionFromRects({{0, 0, 2, 1}, {3, 0, 4, 1}, {0, 1, 2, 2}, {3, 1, 4, 2}}, 4);
    // Rows 0 and 1 have identical runs, so each run merges down into one rectangle two rows tall.
    const std::vector<RECT> expected = {{0, 0, 2, 2}, {3, 0, 4, 2}};
    EXPECT_EQ(rectsOf(region), expected);
    DeleteObject(region);
}

TEST(Region, RefusesHeadersThatClaimMoreThanTheyHold)
{
    // The header claims 2 rectangles while only one follows, and a null data block is refused as
    // well.
    EXPECT_EQ(regionFromRects({{0, 0, 1, 1}}, 2), 0);
    EXPECT_EQ(ExtCreateRegion(nullptr, 8, nullptr), 0);
}

TEST(Region, CombineAndOffset)
{
    const HRGN a = CreateRectRgn(0, 0, 4, 4);
    const HRGN b = CreateRectRgn(2, 2, 6, 6);
    const HRGN result = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int type;
        int area;
    };
    // a and b are 4x4 squares sharing a 2x2 corner: AND gives 4, OR 16 + 16 - 4 = 28, XOR 28 - 4 =
    // 24, DIFF 16 - 4 = 12, and COPY gives a's 16.
    for (const Case& c : {Case{RGN_AND, SIMPLEREGION, 4}, Case{RGN_OR, COMPLEXREGION, 28},
                          Case{RGN_XOR, COMPLEXREGION, 24}, Case{RGN_DIFF, COMPLEXREGION, 12},
                          Case{RGN_COPY, SIMPLEREGION, 16}}) {
        EXPECT_EQ(CombineRgn(result, a, b, c.mode), c.type) << c.mode;
        int area = 0;
        for (const RECT& r : rectsOf(result))
            area += (r.right - r.left) * (r.bottom - r.top);
        EXPECT_EQ(area, c.area) << c.mode;
    }
    // After the last case the result equals a, (0,0,4,4), so an offset of (10,-1) gives the box
    // (10,-1,14,3).
    EXPECT_EQ(OffsetRgn(result, 10, -1), SIMPLEREGION);
    RECT box;
    GetRgnBox(result, &box);
    EXPECT_TRUE(box == (RECT{10, -1, 14, 3}));
    // A mode value outside the ones above is refused with RGN_ERROR.
    EXPECT_EQ(CombineRgn(result, a, b, 9), RGN_ERROR);
    for (HRGN r : {a, b, result})
        EXPECT_TRUE(DeleteObject(r));
}

TEST(Region, FillRgnPaintsOnlyTheRegion)
{
    Canvas canvas(4, 1, 8, true, {quad(0, 0, 0), quad(255, 255, 255)});
    const HRGN region = regionFromRects({{1, 0, 2, 1}, {3, 0, 4, 1}}, 2);
    EXPECT_TRUE(FillRgn(canvas.dc, region, GetStockObject(WHITE_BRUSH)));
    // Only columns 1 and 3 become index 1, white; columns 0 and 2 keep index 0.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(canvas.row(0)), 4), QByteArray("\x00\x01\x00\x01", 4));
    DeleteObject(region);
}
