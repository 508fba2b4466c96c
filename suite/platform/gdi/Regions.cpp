/*
 * Keeps each region as a QRegion inside a RegionObject in the HandleTable. The creation calls add
 * a new entry. The other calls look the handle up and fail with RGN_ERROR, 0 or false when it is
 * not a region. QRect corners are inclusive while RECT right and bottom edges are exclusive, so
 * each conversion out adds one to right and bottom. Rectangle lists from ExtCreateRegion pass
 * through normalise before QRegion::setRects takes them.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cstring>

namespace zw::gdi {

namespace {

RegionObject* regionObject(HRGN region) { return HandleTable::get<RegionObject>(region); }

// Maps a region to the GDI complexity code: empty, one rectangle, or several.
int complexity(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

struct Span {
    int left, right;
    bool operator==(const Span&) const = default;
};

struct Band {
    int top, bottom;
    std::vector<Span> spans;
};

// Merges any set of rectangles into y-x bands of disjoint, non-touching
// spans, identical neighbouring bands joined: the form regions are kept in.
std::vector<QRect> normalise(std::vector<RECT> rects)
{
    // Rectangles with no width or height cover nothing; inverted ones are dropped rather than
    // reordered.
    std::erase_if(rects, [](const RECT& r) { return r.right <= r.left || r.bottom <= r.top; });
    std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    std::vector<int> edges;
    edges.reserve(rects.size() * 2);
    for (const RECT& r : rects) {
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    // Each pair of neighbouring distinct edges is a band in which the covering set cannot change.
    // For example, (0,0,10,10) and (5,5,15,15) give bands 0-5, 5-10 and 10-15, with spans [0,10),
    // [0,15) and [5,15).
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<Band> bands;
    std::vector<const RECT*> active;
    size_t next = 0;
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int top = edges[e], bottom = edges[e + 1];
        while (next < rects.size() && rects[next].top <= top)
            active.push_back(&rects[next++]);
        // A rectangle ending at or above the band's top no longer covers it; in the example the
        // first rectangle leaves at band 10-15.
        std::erase_if(active, [top](const RECT* r) { return r->bottom <= top; });
        std::vector<Span> spans;
        for (const RECT* r : active)
            spans.push_back({r->left, r->right});
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
        std::vector<Span> merged;
        for (const Span& s : spans) {
            // Using <= joins touching spans as well as overlapping ones, so [0,5) and [5,10)
            // become [0,10).
            if (!merged.empty() && s.left <= merged.back().right)
                merged.back().right = std::max(merged.back().right, s.right);
            else
                merged.push_back(s);
        }
        // A band no rectangle covers is a gap and produces no output.
        if (merged.empty())
            continue;
        // A band directly under an identical one extends it instead of adding rectangles.
        if (!bands.empty() && bands.back().bottom == top && bands.back().spans == merged)
            bands.back().bottom = bottom;
        else
            bands.push_back({top, bottom, std::move(merged)});
    }
    std::vector<QRect> result;
    for (const Band& band : bands)
        for (const Span& s : band.spans)
            result.emplace_back(QPoint(s.left, band.top), QPoint(s.right - 1, band.bottom - 1));
    return result;
}

} // namespace

// Edges given in either order are swapped into place, so (10, 10, 0, 5) becomes a 10 by 5 region
// at (0, 5); a zero-width or zero-height rectangle still gets a handle holding an empty region.
HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    QRegion region;
    if (right > left && bottom > top)
        region = QRegion(left, top, right - left, bottom - top);
    return HandleTable::add(RegionObject{region});
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

HRGN ExtCreateRegion(const void* transform, quint32 byteCount, const RGNDATA* data)
{
    // Any transform is refused, as is a buffer too small for the header.
    if (transform || !data || byteCount < sizeof(RGNDATAHEADER))
        return 0;
    const RGNDATAHEADER& header = data->rdh;
    // The count is widened to 64 bits so a huge nCount cannot wrap the size check; the subtraction
    // cannot underflow because byteCount already covers the header.
    if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES ||
        quint64(header.nCount) * sizeof(RECT) > byteCount - sizeof(RGNDATAHEADER))
        return 0;
    std::vector<RECT> rects(header.nCount);
    if (header.nCount)
        std::memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
    const std::vector<QRect> banded = normalise(std::move(rects));
    QRegion region;
    if (!banded.empty())
        region.setRects(banded.data(), int(banded.size()));
    return HandleTable::add(RegionObject{region});
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    RegionObject* target = regionObject(dest);
    const RegionObject* a = regionObject(src1);
    // RGN_COPY reads only the first source, so src2 is not looked up at all.
    const RegionObject* b = mode == RGN_COPY ? a : regionObject(src2);
    if (!target || !a || !b)
        return RGN_ERROR;
    // Each result is computed before it is assigned, so dest may be the same handle as either
    // source.
    switch (mode) {
    case RGN_AND: target->region = a->region.intersected(b->region); break;
    case RGN_OR: target->region = a->region.united(b->region); break;
    case RGN_XOR: target->region = a->region.xored(b->region); break;
    case RGN_DIFF: target->region = a->region.subtracted(b->region); break;
    case RGN_COPY: target->region = a->region; break;
    default: return RGN_ERROR;
    }
    return complexity(target->region);
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    RegionObject* object = regionObject(region);
    if (!object)
        return RGN_ERROR;
    object->region.translate(dx, dy);
    return complexity(object->region);
}

int GetRgnBox(HRGN region, RECT* box)
{
    const RegionObject* object = regionObject(region);
    if (!object || !box)
        return RGN_ERROR;
    // An empty region reports an all-zero box.
    const QRect r = object->region.boundingRect();
    *box = object->region.isEmpty() ? RECT{} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return complexity(object->region);
}

bool PtInRegion(HRGN region, int x, int y)
{
    const RegionObject* object = regionObject(region);
    return object && object->region.contains(QPoint(x, y));
}

bool EqualRgn(HRGN a, HRGN b)
{
    const RegionObject* first = regionObject(a);
    const RegionObject* second = regionObject(b);
    return first && second && first->region == second->region;
}

quint32 GetRegionData(HRGN region, quint32 byteCount, RGNDATA* data)
{
    const RegionObject* object = regionObject(region);
    if (!object)
        return 0;
    const quint32 count = quint32(object->region.rectCount());
    const quint32 needed = quint32(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    // A null buffer asks only for the size: the header plus one RECT per rectangle.
    if (!data)
        return needed;
    if (byteCount < needed)
        return 0;
    data->rdh = RGNDATAHEADER{};
    data->rdh.nCount = count;
    data->rdh.nRgnSize = count * quint32(sizeof(RECT));
    GetRgnBox(region, &data->rdh.rcBound);
    RECT* out = data->Buffer;
    for (const QRect& r : object->region)
        *out++ = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    // On success the caller's byteCount is returned, not the size written.
    return byteCount;
}

bool FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    const RegionObject* object = regionObject(region);
    if (!object || !dcSurface(dc))
        return false;
    // Each rectangle is painted separately with FillRect, whose result is not checked.
    for (const QRect& r : object->region) {
        const RECT rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        FillRect(dc, &rect, brush);
    }
    return true;
}

QRegion RegionToQRegion(HRGN region)
{
    const RegionObject* object = regionObject(region);
    return object ? object->region : QRegion();
}

HRGN CreateRegionFromQRegion(const QRegion& region)
{
    return HandleTable::add(RegionObject{region});
}

} // namespace zw::gdi
