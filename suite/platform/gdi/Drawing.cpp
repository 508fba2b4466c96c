/*
 * Implements brushes, pens and the simple drawing calls on a DC's surface. Fills go through
 * fillWithBrush and fillArea, which clip to the surface and write the colour already converted by
 * solidRaw. Lines use the DC's current position: MoveToEx sets it, and LineTo draws from it with
 * the selected pen and then moves it. Rectangle fills with the selected brush and outlines through
 * LineTo, putting the position back afterwards. System colour brushes are created once per index
 * and recoloured on each request.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <mutex>

namespace zw::gdi {

namespace {

DcObject* dcObject(HDC dc) { return HandleTable::get<DcObject>(dc); }

// The brush FillRect paints with: a handle, or a system colour index + 1.
const BrushObject* brushFor(HBRUSH brush)
{
    // Small values are colour indexes plus one. For example, 6 stands for the brush of system
    // colour 5.
    if (brush > 0 && brush <= 31)
        brush = GetSysColorBrush(int(brush - 1));
    return HandleTable::get<BrushObject>(brush);
}

void fillArea(Surface& surface, int left, int top, int right, int bottom, quint32 raw)
{
    // Clipping to the surface also makes inverted or fully outside rectangles paint nothing.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, surface.width());
    bottom = std::min(bottom, surface.height());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            surface.setPixel(x, y, raw);
}

bool fillWithBrush(HDC dc, int left, int top, int right, int bottom, const BrushObject* brush)
{
    Surface* surface = dcSurface(dc);
    if (!surface || !brush)
        return false;
    // A null brush counts as success but paints nothing.
    if (brush->log.lbStyle != BS_NULL)
        fillArea(*surface, left, top, right, bottom, solidRaw(*surface, brush->log.lbColor));
    return true;
}

// On/off run lengths of the cosmetic pen styles.
std::vector<int> dashPattern(quint32 style)
{
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

void plotPen(Surface& surface, int x, int y, int width, quint32 raw)
{
    // Draws a width-by-width square around the point, with any extra pixel on the right and
    // bottom. Width 3 covers x-1..x+1, and width 4 covers x-1..x+2.
    const int half = (width - 1) / 2;
    fillArea(surface, x - half, y - half, x - half + width, y - half + width, raw);
}

} // namespace

HBRUSH CreateSolidBrush(COLORREF color)
{
    return HandleTable::add(BrushObject{LOGBRUSH{BS_SOLID, color, 0}});
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index > 30)
        return 0;
    // one brush per index, following the colour as it is now
    static std::mutex mutex;
    static std::array<HBRUSH, 31> brushes{};
    std::lock_guard lock(mutex);
    // The handle is created lazily and marked as stock. It stays the same for each index, while
    // its colour is refreshed from GetSysColor on every call.
    if (!brushes[size_t(index)])
        brushes[size_t(index)] = HandleTable::add(BrushObject{LOGBRUSH{BS_SOLID, 0, 0}}, true);
    if (BrushObject* brush = HandleTable::get<BrushObject>(brushes[size_t(index)]))
        brush->log.lbColor = GetSysColor(index);
    return brushes[size_t(index)];
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    if (style < PS_SOLID || style > 6)
        return 0;
    // Negative widths become 0, which LineTo draws as one pixel.
    return HandleTable::add(PenObject{LOGPEN{quint32(style), POINT{std::max(width, 0), 0}, color}});
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect)
        return 0;
    return fillWithBrush(dc, rect->left, rect->top, rect->right, rect->bottom, brushFor(brush)) ? 1 : 0;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    const BrushObject* b = brushFor(brush);
    if (!rect || !dcSurface(dc) || !b)
        return 0;
    const RECT& r = *rect;
    // An empty or inverted rectangle succeeds without painting.
    if (r.right <= r.left || r.bottom <= r.top)
        return 1;
    // Four one-pixel strips along the edges; the corners are painted twice with the same colour.
    fillWithBrush(dc, r.left, r.top, r.right, r.top + 1, b);
    fillWithBrush(dc, r.left, r.bottom - 1, r.right, r.bottom, b);
    fillWithBrush(dc, r.left, r.top, r.left + 1, r.bottom, b);
    fillWithBrush(dc, r.right - 1, r.top, r.right, r.bottom, b);
    return 1;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    DcObject* object = dcObject(dc);
    Surface* surface = object ? dcSurface(*object) : nullptr;
    if (!surface)
        return false;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const PenObject* pen = HandleTable::get<PenObject>(object->pen);
    const BrushObject* brush = HandleTable::get<BrushObject>(object->brush);
    const bool outlined = pen && pen->log.lopnStyle != PS_NULL;
    if (!outlined) {
        // without a pen the shape is one pixel smaller on the right and bottom
        fillWithBrush(dc, left, top, right - 1, bottom - 1, brush);
        return true;
    }
    // With a pen the brush fills only the inside of the outline. For example, (0,0,4,3) fills x
    // 1..2 on row 1, and the outline runs through x 0 and 3 and y 0 and 2.
    fillWithBrush(dc, left + 1, top + 1, right - 1, bottom - 1, brush);
    // LineTo moves the current position, so it is saved and restored to keep Rectangle from
    // changing it.
    const POINT saved = object->position;
    MoveToEx(dc, left, top, nullptr);
    // Each LineTo leaves out its end point, but the next segment starts there and the last one
    // ends at the starting corner, so every corner gets drawn.
    LineTo(dc, right - 1, top);
    LineTo(dc, right - 1, bottom - 1);
    LineTo(dc, left, bottom - 1);
    LineTo(dc, left, top);
    object->position = saved;
    return true;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    Surface* surface = dcSurface(dc);
    if (!surface || !surface->contains(x, y))
        return CLR_INVALID;
    const quint32 raw = solidRaw(*surface, color);
    surface->setPixel(x, y, raw);
    // Returns the colour the surface actually holds after conversion, which can differ from the
    // one requested.
    return surface->colorOf(raw);
}

bool SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC dc, int x, int y)
{
    const Surface* surface = dcSurface(dc);
    if (!surface || !surface->contains(x, y))
        return CLR_INVALID;
    return surface->colorOf(surface->pixel(x, y));
}

bool MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    DcObject* object = dcObject(dc);
    if (!object)
        return false;
    if (previous)
        *previous = object->position;
    object->position = POINT{x, y};
    return true;
}

bool LineTo(HDC dc, int x, int y)
{
    DcObject* object = dcObject(dc);
    if (!object)
        return false;
    const POINT from = object->position;
    // Coordinates outside the supported range fail before the position moves.
    if (!withinLimits({from.x, from.y, x, y}))
        return false;
    object->position = POINT{x, y};
    Surface* surface = dcSurface(*object);
    const PenObject* pen = HandleTable::get<PenObject>(object->pen);
    // The position still moves when there is nothing to draw. A null pen succeeds, but a DC
    // without a surface fails.
    if (!surface || !pen || pen->log.lopnStyle == PS_NULL)
        return surface != nullptr;
    const quint32 raw = solidRaw(*surface, pen->log.lopnColor);
    const int width = std::max(1, pen->log.lopnWidth.x);
    // Dash patterns apply only to one-pixel pens; wider pens always draw solid. The pattern
    // restarts at each call.
    const std::vector<int> pattern = width == 1 ? dashPattern(pen->log.lopnStyle) : std::vector<int>{};
    size_t run = 0;
    int left = pattern.empty() ? 0 : pattern[0];

    // Bresenham; the end point itself is not drawn
    const int dx = std::abs(x - from.x), dy = -std::abs(y - from.y);
    const int sx = from.x < x ? 1 : -1, sy = from.y < y ? 1 : -1;
    int error = dx + dy;
    int px = from.x, py = from.y;
    while (px != x || py != y) {
        // Even-numbered runs are drawn and odd ones skipped. With {3, 3}, pixels 0 to 2 are drawn
        // and 3 to 5 skipped.
        if (pattern.empty() || run % 2 == 0)
            plotPen(*surface, px, py, width, raw);
        if (!pattern.empty() && --left == 0) {
            run = (run + 1) % pattern.size();
            left = pattern[run];
        }
        // Example from (0,0) to (3,1): dx = 3, dy = -1, error starts at 2, and the loop plots
        // (0,0), (1,0), (2,1), then stops at (3,1).
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            px += sx;
        }
        if (twice <= dx) {
            error += dx;
            py += sy;
        }
    }
    return true;
}

} // namespace zw::gdi
