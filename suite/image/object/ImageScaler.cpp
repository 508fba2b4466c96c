/*
 * Resizes and mirrors whole image objects directly on their 32-bit pixel buffers, with no device
 * context involved. scaleInto hands both buffers to the render pipeline, and mirror swaps rows and
 * reverses pixels in place.
 */
#include "image/object/ImageScaler.h"

#include <zeltwerk2010/clsImageMMX.h>

#include "image/object/clsImageMMXPrivate.h"
#include "image/render/RenderPipeline.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ImageScaler {

bool scaleInto(const clsImageMMX& source, clsImageMMX& target, bool highQuality)
{
    // An object without pixels leaves nothing to read or write.
    if (!clsImageMMXPrivate::get(source).bits || !clsImageMMXPrivate::get(target).bits)
        return false;
    const PixelView view{clsImageMMXPrivate::get(source).bits, source.Width(), source.Height()};
    RenderPipeline::scaleInto(view, PixelRect::whole(view), clsImageMMXPrivate::get(target).bits, target.Width(),
                              target.Height(), highQuality);
    return true;
}

void mirror(clsImageMMX& image, bool horizontal, bool vertical)
{
    uchar* pixels = clsImageMMXPrivate::get(image).bits;
    if (!pixels)
        return;
    const int width = image.Width();
    const int height = image.Height();
    const qint64 stride = image.scanWidth();
    if (vertical) {
        std::vector<uchar> swap(static_cast<size_t>(stride));
        // Rows swap pairwise from the outside in: with height 5, rows 0 and 4 swap, then 1 and 3,
        // and row 2 stays.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            uchar* a = pixels + top * stride;
            uchar* b = pixels + bottom * stride;
            std::memcpy(swap.data(), a, size_t(stride));
            std::memcpy(a, b, size_t(stride));
            std::memcpy(b, swap.data(), size_t(stride));
        }
    }
    if (horizontal) {
        // Each pixel is taken as one 32-bit word, so reversing moves whole pixels; advancing by
        // width words matches the stride of width × 4 bytes.
        auto* row = reinterpret_cast<quint32*>(pixels);
        for (int y = 0; y < height; ++y, row += width)
            std::reverse(row, row + width);
    }
}

} // namespace ImageScaler
