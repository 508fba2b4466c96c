/*
 * Tests icon creation, drawing and the picture wrapper. A two-pixel fixture checks two things.
 * DrawIcon must apply the AND mask and then XOR the colour image, without the DC's text colour
 * reaching the mask. GetIconInfo must hand back fresh bitmap copies. Further cases blend a 32-bit
 * colour image with straight alpha and draw a monochrome icon whose mask holds the AND and XOR
 * halves stacked. StdPicture is checked for its HIMETRIC size and for rendering with a source
 * rectangle counted from the bottom edge.
 */
#include "GdiTestSupport.h"

#include <zeltwerk2010/StdPicture.h>

#include <gtest/gtest.h>

using namespace gditest;

namespace {

// A 2 x 1 icon: pixel 0 transparent (mask 1), pixel 1 opaque red.
struct TwoPixelIcon {
    HBITMAP mask = 0;
    HBITMAP color = 0;
    HICON icon = 0;
    TwoPixelIcon()
    {
        // 0x80 sets the leftmost bit of the 1-bpp row, so pixel 0 has mask 1 and keeps the
        // destination, while pixel 1 has mask 0.
        const quint8 maskBits[2] = {0x80, 0};
        mask = CreateBitmap(2, 1, 1, 1, maskBits);
        // In memory, 0x00FF0000 is the bytes 00 00 FF 00, which is blue 0, green 0, red 255.
        const quint32 colorBits[2] = {0x00000000, 0x00FF0000};
        color = CreateBitmap(2, 1, 1, 32, colorBits);
        ICONINFO info;
        info.hbmMask = mask;
        info.hbmColor = color;
        icon = CreateIconIndirect(&info);
    }
    ~TwoPixelIcon()
    {
        DestroyIcon(icon);
        DeleteObject(mask);
        DeleteObject(color);
    }
};

} // namespace

TEST(Icon, DrawIconMasksThenInverts)
{
    const TwoPixelIcon fixture;
    ASSERT_NE(fixture.icon, 0);
    // The canvas is one pixel wider than the icon, so the third pixel shows that nothing is drawn
    // past the icon's width.
    Canvas canvas(3, 1, 24);
    fill(canvas.dc, 3, 1, RGB(0, 0, 200));
    SetTextColor(canvas.dc, RGB(1, 1, 1)); // must not leak into the mask
    ASSERT_TRUE(DrawIcon(canvas.dc, 0, 0, fixture.icon));
    // Pixel 0 has mask 1 and colour 0, so AND keeps the blue and XOR with black leaves it as it
    // is.
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(0, 0, 200));
    EXPECT_EQ(GetPixel(canvas.dc, 1, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc, 2, 0), RGB(0, 0, 200));
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(1, 1, 1));
}

TEST(Icon, GetIconInfoHandsOutCopies)
{
    const TwoPixelIcon fixture;
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(fixture.icon, &info));
    EXPECT_TRUE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 1u); // an icon's centre
    // The returned bitmaps are new objects owned by the caller, which is why both are deleted
    // below.
    EXPECT_NE(info.hbmMask, fixture.mask);
    BITMAP bm;
    ASSERT_TRUE(GetObject(info.hbmColor, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_TRUE(DeleteObject(info.hbmMask));
    EXPECT_TRUE(DeleteObject(info.hbmColor));
    // A bitmap handle is not an icon, so GetIconInfo fails on it.
    EXPECT_FALSE(GetIconInfo(fixture.mask, &info));
}

TEST(Icon, AlphaIconsBlendAndMonochromeIconsUseTheirDoubleMask)
{
    const quint8 maskBits[2] = {0, 0};
    const HBITMAP mask = CreateBitmap(1, 1, 1, 1, maskBits);
    const quint32 straight = 0x80FF0000; // red at half opacity, not premultiplied
    const HBITMAP color = CreateBitmap(1, 1, 1, 32, &straight);
    ICONINFO info;
    info.hbmMask = mask;
    info.hbmColor = color;
    const HICON alphaIcon = CreateIconIndirect(&info);
    Canvas canvas(1, 1, 24);
    fill(canvas.dc, 1, 1, RGB(0, 0, 255));
    ASSERT_TRUE(DrawIcon(canvas.dc, 0, 0, alphaIcon));
    // Half-opaque red over blue: red 255 * 128 / 255 = 128 and blue 255 * (255 - 128) / 255 = 127,
    // so the alpha is applied to straight colour.
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(128, 0, 127));

    // AND half on top, XOR half below: 1/0 keeps, 0/1 is white, 0/0 is black, 1/1 inverts
    const quint8 doubled[8] = {0xA0, 0, 0x60, 0}; // rows word-aligned: AND 1010, XOR 0110
    const HBITMAP monoMask = CreateBitmap(4, 2, 1, 1, doubled);
    ICONINFO monoInfo;
    monoInfo.hbmMask = monoMask;
    const HICON monoIcon = CreateIconIndirect(&monoInfo);
    Canvas target(4, 1, 24);
    fill(target.dc, 4, 1, RGB(10, 20, 30));
    ASSERT_TRUE(DrawIcon(target.dc, 0, 0, monoIcon));
    EXPECT_EQ(GetPixel(target.dc, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(target.dc, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(target.dc, 2, 0), RGB(245, 235, 225));
    EXPECT_EQ(GetPixel(target.dc, 3, 0), RGB(0, 0, 0));

    for (HICON icon : {alphaIcon, monoIcon})
        DestroyIcon(icon);
    for (HBITMAP bitmap : {mask, color, monoMask})
        DeleteObject(bitmap);
}

TEST(Icon, StandardPictureSizesAndRenders)
{
    const quint32 bits[4] = {0x00000001, 0x00000002, 0x00000003, 0x00000004}; // 2 x 2, top row first
    const zw::StdPicture picture = zw::StdPicture::fromHandle(CreateBitmap(2, 2, 1, 32, bits), 1);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.Type(), zw::StdPicture::PICTYPE_BITMAP);
    EXPECT_EQ(picture.Width(), 53); // 2 px at 96 dpi = 52.9 HIMETRIC
    Canvas canvas(2, 2, 32);
    // With y at the height and a negative height, the source is read from the top down, so the
    // copy is upright: (0,0) is 1 and (1,1) is 4.
    ASSERT_TRUE(picture.Render(canvas.dc, 0, 0, 2, 2, 0, picture.Height(), picture.Width(), -picture.Height()));
    EXPECT_EQ(canvas.pixel32(0, 0), 1u);
    EXPECT_EQ(canvas.pixel32(1, 1), 4u);
    // counted from the bottom edge upward, the picture comes out upside down
    ASSERT_TRUE(picture.Render(canvas.dc, 0, 0, 2, 2, 0, 0, picture.Width(), picture.Height()));
    // Top-left now gets 3, the first pixel of the bottom source row, and bottom-right gets 2.
    EXPECT_EQ(canvas.pixel32(0, 0), 3u);
    EXPECT_EQ(canvas.pixel32(1, 1), 2u);
    // A number that was never handed out as a handle gives a null picture.
    EXPECT_TRUE(zw::StdPicture::fromHandle(12345, 1).isNull());
}
