/*
 * Implements the block-transfer calls on device-context handles. Each call looks up the
 * destination DcObject and turns the optional source DC into a RasterSource. BitBlt, StretchBlt
 * and PatBlt pass the work to rasterOperation, while AlphaBlend blends here. AlphaBlend validates
 * its arguments, snapshots the source when it is the destination surface, and clips to the
 * destination. It then takes one of three paths: a byte loop for two plain 32-bit surfaces,
 * nearest-neighbour sampling through bgraAt/storeBgra, or box averaging in HALFTONE mode when the
 * sizes differ. Destination pixels are mapped back to source pixels by integer scaling.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <vector>

namespace zw::gdi {

namespace {

DcObject* dcObject(HDC dc) { return HandleTable::get<DcObject>(dc); }

// A null handle, or one that is not a DC, gives an empty source, which callers reject or treat as
// no source. The background colour travels with the surface so rasterOperation can use it.
RasterSource sourceOf(HDC dc)
{
    const DcObject* object = dc ? dcObject(dc) : nullptr;
    if (!object)
        return {};
    return RasterSource{dcSurface(*object), object->bkColor};
}

// Only 32-bit surfaces with default channel masks are read and written as raw BGRA words; every
// other format goes through COLORREF conversion.
bool isPlain32(const Surface& s) { return s.bitCount() == 32 && s.hasDefaultMasks(); }

// x / 255 rounded to nearest, exact for 0 .. 255 * 255.
constexpr quint32 div255(quint32 x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Channels are kept widened to 32 bits so products like 255 * 255 can be formed without overflow.
struct Bgra {
    quint32 c[4] = {0, 0, 0, 0}; // B, G, R, A
};

// On non-plain surfaces the pixel passes through colorOf, and alpha stays 0 because those formats
// carry none.
Bgra bgraAt(const Surface& s, int x, int y)
{
    Bgra p;
    if (isPlain32(s)) {
        const quint32 raw = s.pixel(x, y);
        for (int i = 0; i < 4; ++i)
            p.c[i] = raw >> (8 * i) & 0xFF;
    } else {
        const COLORREF color = s.colorOf(s.pixel(x, y));
        p.c[0] = quint32(GetBValue(color));
        p.c[1] = quint32(GetGValue(color));
        p.c[2] = quint32(GetRValue(color));
    }
    return p;
}

// For non-plain surfaces the alpha channel is dropped and the colour is mapped back to the
// surface's raw format with rawOf.
void storeBgra(Surface& s, int x, int y, const Bgra& p)
{
    if (isPlain32(s))
        s.setPixel(x, y, p.c[0] | p.c[1] << 8 | p.c[2] << 16 | p.c[3] << 24);
    else
        s.setPixel(x, y, s.rawOf(RGB(int(p.c[2]), int(p.c[1]), int(p.c[0]))));
}

// Box average of the source pixels under one destination pixel.
Bgra averageBox(const Surface& s, int x0, int x1, int y0, int y1)
{
    quint32 sum[4] = {0, 0, 0, 0};
    // Callers always pass x1 > x0 and y1 > y0, so the count is at least 1 and the division below
    // is defined.
    const quint32 count = quint32((x1 - x0) * (y1 - y0));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Bgra p = bgraAt(s, x, y);
            for (int i = 0; i < 4; ++i)
                sum[i] += p.c[i];
        }
    Bgra p;
    for (int i = 0; i < 4; ++i)
        p.c[i] = (sum[i] + count / 2) / count;
    return p;
}

// Combines one source and one destination pixel under the blend function, treating alpha as a
// fourth channel mixed by the same rule.
Bgra blendPixel(const Bgra& src, const Bgra& dst, const BLENDFUNCTION& blend)
{
    const quint32 constant = blend.SourceConstantAlpha;
    Bgra out;
    if (blend.AlphaFormat & AC_SRC_ALPHA) {
        // premultiplied source over the destination, the source first scaled by the constant alpha
        Bgra s = src;
        if (constant != 255)
            for (quint32& c : s.c)
                c = div255(c * constant);
        // Example: a source alpha of 128 leaves keep = 127, and a destination channel of 200
        // becomes div255(25400) = 100, added to the source channel. The min clamps sources whose
        // colour exceeds their alpha.
        const quint32 keep = 255 - s.c[3];
        for (int i = 0; i < 4; ++i)
            out.c[i] = std::min<quint32>(255, s.c[i] + div255(dst.c[i] * keep));
    } else {
        // Without per-pixel alpha the result is a straight mix by the constant. With a constant of
        // 255 the source wins outright: div255(src * 255) = src.
        for (int i = 0; i < 4; ++i)
            out.c[i] = div255(src.c[i] * constant + dst.c[i] * (255 - constant));
    }
    return out;
}

// The common case of 32-bit bitmaps on both sides, worked on bytes directly.
void blendRows32(Surface& dst, const Surface& src, int x, int y, int width, int height, int xSrc, int ySrc,
                 int srcWidth, int srcHeight, const BLENDFUNCTION& blend, int firstRow, int lastRow,
                 int firstColumn, int lastColumn)
{
    // The source byte offset of each visible column is computed once and reused for every row. The
    // column index is scaled down with truncation, so width 4 from srcWidth 2 reads columns 0, 0,
    // 1, 1, at 4 bytes per pixel.
    std::vector<qint64> sourceOffset(size_t(lastColumn - firstColumn));
    for (int i = firstColumn; i < lastColumn; ++i)
        sourceOffset[size_t(i - firstColumn)] = 4 * qint64(xSrc + int(qint64(i) * srcWidth / width));
    const bool perPixel = blend.AlphaFormat & AC_SRC_ALPHA;
    const quint32 constant = blend.SourceConstantAlpha;
    for (int j = firstRow; j < lastRow; ++j) {
        const uchar* from = src.row(ySrc + int(qint64(j) * srcHeight / height));
        uchar* d = dst.row(y + j) + 4 * qint64(x + firstColumn);
        for (const qint64 offset : sourceOffset) {
            const uchar* s = from + offset;
            // With per-pixel alpha and a full constant, the source needs no scaling, so the
            // premultiplied over rule is applied straight to the bytes. Its result matches
            // blendPixel's.
            if (perPixel && constant == 255) {
                const quint32 keep = 255 - s[3];
                for (int c = 0; c < 4; ++c)
                    d[c] = uchar(std::min<quint32>(255, s[c] + div255(d[c] * keep)));
            } else {
                Bgra sp, dp;
                for (int c = 0; c < 4; ++c) {
                    sp.c[c] = s[c];
                    dp.c[c] = d[c];
                }
                const Bgra out = blendPixel(sp, dp, blend);
                for (int c = 0; c < 4; ++c)
                    d[c] = uchar(out.c[c]);
            }
            d += 4;
        }
    }
}

} // namespace

// The source is read at the same size as the destination, so no stretching takes place.
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, quint32 rop)
{
    DcObject* target = dcObject(dest);
    return target && rasterOperation(*target, sourceOf(src), x, y, width, height, xSrc, ySrc, width, height, rop);
}

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, quint32 rop)
{
    DcObject* target = dcObject(dest);
    return target &&
           rasterOperation(*target, sourceOf(src), x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, rop);
}

// Paints with the pattern only, so raster operations that read a source are refused.
bool PatBlt(HDC dc, int x, int y, int width, int height, quint32 rop)
{
    DcObject* target = dcObject(dc);
    const quint8 code = quint8(rop >> 16);
    // The high byte of the operation is the ternary code. Source-independent codes have each
    // masked bit equal to the bit two places higher. For example, 0xF0 xor 0x3C masked by 0x33 is
    // 0 and passes, while 0xCC xor 0x33 gives 0x33 and is refused.
    if (!target || (((code >> 2) ^ code) & 0x33))
        return false; // no source here
    return rasterOperation(*target, {}, x, y, width, height, 0, 0, width, height, rop);
}

bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend)
{
    DcObject* target = dcObject(dest);
    const RasterSource source = sourceOf(src);
    Surface* dst = target ? dcSurface(*target) : nullptr;
    if (!dst || !source.surface || blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0)
        return false;
    const Surface& s = *source.surface;
    // Per-pixel alpha needs a fourth channel, so it is only accepted from a 32-bit source.
    if ((blend.AlphaFormat & AC_SRC_ALPHA) && s.bitCount() != 32)
        return false;
    // The source rectangle must lie wholly inside the source surface, while the destination
    // rectangle is only clipped later.
    if (!withinLimits({x, y, width, height}) || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0 ||
        xSrc < 0 || ySrc < 0 ||
        qint64(xSrc) + srcWidth > s.width() || qint64(ySrc) + srcHeight > s.height())
        return false;
    // Empty rectangles succeed once the arguments are known to be valid, and nothing is drawn.
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return true;

    // When the DC draws onto its own source, reads must see the pixels as they were before writing
    // began, so a copy is taken. If the copy cannot be made, the call fails.
    const std::unique_ptr<Surface> snapshot = &s == dst ? s.clone() : nullptr;
    if (&s == dst && !snapshot)
        return false;
    const Surface& from = snapshot ? *snapshot : s;
    // Box averaging is used only in HALFTONE mode and only when scaling. Same-size copies sample
    // single pixels.
    const bool smooth = target->stretchMode == HALFTONE && (width != srcWidth || height != srcHeight);
    // Clips to the destination surface. For example, x = -3 skips the first three columns, and
    // lastColumn stops at the surface's right edge.
    const int firstRow = std::max(0, -y), lastRow = std::min(height, dst->height() - y);
    const int firstColumn = std::max(0, -x), lastColumn = std::min(width, dst->width() - x);
    if (!smooth && isPlain32(from) && isPlain32(*dst)) {
        blendRows32(*dst, from, x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, blend, firstRow, lastRow,
                    firstColumn, lastColumn);
        return true;
    }
    for (int j = firstRow; j < lastRow; ++j) {
        const int dy = y + j;
        // Row span of the source under destination row j: floor start, ceiling end, at least one
        // row. For height 2 from srcHeight 5, row 0 covers 0..3 and row 1 covers 2..5.
        const int y0 = ySrc + int(qint64(j) * srcHeight / height);
        const int y1 = std::max(y0 + 1, ySrc + int((qint64(j + 1) * srcHeight + height - 1) / height));
        for (int i = firstColumn; i < lastColumn; ++i) {
            const int dx = x + i;
            Bgra pixel;
            if (smooth) {
                const int x0 = xSrc + int(qint64(i) * srcWidth / width);
                const int x1 = std::max(x0 + 1, xSrc + int((qint64(i + 1) * srcWidth + width - 1) / width));
                pixel = averageBox(from, x0, x1, y0, y1);
            } else {
                pixel = bgraAt(from, xSrc + int(qint64(i) * srcWidth / width), y0);
            }
            // Reads the destination first so the blend sees its current value, then writes the
            // result back in the surface's own format.
            storeBgra(*dst, dx, dy, blendPixel(pixel, bgraAt(*dst, dx, dy), blend));
        }
    }
    return true;
}

} // namespace zw::gdi
