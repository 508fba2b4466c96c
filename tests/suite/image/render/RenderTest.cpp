/*
 * Checks clsImageMMX::Render by reading back pixels from a 24-bit memory bitmap or a host image,
 * with expected bytes worked out by hand from the blend rule D * 127 / 255 + S. Most cases switch
 * the object to its own drawing pipeline through onePixel or useOwnPipeline, so results do not
 * depend on the platform's AlphaBlend or the bridge. The last case builds its object with the
 * bridge switched off, leaves AlphaBlend allowed, and checks the selection state afterwards. The
 * rotation case rebuilds its expected picture with RenderPipeline::rotate and
 * RenderPipeline::blend, which ties Render's rotation path to those two calls.
 */
#include "RenderTestSupport.h"

#include "image/object/clsImageMMXPrivate.h"
#include "image/render/RenderPipeline.h"

#include <gtest/gtest.h>

#include <random>

using namespace rendertest;

namespace {

// A 1 x 1 image of one premultiplied pixel, drawn by the own pipeline.
void onePixel(clsImageMMX& image, std::array<uchar, 4> bgra)
{
    image.InitializeDIB(1, 1);
    useOwnPipeline(image, false);
    // The bytes go in as given, so callers pass colours already premultiplied by their alpha.
    fill(image, bgra);
    // The alpha flag is set only when the alpha byte is below 255, so an opaque pixel is treated
    // as an image without alpha.
    image.setAlpha(bgra[3] != 255);
}

} // namespace

TEST(Render, OpacityIsTakenModuloOneHundred)
{
    struct Case {
        int opacity;
        std::array<uchar, 3> expected; // over black, source (B 200, G 100, R 50) opaque
        const char* why;
    };
    // Worked values over black: 200 * 127 / 255 = 99, 100 * 127 / 255 = 49, 50 * 127 / 255 = 24.
    // The table shows 150 drawing like 50 and 200 drawing like 100, while 0 and -30 draw nothing.
    const Case cases[] = {
        {0, {0, 0, 0}, "nothing drawn"},
        {-30, {0, 0, 0}, "nothing drawn"},
        {150, {99, 49, 24}, "50 %: S * 127 / 255"},
        {50, {99, 49, 24}, "50 %: S * 127 / 255"},
        {200, {200, 100, 50}, "100 %"},
        {100, {200, 100, 50}, "100 %"},
    };
    for (const Case& c : cases) {
        clsImageMMX image;
        onePixel(image, {200, 100, 50, 255});
        Dib24 target(2, 2);
        // Zero sizes and a zero source rectangle draw the whole image at its own size, so only the
        // pixel at (1, 1) changes.
        EXPECT_TRUE(image.Render(target.dc(), 1, 1, 0, 0, 0, 0, 0, 0, c.opacity)) << c.why;
        EXPECT_EQ(target.bgr(1, 1), c.expected) << "opacity " << c.opacity << ": " << c.why;
        // A corner left black shows the draw stays inside the one-pixel area.
        EXPECT_EQ(target.bgr(0, 0), (std::array<uchar, 3>{0, 0, 0}));
    }
}

TEST(Render, HalfTransparentPixelOverGrey)
{
    clsImageMMX image;
    onePixel(image, {0, 0, 128, 128});
    Dib24 target(1, 1);
    target.fill(200, 200, 200);
    ASSERT_TRUE(image.Render(target.dc()));
    // Over grey 200, blue and green become 200 * 127 / 255 = 99, and red becomes 99 + 128 = 227.
    EXPECT_EQ(target.bgr(0, 0), (std::array<uchar, 3>{99, 99, 227})) << "200 * 127 / 255 + S";
}

TEST(Render, RefusesWithoutBufferOrTarget)
{
    clsImageMMX empty;
    Dib24 target(1, 1);
    EXPECT_FALSE(empty.Render(target.dc()));
    // Even at opacity 0, an object with no buffer answers false.
    EXPECT_FALSE(empty.Render(target.dc(), 0, 0, 0, 0, 0, 0, 0, 0, 0)) << "opacity 0 answers whether a buffer exists";
    clsImageMMX image;
    onePixel(image, {1, 2, 3, 255});
    EXPECT_FALSE(image.Render(0));
    // A source x of 5 lies past a 1-pixel-wide image, so the call is refused.
    EXPECT_FALSE(image.Render(target.dc(), 0, 0, 0, 0, 5, 0)) << "source rectangle outside the image";
}

TEST(Render, WholeTurnsDrawUnrotatedAndFractionsTakeTheRotationPath)
{
    std::mt19937 random(3);
    clsImageMMX image;
    image.InitializeDIB(3, 2);
    fillRandom(image, random);
    useOwnPipeline(image, true);
    const auto drawn = [&](float angle) {
        Dib24 target(9, 9);
        target.fill(10, 20, 30);
        // After the host, -1 and 0 are the values that the grey-scale test leaves at no grey and
        // no lightening; the last argument is the angle.
        EXPECT_TRUE(image.Render(target.dc(), 3, 3, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, angle));
        std::vector<std::array<uchar, 3>> pixels;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                pixels.push_back(target.bgr(x, y));
        return pixels;
    };
    const auto straight = drawn(0);
    // Whole turns in either direction must give exactly the unrotated picture.
    EXPECT_EQ(drawn(360), straight);
    EXPECT_EQ(drawn(-720), straight);

    // 0.5 rounds to no turn but is drawn through the rotation canvas (side 4 for
    // 3 x 2), whose centre falls between pixels: the bilinear samples blend.
    const auto half = drawn(0.5f);
    EXPECT_NE(half, straight);
    PixelBuffer canvas;
    ASSERT_TRUE(
        RenderPipeline::rotate({clsImageMMXPrivate::get(image).bits, 3, 2}, {0, 0, 3, 2}, 3, 2, 0.5f, true, canvas));
    Dib24 expected(9, 9);
    expected.fill(10, 20, 30);
    ASSERT_TRUE(image.Render(expected.dc(), 0, 0, 1, 1, 0, 0, 0, 0, 0)) << "opacity 0 draws nothing";
    // at(0, 8) is the first byte of the bottom-up buffer, which is the bottom row.
    RenderPipeline::BlendTarget target{expected.at(0, 8), 9, 9, expected.stride(), 3, 0, 0};
    // The side-4 canvas is placed so its centre sits on the image centre: x = 3 + 3 / 2 - 2 = 2,
    // and y = 3 + 2 / 2 - 2 = 2.
    RenderPipeline::blend(PixelView::of(canvas), PixelRect::whole(canvas), target, 3 + 3 / 2 - 2, 3 + 2 / 2 - 2, 255,
                          -1);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(half[size_t(y * 9 + x)], expected.bgr(x, y)) << x << "," << y;
}

TEST(Render, NegativeSizesMirrorAndCentreOnDestXY)
{
    clsImageMMX image;
    image.InitializeDIB(3, 1);
    useOwnPipeline(image, false);
    for (int x = 0; x < 3; ++x)
        std::copy_n(std::array<uchar, 4>{uchar(x + 1), 0, 0, 255}.begin(), 4, pixelAt(image, x, 0));
    image.setAlpha(false);
    Dib24 target(7, 3);
    // A width of -3 draws the 3-pixel row mirrored from x 1 to 3, so image pixel 2 (blue 3) lands
    // at x 1 and image pixel 0 lands at x 3.
    ASSERT_TRUE(image.Render(target.dc(), 1, 0, -3, 0));
    EXPECT_EQ(target.bgr(1, 0)[0], 3);
    EXPECT_EQ(target.bgr(3, 0)[0], 1);
    // With the final centring flag, a 3 x 1 image at (3, 2) starts at x 3 - 3 / 2 = 2 and y 2 - 1
    // / 2 = 2.
    ASSERT_TRUE(image.Render(target.dc(), 3, 2, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 0, 0, true));
    EXPECT_EQ(target.bgr(2, 2)[0], 1) << "left edge at 3 - 3 / 2";
}

// A mirrored drawing of part of an image turns that part within itself:
// drawn pixel (x, y) of a w x h rectangle at (SrcX, SrcY) shows image pixel
// (SrcX + w - 1 - x) across and (SrcY + h - 1 - y) down, along the mirrored axes.
TEST(Render, MirroredPartOfAnImageComesFromThatPartOnly)
{
    constexpr int side = 12;
    clsImageMMX image;
    image.InitializeDIB(side, side);
    useOwnPipeline(image, false);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            std::copy_n(std::array<uchar, 4>{uchar(x), uchar(y), 7, 255}.begin(), 4, pixelAt(image, x, y));
    image.setAlpha(false);
    std::mt19937 random(12);
    std::uniform_int_distribution<int> corner(0, side - 1);
    for (int round = 0; round < 60; ++round) {
        const int srcX = corner(random), srcY = corner(random);
        // Width and height are drawn so the rectangle never crosses the image edge.
        const int w = std::uniform_int_distribution<int>(1, side - srcX)(random);
        const int h = std::uniform_int_distribution<int>(1, side - srcY)(random);
        // Rounds cycle through across only (round % 3 == 0), down only (1), and both (2).
        const bool across = round % 3 != 1, down = round % 3 != 0;
        clsImageMMX host;
        host.InitializeDIB(w, h);
        // With a null DC and a host image, Render draws into the host, and the host is exactly the
        // rectangle's size.
        ASSERT_TRUE(image.Render(0, 0, 0, across ? -w : w, down ? -h : h, srcX, srcY, w, h, 100, true, true, &host));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // For example, srcX 4 and w 3 mirrored across gives fromX 6, 5, 4 for x 0, 1, 2.
                const int fromX = across ? srcX + w - 1 - x : srcX + x, fromY = down ? srcY + h - 1 - y : srcY + y;
                ASSERT_EQ(pixelBytes(host, x, y), (std::array<uchar, 4>{uchar(fromX), uchar(fromY), 7, 255}))
                    << "round " << round << (across ? " across" : "") << (down ? " down" : "") << " at " << x << ","
                    << y;
            }
    }
}

TEST(Render, IntoHostImageBlendsAlphaToo)
{
    clsImageMMX image;
    onePixel(image, {0, 0, 128, 128});
    clsImageMMX host;
    host.InitializeDIB(2, 1);
    fill(host, {0, 100, 0, 100});
    ASSERT_TRUE(image.Render(0, 1, 0, 0, 0, 0, 0, 0, 0, 100, true, true, &host));
    // Green 100 * 127 / 255 = 49. Red 0 + 128 = 128. Alpha 100 * 127 / 255 + 128 = 177.
    EXPECT_EQ(pixelBytes(host, 1, 0), (std::array<uchar, 4>{0, 49, 128, 177})) << "D * 127 / 255 + S, alpha as a colour";
    // The host pixel outside the 1 x 1 draw keeps its bytes.
    EXPECT_EQ(pixelBytes(host, 0, 0), (std::array<uchar, 4>{0, 100, 0, 100}));
}

TEST(Render, GreyScaleAndLighteningThroughTheOwnPipeline)
{
    clsImageMMX image;
    onePixel(image, {10, 200, 100, 255});
    Dib24 target(1, 1);
    // A 0 in place of -1 turns on grey: 1.14 + 117.4 + 29.9 = 148.44, which is stored as 148 in
    // every channel.
    ASSERT_TRUE(image.Render(target.dc(), 0, 0, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, 0));
    EXPECT_EQ(target.bgr(0, 0), (std::array<uchar, 3>{148, 148, 148})) << "0.114 * 10 + 0.587 * 200 + 0.299 * 100";
    ASSERT_TRUE(image.Render(target.dc(), 0, 0, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 50));
    // A lightening of 50 adds 127 to each channel: 10 becomes 137, 100 becomes 227, and 200 stops
    // at the pixel's alpha of 255.
    EXPECT_EQ(target.bgr(0, 0), (std::array<uchar, 3>{137, 255, 227})) << "+ 127, held to alpha 255";
    ASSERT_TRUE(image.Render(target.dc(), 0, 0, 0, 0, 0, 0, 0, 0, 100, true, true, nullptr, -1, 500));
    EXPECT_EQ(target.bgr(0, 0), (std::array<uchar, 3>{10, 200, 100})) << "out of range: no lightening";
}

TEST(Render, AlphaBlendEngineDrawsWhenItQualifies)
{
    // The bridge is off only while the object is built; it is switched back on at once for the
    // other tests.
    zw::setBridgeDisabled(true);
    clsImageMMX image;
    zw::setBridgeDisabled(false);
    image.InitializeDIB(2, 2);
    fill(image, {40, 50, 60, 255});
    image.setAlpha(false);
    ASSERT_TRUE(image.isAlphaBlendFriendly());
    Dib24 target(4, 4);
    // A 2 x 2 image stretched to 3 x 3 at (1, 1) covers up to (3, 3), so that corner takes the
    // colour and (0, 0) stays black.
    ASSERT_TRUE(image.Render(target.dc(), 1, 1, 3, 3));
    EXPECT_EQ(target.bgr(3, 3), (std::array<uchar, 3>{40, 50, 60}));
    EXPECT_EQ(target.bgr(0, 0), (std::array<uchar, 3>{0, 0, 0}));
    EXPECT_FALSE(clsImageMMXPrivate::get(image).bufferSelected()) << "selection state restored";
}
