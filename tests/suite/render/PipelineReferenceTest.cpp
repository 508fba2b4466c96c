// The own pipeline checked byte for byte against straightforward models that
// compute each output pixel on its own from the drawing rules.
#include "RenderTestSupport.h"

#include "image/object/Mod_Y.h"
#include "image/object/clsImageMMXPrivate.h"
#include "image/render/PixelKernels.h"
#include "image/render/RenderPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace rendertest;

namespace {

// A plain copy of pixels in the image object's bottom-up layout; at() takes y counted from the
// top, so at(x, 0) lies in the last memory row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uchar> bytes; // bottom-up B, G, R, A
    // For height 7, y 0 maps to memory row 6 and the byte offset (6 * width + x) * 4.
    const uchar* at(int x, int y) const { return bytes.data() + (qint64(height - 1 - y) * width + x) * 4; }
    uchar* at(int x, int y) { return bytes.data() + (qint64(height - 1 - y) * width + x) * 4; }
    PixelView view() const { return {bytes.data(), width, height}; }
};

// Pixels come from a clsImageMMX filled by fillRandom, so they follow that fill; randomBytes below
// puts no rule on them.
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
    // kind picks the alpha: 0 for about a quarter of the pixels, 255 for another quarter, any
    // value otherwise, while the colour bytes are always random.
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

// The width and height are at least 1 and never pass the right or bottom edge: for width 9 and
// left 6, the width is 1 to 3.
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
    // Levels above the processor's supported level are skipped, so without AVX2 only the portable
    // loops run.
    for (const Level level : {Level::Portable, Level::Avx2}) {
        if (level > PixelKernels::supportedLevel())
            continue;
        PixelKernels::setLevel(level);
        SCOPED_TRACE(level == Level::Avx2 ? "AVX2" : "portable");
        check();
    }
    // The level is reset to the highest supported level, not to whatever was set before the call.
    PixelKernels::setLevel(PixelKernels::supportedLevel());
}

// The first rounds of each table use pictures large enough to be split into row bands.
bool largeRound(int round)
{
    // Only rounds 0 and 1 are large; later rounds use the small random sizes.
    return round < 2;
}

// Scaler model, in memory rows counted from the bottom as the drawing rules count them.
Picture modelScale(const Picture& source, const PixelRect& rect, int destWidth, int destHeight, bool bilinear)
{
    // Output rows are in bottom-up memory order like the source, so out row r samples upward from
    // the rectangle's lowest row.
    Picture out{destWidth, destHeight, std::vector<uchar>(size_t(destWidth) * destHeight * 4)};
    const double xRatio = double(rect.width) / destWidth, yRatio = double(rect.height) / destHeight;
    // The memory row of the rectangle's lowest scan line: for source height 10, rect y 2 and
    // height 3, it is 10 - 5 = 5.
    const int bottom = source.height - (rect.y + rect.height);
    const int lastColumn = rect.x + rect.width - 1, lastRow = bottom + rect.height - 1;
    const auto sourceByte = [&](int column, int memoryRow, int b) {
        return source.bytes[(size_t(memoryRow) * source.width + column) * 4 + b];
    };
    for (int r = 0; r < destHeight; ++r)
        for (int i = 0; i < destWidth; ++i) {
            uchar* d = out.bytes.data() + (size_t(r) * destWidth + i) * 4;
            const double xs = rect.x + i * xRatio, ys = bottom + r * yRatio;
            if (!bilinear) {
                // Nearest neighbour truncates the scaled position and clamps it to the rectangle:
                // width 3 scaled to 6 gives xRatio 0.5 and columns 0,0,1,1,2,2 from rect.x.
                const int column = std::min(int(xs), lastColumn);
                const int row = std::min(int(r * yRatio) + bottom, lastRow);
                for (int b = 0; b < 4; ++b)
                    d[b] = sourceByte(column, row, b);
                continue;
            }
            const int x0 = std::min(int(xs), lastColumn), y0 = std::min(int(ys), lastRow);
            // On the last column or row the fraction is forced to 0, so x1 or y1 stays inside the
            // rectangle instead of reading the pixel beyond it.
            const double fx = x0 == lastColumn ? 0 : xs - x0, fy = y0 == lastRow ? 0 : ys - y0;
            const int x1 = fx > 0 ? x0 + 1 : x0, y1 = fy > 0 ? y0 + 1 : y0;
            for (int b = 0; b < 4; ++b) {
                const double value = sourceByte(x0, y0, b) * ((1 - fx) * (1 - fy)) + sourceByte(x1, y0, b) * (fx * (1 - fy)) +
                                     sourceByte(x0, y1, b) * ((1 - fx) * fy) + sourceByte(x1, y1, b) * (fx * fy);
                // Truncation, not rounding: 127.9 becomes 127, and the pipeline must match that
                // exactly.
                d[b] = uchar(int(value));
            }
        }
    return out;
}

// Blend model: one target pixel of `bytes` bytes (3 or 4) under one source pixel.
void modelBlendPixel(const uchar* s, uchar* d, int bytes, int A, int g)
{
    // Alpha 0 leaves the target untouched, whatever the colour bytes hold.
    const int a = s[3];
    if (a == 0)
        return;
    // g selects a grey formula, and -1 means no grey conversion.
    const Mod_Y::GrayWeights w = Mod_Y::GrayscaleWeights(g);
    int src[4] = {s[0], s[1], s[2], s[3]};
    if (g != -1) {
        // The grey value is the weighted sum of B, G and R, rounded to the nearest integer.
        const long grey = std::lrint(w.wB * s[0] + w.wG * s[1] + w.wR * s[2]);
        // An opaque pixel at full opacity writes the grey straight in, plus alpha 255 on 32-bit
        // targets; a grey above 255 leaves the colour bytes as they were.
        if (a == 255 && A == 255) {
            for (int b = 0; b < 3; ++b)
                if (grey <= 255)
                    d[b] = uchar(grey);
            if (bytes == 4)
                d[3] = 255;
            return;
        }
        // Otherwise the low byte of the grey replaces all three colours, and blending continues as
        // for colour.
        src[0] = src[1] = src[2] = int(grey & 0xFF);
    }
    // A 3-byte target blends only B, G and R; a 4-byte target also blends alpha with the source's
    // own alpha.
    for (int b = 0; b < bytes; ++b) {
        int value;
        // At full opacity the source counts as premultiplied: d 200, a 128, s 50 gives 200 * 127 /
        // 255 = 99, plus 50, which is 149.
        if (A == 255)
            value = (a == 255 && g == -1) ? src[b] : d[b] * (255 - a) / 255 + src[b];
        else
            value = (d[b] * (255 - a * A / 255) + src[b] * A) / 255;
        // A result above 255, possible when colour exceeds alpha, leaves the byte as it was.
        if (value <= 255)
            d[b] = uchar(value);
    }
}

} // namespace

TEST(PipelineReference, ScalerNearestAndBilinearOnRandomImagesAndRectangles)
{
    forEachKernelLevel([] {
        // The seed is set again inside the lambda, so each kernel level sees exactly the same
        // images and rectangles.
        std::mt19937 random(1234);
        std::uniform_int_distribution<int> side(1, 40), destSide(1, 70), largeSide(300, 420), largeDest(500, 700);
        for (int round = 0; round < 200; ++round) {
            auto& pictureSide = largeRound(round) ? largeSide : side;
            auto& destinationSide = largeRound(round) ? largeDest : destSide;
            const Picture source = randomPicture(pictureSide(random), pictureSide(random), random);
            // In large rounds the rectangle starts at (3,2) and leaves 2 columns on the right and
            // 1 row at the bottom.
            const PixelRect rect = largeRound(round) ? PixelRect{3, 2, source.width - 5, source.height - 3}
                                                     : randomRect(source.width, source.height, random);
            const int dw = destinationSide(random), dh = destinationSide(random);
            for (const bool bilinear : {false, true}) {
                PixelBuffer ours;
                ASSERT_TRUE(RenderPipeline::scale(source.view(), rect, dw, dh, bilinear, ours));
                const Picture model = modelScale(source, rect, dw, dh, bilinear);
                // Every output byte must equal the model's, with no tolerance.
                ASSERT_TRUE(std::ranges::equal(ours.bytes, model.bytes))
                    << "round " << round << (bilinear ? " bilinear" : " nearest");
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
            // Odd rounds use a 32-bit target, even rounds a 24-bit one.
            const int bytesPerPixel = round % 2 ? 4 : 3;
            // A 24-bit target is modelled with the same bytes, rows padded to 4.
            const int stride = bytesPerPixel == 4 ? target.width * 4 : (target.width * 3 + 3) & ~3;
            std::vector<uchar> ours(size_t(stride) * target.height);
            // The target is copied into bottom-up rows of the working buffer, and the padding
            // bytes stay zero.
            for (int y = 0; y < target.height; ++y)
                for (int x = 0; x < target.width; ++x)
                    std::memcpy(ours.data() + size_t(target.height - 1 - y) * stride + x * bytesPerPixel, target.at(x, y),
                                size_t(bytesPerPixel));
            // For whole pictures, offset % 8 keeps the start between -7 and 7, so most of the rows
            // lie on the target.
            const int destX = whole ? offset(random) % 8 : offset(random), destY = whole ? offset(random) % 8 : offset(random);
            // Every fifth round draws at full opacity, and one round in three uses a grey formula
            // from -1 to 8.
            const int A = round % 5 ? opacity(random) : 255;
            const int g = round % 3 ? -1 : formula(random);

            RenderPipeline::BlendTarget blendTarget{ours.data(), target.width, target.height, stride, bytesPerPixel, 0, 0};
            RenderPipeline::blend(source.view(), rect, blendTarget, destX, destY, A, g);

            // The model visits only source pixels that land inside the target; the rest are
            // clipped.
            for (int y = 0; y < rect.height; ++y)
                for (int x = 0; x < rect.width; ++x) {
                    const int tx = destX + x, ty = destY + y;
                    if (tx >= 0 && ty >= 0 && tx < target.width && ty < target.height)
                        modelBlendPixel(source.at(rect.x + x, rect.y + y), target.at(tx, ty), bytesPerPixel, A, g);
                }
            // Every target pixel is compared, so pixels the blend must not touch are checked as
            // well.
            for (int y = 0; y < target.height; ++y)
                for (int x = 0; x < target.width; ++x)
                    ASSERT_EQ(0, std::memcmp(ours.data() + size_t(target.height - 1 - y) * stride + x * bytesPerPixel,
                                             target.at(x, y), size_t(bytesPerPixel)))
                        << "round " << round << " at " << x << "," << y;
        }
    });
}

TEST(PipelineReference, RotationOnRandomImagesAnglesAndScales)
{
    forEachKernelLevel([] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> side(1, 24), destSide(1, 40), largeDest(380, 420), angle(-720, 720);
        for (int round = 0; round < 120; ++round) {
            const Picture source = randomPicture(side(random), side(random), random);
            const PixelRect rect = randomRect(source.width, source.height, random);
            auto& destinationSide = largeRound(round) ? largeDest : destSide;
            const int dw = destinationSide(random), dh = destinationSide(random);
            // One round in four adds 0.25 degrees; the model rounds the angle with lrint, so the
            // result must equal that of the whole angle.
            const float degrees = float(angle(random)) + (round % 4 == 0 ? 0.25f : 0.0f);
            const bool bilinear = round % 2;
            PixelBuffer ours;
            ASSERT_TRUE(RenderPipeline::rotate(source.view(), rect, dw, dh, degrees, bilinear, ours));

            // The output is a square whose side is the rounded diagonal of dw by dh: 30 and 40
            // give 50.
            const int side = int(std::lrint(std::sqrt(double(dw) * dw + double(dh) * dh)));
            ASSERT_EQ(ours.width, side);
            // The angle is negated because the model maps each output pixel back into the source.
            const double theta = -double(std::lrint(degrees) % 360) * std::numbers::pi / 180;
            Picture model{side, side, std::vector<uchar>(size_t(side) * side * 4)};
            for (int cy = 0; cy < side; ++cy)
                for (int cx = 0; cx < side; ++cx) {
                    // Offsets are measured from the square's centre to each pixel's centre.
                    const double ox = cx + 0.5 - side / 2.0, oy = cy + 0.5 - side / 2.0;
                    // Dividing by the scale dw / rect.width turns output distance into source
                    // pixels, and adding half the rectangle moves the origin to its corner.
                    const double px = (ox * std::cos(theta) - oy * std::sin(theta)) / (double(dw) / rect.width) + rect.width / 2.0;
                    const double py = (ox * std::sin(theta) + oy * std::cos(theta)) / (double(dh) / rect.height) + rect.height / 2.0;
                    // Points that fall outside the rectangle leave the output bytes at zero.
                    if (px < 0 || py < 0 || px >= rect.width || py >= rect.height)
                        continue;
                    uchar* out = model.at(cx, cy);
                    if (!bilinear) {
                        std::memcpy(out, source.at(rect.x + int(px), rect.y + int(py)), 4);
                        continue;
                    }
                    double sum[4] = {};
                    // Bilinear sampling takes the two nearest pixel centres on each axis;
                    // neighbours outside the rectangle are skipped without renormalising the
                    // weights, so the edges fade.
                    for (int y = int(std::floor(py - 0.5)); y <= int(std::floor(py - 0.5)) + 1; ++y)
                        for (int x = int(std::floor(px - 0.5)); x <= int(std::floor(px - 0.5)) + 1; ++x) {
                            if (x < 0 || y < 0 || x >= rect.width || y >= rect.height)
                                continue;
                            const double weight = (1 - std::abs(px - 0.5 - x)) * (1 - std::abs(py - 0.5 - y));
                            for (int b = 0; b < 4; ++b)
                                sum[b] += source.at(rect.x + x, rect.y + y)[b] * weight;
                        }
                    // Sums are truncated and capped at 255.
                    for (int b = 0; b < 4; ++b)
                        out[b] = uchar(std::min(255, int(sum[b])));
                }
            ASSERT_TRUE(std::ranges::equal(ours.bytes, model.bytes)) << "round " << round;
        }
    });
}

TEST(PipelineReference, MirrorCopyStaysInsideTheSourceRectangle)
{
    std::mt19937 random(5);
    const Picture source = randomPicture(9, 7, random);
    const PixelRect rect{2, 1, 4, 3};
    // Three mirror combinations are tested; the unmirrored copy is not among them.
    for (const auto& [horizontal, vertical] : {std::pair{true, false}, {false, true}, {true, true}}) {
        PixelBuffer copy;
        ASSERT_TRUE(RenderPipeline::mirrorCopy(source.view(), rect, horizontal, vertical, copy));
        const PixelView view = PixelView::of(copy);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                // Mirrored coordinates stay inside the rectangle: with width 4, x 0 reads rect.x +
                // 3.
                const int sx = rect.x + (horizontal ? rect.width - 1 - x : x);
                const int sy = rect.y + (vertical ? rect.height - 1 - y : y);
                ASSERT_EQ(0, std::memcmp(view.at(x, y), source.at(sx, sy), 4));
            }
    }
}
