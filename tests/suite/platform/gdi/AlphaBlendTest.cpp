/*
 * Tests AlphaBlend with constant alpha, premultiplied per-pixel alpha, a stretched blend into a
 * 24-bit target, and calls it must refuse.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

using namespace gditest;

namespace {

// Divides by 255 to the nearest whole number: 255 * 191 = 48705, plus 127 gives 48832, and 48832 /
// 255 gives 191.
int rounded(int numerator) { return (numerator + 127) / 255; }

} // namespace

TEST(AlphaBlend, ConstantAlphaMixesEveryChannel)
{
    Canvas source(1, 1, 32);
    source.setPixel32(0, 0, 0x00FF8000); // B 0, G 128, R 255
    Canvas target(1, 1, 32);
    target.setPixel32(0, 0, 0xFF0000FF); // B 255, A 255
    // Without AC_SRC_ALPHA every channel, alpha too, is source * 64 plus target * 191, over 255.
    // Each channel here has one side zero, so G is rounded(128 * 64) = 32.
    ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 64, 0}));
    const quint8* p = target.row(0);
    EXPECT_EQ(p[0], rounded(255 * 191));
    EXPECT_EQ(p[1], rounded(128 * 64));
    EXPECT_EQ(p[2], rounded(255 * 64));
    EXPECT_EQ(p[3], rounded(255 * 191));
}

TEST(AlphaBlend, PerPixelPremultipliedSourceOver)
{
    Canvas source(3, 1, 32);
    source.setPixel32(0, 0, 0x80800000); // half-transparent red, premultiplied
    source.setPixel32(1, 0, 0x00000000); // fully transparent
    source.setPixel32(2, 0, 0xFF102030); // opaque
    Canvas target(3, 1, 32);
    for (int x = 0; x < 3; ++x)
        target.setPixel32(x, 0, 0xFFFFFFFF);
    // Per channel the result is source plus target * (255 - source alpha) / 255, so zero alpha
    // keeps the white target and an opaque pixel replaces it.
    ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 3, 1, source.dc, 0, 0, 3, 1,
                           BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    EXPECT_EQ(target.pixel32(0, 0), 0xFFFF7F7Fu); // 128 + 255 * 127 / 255 for R, 127 for B and G
    EXPECT_EQ(target.pixel32(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(target.pixel32(2, 0), 0xFF102030u);

    // with a constant alpha too, the source is scaled first
    target.setPixel32(0, 0, 0x00000000);
    ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, 1,
                           BLENDFUNCTION{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA}));
    // The scaled source has alpha and red of rounded(128 * 128) = 64, and over a zero target that
    // is the result.
    EXPECT_EQ(target.pixel32(0, 0), quint32(rounded(128 * 128)) << 24 | quint32(rounded(128 * 128)) << 16);
}

TEST(AlphaBlend, IntoA24BitTargetAndScaled)
{
    Canvas source(1, 1, 32);
    source.setPixel32(0, 0, 0x40400000); // quarter red, premultiplied
    Canvas target(2, 2, 24);
    fill(target.dc, 2, 2, RGB(0, 0, 200));
    // The 1 x 1 source is stretched over all four pixels. Its alpha 64 leaves the target's blue
    // 200 as rounded(200 * 191) = 150 and adds the source's red 64.
    ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 2, 2, source.dc, 0, 0, 1, 1,
                           BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(GetPixel(target.dc, x, y), RGB(64, 0, rounded(200 * 191)));
}

TEST(AlphaBlend, RefusesBadRequests)
{
    Canvas source(2, 2, 32);
    Canvas source24(2, 2, 24);
    Canvas target(2, 2, 32);
    const BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 2, 2, source.dc, 1, 0, 2, 2, perPixel)); // outside the source
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, -2, 2, source.dc, 0, 0, 2, 2, perPixel));
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 2, 2, source24.dc, 0, 0, 2, 2, perPixel)); // no alpha to use
    EXPECT_TRUE(AlphaBlend(target.dc, 0, 0, 2, 2, source24.dc, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 10, 0}));
}
