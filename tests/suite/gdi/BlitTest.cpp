/*
 * Tests that a 32-bit canvas is a DIB section with a 12-byte row stride for 3 pixels and the
 * canvas's own bits pointer, and that a SRCCOPY BitBlt copies the alpha byte along with the
 * colour.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

using namespace gditest;

TEST(Blit, DibSectionLayoutAndSrcCopyKeepAllFourBytes)
{
    Canvas source(3, 2, 32);
    Canvas target(3, 2, 32);
    ASSERT_NE(source.bitmap, 0);
    DIBSECTION ds;
    ASSERT_EQ(GetObject(source.bitmap, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBits, source.bits);
    // A negative biHeight marks the section as top-down, with row 0 first in memory.
    EXPECT_EQ(ds.dsBmih.biHeight, -2);

    source.setPixel32(0, 0, 0x80102030);
    source.setPixel32(2, 1, 0xFF0000FF);
    EXPECT_TRUE(BitBlt(target.dc, 0, 0, 3, 2, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(target.pixel32(0, 0), 0x80102030u);
    EXPECT_EQ(target.pixel32(2, 1), 0xFF0000FFu);

    // a selected bitmap cannot be deleted, nor selected into a second DC
    EXPECT_FALSE(DeleteObject(source.bitmap));
    const HDC other = CreateCompatibleDC(0);
    EXPECT_EQ(SelectObject(other, source.bitmap), 0);
    DeleteDC(other);
}
