/*
 * Tests moving pixels between DIB memory and GDI bitmaps: CreateDIBitmap with GetDIBits,
 * SetDIBitsToDevice, colour tables, the QImage bridge, and headers CreateDIBSection refuses.
 * SmallDib is the shared 2 x 2 indexed source.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

using namespace gditest;

namespace {

// A 2 x 2 8-bit bottom-up DIB: bottom row indices 0, 1, top row 2, 3.
struct SmallDib {
    BITMAPINFO info{};
    // Each scan line is two index bytes padded to four.
    quint8 bits[8] = {0, 1, 0, 0, 2, 3, 0, 0};
    SmallDib()
    {
        info.bmiHeader.biWidth = 2;
        info.bmiHeader.biHeight = 2;
        info.bmiHeader.biBitCount = 8;
        info.bmiHeader.biClrUsed = 4;
        // quad takes red, green, blue, so index 1 is red, 2 green, 3 blue.
        info.bmiColors[0] = quad(0, 0, 0);
        info.bmiColors[1] = quad(255, 0, 0);
        info.bmiColors[2] = quad(0, 255, 0);
        info.bmiColors[3] = quad(0, 0, 255);
    }
};

} // namespace

TEST(DibTransfer, DeviceBitmapFromADibReadsBackAs32BitRows)
{
    const SmallDib dib;
    const HDC screen = GetDC(0);
    const HBITMAP bitmap = CreateDIBitmap(screen, &dib.info.bmiHeader, CBM_INIT, dib.bits, &dib.info, DIB_RGB_COLORS);
    ASSERT_NE(bitmap, 0);

    BITMAPINFO query{};
    // A null bits pointer with a zeroed header only fills in the format, reported here as 32 bits.
    ASSERT_NE(GetDIBits(screen, bitmap, 0, 0, nullptr, &query, DIB_RGB_COLORS), 0);
    EXPECT_EQ(query.bmiHeader.biWidth, 2);
    EXPECT_EQ(query.bmiHeader.biHeight, 2);
    EXPECT_EQ(query.bmiHeader.biBitCount, 32);

    BITMAPINFO wanted{};
    wanted.bmiHeader.biWidth = 2;
    wanted.bmiHeader.biHeight = 2; // bottom-up
    wanted.bmiHeader.biBitCount = 32;
    quint32 pixels[4] = {};
    // Bottom-up output gives the bottom row first, black then red, then green and blue; four
    // 4-byte pixels make biSizeImage 16.
    ASSERT_EQ(GetDIBits(screen, bitmap, 0, 2, pixels, &wanted, DIB_RGB_COLORS), 2);
    EXPECT_EQ(pixels[0], 0x00000000u);
    EXPECT_EQ(pixels[1], 0x00FF0000u);
    EXPECT_EQ(pixels[2], 0x0000FF00u);
    EXPECT_EQ(pixels[3], 0x000000FFu);
    EXPECT_EQ(wanted.bmiHeader.biSizeImage, 16u);

    // top-down output, only the top scan line of the bitmap
    wanted.bmiHeader.biHeight = -2;
    quint32 topRow[2] = {};
    ASSERT_EQ(GetDIBits(screen, bitmap, 0, 1, topRow, &wanted, DIB_RGB_COLORS), 1);
    EXPECT_EQ(topRow[0], 0x0000FF00u);

    DeleteObject(bitmap);
    ReleaseDC(0, screen);
}

TEST(DibTransfer, SetDIBitsToDeviceCountsSourceRowsFromTheBottom)
{
    const SmallDib dib;
    Canvas target(3, 3, 24);
    // the whole DIB at (1, 1)
    EXPECT_EQ(SetDIBitsToDevice(target.dc, 1, 1, 2, 2, 0, 0, 0, 2, dib.bits, &dib.info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(target.dc, 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(target.dc, 2, 2), RGB(255, 0, 0));

    // the lower row alone: ySrc 0 with height 1 is the bottom scan line
    fill(target.dc, 3, 3, RGB(9, 9, 9));
    // Only (0, 0) and (1, 0) are drawn, black and red; (0, 1) keeps the fill, and the call answers
    // 1.
    EXPECT_EQ(SetDIBitsToDevice(target.dc, 0, 0, 2, 1, 0, 0, 0, 2, dib.bits, &dib.info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(GetPixel(target.dc, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target.dc, 0, 1), RGB(9, 9, 9));
}

TEST(DibTransfer, ColourTablesOfIndexedSections)
{
    Canvas canvas(2, 1, 4);
    RGBQUAD table[16];
    EXPECT_EQ(GetDIBColorTable(canvas.dc, 0, 16, table), 16u);
    EXPECT_EQ(table[15].rgbRed, 0); // all black at creation
    const RGBQUAD red = quad(255, 0, 0);
    EXPECT_EQ(SetDIBColorTable(canvas.dc, 15, 4, &red), 1u); // only one entry left from 15
    // 0xF0 puts index 15 in pixel 0, the high nibble, so the new red entry shows at once.
    canvas.row(0)[0] = 0xF0;
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(255, 0, 0));

    Canvas direct(1, 1, 24);
    // A 24-bit section has no colour table.
    EXPECT_EQ(GetDIBColorTable(direct.dc, 0, 1, table), 0u);
}

TEST(DibTransfer, QtImageBridgeKeepsBytes)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x80112233);
    image.setPixel(1, 0, 0xFF445566);
    const HBITMAP bitmap = CreateBitmapFromImage(image);
    ASSERT_NE(bitmap, 0);
    const QImage back = ImageFromBitmap(bitmap);
    // Alpha 0x80 comes back unchanged along with the colour bytes.
    EXPECT_EQ(back.pixel(0, 0), 0x80112233u);
    EXPECT_EQ(back.pixel(1, 0), 0xFF445566u);
    DeleteObject(bitmap);
}

TEST(DibTransfer, RefusesMalformedHeaders)
{
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    // bits starts as a non-null marker, so the loop shows each refusal writes null to it.
    void* bits = reinterpret_cast<void*>(1);
    for (int bitCount : {0, 2, 7, 64}) {
        info.bmiHeader.biBitCount = quint16(bitCount);
        EXPECT_EQ(CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0), 0) << bitCount;
        EXPECT_EQ(bits, nullptr);
    }
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biWidth = 0x10000;
    info.bmiHeader.biHeight = 0x10000; // 16 GiB
    // 65536 * 65536 pixels of 4 bytes is 2^34 bytes.
    EXPECT_EQ(CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0), 0);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biCompression = 1; // run-length coding is not for sections
    EXPECT_EQ(CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0), 0);
}
