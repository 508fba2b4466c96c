/*
 * Tests BitBlt and its relatives on Canvas DIB sections from 1 to 32 bits: memory layout, raster
 * operations, depth and palette conversion, clipping, and the monochrome colour rules. Pixels are
 * read back through pixel32, row or GetPixel.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gditest;

TEST(Blit, DibSectionLayoutAndSrcCopyKeepAllFourBytes)
{
    Canvas source(3, 2, 32);
    Canvas target(3, 2, 32);
    ASSERT_NE(source.bitmap, 0);
    DIBSECTION ds;
    ASSERT_EQ(GetObject(source.bitmap, sizeof ds, &ds), int(sizeof ds));
    // Three 4-byte pixels make a 12-byte row. The section's bits are the Canvas buffer, and the
    // negative height shows a default Canvas is top-down.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBits, source.bits);
    EXPECT_EQ(ds.dsBmih.biHeight, -2);

    source.setPixel32(0, 0, 0x80102030);
    source.setPixel32(2, 1, 0xFF0000FF);
    // SRCCOPY moves the alpha byte too, so 0x80 survives.
    EXPECT_TRUE(BitBlt(target.dc, 0, 0, 3, 2, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(target.pixel32(0, 0), 0x80102030u);
    EXPECT_EQ(target.pixel32(2, 1), 0xFF0000FFu);

    // a selected bitmap cannot be deleted, nor selected into a second DC
    EXPECT_FALSE(DeleteObject(source.bitmap));
    const HDC other = CreateCompatibleDC(0);
    EXPECT_EQ(SelectObject(other, source.bitmap), 0);
    DeleteDC(other);
}

TEST(Blit, BottomUpRowsAreStoredLastRowFirst)
{
    // false asks for bottom-up: two 3-byte pixels are 6 bytes, padded to an 8-byte stride, and
    // picture row 0 is last in memory.
    Canvas canvas(2, 3, 24, false);
    SetPixel(canvas.dc, 1, 0, RGB(1, 2, 3)); // top row of the picture
    // This points past pixel 0's three bytes; each pixel is stored B, G, R.
    const quint8* lastInMemory = canvas.row(2) + 3;
    EXPECT_EQ(lastInMemory[0], 3);
    EXPECT_EQ(lastInMemory[1], 2);
    EXPECT_EQ(lastInMemory[2], 1);
    EXPECT_EQ(canvas.stride, 8);
}

// The sprite technique: a mask ANDed in, then the image ORed over it.
TEST(Blit, SrcAndThenSrcPaintDrawsThroughA1BitMask)
{
    Canvas background(4, 1, 32);
    fill(background.dc, 4, 1, RGB(10, 20, 30));
    Canvas mask(4, 1, 1, true, {quad(0, 0, 0), quad(255, 255, 255)});
    // Pixel 0 sits in the highest bit. Set bits take entry 1, white, which AND leaves alone; clear
    // bits take black, which zeroes the background.
    mask.row(0)[0] = 0b1010'0000; // pixels 0 and 2 are transparent
    Canvas sprite(4, 1, 32);
    sprite.setPixel32(1, 0, 0x00C08040);
    sprite.setPixel32(3, 0, 0x00010203);

    ASSERT_TRUE(BitBlt(background.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND));
    // RGB(10, 20, 30) reads as 0x000A141E: red in bits 16 to 23, blue in the low byte.
    EXPECT_EQ(background.pixel32(0, 0), 0x000A141Eu);
    EXPECT_EQ(background.pixel32(1, 0), 0u);
    // ORing adds nothing where the sprite is zero, and it fills the zeroed pixels 1 and 3 with the
    // sprite.
    ASSERT_TRUE(BitBlt(background.dc, 0, 0, 4, 1, sprite.dc, 0, 0, SRCPAINT));
    EXPECT_EQ(background.pixel32(0, 0), 0x000A141Eu);
    EXPECT_EQ(background.pixel32(1, 0), 0x00C08040u);
    EXPECT_EQ(background.pixel32(2, 0), 0x000A141Eu);
    EXPECT_EQ(background.pixel32(3, 0), 0x00010203u);
}

TEST(Blit, MonochromeDeviceBitmapsTranslateThroughTheDcColours)
{
    // colour to monochrome: the source DC's background colour becomes 1
    Canvas colour(3, 1, 24);
    SetPixel(colour.dc, 0, 0, RGB(255, 0, 255));
    SetPixel(colour.dc, 1, 0, RGB(0, 0, 0));
    SetPixel(colour.dc, 2, 0, RGB(255, 255, 255));
    SetBkColor(colour.dc, RGB(255, 0, 255));
    const HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
    const HDC monoDc = CreateCompatibleDC(0);
    const HGDIOBJ previous = SelectObject(monoDc, mono);
    ASSERT_TRUE(BitBlt(monoDc, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY));
    // Only magenta matches the background colour, so pixel 0 alone becomes white; black and white
    // both become 0.
    EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(monoDc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(monoDc, 2, 0), RGB(0, 0, 0));

    // monochrome to colour: 0 takes the text colour, 1 the background colour
    Canvas target(3, 1, 32);
    SetTextColor(target.dc, RGB(1, 2, 3));
    SetBkColor(target.dc, RGB(4, 5, 6));
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 3, 1, monoDc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(target.dc, 0, 0), RGB(4, 5, 6));
    EXPECT_EQ(GetPixel(target.dc, 1, 0), RGB(1, 2, 3));

    // The bitmap is selected out first because DeleteObject fails on a selected bitmap, as the
    // first test shows.
    SelectObject(monoDc, previous);
    DeleteDC(monoDc);
    EXPECT_TRUE(DeleteObject(mono));
}

TEST(Blit, RasterOperationsFollowTheirBooleanFormulas)
{
    const quint32 p = 0x00336699; // the brush, as stored in a 32-bit pixel
    const quint32 s = 0xA5C3F00F;
    const quint32 d = 0x5A3C0FF0;
    struct Case {
        quint32 rop;
        quint32 expected;
    };
    // Each ROP works bitwise on all 32 bits, alpha byte included, so WHITENESS gives 0xFFFFFFFF
    // and PATCOPY copies the brush's zero alpha.
    const Case cases[] = {
        {SRCCOPY, s},           {SRCAND, s & d},          {SRCPAINT, s | d},      {SRCINVERT, s ^ d},
        {SRCERASE, s & ~d},     {NOTSRCCOPY, ~s},         {NOTSRCERASE, ~(s | d)}, {MERGECOPY, p & s},
        {MERGEPAINT, ~s | d},   {PATCOPY, p},             {PATPAINT, p | ~s | d}, {PATINVERT, p ^ d},
        {DSTINVERT, ~d},        {BLACKNESS, 0},           {WHITENESS, ~0u},
        {0x00B8074A, ((d ^ p) & s) ^ p}, // PSDPxax, evaluated from its truth table
    };
    Canvas source(1, 1, 32);
    source.setPixel32(0, 0, s);
    Canvas target(1, 1, 32);
    const HBRUSH brush = CreateSolidBrush(RGB(0x33, 0x66, 0x99) & 0xFFFFFF);
    // RGB(0x33, 0x66, 0x99) is stored as B 0x99, G 0x66, R 0x33
    const HGDIOBJ previous = SelectObject(target.dc, brush);
    for (const Case& c : cases) {
        target.setPixel32(0, 0, d);
        ASSERT_TRUE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, c.rop)) << std::hex << c.rop;
        EXPECT_EQ(target.pixel32(0, 0), c.expected) << std::hex << c.rop;
    }
    SelectObject(target.dc, previous);
    DeleteObject(brush);
}

TEST(Blit, OverlappingCopyWithinOneBitmap)
{
    Canvas canvas(4, 1, 8);
    for (int i = 0; i < 4; ++i)
        canvas.row(0)[i] = quint8(i + 1);
    // 1, 1, 2, 3 shows the overlapping copy reads the source as it was before writing; copying
    // forward over its own output would give 1, 1, 1, 1.
    ASSERT_TRUE(BitBlt(canvas.dc, 1, 0, 3, 1, canvas.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(canvas.row(0)), 4), QByteArray("\x01\x01\x02\x03", 4));
}

TEST(Blit, ConversionBetweenDepths)
{
    const std::vector<RGBQUAD> palette = {quad(0, 0, 0), quad(255, 0, 0), quad(0, 255, 0), quad(10, 20, 30)};
    Canvas indexed(4, 1, 8, true, palette);
    for (int i = 0; i < 4; ++i)
        indexed.row(0)[i] = quint8(3 - i);

    Canvas direct(4, 1, 24);
    // Indices 3, 2, 1, 0 expand to their colours stored B, G, R: (10, 20, 30) becomes 1E 14 0A,
    // then come green, red and black.
    ASSERT_TRUE(BitBlt(direct.dc, 0, 0, 4, 1, indexed.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(direct.row(0)), 12),
              QByteArray("\x1E\x14\x0A\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 12));

    // back to indices through the nearest colour of the target's table
    Canvas again(4, 1, 4, true, {quad(0, 0, 0), quad(12, 18, 30), quad(0, 250, 0), quad(250, 0, 0)});
    ASSERT_TRUE(BitBlt(again.dc, 0, 0, 4, 1, direct.dc, 0, 0, SRCCOPY));
    // (10, 20, 30) is nearest index 1 and green is nearest index 2, packed high nibble first as
    // 0x12; red is index 3 and black 0, giving 0x30.
    EXPECT_EQ(again.row(0)[0], 0x12);
    EXPECT_EQ(again.row(0)[1], 0x30);

    // 16 bits: five bits a channel, widened by repeating the high bits
    Canvas high(1, 1, 16);
    SetPixel(high.dc, 0, 0, RGB(255, 128, 8));
    // 5-5-5 keeps each channel's top five bits: 255 is 31, 128 is 16, 8 is 1.
    EXPECT_EQ(high.row(0)[0] | high.row(0)[1] << 8, (31 << 10) | (16 << 5) | 1);
    // Widening repeats the high bits: 16 is 10000, widened to 10000100 = 132.
    EXPECT_EQ(GetPixel(high.dc, 0, 0), RGB(255, 132, 8));
}

TEST(Blit, RectanglesAreClippedAndAbsurdOnesRefused)
{
    Canvas source(2, 2, 32);
    source.setPixel32(0, 0, 0x11111111);
    source.setPixel32(1, 1, 0x22222222);
    Canvas target(2, 2, 32);
    // half outside on both sides: only the overlap is copied
    ASSERT_TRUE(BitBlt(target.dc, -1, -1, 3, 3, source.dc, 0, 0, SRCCOPY));
    // Target (0, 0) takes source (1, 1). Target (1, 1) would take source (2, 2), outside the
    // source, so it stays 0.
    EXPECT_EQ(target.pixel32(0, 0), 0x22222222u);
    EXPECT_EQ(target.pixel32(1, 1), 0u);

    // Near the int limit these calls answer false, while FillRect clips such a rectangle to the
    // canvas and succeeds.
    EXPECT_FALSE(BitBlt(target.dc, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, source.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(StretchBlt(target.dc, -0x7FFFFFFF, 0, 0x7FFFFFFF, 1, source.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 0x7FFFFFFF, 1, source.dc, 0, 0, 1, 1, BLENDFUNCTION{}));
    EXPECT_FALSE(LineTo(target.dc, 0x7FFFFFFF, 0));
    const RECT huge{-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    EXPECT_EQ(FillRect(target.dc, &huge, GetStockObject(BLACK_BRUSH)), 1);
    EXPECT_EQ(target.pixel32(0, 0), 0u);
}

TEST(Blit, IndexedImageToA1BitMaskThroughThePalette)
{
    // all black except the transparent index, which is white: a transparency mask
    std::vector<RGBQUAD> palette(256, quad(0, 0, 0));
    palette[5] = quad(255, 255, 255);
    Canvas frame(3, 1, 8, true, palette);
    // Pixels 5, 7, 5 give white, black, white, and white is the mask's entry 1, so the bits read
    // 101.
    frame.row(0)[0] = 5, frame.row(0)[1] = 7, frame.row(0)[2] = 5;
    Canvas mask(3, 1, 1, true, {quad(0, 0, 0), quad(255, 255, 255)});
    ASSERT_TRUE(BitBlt(mask.dc, 0, 0, 3, 1, frame.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(mask.row(0)[0], 0b1010'0000);
}

TEST(Blit, SixteenBitSectionsWithBitFields)
{
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_BITFIELDS;
    const quint32 masks[3] = {0xF800, 0x07E0, 0x001F}; // 5-6-5
    std::memcpy(info.bmiColors, masks, sizeof masks);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_NE(bitmap, 0);
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    SetPixel(dc, 0, 0, RGB(255, 130, 8));
    const auto* word = static_cast<const quint8*>(bits);
    // In 5-6-5, 255 is 31 at bit 11, 130 keeps six bits as 32 at bit 5, and 8 is 1. Green widens
    // back as 100000 then 10, which is 130 exactly.
    EXPECT_EQ(word[0] | word[1] << 8, (31 << 11) | (32 << 5) | 1);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 130, 8));
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
}
