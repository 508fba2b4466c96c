/*
 * Tests the rendering and effect methods of clsImageMMX: scaling arithmetic, trimming to visible
 * pixels, drop shadows, colour effects, GDI regions built from alpha, tiling into a device
 * context, resizing and text drawing. Images are filled through the raw BGRA buffer with pixelAt
 * or the opaque helper. Results are read back with pixelBytes or, for GDI targets, from a 24-bit
 * Dib24 section. Some expectations are recomputed independently, such as the box blur behind the
 * shadow and the straight-colour blend rule, so a change to either formula shows up pixel by
 * pixel.
 */
#include "RenderTestSupport.h"
#include "image/object/clsImageMMXPrivate.h"
#include <zeltwerk2010/StdFont.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace rendertest;

namespace {

// The first GetRegionData call, without a buffer, returns the size needed; the second fills a
// block of that size, whose Buffer holds rdh.nCount rectangles.
std::vector<zw::gdi::RECT> rectanglesOf(qintptr region)
{
    const quint32 size = zw::gdi::GetRegionData(region, 0, nullptr);
    std::vector<uchar> block(size);
    auto* data = reinterpret_cast<zw::gdi::RGNDATA*>(block.data());
    zw::gdi::GetRegionData(region, size, data);
    return {data->Buffer, data->Buffer + data->rdh.nCount};
}

} // namespace

TEST(ScaleImage, ModesOnA50By20Image)
{
    clsImageMMX image;
    image.InitializeDIB(50, 20);
    struct Case {
        int mode, width, height;
    };
    // In a 100 x 100 box, mode 0 scales by the factor the width allows, 2, giving 100 x 40. Mode 2
    // stretches to the box, mode 1 keeps an image that already fits, and mode 9 also leaves 50 x
    // 20.
    for (const Case c : {Case{1, 50, 20}, Case{0, 100, 40}, Case{2, 100, 100}, Case{9, 50, 20}}) {
        int w = -1, h = -1;
        image.ScaleImage(100, 100, w, h, c.mode);
        EXPECT_EQ(w, c.width) << "mode " << c.mode;
        EXPECT_EQ(h, c.height) << "mode " << c.mode;
    }
    int w = -1, h = -1;
    // A box 10 wide forces a factor of 1/5, so 50 x 20 becomes 10 x 4.
    image.ScaleImage(10, 100, w, h, 1);
    EXPECT_EQ(w, 10) << "shrinking is allowed in mode 1";
    EXPECT_EQ(h, 4);
}

TEST(TrimImage, OneVisiblePixelAndPartialMethods)
{
    clsImageMMX image;
    image.InitializeDIB(8, 8);
    // The one opaque pixel, at (3, 4), in an otherwise transparent 8 x 8 image.
    std::copy_n(std::array<uchar, 4>{1, 2, 3, 255}.begin(), 4, pixelAt(image, 3, 4));
    int x = -1, y = -1, w = -1, h = -1;
    // Without applying, the method only reports the visible bounds, here the single pixel.
    ASSERT_TRUE(image.TrimImage(false, 0, &x, &y, &w, &h));
    EXPECT_EQ((std::array{x, y, w, h}), (std::array{3, 4, 1, 1}));
    EXPECT_EQ(image.Width(), 8) << "unchanged without UpdateDIB";

    ASSERT_TRUE(image.TrimImage(false, 2 + 4, &x, &y, &w, &h)) << "top and right only";
    // Only top and right are cut: y moves to 4 and the height to the 4 rows from there down, the
    // width ends after column 3, and left stays at 0.
    EXPECT_EQ((std::array{x, y, w, h}), (std::array{0, 4, 4, 4}));

    // Applying crops the buffer to the 1 x 1 rectangle, which then starts at the origin.
    ASSERT_TRUE(image.TrimImage(true, 0, &x, &y, &w, &h));
    EXPECT_EQ((std::array{x, y, w, h}), (std::array{0, 0, 1, 1}));
    EXPECT_EQ(image.Width(), 1);
    EXPECT_EQ(pixelBytes(image, 0, 0), (std::array<uchar, 4>{1, 2, 3, 255}));
}

TEST(TrimImage, AllTransparentAnswersFalseWithAnEmptyRectangle)
{
    clsImageMMX image;
    image.InitializeDIB(5, 5);
    int x = 9, y = 9, w = 9, h = 9;
    // With no visible pixel, the rectangle is zeroed and nothing is applied.
    EXPECT_FALSE(image.TrimImage(true, 0, &x, &y, &w, &h));
    EXPECT_EQ((std::array{x, y, w, h}), (std::array{0, 0, 0, 0}));
    // A method of -1 is refused.
    EXPECT_FALSE(image.TrimImage(false, -1));
}

TEST(DropShadow, MatchesAStraightforwardBoxBlur)
{
    std::mt19937 random(11);
    clsImageMMX image;
    image.InitializeDIB(13, 9);
    fillRandom(image, random);
    const qint32 colour = 0x3366CC; // R 0xCC, G 0x66, B 0x33
    for (const int depth : {0, 3, 20}) {
        const std::unique_ptr<clsImageMMX> shadow(image.CreateDropShadow(depth, colour));
        ASSERT_TRUE(shadow);
        // Depth is capped at 10. The shadow grows by d on every side, and each pixel averages an n
        // x n window, so depth 3 gives a 19 x 15 shadow and a 7 x 7 window.
        const int d = std::min(depth, 10), n = 2 * d + 1;
        ASSERT_EQ(shadow->Width(), 13 + 2 * d);
        ASSERT_EQ(shadow->Height(), 9 + 2 * d);
        EXPECT_EQ(shadow->ImageType(), zw::imgBmpPARGB);
        EXPECT_TRUE(shadow->Alpha());
        for (int y = 0; y < shadow->Height(); ++y)
            for (int x = 0; x < shadow->Width(); ++x) {
                int sum = 0;
                // The window covers source coordinates x - 2d to x, centred on source pixel x - d,
                // which the shadow's margin of d places at x; cells outside the source count as
                // alpha 0.
                for (int sy = y - 2 * d; sy <= y; ++sy)
                    for (int sx = x - 2 * d; sx <= x; ++sx)
                        if (sx >= 0 && sy >= 0 && sx < 13 && sy < 9)
                            sum += pixelAt(image, sx, sy)[3];
                const int alpha = sum / (n * n);
                const std::array<uchar, 4> expected =
                    alpha == 0 ? std::array<uchar, 4>{0, 0, 0, 0}
                               : std::array<uchar, 4>{uchar(0x33 * alpha / 255), uchar(0x66 * alpha / 255),
                                                      uchar(0xCC * alpha / 255), uchar(alpha)};
                ASSERT_EQ(pixelBytes(*shadow, x, y), expected) << "depth " << depth << " at " << x << "," << y;
            }
    }
    clsImageMMX empty;
    // An empty image gives no shadow.
    EXPECT_EQ(empty.CreateDropShadow(), nullptr);
}

TEST(PixelEffects, BlendToColor)
{
    clsImageMMX image;
    opaque(image, 2, 1, {10, 20, 30, 255});
    // 0 percent leaves the colour as it was.
    ASSERT_TRUE(image.BlendToColor(0x0000FF, 0));
    EXPECT_EQ(pixelBytes(image, 0, 0), (std::array<uchar, 4>{10, 20, 30, 255}));
    ASSERT_TRUE(image.BlendToColor(0x0000FF, 100));
    // 100 percent replaces the colour with the blend colour, red in the 0xBBGGRR layout, and keeps
    // alpha.
    EXPECT_EQ(pixelBytes(image, 1, 0), (std::array<uchar, 4>{0, 0, 255, 255}));

    // A translucent pixel keeps premultiplied colours (never above its alpha).
    std::copy_n(std::array<uchar, 4>{64, 0, 0, 128}.begin(), 4, pixelAt(image, 0, 0));
    // Straight blue is 64 x 255 / 128 = 127.5; moved halfway to 255 it is 191.25, which is 96 when
    // stored again at alpha 128. Green and red go from 0 to 127.5, which premultiplies to 64.
    ASSERT_TRUE(image.BlendToColor(0xFFFFFF, 50));
    EXPECT_EQ(pixelBytes(image, 0, 0), (std::array<uchar, 4>{96, 64, 64, 128}));
}

// The rule stated on straight colours: the visible colour s = v / a moves
// toward C by o percent, and is stored premultiplied again, truncated. (Taking
// a x v, as if v were straight, would darken every translucent pixel.)
TEST(PixelEffects, BlendToColorMovesTheVisibleColourTowardTheBlendColour)
{
    std::mt19937 random(4);
    std::uniform_int_distribution<int> byte(0, 255), percent(1, 100);
    for (int round = 0; round < 2000; ++round) {
        const int a = byte(random), o = percent(random);
        const std::array<int, 3> blend = {byte(random), byte(random), byte(random)}; // B, G, R
        std::array<uchar, 4> stored{0, 0, 0, uchar(a)};
        for (int b = 0; b < 3; ++b)
            stored[size_t(b)] = uchar(a ? byte(random) % (a + 1) : 0);
        clsImageMMX image;
        image.InitializeDIB(1, 1);
        std::copy_n(stored.begin(), 4, pixelAt(image, 0, 0));
        // The blend array is B, G, R, so red is packed into the low byte.
        ASSERT_TRUE(image.BlendToColor(blend[2] | blend[1] << 8 | blend[0] << 16, o));
        const auto after = pixelBytes(image, 0, 0);
        for (int b = 0; b < 3; ++b) {
            const double straight = a ? stored[size_t(b)] * 255.0 / a : 0;
            const double moved = straight + (blend[size_t(b)] - straight) * o / 100.0;
            // The small epsilon keeps a product that should be an exact integer from truncating
            // one below it through floating-point error.
            const int expected = a ? int(std::floor(moved * a / 255.0 + 1e-9)) : 0;
            ASSERT_EQ(after[size_t(b)], expected) << "a " << a << " o " << o << " byte " << b;
        }
        ASSERT_EQ(after[3], a);
    }
}

TEST(PixelEffects, MakeTransparentAndRevert)
{
    clsImageMMX image;
    opaque(image, 3, 1, {0, 0, 255, 255});
    std::copy_n(std::array<uchar, 4>{255, 0, 0, 255}.begin(), 4, pixelAt(image, 1, 0));
    // Pixels equal to red 0x0000FF become fully transparent zeros; the blue one at (1, 0) stays.
    ASSERT_TRUE(image.MakeTransparent(0x0000FF));
    EXPECT_TRUE(image.Alpha());
    EXPECT_EQ(image.ImageType(), zw::imgBmpPARGB);
    EXPECT_EQ(pixelBytes(image, 0, 0), (std::array<uchar, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixelBytes(image, 1, 0), (std::array<uchar, 4>{255, 0, 0, 255}));

    // The second argument true turns the cleared pixels back into opaque red, and the image loses
    // alpha and returns to imgBitmap.
    ASSERT_TRUE(image.MakeTransparent(0x0000FF, true));
    EXPECT_EQ(pixelBytes(image, 2, 0), (std::array<uchar, 4>{0, 0, 255, 255}));
    EXPECT_FALSE(image.Alpha());
    EXPECT_EQ(image.ImageType(), zw::imgBitmap);
}

TEST(PixelEffects, GreyInverseMirrorLightenChecker)
{
    clsImageMMX image;
    opaque(image, 2, 1, {10, 200, 100, 255});
    std::copy_n(std::array<uchar, 4>{0, 0, 0, 0}.begin(), 4, pixelAt(image, 1, 0));
    // Formula -1 is refused here.
    EXPECT_FALSE(image.MakeGrayScale(-1));
    ASSERT_TRUE(image.MakeGrayScale(0));
    // Formula 0 gives 0.299 x 100 + 0.587 x 200 + 0.114 x 10 = 148.44, truncated to 148.
    EXPECT_EQ(pixelBytes(image, 0, 0), (std::array<uchar, 4>{148, 148, 148, 255}));
    EXPECT_EQ(pixelBytes(image, 1, 0), (std::array<uchar, 4>{0, 0, 0, 0})) << "alpha 0 untouched";

    ASSERT_TRUE(image.MakeImageInverse());
    // Inverting gives 255 - 148 = 107.
    EXPECT_EQ(pixelBytes(image, 0, 0), (std::array<uchar, 4>{107, 107, 107, 255}));

    // Mirroring in neither direction is refused; mirroring horizontally moves the grey pixel from
    // x 0 to x 1.
    EXPECT_FALSE(image.MirrorImage(false, false));
    ASSERT_TRUE(image.MirrorImage(true, false));
    EXPECT_EQ(pixelBytes(image, 1, 0), (std::array<uchar, 4>{107, 107, 107, 255}));

    clsImageMMX light;
    opaque(light, 1, 1, {100, 0, 250, 255});
    EXPECT_FALSE(light.MakeLighterDarker(0));
    EXPECT_FALSE(light.MakeLighterDarker(101)) << "out of range counts as 0";
    // 50 percent adds 255 x 50 / 100 = 127 to each component and clamps: blue 100 becomes 227,
    // green 0 becomes 127 and red 250 becomes 255.
    ASSERT_TRUE(light.MakeLighterDarker(50));
    EXPECT_EQ(pixelBytes(light, 0, 0), (std::array<uchar, 4>{227, 127, 255, 255}));
    // -50 subtracts the same 127: 227 goes back to 100, 127 to 0 and 255 to 128, so red does not
    // come back to 250.
    ASSERT_TRUE(light.MakeLighterDarker(-50));
    EXPECT_EQ(pixelBytes(light, 0, 0), (std::array<uchar, 4>{100, 0, 128, 255}));

    clsImageMMX board;
    board.InitializeDIB(5, 4);
    // Squares are 2 pixels wide. (1, 1) and (4, 1) fall in squares 0 and 2 of the first row and
    // take the first colour, while (2, 0) and (0, 2) fall in odd squares and take the second.
    ASSERT_TRUE(board.CreateCheckerBoard(2, 0x0000FF, 0x00FF00));
    EXPECT_EQ(pixelBytes(board, 1, 1), (std::array<uchar, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixelBytes(board, 2, 0), (std::array<uchar, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelBytes(board, 0, 2), (std::array<uchar, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelBytes(board, 4, 1), (std::array<uchar, 4>{0, 0, 255, 255}));
    EXPECT_EQ(board.ImageType(), zw::imgCheckerBoard);
    EXPECT_FALSE(board.Alpha());
    // A square size of 0 is refused.
    EXPECT_FALSE(board.CreateCheckerBoard(0));
}

TEST(Regions, StylesOverOneRowOfRuns)
{
    clsImageMMX image;
    image.InitializeDIB(4, 2);
    for (const int x : {0, 1, 3})
        std::copy_n(std::array<uchar, 4>{0, 0, 0, 255}.begin(), 4, pixelAt(image, x, 1));
    image.setAlpha(true);
    struct Case {
        int style;
        std::vector<std::array<int, 4>> rects;
    };
    // Styles 0 and 1 give one rectangle across the row, bridging the gap; style 2 gives one
    // rectangle per run, [0, 2) and [3, 4).
    const Case cases[] = {{0, {{0, 1, 4, 2}}}, {1, {{0, 1, 4, 2}}}, {2, {{0, 1, 2, 2}, {3, 1, 4, 2}}}};
    for (const Case& c : cases) {
        const qintptr region = image.CreateRegion(c.style);
        ASSERT_TRUE(region) << "style " << c.style;
        std::vector<std::array<int, 4>> got;
        for (const auto& r : rectanglesOf(region))
            got.push_back({r.left, r.top, r.right, r.bottom});
        EXPECT_EQ(got, c.rects) << "style " << c.style;
        zw::gdi::DeleteObject(region);
    }
    // The offsets 10 and 20 move the region, so the pixel at (3, 1) lands at (13, 21).
    const qintptr moved = image.CreateRegion(2, 10, 20);
    EXPECT_TRUE(zw::gdi::PtInRegion(moved, 13, 21));
    zw::gdi::DeleteObject(moved);
    // Style 3 is not accepted, and a cleared image has no pixel to cover.
    EXPECT_EQ(image.CreateRegion(3), 0);
    image.EraseDIB();
    EXPECT_EQ(image.CreateRegion(0), 0) << "no visible pixel";
}

TEST(TileImage, TenByTenIntoThirtyFiveByFive)
{
    clsImageMMX image;
    // Blue tiles with a red first column, so each tile's start can be found in the target.
    opaque(image, 10, 10, {255, 0, 0, 255});
    for (int y = 0; y < 10; ++y)
        std::copy_n(std::array<uchar, 4>{0, 0, 255, 255}.begin(), 4, pixelAt(image, 0, y));
    Dib24 target(40, 6);
    // Tiles 10 x 10 into a 35 x 5 area: tiles start at x 0, 10, 20 and 30, the last is clipped at
    // 35, and row 5 and the columns from 35 stay black.
    ASSERT_TRUE(image.TileImage(target.dc(), 0, 0, 35, 5));
    for (int x = 0; x < 40; ++x) {
        const bool tileStart = x % 10 == 0 && x < 35;
        const std::array<uchar, 3> expected = x >= 35 ? std::array<uchar, 3>{0, 0, 0}
                                              : tileStart ? std::array<uchar, 3>{0, 0, 255}
                                                          : std::array<uchar, 3>{255, 0, 0};
        // Row 4 is the last row drawn.
        EXPECT_EQ(target.bgr(x, 4), expected) << "x " << x;
        EXPECT_EQ(target.bgr(x, 5), (std::array<uchar, 3>{0, 0, 0}));
    }
    EXPECT_TRUE(image.HighQualityInterpolation()) << "an image without alpha ends with smoothing on";
}

TEST(TileImage, GapsFlipsAndStaggeredRows)
{
    clsImageMMX image;
    image.InitializeDIB(4, 2);
    image.setHighQualityInterpolation(false);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            std::copy_n(std::array<uchar, 4>{uchar(x * 60), 0, uchar(y * 200), 255}.begin(), 4, pixelAt(image, x, y));
    image.setAlpha(false);
    Dib24 target(20, 6);
    // With gaps of 1 and both flags on, a tile covers columns 0 to 3, a gap sits at 4, and a
    // mirrored tile at 5 to 8 starts with column 3's blue 180; after another gap the pattern
    // repeats from 10.
    ASSERT_TRUE(image.TileImage(target.dc(), 0, 0, 20, 6, 0, 0, 1, 1, true, true));
    EXPECT_EQ(target.bgr(0, 0)[0], 0);
    EXPECT_EQ(target.bgr(4, 0), (std::array<uchar, 3>{0, 0, 0})) << "column gap";
    EXPECT_EQ(target.bgr(5, 0)[0], 180) << "alternate tile mirrored left-right";
    EXPECT_EQ(target.bgr(10, 0)[0], 0) << "pattern repeats every two tiles";
    EXPECT_EQ(target.bgr(0, 2), (std::array<uchar, 3>{0, 0, 0})) << "row gap";
    EXPECT_EQ(target.bgr(3, 3)[0], 0) << "second row moved right by (4 + 2) / 2";
    // A device context of 0 is refused.
    EXPECT_FALSE(image.TileImage(0, 0, 0, 20, 6));
}

TEST(Resize, ScalesMirrorsAndKeepsState)
{
    clsImageMMX image;
    image.InitializeDIB(2, 1);
    useOwnPipeline(image, false);
    std::copy_n(std::array<uchar, 4>{1, 0, 0, 255}.begin(), 4, pixelAt(image, 0, 0));
    std::copy_n(std::array<uchar, 4>{2, 0, 0, 255}.begin(), 4, pixelAt(image, 1, 0));
    image.setAlpha(false);
    clsImageMMXPrivate::get(image).SetImageType(zw::imgBitmap);
    image.setTag(42);
    // Doubling 2 x 1 to 4 x 2 puts source pixel 0 at (1, 1) and source pixel 1 at (2, 0); type and
    // tag carry over.
    ASSERT_TRUE(image.Resize(4, 2));
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(pixelBytes(image, 1, 1)[0], 1);
    EXPECT_EQ(pixelBytes(image, 2, 0)[0], 2);
    EXPECT_EQ(image.ImageType(), zw::imgBitmap);
    EXPECT_EQ(image.Tag(), QVariant(42));
    // Height 0 keeps the current height of 2, as the read of row 1 shows.
    ASSERT_TRUE(image.Resize(-4, 0));
    EXPECT_EQ(pixelBytes(image, 0, 0)[0], 2) << "negative width mirrors";
    EXPECT_EQ(pixelBytes(image, 3, 1)[0], 1);
    clsImageMMX empty;
    // An empty image cannot be resized.
    EXPECT_FALSE(empty.Resize(3, 3));
}

TEST(Text, TransparentBackgroundGivesCoverageAsAlpha)
{
    zw::StdFont font;
    // The test needs the DejaVu Sans font installed.
    font.Name = QStringLiteral("DejaVu Sans");
    font.Size = 14;
    clsImageMMX text;
    // On an image without pixels the text gives the image a buffer, as the nonzero width shows;
    // the \r\n splits it into two lines, and colour 0x0000FF puts all ink in the red byte.
    ASSERT_TRUE(text.DrawText_stdFont(font, QStringLiteral("Ag\r\nzw"), 0, 0, 0, 0, 0, 0x0000FF));
    EXPECT_GT(text.Width(), 0);
    EXPECT_TRUE(text.Alpha());
    int partial = 0, full = 0;
    for (int y = 0; y < text.Height(); ++y)
        for (int x = 0; x < text.Width(); ++x) {
            const auto p = pixelBytes(text, x, y);
            ASSERT_EQ(p[0], 0);
            ASSERT_EQ(p[1], 0);
            ASSERT_LE(p[2], p[3]) << "premultiplied";
            // Counts edge pixels with partial coverage and pixels with full coverage.
            partial += p[3] > 0 && p[3] < 255;
            full += p[3] == 255;
        }
    EXPECT_GT(partial, 0) << "smoothed edges";
    EXPECT_GT(full, 0);
    // An empty string or a font handle of 0 draws nothing.
    EXPECT_FALSE(text.DrawText_stdFont(font, QString()));
    EXPECT_FALSE(text.DrawText_hFont(0, QStringLiteral("x")));

    // Onto an image with a buffer the text is drawn into its pixels.
    clsImageMMX card;
    opaque(card, 60, 30, {255, 255, 255, 255});
    ASSERT_TRUE(card.DrawText_stdFont(font, QStringLiteral("Hi"), 0, 2, 2, 0, 0, 0, 0xFFFFFF));
    bool inked = false;
    for (int y = 0; y < 30 && !inked; ++y)
        for (int x = 0; x < 60 && !inked; ++x)
            inked = pixelBytes(card, x, y)[0] < 128;
    EXPECT_TRUE(inked);
}
