#include "PngTestSupport.h"

#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <gtest/gtest.h>

#include <zeltwerk2010/Environment.h>

#include "../../../support/StraightAlpha.h"

#include <cmath>
#include <functional>
#include <random>
#include <set>

using namespace pngtest;

namespace {

// The own encoder: without PNG properties the raster bridge would write first.
QByteArray encode(clsImageMMX& image)
{
    image.setIsGDIplusEnabled(false);
    QByteArray png;
    EXPECT_TRUE(image.SaveToStream_PNG(png));
    return png;
}

QByteArray chunkData(const QByteArray& png, const char* type)
{
    for (const Chunk& c : chunksOf(png))
        if (c.type == type)
            return c.data;
    return {};
}

int colorTypeOf(const QByteArray& png)
{
    return uint8_t(chunkData(png, "IHDR").at(9));
}

// The PNG passes pngcheck and both decoders give back the image.
void expectFaithful(clsImageMMX& image, const QByteArray& png)
{
    EXPECT_TRUE(passesPngcheck(png));
    const std::vector<uint8_t> expected = throughStraightAlpha(pixelsOf(image));
    clsImageMMX back;
    ASSERT_TRUE(decodeStream(png, back, true));
    EXPECT_EQ(pixelsOf(back), expected);
    const Reference ref = referenceDecode(png);
    EXPECT_EQ(ref.pixels, expected);
}

uint32_t bgra(unsigned r, unsigned g, unsigned b, unsigned a = 255)
{
    return b | (g << 8) | (r << 16) | (a << 24);
}

// Filter type byte of every row, read back from the IDAT.
std::vector<int> rowFilters(const QByteArray& png, int width, int height, int bytesPerPixel)
{
    const size_t rowBytes = size_t(width) * bytesPerPixel + 1;
    const QByteArray raw = zlibUncompress(chunkData(png, "IDAT"), rowBytes * height);
    std::vector<int> filters;
    for (int y = 0; y < height; ++y)
        filters.push_back(uint8_t(raw.at(qsizetype(y * rowBytes))));
    return filters;
}

TEST(PngWriter, EveryPngSuiteImageRoundTrips)
{
    for (const char* folder : {"primary", "16bit"}) {
        for (const QString& path : corpusFiles(QString::fromLatin1(folder))) {
            SCOPED_TRACE(path.toStdString());
            clsImageMMX image;
            ASSERT_TRUE(decodeStream(readFile(path), image, true));
            expectFaithful(image, encode(image));
        }
    }
}

struct ColorTypeCase {
    const char* name;
    int width, height;
    bool alpha;
    std::function<uint32_t(int, int)> color;
    int colorType;
    QByteArray transparency; // expected tRNS data; empty for none
    int paletteEntries;      // expected PLTE entries; 0 for none
};

class ColorTypeChoice : public ::testing::TestWithParam<ColorTypeCase> {};

TEST_P(ColorTypeChoice, PicksTheSmallestExactType)
{
    const ColorTypeCase& c = GetParam();
    clsImageMMX image;
    fillImage(image, c.width, c.height, c.alpha, c.color);
    const QByteArray png = encode(image);
    EXPECT_EQ(colorTypeOf(png), c.colorType);
    EXPECT_EQ(chunkData(png, "tRNS"), c.transparency);
    EXPECT_EQ(chunkData(png, "PLTE").size(), c.paletteEntries * 3);
    expectFaithful(image, png);
}

// 20 x 15 pixels of nearly 300 colours; the opaque pixels use every blue
// value except 17, the pixels where it would appear are transparent.
uint32_t keyedColor(int x, int y)
{
    const int i = y * 20 + x;
    if (i % 256 == 17 || i == 260 || i == 290)
        return 0;
    return bgra(0, unsigned(i / 256), unsigned(i % 256));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ColorTypeChoice,
    ::testing::Values(
        ColorTypeCase{"ThreeColours", 6, 4, false, [](int x, int) { return bgra(x % 3 * 100, 20, 30); }, 3, {}, 3},
        ColorTypeCase{"TwoHundredGreys", 20, 10, false,
                      [](int x, int y) { unsigned g = unsigned(y * 20 + x); return bgra(g, g, g); }, 0, {}, 0},
        ColorTypeCase{"GreyKeyTwo", 3, 1, true,
                      [](int x, int) { return x == 0 ? 0u : x == 1 ? bgra(0, 0, 0) : bgra(1, 1, 1); }, 0,
                      QByteArray("\0\2", 2), 0},
        ColorTypeCase{"ColourKeySeventeen", 15, 20, true, keyedColor, 2, QByteArray("\0\21\0\21\0\21", 6), 0},
        ColorTypeCase{"OneHalfAlphaPixel", 20, 15, true,
                      [](int x, int y) { return x == 3 && y == 3 ? bgra(50, 50, 50, 128) : bgra(x, y, x + y); }, 6,
                      {}, 0},
        ColorTypeCase{"ThreeNonOpaqueColours", 5, 1, true,
                      [](int x, int) {
                          const uint32_t colors[] = {0, bgra(10, 5, 0, 20), bgra(30, 40, 50, 60), bgra(9, 9, 90),
                                                     bgra(200, 0, 0)};
                          return colors[x];
                      },
                      3, QByteArray("\0\24\74", 3), 5},
        ColorTypeCase{"GreyWithOneHalfTransparentLevelStaysPalette", 2, 1, true,
                      [](int x, int) { return x == 0 ? bgra(64, 64, 64, 128) : bgra(9, 9, 9); }, 3,
                      QByteArray("\200", 1), 2}),
    [](const ::testing::TestParamInfo<ColorTypeCase>& info) { return std::string(info.param.name); });

// 64 × 255 \ 128 = 127; premultiplied again that is 63.
TEST(PngWriter, HalfTransparentPaletteEntryIsUnpremultiplied)
{
    clsImageMMX image;
    fillImage(image, 2, 1, true, [](int x, int) { return x == 0 ? bgra(64, 64, 64, 128) : bgra(10, 200, 30); });
    const QByteArray png = encode(image);
    ASSERT_EQ(colorTypeOf(png), 3);
    EXPECT_EQ(chunkData(png, "PLTE").left(3), QByteArray("\177\177\177", 3));
    EXPECT_EQ(chunkData(png, "tRNS"), QByteArray("\200", 1));
    expectFaithful(image, png);
    clsImageMMX back;
    ASSERT_TRUE(decodeStream(png, back, true));
    EXPECT_EQ(pixelsOf(back)[0], 63);
}

TEST(PngWriter, DefaultFilterIsNoneForPaletteAndPaethForRgb)
{
    clsImageMMX palette;
    fillImage(palette, 8, 5, false, [](int x, int y) { return bgra((x + y) % 4 * 60, 0, 0); });
    EXPECT_EQ(rowFilters(encode(palette), 8, 5, 1), std::vector<int>(5, 0));

    clsImageMMX rgb;
    fillImage(rgb, 30, 12, false, [](int x, int y) { return bgra(x * 8, y * 20, x ^ y); });
    EXPECT_EQ(rowFilters(encode(rgb), 30, 12, 3), std::vector<int>(12, 4));
}

uint32_t photoLike(int x, int y)
{
    const unsigned r = unsigned(128 + 100 * std::sin(x * 0.05) + (x * y % 7));
    const unsigned g = unsigned(128 + 90 * std::cos(y * 0.07) + (x % 5));
    const unsigned b = unsigned((x * 3 + y * 2) % 256);
    const unsigned a = (x / 9 + y / 7) % 3 == 0 ? 255 : unsigned((x * 7 + y) % 256);
    return bgra(r * a / 255, g * a / 255, b * a / 255, a);
}

// RGBA and RGB rows: the four- and three-byte pixel paths of the decoder's filters.
TEST(PngWriter, EveryFilterChoiceRoundTrips)
{
    for (const bool alpha : {true, false}) {
        clsImageMMX image;
        fillImage(image, 61, 33, alpha, [alpha](int x, int y) {
            return alpha ? photoLike(x, y) : photoLike(x, y) | 0xFF000000u;
        });
        for (int filter = zw::filterDefault; filter <= zw::filterAdaptive + 1; ++filter) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << " filter " << filter);
            ASSERT_TRUE(image.PngPropertySet(zw::pngProp_FilterMethod, filter));
            const QByteArray png = encode(image);
            const std::vector<int> filters = rowFilters(png, 61, 33, alpha ? 4 : 3);
            if (filter >= zw::filterNone && filter <= zw::filterPaeth) {
                EXPECT_EQ(filters, std::vector<int>(33, filter - 1));
            } else if (filter == zw::filterAdaptive) {
                EXPECT_TRUE(filters[0] == 0 || filters[0] == 1); // Up, Average and Paeth need a row above
                EXPECT_GT(std::set<int>(filters.begin(), filters.end()).size(), 1u);
            } else { // the default, and out of range values counting as it
                EXPECT_EQ(filters, std::vector<int>(33, 4));
            }
            expectFaithful(image, png);
        }
    }
}

TEST(PngWriter, FailsWithoutPixelsOrZlibAndLeavesNothing)
{
    clsImageMMX empty;
    QByteArray out("stale");
    EXPECT_FALSE(empty.SaveToStream_PNG(out));
    EXPECT_TRUE(out.isEmpty());

    clsImageMMX image;
    image.setIsGDIplusEnabled(false); // the raster bridge has a zlib of its own
    fillImage(image, 2, 2, false, [](int, int) { return bgra(1, 2, 3); });
    zw::setZlibDisabled(true);
    out = "stale";
    EXPECT_FALSE(image.SaveToStream_PNG(out));
    EXPECT_TRUE(out.isEmpty());
    zw::setZlibDisabled(false);
}

// Without PNG properties the raster bridge writes first (Qt's writer keeps
// 8-bit RGBA where the own encoder would pick a palette); properties only the
// own encoder writes, so with them it goes first.
TEST(PngWriter, RasterBridgeWritesFirstUnlessPropertiesAreSet)
{
    clsImageMMX image;
    fillImage(image, 6, 4, false, [](int x, int) { return bgra(x % 3 * 100, 20, 30); });
    ASSERT_TRUE(image.isGDIplusEnabled());
    QByteArray png;
    ASSERT_TRUE(image.SaveToStream_PNG(png));
    EXPECT_NE(colorTypeOf(png), 3);
    EXPECT_EQ(referenceDecode(png).pixels, pixelsOf(image));

    ASSERT_TRUE(image.PngPropertySet(zw::pngProp_Title, QStringLiteral("Bars")));
    ASSERT_TRUE(image.SaveToStream_PNG(png));
    EXPECT_EQ(colorTypeOf(png), 3);
    EXPECT_FALSE(chunkData(png, "tEXt").isEmpty());
}

} // namespace

namespace {

// The adaptive choice stated on its own: each filter's score is the sum of its
// residuals as unsigned bytes, compared with the best so far starting at
// 254 x row bytes; a score not above the best wins (the later filter on a
// tie), and a score of 0 counts as 1. Up, Average and Paeth need a row above.
int adaptiveChoice(const std::vector<int>& raw, const std::vector<int>& above, int step, bool firstRow)
{
    const auto n = int(raw.size());
    auto left = [&](const std::vector<int>& row, int i) { return i >= step ? row[size_t(i - step)] : 0; };
    auto residual = [&](int filter, int i) {
        const int a = left(raw, i), b = above[size_t(i)], c = left(above, i);
        int predicted = 0;
        switch (filter) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            break;
        }
        default: break;
        }
        return std::abs(raw[size_t(i)] - predicted);
    };
    long best = 254L * n;
    int choice = 0;
    for (int filter = 0; filter <= (firstRow ? 1 : 4); ++filter) {
        long sum = 0;
        for (int i = 0; i < n; ++i)
            sum += residual(filter, i);
        if (sum <= best) {
            best = std::max(sum, 1L);
            choice = filter;
        }
    }
    return choice;
}

} // namespace

TEST(PngWriter, AdaptiveFilterFollowsItsScoringRule)
{
    // Opaque and with more than 256 colours, so the rows are stored as plain
    // R, G, B: noise rows, a flat run (every score 0: Paeth wins the tie) and
    // gradients that favour Sub or Up.
    constexpr int width = 40, height = 24;
    std::mt19937 random(16);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint32_t> colours(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t c;
            if (y < 6)
                c = bgra(byte(random), byte(random), byte(random));
            else if (y < 10)
                c = bgra(7, 7, 7);
            else if (y < 17)
                c = bgra(x * 6, x * 5 + 1, 200 - x * 3);
            else
                c = bgra(y * 9, 100 + y, (x * 31 + y * 17) % 256);
            colours[size_t(y * width + x)] = c | 0xFF000000u;
        }
    clsImageMMX image;
    fillImage(image, width, height, false, [&](int x, int y) { return colours[size_t(y * width + x)]; });
    ASSERT_TRUE(image.PngPropertySet(zw::pngProp_FilterMethod, zw::filterAdaptive));
    const std::vector<int> filters = rowFilters(encode(image), width, height, 3);

    std::vector<int> expected;
    std::vector<int> above(size_t(width * 3), 0);
    for (int y = 0; y < height; ++y) {
        std::vector<int> raw;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colours[size_t(y * width + x)];
            raw.insert(raw.end(), {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)});
        }
        expected.push_back(adaptiveChoice(raw, above, 3, y == 0));
        above = raw;
    }
    EXPECT_EQ(filters, expected);
    EXPECT_EQ(filters[8], 4) << "equal scores: the later filter";
}
