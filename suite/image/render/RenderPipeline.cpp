#include "image/render/RenderPipeline.h"

#include "image/pixels/Mod_Y.h"
#include "image/render/PixelKernels.h"
#include "image/render/RowBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>

namespace RenderPipeline {
namespace {

// Rounding of the system's whole-number conversion: halves go to the even neighbour.
inline long roundHalfEven(double value)
{
    return std::lrint(value);
}

// The memory row (0 = bottom) of the rectangle's bottom row.
inline int bottomMemoryRow(const PixelView& image, const PixelRect& rect)
{
    return image.height - (rect.y + rect.height);
}

bool rectInside(const PixelView& image, const PixelRect& rect)
{
    return image.bits && rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
           qint64(rect.x) + rect.width <= image.width && qint64(rect.y) + rect.height <= image.height;
}

// Whether `bytes` bytes written at `target` share memory with the source picture.
// A picture drawn onto itself sees rows it has already written, so its rows
// keep their one order and are not split into bands.
bool overlaps(const PixelView& source, const uchar* target, qint64 bytes)
{
    const auto sourceStart = reinterpret_cast<quintptr>(source.bits);
    const auto targetStart = reinterpret_cast<quintptr>(target);
    return sourceStart < targetStart + quintptr(bytes) &&
           targetStart < sourceStart + quintptr(source.width) * quintptr(source.height) * 4;
}

using PixelKernels::AxisSample;

// Positions are first + i * ratio; nearest rows take first + Int(i * ratio).
std::vector<AxisSample> axisSamples(int first, int count, int destCount, bool bilinear, bool offsetAfterTruncating)
{
    const double ratio = double(count) / destCount;
    const int last = first + count - 1;
    std::vector<AxisSample> samples(static_cast<size_t>(destCount));
    for (int i = 0; i < destCount; ++i) {
        const double position = first + i * ratio;
        const int truncated = offsetAfterTruncating ? first + int(i * ratio) : int(position);
        const int index0 = std::min(truncated, last);
        const double fraction = position - index0;
        if (!bilinear || index0 >= last || fraction == 0)
            samples[size_t(i)] = {index0, index0, 1.0, 0.0};
        else
            samples[size_t(i)] = {index0, index0 + 1, 1 - fraction, fraction};
    }
    return samples;
}

void scaleNearest(const PixelView& image, const std::vector<AxisSample>& columns, const AxisSample& row, uchar* dest)
{
    auto* out = reinterpret_cast<quint32*>(dest);
    const auto* in = reinterpret_cast<const quint32*>(image.memoryRow(row.index0));
    for (const AxisSample& column : columns)
        *out++ = in[column.index0];
}

void scaleBilinear(const PixelView& image, const std::vector<AxisSample>& columns, const AxisSample& row, uchar* dest)
{
    PixelKernels::bilinearRow(image.memoryRow(row.index0), image.memoryRow(row.index1), row.weight0, row.weight1,
                              columns.data(), int(columns.size()), dest);
}

inline unsigned div255(unsigned value)
{
    return value / 255u;
}

// Writes value when it fits a byte; a value that does not fit is skipped.
inline void store(uchar& byte, unsigned value)
{
    if (value <= 255)
        byte = uchar(value);
}

template <int BytesPerPixel>
void blendRowGrey(const uchar* s, uchar* d, int count, unsigned opacity, const Mod_Y::GrayWeights& w)
{
    constexpr int colourBytes = 3;
    for (int i = 0; i < count; ++i, s += 4, d += BytesPerPixel) {
        const unsigned a = s[3];
        if (a == 0)
            continue;
        const long grey = roundHalfEven(w.wB * s[0] + w.wG * s[1] + w.wR * s[2]);
        if (opacity == 255 && a == 255) {
            if (grey >= 0 && grey <= 255)
                d[0] = d[1] = d[2] = uchar(grey);
            if constexpr (BytesPerPixel == 4)
                d[3] = 255;
            continue;
        }
        const unsigned lowByte = unsigned(grey) & 0xFF;
        if (opacity == 255) {
            const unsigned inverse = 255 - a;
            for (int b = 0; b < colourBytes; ++b)
                store(d[b], div255(d[b] * inverse) + lowByte);
            if constexpr (BytesPerPixel == 4)
                store(d[3], div255(d[3] * inverse) + a);
        } else {
            const unsigned k = 255 - a * opacity / 255;
            for (int b = 0; b < colourBytes; ++b)
                store(d[b], div255(d[b] * k + lowByte * opacity));
            if constexpr (BytesPerPixel == 4)
                store(d[3], div255(d[3] * k + a * opacity));
        }
    }
}

template <int BytesPerPixel>
void blendRow(const uchar* s, uchar* d, int count, unsigned opacity, int grayScale, const Mod_Y::GrayWeights& w)
{
    if (grayScale != -1)
        blendRowGrey<BytesPerPixel>(s, d, count, opacity, w);
    else if (BytesPerPixel == 4)
        PixelKernels::blendRow32(s, d, count, opacity);
    else
        PixelKernels::blendRow24(s, d, count, opacity);
}

// Where canvas pixel centres land on the source rectangle: the offset from
// the canvas centre turned by the angle and divided by the scale factors,
// measured from the rectangle's centre. A pixel is inside when its position
// lies in [0, width) x [0, height) of the rectangle.
struct RotationMap {
    double cosine;
    double sine;
    double scaleX;
    double scaleY;
    double centre;
    double width;
    double height;

    double offset(int canvasCoordinate) const { return canvasCoordinate + 0.5 - centre; }
    double sourceX(double ox, double oy) const { return (ox * cosine - oy * sine) / scaleX + width / 2.0; }
    double sourceY(double ox, double oy) const { return (ox * sine + oy * cosine) / scaleY + height / 2.0; }
    bool inside(int cx, double oy) const
    {
        const double ox = offset(cx), px = sourceX(ox, oy), py = sourceY(ox, oy);
        return px >= 0 && py >= 0 && px < width && py < height;
    }
};

// The real interval of t where 0 <= start + t x step < limit.
std::pair<double, double> linearRange(double start, double step, double limit)
{
    if (step == 0) {
        const bool always = start >= 0 && start < limit;
        return always ? std::pair{-HUGE_VAL, HUGE_VAL} : std::pair{HUGE_VAL, -HUGE_VAL};
    }
    const double a = -start / step, b = (limit - start) / step;
    return {std::min(a, b), std::max(a, b)};
}

// The canvas columns [first, end) of the row with centre offset oy whose
// positions lie inside the rectangle. Positions are linear in the column, so
// they form one run: found by solving, then settled by the inside test itself.
std::pair<int, int> insideColumns(const RotationMap& map, double oy, int side)
{
    const double ox0 = map.offset(0);
    const auto [xLow, xHigh] = linearRange(map.sourceX(ox0, oy), map.cosine / map.scaleX, map.width);
    const auto [yLow, yHigh] = linearRange(map.sourceY(ox0, oy), map.sine / map.scaleY, map.height);
    const double low = std::max(xLow, yLow), high = std::min(xHigh, yHigh);
    if (!(low <= high))
        return {0, 0};
    int first = int(std::clamp(std::floor(low), 0.0, double(side)));
    int end = int(std::clamp(std::ceil(high) + 1, double(first), double(side)));
    while (first < end && !map.inside(first, oy))
        ++first;
    while (end > first && !map.inside(end - 1, oy))
        --end;
    if (first == end)
        return {0, 0};
    while (first > 0 && map.inside(first - 1, oy))
        --first;
    while (end < side && map.inside(end, oy))
        ++end;
    return {first, end};
}

inline qint64 toFixedPoint(double value)
{
    return std::llround(std::ldexp(value, PixelKernels::rotationFractionBits));
}

// The inside run of one canvas row and the fixed-point walk of its bilinear
// samples from the run's first pixel.
struct CanvasRow {
    double oy = 0;
    int first = 0;
    int end = 0;
    PixelKernels::RotationWalk walk{};
    uchar* out = nullptr;
};

// Row `cy` (from the top) of a canvas of `side` pixels at `out`; the pixels
// outside the rectangle are made transparent (0) here.
CanvasRow canvasRow(const RotationMap& map, int cy, int side, uchar* out)
{
    CanvasRow row;
    row.oy = map.offset(cy);
    row.out = out;
    std::tie(row.first, row.end) = insideColumns(map, row.oy, side);
    std::memset(out, 0, size_t(row.first) * 4);
    std::memset(out + qint64(row.end) * 4, 0, size_t(side - row.end) * 4);
    if (row.first == row.end)
        return row;
    // Inside the rectangle, so the fixed-point values stay far from overflow.
    const double ox = map.offset(row.first);
    row.walk = {toFixedPoint(map.sourceX(ox, row.oy) - 0.5), toFixedPoint(map.sourceY(ox, row.oy) - 0.5),
                toFixedPoint(map.cosine / map.scaleX), toFixedPoint(map.sine / map.scaleY)};
    return row;
}

// The columns [first, end) of a row's inside run.
void sampleColumns(const PixelView& image, const PixelRect& rect, const RotationMap& map, const CanvasRow& row,
                   int first, int end, bool bilinear)
{
    if (bilinear) {
        const qint64 skipped = first - row.first;
        const PixelKernels::RotationWalk walk{row.walk.x + skipped * row.walk.stepX,
                                              row.walk.y + skipped * row.walk.stepY, row.walk.stepX,
                                              row.walk.stepY};
        PixelKernels::rotateBilinearSpan(image, rect, walk, end - first, row.out + qint64(first) * 4);
        return;
    }
    for (int cx = first; cx < end; ++cx) {
        const double ox = map.offset(cx);
        const int x = std::clamp(int(map.sourceX(ox, row.oy)), 0, rect.width - 1);
        const int y = std::clamp(int(map.sourceY(ox, row.oy)), 0, rect.height - 1);
        std::memcpy(row.out + qint64(cx) * 4, image.at(rect.x + x, rect.y + y), 4);
    }
}

// The canvas in tiles: a turned row crosses a source row every pixel or two,
// so whole rows would wander over far more memory pages and cache lines than
// the processor keeps at hand; a tile's samples come from a small patch.
constexpr int tileRows = 64, tileColumns = 64;

void rotateTiles(const PixelView& image, const PixelRect& rect, const RotationMap& map, int side, bool bilinear,
                 uchar* canvas)
{
    std::array<CanvasRow, tileRows> rows;
    // Rising memory order (see blend): groups and rows from the bottom up.
    for (int groupEnd = side; groupEnd > 0; groupEnd -= tileRows) {
        const int groupFirst = std::max(0, groupEnd - tileRows);
        const int count = groupEnd - groupFirst;
        for (int i = 0; i < count; ++i) {
            const int cy = groupEnd - 1 - i;
            rows[size_t(i)] = canvasRow(map, cy, side, canvas + qint64(side - 1 - cy) * side * 4);
        }
        for (int left = 0; left < side; left += tileColumns)
            for (int i = 0; i < count; ++i) {
                const CanvasRow& row = rows[size_t(i)];
                const int first = std::max(row.first, left), end = std::min(row.end, left + tileColumns);
                if (first < end)
                    sampleColumns(image, rect, map, row, first, end, bilinear);
            }
    }
}

} // namespace

bool mirrorCopy(const PixelView& image, const PixelRect& rect, bool horizontal, bool vertical, PixelBuffer& out)
{
    if (!rectInside(image, rect) || !out.allocateUnfilled(rect.width, rect.height))
        return false;
    for (int y = 0; y < rect.height; ++y) {
        const int sourceY = rect.y + (vertical ? rect.height - 1 - y : y);
        const auto* in = reinterpret_cast<const quint32*>(image.at(rect.x, sourceY));
        auto* row = reinterpret_cast<quint32*>(out.bits() + qint64(rect.height - 1 - y) * rect.width * 4);
        if (horizontal)
            std::reverse_copy(in, in + rect.width, row);
        else
            std::copy(in, in + rect.width, row);
    }
    return true;
}

void scaleInto(const PixelView& image, const PixelRect& rect, uchar* dest, int destWidth, int destHeight,
               bool bilinear)
{
    const auto columns = axisSamples(rect.x, rect.width, destWidth, bilinear, false);
    const auto rows = axisSamples(bottomMemoryRow(image, rect), rect.height, destHeight, bilinear, !bilinear);
    const qint64 rowBytes = qint64(destWidth) * 4;
    const auto scaleRows = [&](int firstRow, int endRow) {
        for (int r = firstRow; r < endRow; ++r) {
            if (bilinear)
                scaleBilinear(image, columns, rows[size_t(r)], dest + r * rowBytes);
            else
                scaleNearest(image, columns, rows[size_t(r)], dest + r * rowBytes);
        }
    };
    if (overlaps(image, dest, rowBytes * destHeight))
        scaleRows(0, destHeight);
    else
        forEachRowBand(destHeight, qint64(destWidth) * destHeight, scaleRows);
}

bool scale(const PixelView& image, const PixelRect& rect, int destWidth, int destHeight, bool bilinear,
           PixelBuffer& out)
{
    if (!rectInside(image, rect) || !out.allocateUnfilled(destWidth, destHeight))
        return false;
    scaleInto(image, rect, out.bits(), destWidth, destHeight, bilinear);
    return true;
}

void lighten(uchar* pixels, qint64 pixelCount, float percent)
{
    const float level = percent / 100.0f * 255.0f;
    const bool lighter = percent > 0;
    for (qint64 i = 0; i < pixelCount; ++i, pixels += 4) {
        const int a = pixels[3];
        if (a == 0)
            continue;
        const int change = int(roundHalfEven(double(level) * a) / 255);
        for (int b = 0; b < 3; ++b) {
            const int value = pixels[b] + change;
            pixels[b] = uchar(lighter ? std::min(value, a) : std::max(value, 0));
        }
    }
}

bool lightenCopy(const PixelView& image, const PixelRect& rect, float percent, PixelBuffer& out)
{
    if (!mirrorCopy(image, rect, false, false, out))
        return false;
    lighten(out.bits(), qint64(out.width) * out.height, percent);
    return true;
}

void blend(const PixelView& source, const PixelRect& rect, BlendTarget& target, int destX, int destY, int opacity,
           int grayScale)
{
    const int left = std::max(0, target.originX - destX);
    const int right = std::min(rect.width, target.originX + target.width - destX);
    const int top = std::max(0, target.originY - destY);
    const int bottom = std::min(rect.height, target.originY + target.height - destY);
    if (left >= right || top >= bottom)
        return;
    const Mod_Y::GrayWeights weights = Mod_Y::GrayscaleWeights(grayScale);
    const auto blendRowAt = [&](int y) {
        const uchar* s = source.at(rect.x + left, rect.y + y);
        const int targetY = destY + y - target.originY;
        uchar* d = target.bits + qint64(target.height - 1 - targetY) * target.stride +
                   qint64(destX + left - target.originX) * target.bytesPerPixel;
        if (target.bytesPerPixel == 4)
            blendRow<4>(s, d, right - left, unsigned(opacity), grayScale, weights);
        else
            blendRow<3>(s, d, right - left, unsigned(opacity), grayScale, weights);
    };
    if (overlaps(source, target.bits, qint64(target.height) * target.stride)) {
        for (int y = top; y < bottom; ++y)
            blendRowAt(y);
        return;
    }
    // Each source row lands on its own target row, so bands never share a
    // byte. Rows go bottom-up, in rising memory order, which the processor's
    // prefetching follows far better than falling order.
    forEachRowBand(bottom - top, qint64(right - left) * (bottom - top), [&](int firstRow, int endRow) {
        for (int y = bottom - 1 - firstRow; y >= bottom - endRow; --y)
            blendRowAt(y);
    });
}

int rotationCanvasSide(int destWidth, int destHeight)
{
    return int(roundHalfEven(std::sqrt(double(destWidth) * destWidth + double(destHeight) * destHeight)));
}

bool rotate(const PixelView& image, const PixelRect& rect, int destWidth, int destHeight, float angle,
            bool bilinear, PixelBuffer& canvas)
{
    if (!rectInside(image, rect) || destWidth <= 0 || destHeight <= 0)
        return false;
    const int side = rotationCanvasSide(destWidth, destHeight);
    if (!canvas.allocateUnfilled(side, side))
        return false;
    const double theta = -double(roundHalfEven(angle) % 360) * std::numbers::pi / 180;
    const RotationMap map{std::cos(theta),
                          std::sin(theta),
                          double(destWidth) / rect.width,
                          double(destHeight) / rect.height,
                          side / 2.0,
                          double(rect.width),
                          double(rect.height)};
    // One thread: with the processors free, row bands over helper threads
    // would take about a third off, but on a busy machine they made the call
    // slower than the caller alone (the helpers' time comes out of the
    // process's share of the processor, and the call ends with the slowest band).
    rotateTiles(image, rect, map, side, bilinear, canvas.bits());
    return true;
}

} // namespace RenderPipeline
