/*
 * Tests StretchBlt in its two modes. In COLORONCOLOR mode on 8-bit DIBs it copies palette indices,
 * repeating pixels when enlarging and dropping them when shrinking. A negative width mirrors the
 * copy. On 24-bit DIBs it repeats B,G,R triples. In HALFTONE mode it averages all four channels of
 * the covered source pixels, alpha included. The last case checks that clsDIB::Stretch with no
 * source size uses the whole bitmap and leaves the target's stretch mode as it found it.
 */
#include "GdiTestSupport.h"

#include <zeltwerk2010/clsDIB.h>

#include <gtest/gtest.h>

using namespace gditest;

namespace {

// Raw bytes of one memory row, so indices or B,G,R triples are compared without any colour
// conversion.
QByteArray rowBytes(const Canvas& c, int y, int count) { return QByteArray(reinterpret_cast<char*>(c.row(y)), count); }

} // namespace

TEST(Stretch, ColorOnColorOn8BitDibsCopiesIndices)
{
    const std::vector<RGBQUAD> palette = {quad(0, 0, 0), quad(1, 1, 1), quad(2, 2, 2), quad(3, 3, 3)};
    Canvas source(2, 2, 8, true, palette);
    source.row(0)[0] = 0, source.row(0)[1] = 1, source.row(1)[0] = 2, source.row(1)[1] = 3;

    Canvas enlarged(4, 4, 8, true, palette);
    SetStretchBltMode(enlarged.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(enlarged.dc, 0, 0, 4, 4, source.dc, 0, 0, 2, 2, SRCCOPY));
    // Each source pixel becomes a 2x2 block, so rows 0 and 1 read 0,0,1,1 and rows 2 and 3 read
    // 2,2,3,3.
    EXPECT_EQ(rowBytes(enlarged, 0, 4), QByteArray("\x00\x00\x01\x01", 4));
    EXPECT_EQ(rowBytes(enlarged, 1, 4), QByteArray("\x00\x00\x01\x01", 4));
    EXPECT_EQ(rowBytes(enlarged, 3, 4), QByteArray("\x02\x02\x03\x03", 4));

    // shrinking keeps every other pixel, starting with the first
    Canvas small(1, 2, 8, true, palette);
    SetStretchBltMode(small.dc, COLORONCOLOR);
    // Shrinking 4x4 into 1x2 reads column 0 of rows 0 and 2, which hold indices 0 and 2.
    ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 1, 2, enlarged.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(small.row(0)[0], 0);
    EXPECT_EQ(small.row(1)[0], 2);

    // a negative width mirrors
    Canvas mirrored(2, 1, 8, true, palette);
    SetStretchBltMode(mirrored.dc, COLORONCOLOR);
    // Starting at x 1 with width -2, the copy covers columns 1 and 0 in reverse, so source 0,1
    // lands as 1,0.
    ASSERT_TRUE(StretchBlt(mirrored.dc, 1, 0, -2, 1, source.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(rowBytes(mirrored, 0, 2), QByteArray("\x01\x00", 2));
}

TEST(Stretch, ColorOnColorOn24BitDibs)
{
    Canvas source(3, 1, 24);
    SetPixel(source.dc, 0, 0, RGB(1, 2, 3));
    SetPixel(source.dc, 1, 0, RGB(4, 5, 6));
    SetPixel(source.dc, 2, 0, RGB(7, 8, 9));
    Canvas target(6, 2, 24);
    SetStretchBltMode(target.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 6, 2, source.dc, 0, 0, 3, 1, SRCCOPY));
    // Each colour appears twice, stored as B,G,R: RGB(1,2,3) is the bytes 03 02 01.
    const QByteArray expected("\x03\x02\x01\x03\x02\x01\x06\x05\x04\x06\x05\x04\x09\x08\x07\x09\x08\x07", 18);
    EXPECT_EQ(rowBytes(target, 0, 18), expected);
    EXPECT_EQ(rowBytes(target, 1, 18), expected);
}

TEST(Stretch, HalftoneAveragesTheCoveredPixels)
{
    Canvas source(2, 2, 32);
    source.setPixel32(0, 0, 0xFF000000);
    source.setPixel32(1, 0, 0xFF0000FF);
    source.setPixel32(0, 1, 0x0000FF00);
    source.setPixel32(1, 1, 0x00FFFF00);
    Canvas target(1, 1, 32);
    SetStretchBltMode(target.dc, HALFTONE);
    ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 2, 2, SRCCOPY));
    // B (0 + 255 + 0 + 0) / 4, G 2 * 255 / 4, R 255 / 4, A 2 * 255 / 4, rounded
    EXPECT_EQ(target.pixel32(0, 0), 0x80408040u);
}

TEST(Stretch, ClsDibStretchWithoutSourceWidthTakesTheWholeBitmap)
{
    clsDIB dib;
    ASSERT_TRUE(dib.Create(2, 1, clsDIB::bpp24));
    SetPixel(dib.hDC(), 0, 0, RGB(10, 0, 0));
    SetPixel(dib.hDC(), 1, 0, RGB(20, 0, 0));
    Canvas target(4, 1, 24);
    SetStretchBltMode(target.dc, HALFTONE);
    EXPECT_EQ(dib.Stretch(target.dc, 0, 0, 4, 1), 1);
    // At a ratio of 2, destination pixel 1 covers the second half of source pixel 0 and pixel 2
    // the first half of source pixel 1, so neither mixes the two colours.
    EXPECT_EQ(GetPixel(target.dc, 1, 0), RGB(10, 0, 0));
    EXPECT_EQ(GetPixel(target.dc, 2, 0), RGB(20, 0, 0));
    EXPECT_EQ(GetStretchBltMode(target.dc), HALFTONE); // restored after the call
}
