// Classifying 32-bit rows one by one, in either memory order, must settle
// each picture as the whole-picture classification does, pixels included.
#include "codecs/common/StraightAlphaRows.h"
#include "image/pixels/Mod_YAlpha.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <vector>

namespace {

// Five rows of nine give 45 pixels, or 180 bytes, per picture.
constexpr int Width = 9; // not a multiple of the vector widths
constexpr int Rows = 5;

using Pixels = std::vector<uchar>;

// Every pixel p (B, G, R, A) of a picture from a rule on its position.
template <typename Rule>
Pixels picture(Rule rule)
{
    // The rule is called once for each pixel index i from 0 to 44 in memory order, with a pointer
    // to that pixel's four bytes; it must write all four, or they stay 0.
    Pixels pixels(size_t(Width) * Rows * 4);
    for (int i = 0; i < Width * Rows; ++i)
        rule(i, &pixels[size_t(i) * 4]);
    return pixels;
}

void set(uchar* p, int b, int g, int r, int a)
{
    p[0] = uchar(b);
    p[1] = uchar(g);
    p[2] = uchar(r);
    p[3] = uchar(a);
}

struct Case {
    const char* name;
    Pixels pixels;
};

std::vector<Case> cases()
{
    // Index 20 is memory row 2, column 2 (20 = 2 × 9 + 2). Index 44 is the last byte-group of
    // memory row 4, so the bottom-up pass reaches it last and the top-down pass first.
    return {
        {"alpha 0 with colours: opaque", picture([](int i, uchar* p) { set(p, i, 2 * i, 3, 0); })},
        {"alpha 255 everywhere: opaque", picture([](int i, uchar* p) { set(p, i, 7, 200, 255); })},
        {"premultiplied", picture([](int i, uchar* p) { set(p, i % 40, 10, 0, 40 + i); })},
        {"straight in the last pixel only", picture([](int i, uchar* p) {
             set(p, 1, 1, i == Width * Rows - 1 ? 99 : 1, 50);
         })},
        {"straight from the first row", picture([](int i, uchar* p) { set(p, 200, 100, 50, (i * 37) % 256); })},
        {"colour under alpha 0 among opaque pixels", picture([](int i, uchar* p) {
             set(p, 9, 9, 9, i == 20 ? 0 : 255);
         })},
        {"black under alpha 0 among opaque pixels", picture([](int i, uchar* p) {
             set(p, i == 20 ? 0 : 9, i == 20 ? 0 : 9, i == 20 ? 0 : 9, i == 20 ? 0 : 255);
         })},
    };
}

} // namespace

TEST(StraightAlphaRows, SettlesPicturesAsTheWholePictureClassificationDoes)
{
    for (const Case& c : cases()) {
        Pixels expected = c.pixels;
        int expectedType = 0;
        // The whole-picture classification runs in place on the copy, so the copy also becomes the
        // expected pixels that each row-by-row pass must leave behind.
        const bool expectedAlpha = Mod_Y::ClassifyAlpha(expected.data(), Width * Rows, true, expectedType);
        for (bool topDown : {false, true}) {
            Pixels pixels = c.pixels;
            StraightAlphaRows rows;
            for (int r = 0; r < Rows; ++r) {
                // The top-down pass hands over memory rows from the last to the first; the
                // verdict, type and rewritten pixels must not depend on that order.
                const int memoryRow = topDown ? Rows - 1 - r : r;
                rows.take(&pixels[size_t(memoryRow) * Width * 4], Width);
            }
            int type = 0;
            // finish gives the alpha flag and fills in the type, and both must agree with the
            // whole-picture result.
            EXPECT_EQ(rows.finish(type), expectedAlpha) << c.name;
            EXPECT_EQ(type, expectedType) << c.name;
            EXPECT_EQ(pixels, expected) << c.name << (topDown ? ", top-down" : ", bottom-up");
        }
    }
}
