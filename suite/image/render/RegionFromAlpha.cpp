/*
 * Builds a GDI region covering the pixels of an image whose alpha is nonzero, shaped by `style`:
 * one bounding box (0), one rectangle per row from its first to its last such pixel (1), or one
 * rectangle per horizontal run (2). An image without alpha gives its whole rectangle. The
 * rectangles go to a single region call, and if that fails on a list longer than one part, the
 * list is rebuilt part by part and the parts are ORed together.
 */
#include "image/pixels/Mod_Y.h"

#include <zeltwerk2010/clsImageMMX.h>

#include "image/object/clsImageMMXPrivate.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Mod_Y {
namespace {

using zw::gdi::RECT;

// Larger lists are built in parts and joined when one call refuses them.
constexpr size_t rectanglesPerPart = 2000;

// `rects` must be non-empty and sorted by row, because the bound's top comes from the first
// rectangle and its bottom from the last.
qintptr regionOf(const RECT* rects, size_t count, int width)
{
    std::vector<uchar> block(sizeof(zw::gdi::RGNDATAHEADER) + count * sizeof(RECT));
    zw::gdi::RGNDATAHEADER header;
    header.nCount = quint32(count);
    header.nRgnSize = quint32(count * sizeof(RECT));
    header.rcBound = {0, rects[0].top, width, rects[count - 1].bottom};
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, rects, count * sizeof(RECT));
    return zw::gdi::ExtCreateRegion(nullptr, quint32(block.size()),
                                    reinterpret_cast<const zw::gdi::RGNDATA*>(block.data()));
}

// For example, 4500 rectangles become parts of 2000, 2000 and 500. If any part fails, everything
// built so far is deleted and 0 is returned.
qintptr joinedInParts(const std::vector<RECT>& rects, int width)
{
    qintptr whole = 0;
    for (size_t first = 0; first < rects.size(); first += rectanglesPerPart) {
        const size_t count = std::min(rectanglesPerPart, rects.size() - first);
        const qintptr part = regionOf(rects.data() + first, count, width);
        if (!part) {
            zw::gdi::DeleteObject(whole);
            return 0;
        }
        if (!whole) {
            whole = part;
            continue;
        }
        zw::gdi::CombineRgn(whole, whole, part, zw::gdi::RGN_OR);
        zw::gdi::DeleteObject(part);
    }
    return whole;
}

} // namespace

qintptr RegionFromAlpha(const clsImageMMX& image, int style)
{
    if (!clsImageMMXPrivate::get(image).bits || style < 0 || style > 2)
        return 0;
    const int width = image.Width(), height = image.Height();
    if (!image.Alpha())
        return zw::gdi::CreateRectRgn(0, 0, width, height);
    std::vector<RECT> rects;
    RECT bounds{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so top row y is memory row height - 1 - y.
        const uchar* row = clsImageMMXPrivate::get(image).bits + qint64(height - 1 - y) * width * 4;
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            if (!row[x * 4 + 3])
                continue;
            // A run is added only at its first pixel. For example, alphas 0, 5, 7, 0 give x from 1
            // to 3.
            if (style == 2 && (x == 0 || !row[(x - 1) * 4 + 3])) {
                int end = x;
                while (end < width && row[end * 4 + 3])
                    ++end;
                rects.push_back({x, y, end, y + 1});
            }
            if (first < 0)
                first = x;
            last = x;
        }
        if (first < 0)
            continue;
        if (style == 1)
            rects.push_back({first, y, last + 1, y + 1});
        bounds = {std::min(bounds.left, first), std::min(bounds.top, y), std::max(bounds.right, last + 1), y + 1};
    }
    // bounds.right is above 0 only if some row had a pixel with nonzero alpha.
    if (style == 0 && bounds.right > 0)
        rects.push_back(bounds);
    if (rects.empty())
        return 0;
    const qintptr region = regionOf(rects.data(), rects.size(), width);
    // If a list that fits in one part fails, there is nothing smaller to try.
    if (region || rects.size() <= rectanglesPerPart)
        return region;
    return joinedInParts(rects, width);
}

} // namespace Mod_Y
