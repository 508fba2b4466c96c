#include "image/object/ImageScaler.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ImageScaler {
namespace {

// Source sample position of each destination index, in source pixels.
struct Sample {
    int index0;
    int index1;
    double weight1; // weight of index1; index0 takes the rest
};

std::vector<Sample> samplePositions(int sourceSize, int destSize, bool interpolate)
{
    const double ratio = double(sourceSize) / destSize;
    std::vector<Sample> samples(static_cast<size_t>(destSize));
    for (int i = 0; i < destSize; ++i) {
        const double position = i * ratio;
        const int index0 = std::min(int(position), sourceSize - 1);
        const bool hasNext = interpolate && index0 < sourceSize - 1;
        samples[size_t(i)] = {index0, hasNext ? index0 + 1 : index0, hasNext ? position - index0 : 0.0};
    }
    return samples;
}

void copyNearest(const clsImageMMX& source, clsImageMMX& target, const std::vector<Sample>& columns,
                 const std::vector<Sample>& rows)
{
    const uchar* src = source.bits();
    uchar* dst = target.bits();
    for (size_t r = 0; r < rows.size(); ++r) {
        const uchar* srcRow = src + qint64(rows[r].index0) * source.scanWidth();
        uchar* dstRow = dst + qint64(r) * target.scanWidth();
        for (size_t i = 0; i < columns.size(); ++i)
            std::memcpy(dstRow + i * 4, srcRow + qint64(columns[i].index0) * 4, 4);
    }
}

void copyBilinear(const clsImageMMX& source, clsImageMMX& target, const std::vector<Sample>& columns,
                  const std::vector<Sample>& rows)
{
    const uchar* src = source.bits();
    uchar* dst = target.bits();
    for (size_t r = 0; r < rows.size(); ++r) {
        const Sample& row = rows[r];
        const uchar* row0 = src + qint64(row.index0) * source.scanWidth();
        const uchar* row1 = src + qint64(row.index1) * source.scanWidth();
        uchar* dstRow = dst + qint64(r) * target.scanWidth();
        for (size_t i = 0; i < columns.size(); ++i) {
            const Sample& col = columns[i];
            const double w00 = (1 - col.weight1) * (1 - row.weight1);
            const double w01 = col.weight1 * (1 - row.weight1);
            const double w10 = (1 - col.weight1) * row.weight1;
            const double w11 = col.weight1 * row.weight1;
            for (int b = 0; b < 4; ++b) {
                const double value = row0[col.index0 * 4 + b] * w00 + row0[col.index1 * 4 + b] * w01 +
                                     row1[col.index0 * 4 + b] * w10 + row1[col.index1 * 4 + b] * w11;
                dstRow[i * 4 + b] = uchar(std::min(255.0, value));
            }
        }
    }
}

} // namespace

bool scaleInto(const clsImageMMX& source, clsImageMMX& target, bool highQuality)
{
    if (!source.bits() || !target.bits())
        return false;
    // Memory rows run bottom-up in both images, so rows map like columns.
    const auto columns = samplePositions(source.Width(), target.Width(), highQuality);
    const auto rows = samplePositions(source.Height(), target.Height(), highQuality);
    if (highQuality)
        copyBilinear(source, target, columns, rows);
    else
        copyNearest(source, target, columns, rows);
    return true;
}

void mirror(clsImageMMX& image, bool horizontal, bool vertical)
{
    uchar* pixels = image.bits();
    if (!pixels)
        return;
    const int width = image.Width();
    const int height = image.Height();
    const qint64 stride = image.scanWidth();
    if (vertical) {
        std::vector<uchar> swap(static_cast<size_t>(stride));
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            uchar* a = pixels + top * stride;
            uchar* b = pixels + bottom * stride;
            std::memcpy(swap.data(), a, size_t(stride));
            std::memcpy(a, b, size_t(stride));
            std::memcpy(b, swap.data(), size_t(stride));
        }
    }
    if (horizontal) {
        auto* row = reinterpret_cast<quint32*>(pixels);
        for (int y = 0; y < height; ++y, row += width)
            std::reverse(row, row + width);
    }
}

} // namespace ImageScaler
