#pragma once

#include "platform/gdi/GdiObjects.h"

#include <initializer_list>

namespace zw::gdi {

// Coordinates and extents beyond this are refused, as on the system this
// layer stands in for; it keeps every sum within 32 bits.
constexpr int coordinateLimit = 1 << 27;
bool withinLimits(std::initializer_list<int> values);

// A source for a raster operation: a surface and the background colour of
// the DC it belongs to (used when converting colour into monochrome).
struct RasterSource {
    const Surface* surface = nullptr;
    COLORREF bkColor = 0xFFFFFF;
};

// The engine behind BitBlt, StretchBlt, PatBlt and the DIB transfers: the
// destination rectangle (x, y, width, height) receives the ternary raster
// operation `rop` of the DC's brush, the source rectangle scaled by the DC's
// stretch mode, and the destination. Negative extents mirror.
bool rasterOperation(DcObject& dest, const RasterSource& source, int x, int y, int width, int height, int xSrc,
                     int ySrc, int srcWidth, int srcHeight, quint32 rop);

// Converts a rectangle of pixels between bitmaps of any format, the way a
// SRCCOPY blit does (monochrome device bitmaps read as black and white).
void copyPixels(const Surface& src, int xSrc, int ySrc, Surface& dst, int x, int y, int width, int height);

// Raw destination value of a solid colour, as a brush or pen paints it.
quint32 solidRaw(const Surface& surface, COLORREF color);

} // namespace zw::gdi
