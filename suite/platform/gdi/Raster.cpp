/*
 * Executes ternary raster operations, combining the DC's brush colour (P), a source surface (S)
 * and the destination (D) bit by bit on raw pixel values. rasterOperation normalises each axis for
 * signed extents and mirroring, clips to the destination bitmap, then takes a pattern-only loop, a
 * row memmove for an unstretched same-format SRCCOPY, or a per-pixel loop. In that loop, each
 * source value is sampled according to the DC's stretch mode, converted to the destination format
 * by PixelTranslator, combined by evaluateRop and masked with the destination's rawMask.
 * copyPixels is a converting copy with no stretching and no raster operation.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace zw::gdi {

namespace {

// Ternary raster operation indexes (bits 16 to 23 of a raster operation code)
// of the operations evaluated without the truth table.
enum RopIndex : quint8 {
    RopBlackness = 0x00,
    RopWhiteness = 0xFF,
    RopSourceCopy = 0xCC,
    RopSourceAnd = 0x88,
    RopSourcePaint = 0xEE,
    RopSourceInvert = 0x66,
    RopSourceErase = 0x44,
    RopNotSourceCopy = 0x33,
    RopNotSourceErase = 0x11,
    RopMergeCopy = 0xC0,
    RopMergePaint = 0xBB,
    RopPatternCopy = 0xF0,
    RopPatternInvert = 0x5A,
    RopDestinationInvert = 0x55,
    RopDestinationCopy = 0xAA,
};

quint32 evaluateRop(quint8 code, quint32 p, quint32 s, quint32 d)
{
    switch (code) {
    case RopBlackness: return 0;
    case RopWhiteness: return 0xFFFFFFFFu;
    case RopSourceCopy: return s;
    case RopSourceAnd: return s & d;
    case RopSourcePaint: return s | d;
    case RopSourceInvert: return s ^ d;
    case RopSourceErase: return s & ~d;
    case RopNotSourceCopy: return ~s;
    case RopNotSourceErase: return ~(s | d);
    case RopMergeCopy: return p & s;
    case RopMergePaint: return ~s | d;
    case RopPatternCopy: return p;
    case RopPatternInvert: return p ^ d;
    case RopDestinationInvert: return ~d;
    case RopDestinationCopy: return d;
    default: break;
    }
    // Every bit of the code is one row of the truth table of (P, S, D).
    quint32 result = 0;
    // The minterm index is P * 4 + S * 2 + D. SRCCOPY 0xCC sets minterms 2, 3, 6 and 7, exactly
    // those with S = 1, so the OR of their products is s. Each bit of the raw values is evaluated
    // independently.
    for (int minterm = 0; minterm < 8; ++minterm) {
        if (!(code >> minterm & 1))
            continue;
        const quint32 pt = (minterm & 4) ? p : ~p;
        const quint32 st = (minterm & 2) ? s : ~s;
        const quint32 dt = (minterm & 1) ? d : ~d;
        result |= pt & st & dt;
    }
    return result;
}

// A code depends on S when some pair of minterms differing only in S (bits k and k + 2, for k in
// 0, 1, 4, 5) disagrees. PATCOPY 0xF0 gives (0x3C ^ 0xF0) & 0x33 = 0, so it uses no source.
// usesPattern does the same for P with a shift of 4.
bool usesSource(quint8 code) { return ((code >> 2) ^ code) & 0x33; }
bool usesPattern(quint8 code) { return ((code >> 4) ^ code) & 0x0F; }

// Turns source raw values into destination raw values.
class PixelTranslator {
public:
    PixelTranslator(const Surface& src, COLORREF srcBk, const Surface& dst, const DcObject& dstDc)
        : m_src(src), m_dst(dst), m_srcBk(srcBk), m_identity(src.sameFormat(dst))
    {
        // Same-format pairs pass raw values through unchanged, so a monochrome source copied onto
        // a monochrome destination ignores the DC's text and background colours.
        if (m_identity || !src.indexed())
            return;
        // An indexed source of n bits is converted once into a table of 2^n destination values,
        // which operator() looks up by raw & 0xFF.
        const size_t count = size_t(1) << src.bitCount();
        for (size_t i = 0; i < count; ++i)
            m_table[i] = rawOfColor(sourceColor(quint32(i), dstDc));
    }

    quint32 operator()(quint32 raw)
    {
        if (m_identity)
            return raw;
        if (m_src.indexed())
            return m_table[raw & 0xFF];
        const COLORREF color = m_src.colorOf(raw);
        if (!m_dst.indexed())
            return m_dst.monochromeDevice() ? rawOfColor(color) : m_dst.rawOf(color);
        // Conversions into an indexed destination are memoised per colour.
        const auto found = m_cache.find(color);
        if (found != m_cache.end())
            return found->second;
        return m_cache[color] = rawOfColor(color);
    }

    // The colour a source value stands for; monochrome device bitmaps take
    // the destination DC's text (0) and background (1) colours.
    COLORREF sourceColor(quint32 raw, const DcObject& dstDc) const
    {
        if (m_src.monochromeDevice())
            return raw ? dstDc.bkColor : dstDc.textColor;
        return m_src.colorOf(raw);
    }

private:
    quint32 rawOfColor(COLORREF color) const
    {
        // A monochrome destination gets 1 for exactly the source background colour and 0 for any
        // other colour; with a white background, white becomes 1.
        if (m_dst.monochromeDevice())
            return color == (m_srcBk & 0xFFFFFF) ? 1 : 0;
        return m_dst.rawOf(color);
    }

    const Surface& m_src;
    const Surface& m_dst;
    COLORREF m_srcBk;
    bool m_identity;
    std::array<quint32, 256> m_table{};
    std::unordered_map<COLORREF, quint32> m_cache;
};

// One axis of a blit: where each destination pixel samples the source.
struct Axis {
    int dest = 0, length = 0;      // destination start and extent (positive)
    int src = 0, srcLength = 0;    // source start and extent (positive)
    bool mirrored = false;

    // Normalises a signed rectangle: a negative extent counts from the far edge.
    static Axis make(int d, int dl, int s, int sl)
    {
        Axis a;
        // Mirroring happens when exactly one extent is negative; d = 10, dl = -4 becomes dest 7,
        // length 4, covering 7 to 10.
        a.mirrored = (dl < 0) != (sl < 0);
        a.dest = dl < 0 ? d + dl + 1 : d;
        a.length = dl < 0 ? -dl : dl;
        a.src = sl < 0 ? s + sl + 1 : s;
        a.srcLength = sl < 0 ? -sl : sl;
        return a;
    }

    // Mirrored axes walk the source from the far end. sample maps a position to floor(position *
    // srcLength / length), so length 4, srcLength 8, i = 1 reads src + 2.
    int position(int i) const { return mirrored ? length - 1 - i : i; }

    // Source pixel sampled by destination pixel i: the one under its left (top) edge.
    int sample(int i) const { return src + int(qint64(position(i)) * srcLength / length); }

    // Source span [first, last) covered by destination pixel i.
    std::pair<int, int> span(int i) const
    {
        // The span runs from floor(k * srcLength / length) to the ceiling of (k + 1) * srcLength /
        // length and covers at least one pixel. Length 3, srcLength 8, k = 1 gives [2, 6);
        // enlarging with length 8, srcLength 3, k = 1 gives [0, 1).
        const int k = position(i);
        const int first = int(qint64(k) * srcLength / length);
        const int last = std::max(first + 1, int((qint64(k + 1) * srcLength + length - 1) / length));
        return {src + first, src + last};
    }
};

quint32 patternRaw(const DcObject& dc, const Surface& dst)
{
    const BrushObject* brush = HandleTable::get<BrushObject>(dc.brush);
    // Only the brush's colour is used, as a solid pattern; no brush or a null brush gives raw 0.
    if (!brush || brush->log.lbStyle == BS_NULL)
        return 0;
    return solidRaw(dst, brush->log.lbColor);
}

bool copyRowsDirectly(Surface& dst, const Surface& src, int x, int y, int w, int h, int sx, int sy)
{
    // Sub-byte pixels can't be addressed by byte offset, so the caller falls back to the per-pixel
    // loop.
    if (dst.bitCount() < 8)
        return false;
    const int bytesPerPixel = dst.bitCount() / 8;
    for (int j = 0; j < h; ++j)
        std::memmove(dst.row(y + j) + qint64(x) * bytesPerPixel, src.row(sy + j) + qint64(sx) * bytesPerPixel,
                     size_t(w) * size_t(bytesPerPixel));
    return true;
}

// Averages the source box in colour space for HALFTONE.
quint32 averagedRaw(const Surface& src, const Surface& dst, const PixelTranslator& translate, const DcObject& dc,
                    std::pair<int, int> xs, std::pair<int, int> ys)
{
    quint64 sum[4] = {0, 0, 0, 0};
    quint64 count = 0;
    for (int sy = ys.first; sy < ys.second; ++sy) {
        for (int sx = xs.first; sx < xs.second; ++sx) {
            const quint32 raw = src.pixel(sx, sy);
            const COLORREF c = translate.sourceColor(raw, dc);
            sum[0] += GetRValue(c);
            sum[1] += GetGValue(c);
            sum[2] += GetBValue(c);
            sum[3] += raw >> 24;
            ++count;
        }
    }
    // Rounded mean per channel: values 255 and 0 give (255 + 1) / 2 = 128. count is never 0,
    // because the caller skips empty spans.
    const auto mean = [&](int i) { return int((sum[i] + count / 2) / count); };
    const COLORREF color = RGB(mean(0), mean(1), mean(2));
    // The averaged alpha is kept only between 32-bit surfaces when the destination has the default
    // masks; otherwise the colour is converted without it.
    if (dst.bitCount() == 32 && src.bitCount() == 32 && dst.hasDefaultMasks())
        return swapRedBlue(color) | quint32(mean(3)) << 24;
    return dst.rawOf(color);
}

} // namespace

void copyPixels(const Surface& src, int xSrc, int ySrc, Surface& dst, int x, int y, int width, int height)
{
    const DcObject blackOnWhite;
    // A default DcObject means black text and a white background, so monochrome device sources
    // read 0 as black and 1 as white. Pixels outside either surface are skipped.
    PixelTranslator translate(src, 0xFFFFFF, dst, blackOnWhite);
    for (int j = 0; j < height; ++j) {
        if (!src.contains(0, ySrc + j) || !dst.contains(0, y + j))
            continue;
        for (int i = 0; i < width; ++i)
            if (src.contains(xSrc + i, ySrc + j) && dst.contains(x + i, y + j))
                dst.setPixel(x + i, y + j, translate(src.pixel(xSrc + i, ySrc + j)));
    }
}

bool withinLimits(std::initializer_list<int> values)
{
    // Each value must lie strictly between minus and plus coordinateLimit.
    return std::all_of(values.begin(), values.end(), [](int v) { return v > -coordinateLimit && v < coordinateLimit; });
}

quint32 solidRaw(const Surface& surface, COLORREF color)
{
    // The top byte of a COLORREF is dropped before conversion.
    return surface.rawOf(color & 0xFFFFFF);
}

bool rasterOperation(DcObject& dest, const RasterSource& source, int x, int y, int width, int height, int xSrc,
                     int ySrc, int srcWidth, int srcHeight, quint32 rop)
{
    Surface* dst = dcSurface(dest);
    if (!dst)
        return false;
    // The ternary code is bits 16 to 23: SRCCOPY 0x00CC0020 gives 0xCC.
    const quint8 code = quint8(rop >> 16);
    const bool needSource = usesSource(code);
    if (needSource && !source.surface)
        return false;
    // Without a source, its extents follow the destination, so nothing counts as stretched and the
    // caller's source sizes are ignored by the checks.
    if (!needSource) {
        srcWidth = width;
        srcHeight = height;
    }
    if (!withinLimits({x, y, width, height, xSrc, ySrc, srcWidth, srcHeight}))
        return false;
    // A zero extent draws nothing but still succeeds.
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return true;

    const Axis ax = Axis::make(x, width, xSrc, srcWidth);
    const Axis ay = Axis::make(y, height, ySrc, srcHeight);
    const bool stretched = ax.length != ax.srcLength || ay.length != ay.srcLength;
    const quint32 mask = dst->rawMask();
    const quint32 pattern = usesPattern(code) ? patternRaw(dest, *dst) : 0;

    // only the part of the destination inside the bitmap is visited
    const int firstRow = std::max(0, -ay.dest), lastRow = std::min(ay.length, dst->height() - ay.dest);
    // The row and column bounds keep each destination pixel inside the bitmap. For example,
    // ay.dest = -3, length 10 and bitmap height 5 keep j from 3 to 7, which are destination rows 0
    // to 4.
    const int firstColumn = std::max(0, -ax.dest), lastColumn = std::min(ax.length, dst->width() - ax.dest);
    if (!needSource) {
        for (int j = firstRow; j < lastRow; ++j)
            for (int i = firstColumn; i < lastColumn; ++i)
                dst->setPixel(ax.dest + i, ay.dest + j,
                              evaluateRop(code, pattern, 0, dst->pixel(ax.dest + i, ay.dest + j)) & mask);
        return true;
    }

    // A blit within one bitmap reads from a snapshot, so overlapping areas copy correctly.
    std::unique_ptr<Surface> snapshot;
    // A failed clone fails the whole blit.
    if (source.surface == dst && !(snapshot = dst->clone()))
        return false;
    const Surface& src = snapshot ? *snapshot : *source.surface;
    PixelTranslator translate(src, source.bkColor, *dst, dest);
    if (!stretched && !ax.mirrored && !ay.mirrored && code == 0xCC && src.sameFormat(*dst)) {
        // Each edge is clamped so that both the destination pixel and its source pixel lie inside
        // their bitmaps; left keeps source x = left - ax.dest + ax.src from going below 0.
        const int left = std::max({ax.dest, 0, ax.dest - ax.src});
        const int top = std::max({ay.dest, 0, ay.dest - ay.src});
        const int right = std::min({ax.dest + ax.length, dst->width(), ax.dest - ax.src + src.width()});
        const int bottom = std::min({ay.dest + ay.length, dst->height(), ay.dest - ay.src + src.height()});
        if (right <= left || bottom <= top)
            return true;
        // When copyRowsDirectly declines a sub-byte format, the general loop below does the copy.
        if (copyRowsDirectly(*dst, src, left, top, right - left, bottom - top, left - ax.dest + ax.src,
                             top - ay.dest + ay.src))
            return true;
    }

    const int mode = dest.stretchMode;
    const bool shrinking = ax.srcLength > ax.length || ay.srcLength > ay.length;
    for (int j = firstRow; j < lastRow; ++j) {
        const int dy = ay.dest + j;
        for (int i = firstColumn; i < lastColumn; ++i) {
            const int dx = ax.dest + i;
            quint32 s;
            if (!stretched) {
                const int sx = ax.src + ax.position(i), sy = ay.src + ay.position(j);
                // Destination pixels whose source lies outside the source bitmap are left
                // unchanged.
                if (!src.contains(sx, sy))
                    continue;
                s = translate(src.pixel(sx, sy));
            } else if (mode == HALFTONE || ((mode == BLACKONWHITE || mode == WHITEONBLACK) && shrinking)) {
                // HALFTONE always averages the covered box. BLACKONWHITE and WHITEONBLACK combine
                // the box only when some axis shrinks, and every other case takes the nearest
                // sample.
                auto xs = ax.span(i), ys = ay.span(j);
                xs = {std::max(xs.first, 0), std::min(xs.second, src.width())};
                ys = {std::max(ys.first, 0), std::min(ys.second, src.height())};
                if (xs.first >= xs.second || ys.first >= ys.second)
                    continue;
                if (mode == HALFTONE) {
                    s = averagedRaw(src, *dst, translate, dest, xs, ys);
                } else {
                    // keep dark (or light) detail: AND (or OR) of every covered pixel
                    s = mode == BLACKONWHITE ? 0xFFFFFFFFu : 0;
                    // The loop combines translated raw values, so the AND or OR works on
                    // destination bits.
                    for (int sy = ys.first; sy < ys.second; ++sy)
                        for (int sx = xs.first; sx < xs.second; ++sx)
                            s = mode == BLACKONWHITE ? s & translate(src.pixel(sx, sy))
                                                     : s | translate(src.pixel(sx, sy));
                }
            } else {
                const int sx = ax.sample(i), sy = ay.sample(j);
                if (!src.contains(sx, sy))
                    continue;
                s = translate(src.pixel(sx, sy));
            }
            // SRCCOPY ignores D, so the destination read is skipped.
            const quint32 d = code == 0xCC ? 0 : dst->pixel(dx, dy);
            // The mask clears any bits that inverting codes set beyond what rawMask allows for the
            // destination.
            dst->setPixel(dx, dy, evaluateRop(code, pattern, s, d) & mask);
        }
    }
    return true;
}

} // namespace zw::gdi
