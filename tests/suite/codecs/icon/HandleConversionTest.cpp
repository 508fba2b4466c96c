/*
 * Tests converting GDI icon, cursor and bitmap handles, and a StdPicture, into 32-bit clsImageMMX
 * images through clsICOparser and clsBMPparser. Dib builds top-down DIB sections whose bytes the
 * tests write directly. makeIcon joins a colour and a mask bitmap into an icon or cursor and
 * deletes both bitmaps. pixelAt reads the result as B, G, R, A, counting y from the top. Handles
 * that cannot be converted must be refused without changing the image.
 */
#include "codecs/icon/clsBMPparser.h"
#include "codecs/icon/clsICOparser.h"
#include "image/object/clsImageMMXPrivate.h"
#include "platform/gdi/Gdi.h"

#include <zeltwerk2010/StdPicture.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace zw::gdi;

namespace {

using Pixel = std::array<int, 4>;

// A top-down DIB section; the test owns the handle unless it hands it over.
struct Dib {
    HBITMAP handle = 0;
    uchar* bits = nullptr;
    int stride = 0;

    // A negative height makes row 0 of bits the top row. The stride is rounded up to 4 bytes:
    // width 2 at 1 bit gives 4, and width 3 at 8 bits gives 4.
    Dib(int width, int height, int bitCount, std::initializer_list<RGBQUAD> colors = {})
    {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = quint16(bitCount);
        int i = 0;
        for (const RGBQUAD& c : colors)
            info.bmiColors[i++] = c;
        void* memory = nullptr;
        handle = CreateDIBSection(0, &info, DIB_RGB_COLORS, &memory, 0, 0);
        bits = static_cast<uchar*>(memory);
        stride = (width * bitCount + 31) / 32 * 4;
    }
    void set32(int x, int y, Pixel bgra) const
    {
        for (int i = 0; i < 4; ++i)
            bits[y * stride + x * 4 + i] = uchar(bgra[size_t(i)]);
    }
    // The most significant bit of each byte is the leftmost pixel.
    void setBit(int x, int y) const { bits[y * stride + x / 8] |= uchar(0x80 >> (x % 8)); }
};

const std::initializer_list<RGBQUAD> blackWhite = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};

Pixel pixelAt(const clsImageMMX& image, int x, int y)
{
    // The buffer stores the bottom row first, so row y from the top is buffer row Height − 1 − y.
    const uchar* p = clsImageMMXPrivate::get(image).bits + (qint64(image.Height() - 1 - y) * image.Width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// fIcon 0 makes a cursor. A colour handle of 0 leaves only the mask, as a monochrome icon.
HICON makeIcon(bool isIcon, HBITMAP color, HBITMAP mask)
{
    ICONINFO info;
    info.fIcon = isIcon ? 1 : 0;
    info.hbmColor = color;
    info.hbmMask = mask;
    const HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

} // namespace

TEST(IconHandle, ColourBitmapWithAlphaIsPremultiplied)
{
    for (bool isIcon : {true, false}) {
        Dib color(2, 2, 32);
        // Premultiplied by 128/255 with truncation: 200 becomes 100, 100 becomes 50, 50 becomes
        // 25.
        color.set32(0, 0, {200, 100, 50, 128});
        color.set32(1, 0, {1, 2, 3, 255});
        Dib mask(2, 2, 1, blackWhite);
        mask.setBit(1, 0); // ignored: the alpha channel decides
        const HICON icon = makeIcon(isIcon, color.handle, mask.handle);

        clsICOparser parser;
        clsImageMMX image;
        ASSERT_TRUE(parser.ConvertstdPicTo32bpp(icon, image));
        EXPECT_EQ(pixelAt(image, 0, 0), (Pixel{100, 50, 25, 128}));
        EXPECT_EQ(pixelAt(image, 1, 0), (Pixel{1, 2, 3, 255}));
        // An unwritten pixel of the DIB section is all zero, including its alpha.
        EXPECT_EQ(pixelAt(image, 0, 1), (Pixel{0, 0, 0, 0}));
        EXPECT_TRUE(image.Alpha());
        EXPECT_EQ(image.ImageType(), isIcon ? zw::imgIconARGB : zw::imgCursorARGB);
        EXPECT_EQ(parser.IconCount(), 1);
        EXPECT_EQ(parser.bitDepth(1), 32);
        DestroyIcon(icon);
    }
}

TEST(IconHandle, ColourBitmapWithoutAlphaTakesTheMask)
{
    for (bool isIcon : {true, false}) {
        // Every alpha is 0, so transparency comes from the mask: the set bit at (0, 0) gives 0, 0,
        // 0, 0, and the other pixels keep their colour with alpha 255.
        Dib color(2, 2, 32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                color.set32(x, y, {10, 20, 30, 0});
        Dib mask(2, 2, 1, blackWhite);
        mask.setBit(0, 0);
        const HICON icon = makeIcon(isIcon, color.handle, mask.handle);

        clsICOparser parser;
        clsImageMMX image;
        ASSERT_TRUE(parser.ConvertstdPicTo32bpp(icon, image));
        EXPECT_EQ(pixelAt(image, 0, 0), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(pixelAt(image, 1, 0), (Pixel{10, 20, 30, 255}));
        EXPECT_EQ(pixelAt(image, 1, 1), (Pixel{10, 20, 30, 255}));
        EXPECT_TRUE(image.Alpha());
        EXPECT_EQ(image.ImageType(), isIcon ? zw::imgIcon : zw::imgCursor);
        EXPECT_EQ(parser.bitDepth(1), 1);
        DestroyIcon(icon);
    }
}

TEST(IconHandle, MonochromeIconIsDrawnAndMasked)
{
    // The four mask rows hold the AND rows 0 and 1 above the XOR rows 2 and 3. (0, 0) has its AND
    // bit set, so it is transparent. (1, 0) has XOR bit (1, 2) set, so it is white. (0, 1) has
    // neither bit, so it is opaque black.
    Dib mask(2, 4, 1, blackWhite); // AND half on top, XOR half below
    mask.setBit(0, 0);
    mask.setBit(1, 2);
    const HICON icon = makeIcon(true, 0, mask.handle);

    clsICOparser parser;
    clsImageMMX image;
    ASSERT_TRUE(parser.ConvertstdPicTo32bpp(icon, image));
    ASSERT_EQ(image.Width(), 2);
    ASSERT_EQ(image.Height(), 2);
    EXPECT_EQ(pixelAt(image, 0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 1, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 0, 1), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(image.ImageType(), zw::imgIcon);
    EXPECT_EQ(parser.Height(1), 2);
    DestroyIcon(icon);
}

TEST(IconHandle, UnknownHandleIsRefused)
{
    clsICOparser parser;
    clsImageMMX image;
    image.InitializeDIB(3, 3);
    // 987654 is no handle that was created.
    EXPECT_FALSE(parser.ConvertstdPicTo32bpp(987654, image));
    EXPECT_EQ(image.Width(), 3);
}

TEST(BitmapHandle, ThirtyTwoBitHandleKeepsItsAlpha)
{
    Dib bitmap(2, 2, 32);
    bitmap.set32(0, 0, {10, 20, 200, 100}); // straight alpha
    bitmap.set32(1, 1, {1, 2, 3, 255});
    clsBMPparser parser;
    clsImageMMX image;
    // The same straight alpha as the file case: 10, 20, 200 under alpha 100 become 3, 7, 78.
    ASSERT_TRUE(parser.ConvertstdPicTo32bpp(nullptr, bitmap.handle, image, 32));
    EXPECT_EQ(pixelAt(image, 0, 0), (Pixel{3, 7, 78, 100}));
    EXPECT_EQ(pixelAt(image, 1, 1), (Pixel{1, 2, 3, 255}));
    EXPECT_EQ(image.ImageType(), zw::imgBmpARGB);
    EXPECT_TRUE(image.Alpha());
    DeleteObject(bitmap.handle);
}

TEST(BitmapHandle, PalettedHandleIsCopiedOpaque)
{
    // Palette entry 1 is the colour; every other pixel stays index 0, which is black, and alpha is
    // 255 throughout.
    Dib bitmap(3, 2, 8, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{40, 50, 60, 0}});
    bitmap.bits[0] = 1; // top-left
    clsBMPparser parser;
    clsImageMMX image;
    ASSERT_TRUE(parser.ConvertstdPicTo32bpp(nullptr, bitmap.handle, image, 8));
    EXPECT_EQ(pixelAt(image, 0, 0), (Pixel{40, 50, 60, 255}));
    EXPECT_EQ(pixelAt(image, 2, 1), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(image.ImageType(), zw::imgBitmap);
    EXPECT_FALSE(image.Alpha());
    DeleteObject(bitmap.handle);
}

TEST(BitmapHandle, BitmapPictureIsRenderedOpaqueAtItsPixelSize)
{
    Dib bitmap(5, 3, 32);
    bitmap.set32(0, 0, {9, 8, 7, 0});
    bitmap.set32(4, 2, {1, 2, 3, 40});
    // The picture is passed instead of a handle. Alpha 0 and alpha 40 both come out as 255.
    const zw::StdPicture picture = zw::StdPicture::fromHandle(bitmap.handle, zw::StdPicture::PICTYPE_BITMAP);
    ASSERT_FALSE(picture.isNull());
    clsBMPparser parser;
    clsImageMMX image;
    ASSERT_TRUE(parser.ConvertstdPicTo32bpp(&picture, 0, image, 0));
    ASSERT_EQ(image.Width(), 5);
    ASSERT_EQ(image.Height(), 3);
    EXPECT_EQ(pixelAt(image, 0, 0), (Pixel{9, 8, 7, 255}));
    EXPECT_EQ(pixelAt(image, 4, 2), (Pixel{1, 2, 3, 255}));
    EXPECT_EQ(image.ImageType(), zw::imgBitmap);
    EXPECT_FALSE(image.Alpha());
}

TEST(BitmapHandle, NothingToConvertIsRefused)
{
    const zw::StdPicture none;
    clsBMPparser parser;
    clsImageMMX image;
    EXPECT_FALSE(parser.ConvertstdPicTo32bpp(&none, 0, image, 0));
    // Both an empty StdPicture and a handle that was never created are refused, leaving no buffer.
    EXPECT_FALSE(parser.ConvertstdPicTo32bpp(nullptr, 424242, image, 0));
    EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
}
