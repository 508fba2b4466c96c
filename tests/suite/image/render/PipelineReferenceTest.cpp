// The own pipeline checked against straightforward models that compute each
// output pixel on its own from the drawing rules: byte for byte, or within the
// stated rounding where the pipeline works in floating or fixed point.
#include "RenderTestSupport.h"

#include "image/pixels/Mod_Y.h"
#include "image/object/clsImageMMXPrivate.h"
#include "image/render/PixelKernels.h"
#include "image/render/RenderPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using namespace rendertest;

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uchar> bytes; // bottom-up B, G, R, A
    const uchar* at(int x, int y) const { return bytes.data() + (qint64(height - 1 - y) * width + x) * 4; }
    uchar* at(int x, int y) { return bytes.data() + (qint64(height - 1 - y) * width + x) * 4; }
    PixelView view() const { return {bytes.data(), width, height}; }
};

Picture randomPicture(int width, int height, std::mt19937& random)
{
    clsImageMMX image;
    image.InitializeDIB(width, height);
    fillRandom(image, random);
    Picture picture{width, height, {}};
    picture.bytes.assign(clsImageMMXPrivate::get(image).bits,
                         clsImageMMXPrivate::get(image).bits + qint64(width) * height * 4);
    return picture;
}

// Any bytes at all: colour above alpha and colour under alpha 0 included,
// which the blend engine must leave alone where a byte would not fit.
Picture randomBytes(int width, int height, std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    Picture picture{width, height, std::vector<uchar>(size_t(width) * height * 4)};
    for (size_t i = 0; i < picture.bytes.size(); i += 4) {
        const int k = kind(random);
        for (int b = 0; b < 3; ++b)
            picture.bytes[i + size_t(b)] = uchar(byte(random));
        picture.bytes[i + 3] = uchar(k == 0 ? 0 : k == 1 ? 255 : byte(random));
    }
    return picture;
}

PixelRect randomRect(int width, int height, std::mt19937& random)
{
    std::uniform_int_distribution<int> x(0, width - 1), y(0, height - 1);
    const int left = x(random), top = y(random);
    std::uniform_int_distribution<int> w(1, width - left), h(1, height - top);
    return {left, top, w(random), h(random)};
}

// Runs `check` once with every form of the row loops this processor has.
template <typename Check>
void forEachKernelLevel(Check check)
{
    using PixelKernels::Level;
    for (const Level level : {Level::Portable, Level::Sse2, Level::Avx2}) {
        if (level > PixelKernels::supportedLevel())
            continue;
        PixelKernels::setLevel(level);
        SCOPED_TRACE(level == Level::Avx2 ? "AVX2" : level == Level::Sse2 ? "SSE2" : "portable");
        check();
    }
    PixelKernels::setLevel(PixelKernels::supportedLevel());
}

// The first rounds of each table use pictures large enough to be split into row bands.
bool largeRound(int round)
{
    return round < 2;
}

// Scaler models, in memory rows counted from the bottom (destination row r
// and source rectangle both start at the bottom).
//
// Nearest: destination column i takes source column Int(SrcX + i x xRatio),
// row r the memory row Int(r x yRatio) + bottom, the ratios in double precision.
Picture modelNearest(const Picture& source, const PixelRect& rect, int destWidth, int destHeight)
{
    Picture out{destWidth, destHeight, std::vector<uchar>(size_t(destWidth) * destHeight * 4)};
    const double xRatio = double(rect.width) / destWidth, yRatio = double(rect.height) / destHeight;
    const int bottom = source.height - (rect.y + rect.height);
    for (int r = 0; r < destHeight; ++r)
        for (int i = 0; i < destWidth; ++i) {
            const int column = int(rect.x + i * xRatio), row = int(r * yRatio) + bottom;
            std::memcpy(out.bytes.data() + (size_t(r) * destWidth + i) * 4,
                        source.bytes.data() + (size_t(row) * source.width + column) * 4, 4);
        }
    return out;
}

// Bilinear, in exact whole numbers: destination column i lies at
// SrcX + i x srcWidth / destWidth, between column x0 (weight 1 - f) and x0 + 1
// (weight f); rows likewise upwards from the bottom. On the rectangle's last
// column or top row the sample stands alone. Returns for each byte the weighted
// sum over the common denominator destWidth x destHeight.
struct ExactSum {
    qint64 numerator;
    qint64 denominator;
};

std::array<ExactSum, 4> exactBilinear(const Picture& source, const PixelRect& rect, int destWidth, int destHeight,
                                      int i, int r)
{
    const int bottom = source.height - (rect.y + rect.height);
    // Whole part and fraction numerator of a position first + k x count / destCount.
    const auto split = [](int first, int count, int k, int destCount) {
        const qint64 scaled = qint64(k) * count;
        return std::pair{first + int(scaled / destCount), int(scaled % destCount)};
    };
    const auto [x0, fx] = split(rect.x, rect.width, i, destWidth);
    const auto [y0, fy] = split(bottom, rect.height, r, destHeight);
    const bool lastColumn = x0 == rect.x + rect.width - 1, topRow = y0 == bottom + rect.height - 1;
    const int columns[2] = {x0, lastColumn ? x0 : x0 + 1}, rows[2] = {y0, topRow ? y0 : y0 + 1};
    const qint64 columnWeights[2] = {lastColumn ? destWidth : destWidth - fx, lastColumn ? 0 : fx};
    const qint64 rowWeights[2] = {topRow ? destHeight : destHeight - fy, topRow ? 0 : fy};
    std::array<ExactSum, 4> sums{};
    for (int b = 0; b < 4; ++b) {
        sums[size_t(b)].denominator = qint64(destWidth) * destHeight;
        for (int v = 0; v < 2; ++v)
            for (int u = 0; u < 2; ++u)
                sums[size_t(b)].numerator += source.bytes[(size_t(rows[v]) * source.width + columns[u]) * 4 + b] *
                                             columnWeights[u] * rowWeights[v];
    }
    return sums;
}

// The scaler sums in double precision and truncates: the exact sum truncated,
// except where the exact sum is a whole number k or a hair from one, where
// rounding may give k - 1 or k.
bool truncatedSumMatches(int got, const ExactSum& sum)
{
    const qint64 k = (sum.numerator + sum.denominator / 2) / sum.denominator;
    const bool nearWhole = std::abs(double(sum.numerator - k * sum.denominator) / double(sum.denominator)) < 1e-9;
    return got == sum.numerator / sum.denominator || (nearWhole && (got == k || got == k - 1));
}

// Blend model: one target pixel of `bytes` bytes (3 or 4) under one source pixel.
void modelBlendPixel(const uchar* s, uchar* d, int bytes, int A, int g)
{
    const int a = s[3];
    if (a == 0)
        return;
    const Mod_Y::GrayWeights w = Mod_Y::GrayscaleWeights(g);
    int src[4] = {s[0], s[1], s[2], s[3]};
    if (g != -1) {
        const long grey = std::lrint(w.wB * s[0] + w.wG * s[1] + w.wR * s[2]);
        if (a == 255 && A == 255) {
            for (int b = 0; b < 3; ++b)
                if (grey <= 255)
                    d[b] = uchar(grey);
            if (bytes == 4)
                d[3] = 255;
            return;
        }
        src[0] = src[1] = src[2] = int(grey & 0xFF);
    }
    for (int b = 0; b < bytes; ++b) {
        int value;
        if (A == 255)
            value = (a == 255 && g == -1) ? src[b] : d[b] * (255 - a) / 255 + src[b];
        else
            value = (d[b] * (255 - a * A / 255) + src[b] * A) / 255;
        if (value <= 255)
            d[b] = uchar(value);
    }
}

} // namespace

TEST(PipelineReference, ScalerNearestAndBilinearOnRandomImagesAndRectangles)
{
    forEachKernelLevel([] {
        std::mt19937 random(1234);
        std::uniform_int_distribution<int> side(1, 40), destSide(1, 70), largeSide(300, 420), largeDest(500, 700);
        for (int round = 0; round < 200; ++round) {
            auto& pictureSide = largeRound(round) ? largeSide : side;
            auto& destinationSide = largeRound(round) ? largeDest : destSide;
            const Picture source = randomPicture(pictureSide(random), pictureSide(random), random);
            const PixelRect rect = largeRound(round) ? PixelRect{3, 2, source.width - 5, source.height - 3}
                                                     : randomRect(source.width, source.height, random);
            const int dw = destinationSide(random), dh = destinationSide(random);
            PixelBuffer nearest, bilinear;
            ASSERT_TRUE(RenderPipeline::scale(source.view(), rect, dw, dh, false, nearest));
            ASSERT_TRUE(std::ranges::equal(nearest.bytes, modelNearest(source, rect, dw, dh).bytes))
                << "round " << round << " nearest";
            ASSERT_TRUE(RenderPipeline::scale(source.view(), rect, dw, dh, true, bilinear));
            for (int r = 0; r < dh; ++r)
                for (int i = 0; i < dw; ++i) {
                    const uchar* got = bilinear.bits() + (qint64(r) * dw + i) * 4;
                    const auto sums = exactBilinear(source, rect, dw, dh, i, r);
                    for (int b = 0; b < 4; ++b)
                        ASSERT_TRUE(truncatedSumMatches(got[b], sums[size_t(b)]))
                            << "round " << round << " bilinear at column " << i << ", memory row " << r << " byte "
                            << b << ": " << int(got[b]) << " for " << sums[size_t(b)].numerator << " / "
                            << sums[size_t(b)].denominator;
                }
        }
    });
}

TEST(PipelineReference, BlendEngineOnRandomPicturesOpacitiesAndGreys)
{
    forEachKernelLevel([] {
        std::mt19937 random(99);
        std::uniform_int_distribution<int> side(1, 40), largeSide(540, 600), offset(-20, 30), opacity(0, 255),
            formula(-1, 8);
        for (int round = 0; round < 300; ++round) {
            // Large: a 32-bit target without grey, at part and at full opacity.
            auto& pictureSide = round == 1 || round == 5 ? largeSide : side;
            const int sourceWidth = pictureSide(random), sourceHeight = pictureSide(random);
            const Picture source = round % 4 == 3 ? randomBytes(sourceWidth, sourceHeight, random)
                                                  : randomPicture(sourceWidth, sourceHeight, random);
            // Every fourth round draws any bytes at all, the whole picture near the
            // target's corner, so that rows are long enough for the vector loops.
            const bool whole = &pictureSide == &largeSide || round % 4 == 3;
            const PixelRect rect =
                whole ? PixelRect::whole(source.view()) : randomRect(source.width, source.height, random);
            Picture target = randomPicture(pictureSide(random), pictureSide(random), random);
            const int bytesPerPixel = round % 2 ? 4 : 3;
            // A 24-bit target is modelled with the same bytes, rows padded to 4.
            const int stride = bytesPerPixel == 4 ? target.width * 4 : (target.width * 3 + 3) & ~3;
            std::vector<uchar> ours(size_t(stride) * target.height);
            for (int y = 0; y < target.height; ++y)
                for (int x = 0; x < target.width; ++x)
                    std::memcpy(ours.data() + size_t(target.height - 1 - y) * stride + x * bytesPerPixel, target.at(x, y),
                                size_t(bytesPerPixel));
            const int destX = whole ? offset(random) % 8 : offset(random), destY = whole ? offset(random) % 8 : offset(random);
            const int A = round % 5 ? opacity(random) : 255;
            const int g = round % 3 ? -1 : formula(random);

            RenderPipeline::BlendTarget blendTarget{ours.data(), target.width, target.height, stride, bytesPerPixel, 0, 0};
            RenderPipeline::blend(source.view(), rect, blendTarget, destX, destY, A, g);

            for (int y = 0; y < rect.height; ++y)
                for (int x = 0; x < rect.width; ++x) {
                    const int tx = destX + x, ty = destY + y;
                    if (tx >= 0 && ty >= 0 && tx < target.width && ty < target.height)
                        modelBlendPixel(source.at(rect.x + x, rect.y + y), target.at(tx, ty), bytesPerPixel, A, g);
                }
            for (int y = 0; y < target.height; ++y)
                for (int x = 0; x < target.width; ++x)
                    ASSERT_EQ(0, std::memcmp(ours.data() + size_t(target.height - 1 - y) * stride + x * bytesPerPixel,
                                             target.at(x, y), size_t(bytesPerPixel)))
                        << "round " << round << " at " << x << "," << y;
        }
    });
}

// Rotation model in exact arithmetic: each canvas pixel centre, as an offset
// from the canvas centre, turned by the angle and divided by the scale factors,
// lands on the source rectangle measured from its centre.
struct RotationModel {
    const Picture& source;
    PixelRect rect;
    int side;
    double theta;
    double scaleX;
    double scaleY;

    std::pair<double, double> position(int cx, int cy) const
    {
        const double ox = cx + 0.5 - side / 2.0, oy = cy + 0.5 - side / 2.0;
        return {(ox * std::cos(theta) - oy * std::sin(theta)) / scaleX + rect.width / 2.0,
                (ox * std::sin(theta) + oy * std::cos(theta)) / scaleY + rect.height / 2.0};
    }
    bool inside(double px, double py) const { return px >= 0 && py >= 0 && px < rect.width && py < rect.height; }
    // Closer to the rectangle's edge than rounding of the position can tell.
    bool onEdge(double px, double py) const
    {
        constexpr double margin = 1e-9;
        const auto near = [](double v, double edge) { return std::abs(v - edge) < margin; };
        return near(px, 0) || near(py, 0) || near(px, rect.width) || near(py, rect.height);
    }
    const uchar* pixel(int x, int y) const { return source.at(rect.x + x, rect.y + y); }
    // Weights (1 - |dx|)(1 - |dy|) over the neighbours inside the rectangle, summed per byte.
    std::array<double, 4> bilinear(double px, double py) const
    {
        double sum[4] = {};
        const int left = int(std::floor(px - 0.5)), top = int(std::floor(py - 0.5));
        for (int y = top; y <= top + 1; ++y)
            for (int x = left; x <= left + 1; ++x) {
                if (x < 0 || y < 0 || x >= rect.width || y >= rect.height)
                    continue;
                const double weight = (1 - std::abs(px - 0.5 - x)) * (1 - std::abs(py - 0.5 - y));
                for (int b = 0; b < 4; ++b)
                    sum[b] += pixel(x, y)[b] * weight;
            }
        return {sum[0], sum[1], sum[2], sum[3]};
    }
};

// Nearest neighbour gives the model's bytes exactly. Bilinear samples are
// taken at fixed-point positions with 14-bit weights: a byte is the exact sum
// truncated, or one level off it where the sum lies within 0.07 of a whole number.
TEST(PipelineReference, RotationOnRandomImagesAnglesAndScales)
{
    forEachKernelLevel([] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> side(1, 24), largeSourceSide(200, 300), destSide(1, 40),
            largeDest(380, 420), angle(-720, 720);
        for (int round = 0; round < 120; ++round) {
            auto& sourceSide = round == 2 || round == 3 ? largeSourceSide : side;
            const Picture source = randomPicture(sourceSide(random), sourceSide(random), random);
            const PixelRect rect = randomRect(source.width, source.height, random);
            auto& destinationSide = largeRound(round) || &sourceSide == &largeSourceSide ? largeDest : destSide;
            const int dw = destinationSide(random), dh = destinationSide(random);
            // Whole degrees, quarter turns among them; a fraction is dropped.
            const int whole = round % 8 == 5 ? 90 * (angle(random) / 90) : angle(random);
            const float degrees = float(whole) + (round % 4 == 0 ? 0.25f : 0.0f);
            const bool bilinear = round % 2;
            PixelBuffer ours;
            ASSERT_TRUE(RenderPipeline::rotate(source.view(), rect, dw, dh, degrees, bilinear, ours));

            const int canvasSide = int(std::lrint(std::sqrt(double(dw) * dw + double(dh) * dh)));
            ASSERT_EQ(ours.width, canvasSide);
            ASSERT_EQ(ours.height, canvasSide);
            const RotationModel model{source, rect, canvasSide, -(whole % 360) * std::numbers::pi / 180,
                                      double(dw) / rect.width, double(dh) / rect.height};
            const PixelView canvas = PixelView::of(ours);
            for (int cy = 0; cy < canvasSide; ++cy)
                for (int cx = 0; cx < canvasSide; ++cx) {
                    const uchar* got = canvas.at(cx, cy);
                    const auto [px, py] = model.position(cx, cy);
                    const bool transparent = std::all_of(got, got + 4, [](uchar b) { return b == 0; });
                    if (!model.inside(px, py)) {
                        ASSERT_TRUE(transparent || model.onEdge(px, py))
                            << "round " << round << " outside at " << cx << "," << cy;
                        continue;
                    }
                    if (transparent && model.onEdge(px, py))
                        continue;
                    if (!bilinear) {
                        ASSERT_EQ(0, std::memcmp(got, model.pixel(int(px), int(py)), 4))
                            << "round " << round << " at " << cx << "," << cy;
                        continue;
                    }
                    const std::array<double, 4> sums = model.bilinear(px, py);
                    for (int b = 0; b < 4; ++b) {
                        const double sum = sums[size_t(b)];
                        const int exact = std::min(255, int(sum));
                        if (got[b] == exact)
                            continue;
                        ASSERT_EQ(std::abs(got[b] - exact), 1)
                            << "round " << round << " at " << cx << "," << cy << " byte " << b;
                        ASSERT_LT(std::abs(sum - std::round(sum)), 0.07)
                            << "round " << round << " at " << cx << "," << cy << " byte " << b;
                    }
                }
        }
    });
}

TEST(PipelineReference, RotationFormsGiveTheSameBytes)
{
    std::mt19937 random(21);
    const Picture source = randomPicture(300, 200, random);
    for (const int degrees : {30, -17, 90, 181}) {
        std::vector<PixelBytes> results;
        forEachKernelLevel([&] {
            PixelBuffer canvas;
            ASSERT_TRUE(RenderPipeline::rotate(source.view(), {7, 5, 280, 190}, 350, 260, float(degrees), true, canvas));
            results.push_back(canvas.bytes);
        });
        for (const PixelBytes& other : results)
            ASSERT_TRUE(other == results.front()) << degrees << " degrees";
    }
}

TEST(PipelineReference, MirrorCopyStaysInsideTheSourceRectangle)
{
    std::mt19937 random(5);
    const Picture source = randomPicture(9, 7, random);
    const PixelRect rect{2, 1, 4, 3};
    for (const auto& [horizontal, vertical] : {std::pair{true, false}, {false, true}, {true, true}}) {
        PixelBuffer copy;
        ASSERT_TRUE(RenderPipeline::mirrorCopy(source.view(), rect, horizontal, vertical, copy));
        const PixelView view = PixelView::of(copy);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                const int sx = rect.x + (horizontal ? rect.width - 1 - x : x);
                const int sy = rect.y + (vertical ? rect.height - 1 - y : y);
                ASSERT_EQ(0, std::memcmp(view.at(x, y), source.at(sx, sy), 4));
            }
    }
}
