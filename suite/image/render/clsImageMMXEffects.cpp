// Operations that change an image object's pixels or size: scaling, trimming,
// tiling, the pixel effects, checkerboards and drop shadows.
#include <zeltwerk2010/clsImageMMX.h>

#include "image/bridge/clsGDIPlus.h"
#include "image/pixels/Mod_Y.h"
#include "image/object/OutOfMemory.h"
#include "image/object/clsImageMMXPrivate.h"
#include "image/render/RenderPipeline.h"
#include "image/render/SelectedBuffer.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Pixel (x, y) of a bottom-up 32-bit picture, y counted from the top.
inline uchar* pixelAt(uchar* bits, int width, int height, int x, int y)
{
    // Rows are stored bottom-up, so row y from the top sits at memory row height - 1 - y; with
    // height 10, y = 0 is memory row 9.
    return bits + (qint64(height - 1 - y) * width + x) * 4;
}

// Whether any pixel in columns left..right (both inclusive) of row y, counted from the top, has a
// non-zero alpha byte.
bool rowVisible(const uchar* bits, int width, int height, int y, int left, int right)
{
    const uchar* p = bits + (qint64(height - 1 - y) * width + left) * 4;
    for (int x = left; x <= right; ++x, p += 4)
        if (p[3])
            return true;
    return false;
}

// Whether any pixel in rows top..bottom (both inclusive) of column x has a non-zero alpha byte.
bool columnVisible(const uchar* bits, int width, int height, int x, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        if (bits[(qint64(height - 1 - y) * width + x) * 4 + 3])
            return true;
    return false;
}

// Copies the block [fromX, fromX + w) x [fromY, fromY + h) to (toX, toY) within one picture.
void copyBlock(clsImageMMX& image, int fromX, int fromY, int toX, int toY, int w, int h)
{
    // One memmove per row, so a block that shares bytes with its source within a row is still
    // copied whole. Rows go from the top down, and the callers here only copy onto rows or columns
    // the source block does not cover.
    uchar* const pixels = clsImageMMXPrivate::get(image).bits;
    for (int y = 0; y < h; ++y)
        std::memmove(pixelAt(pixels, image.Width(), image.Height(), toX, toY + y),
                     pixelAt(pixels, image.Width(), image.Height(), fromX, fromY + y), size_t(w) * 4);
}

// The state an operation hands to the image object it builds in place of the buffer.
void takeSettings(clsImageMMX& target, const clsImageMMX& source)
{
    target.setGdiToken(source.gdiToken());
    target.setIsGDIplusEnabled(source.isGDIplusEnabled());
    target.setHighQualityInterpolation(source.HighQualityInterpolation());
}

} // namespace

// Mode 2 hands back the requested size, modes 0 and 1 fit the picture inside it keeping its
// aspect, and any other mode hands back the current size. For 200x100 into 100x100, r = min(0.5,
// 1) = 0.5, giving 100x50. Mode 1 never enlarges: into 400x400 both ratios exceed 1, so r = 1 and
// the result stays 200x100. Without pixels the outputs are left untouched.
void clsImageMMX::ScaleImage(int destWidth, int destHeight, int& newWidth, int& newHeight, int ScaleMode) const
{
    if (!d->bits)
        return;
    if (ScaleMode == 2) {
        newWidth = destWidth;
        newHeight = destHeight;
        return;
    }
    if (ScaleMode != 0 && ScaleMode != 1) {
        newWidth = d->width;
        newHeight = d->height;
        return;
    }
    float rx = float(destWidth) / float(d->width);
    float ry = float(destHeight) / float(d->height);
    if (ScaleMode == 1 && rx > 1 && ry > 1)
        rx = ry = 1;
    const float r = std::min(rx, ry);
    newWidth = int(std::floor(double(d->width) * r));
    newHeight = int(std::floor(double(d->height) * r));
}

// A zero size keeps that dimension, and a negative size mirrors along that axis, while the new
// buffer takes the absolute values. One of four paths draws the old pixels into the blank image,
// which then replaces this object's buffer. A size equal to the current one returns true without
// any work.
bool clsImageMMX::Resize(int newWidth, int newHeight)
{
    return zw::failSafe(false, [&] {
        if (!d->bits)
            return false;
        if (newWidth == 0)
            newWidth = d->width;
        if (newHeight == 0)
            newHeight = d->height;
        if (newWidth == d->width && newHeight == d->height)
            return true;
        clsImageMMX resized;
        takeSettings(resized, *this);
        if (!resized.InitializeDIB(std::abs(newWidth), std::abs(newHeight)))
            return false;
        resized.d->imageType = d->imageType;
        resized.d->alpha = d->alpha;
        resized.d->originalFormat = d->originalFormat;
        resized.d->tag = d->tag;
        if (isGDIplusEnabled() && d->highQualityInterpolation) {
            std::unique_ptr<clsGDIPlus> temporary;
            SelectedBuffer target(resized);
            d->bridgeForCall(temporary).DrawWithGdiPlus(*this, target.dc(), 0, 100, 0, 0, newWidth, newHeight, 0, 0,
                                                     d->width, d->height, true, -1, d->gdiToken, 0);
        } else if (newWidth < 0 || newHeight < 0) {
            // Mirrored and scaled by the own pipeline into the blank new image.
            d->renderOwnPipeline(0, &resized, 0, 0, newWidth, newHeight, 0, 0, d->width, d->height, 255, -1, 0);
        } else if (isAlphaBlendFriendly() && !d->highQualityInterpolation) {
            // The flag is cleared only for this Render call and set again afterwards, so the
            // object keeps its setting.
            setIsAlphaBlendFriendly(false);
            Render(0, 0, 0, newWidth, newHeight, 0, 0, 0, 0, 100, true, false, &resized);
            setIsAlphaBlendFriendly(true);
        } else {
            // Both sizes are positive on this path, because negative sizes took the mirroring
            // branch above.
            RenderPipeline::scaleInto({d->bits, d->width, d->height}, {0, 0, d->width, d->height}, resized.d->bits,
                                      newWidth, newHeight, d->highQualityInterpolation);
        }
        // From here on the object holds the scaled buffer built above.
        SwapDIBs(&resized);
        return true;
    });
}

// Method is a bit mask: 1 trims the left, 2 the top, 4 the right and 8 the bottom; 0 stands for
// all four (15). Method 10 trims only the top and bottom. A picture with no visible pixel reports
// an empty rectangle and returns false.
bool clsImageMMX::TrimImage(bool UpdateDIB, int Method, int* X, int* Y, int* Width, int* Height)
{
    return zw::failSafe(false, [&] {
        if (!d->bits || Method < 0)
            return false;
        if (Method == 0)
            Method = 15;
        const auto report = [&](int x, int y, int w, int h) {
            if (X)
                *X = x;
            if (Y)
                *Y = y;
            if (Width)
                *Width = w;
            if (Height)
                *Height = h;
        };
        int firstRow = 0;
        while (firstRow < d->height && !rowVisible(d->bits, d->width, d->height, firstRow, 0, d->width - 1))
            ++firstRow;
        if (firstRow == d->height) {
            report(0, 0, 0, 0);
            return false;
        }
        // No lower bound is needed, because row firstRow is visible and stops the loop at the
        // latest there.
        int lastRow = d->height - 1;
        while (!rowVisible(d->bits, d->width, d->height, lastRow, 0, d->width - 1))
            --lastRow;
        const int top = (Method & 2) ? firstRow : 0;
        const int bottom = (Method & 8) ? lastRow : d->height - 1;
        int left = 0, right = d->width - 1;
        // Rows firstRow..lastRow always lie within top..bottom, so some column has a visible pixel
        // and both column scans stop.
        if (Method & 1)
            while (!columnVisible(d->bits, d->width, d->height, left, top, bottom))
                ++left;
        if (Method & 4)
            while (!columnVisible(d->bits, d->width, d->height, right, top, bottom))
                --right;
        const int width = right - left + 1, height = bottom - top + 1;
        report(left, top, width, height);
        // Without an update the caller only learns the rectangle, in the coordinates of the
        // current picture.
        if (!UpdateDIB || (width == d->width && height == d->height))
            return true;
        clsImageMMX trimmed;
        // Only the GDI token is handed over here, not the settings takeSettings copies.
        trimmed.setGdiToken(d->gdiToken);
        if (!trimmed.InitializeDIB(width, height))
            return false;
        trimmed.d->alpha = d->alpha;
        trimmed.d->imageType = d->imageType;
        trimmed.d->originalFormat = d->originalFormat;
        trimmed.d->tag = d->tag;
        // Each trimmed row is one contiguous run starting at (left, top + y) of the old picture.
        for (int y = 0; y < height; ++y)
            std::memcpy(pixelAt(trimmed.d->bits, width, height, 0, y),
                        pixelAt(d->bits, d->width, d->height, left, top + y), size_t(width) * 4);
        SwapDIBs(&trimmed);
        // After the swap the rectangle is the whole new picture, so its origin is reported as 0,
        // 0.
        report(0, 0, width, height);
        return true;
    });
}

// Builds the tiling once on an off-screen canvas of the destination size and draws that canvas in
// a single Render. One tile, plus a mirrored second one when asked, fills the first strip. That
// strip is widened by doubling copies, optionally followed by a staggered second strip. The
// finished band of rows is then doubled downward.
bool clsImageMMX::TileImage(qintptr destinationDC, int destX, int destY, int destWidth, int destHeight,
                            int TileWidth, int TileHeight, int ColumnGap, int RowGap, bool StaggerRows,
                            bool FlipAlternateTilesX, bool FlipAlternateTilesY, int Opacity, int grayScale,
                            float LightAdjustment)
{
    return zw::failSafe(false, [&] {
        if (!destinationDC || destWidth == 0 || destHeight == 0 || !d->bits)
            return false;
        if (TileWidth == 0)
            TileWidth = d->width;
        if (TileHeight == 0)
            TileHeight = d->height;
        ColumnGap = std::abs(ColumnGap);
        RowGap = std::abs(RowGap);
        const int tileW = std::abs(TileWidth), tileH = std::abs(TileHeight);
        // When the destination is smaller than one tile in both directions, a single scaled Render
        // replaces the tiling.
        if (destWidth < tileW && destHeight < tileH)
            return Render(destinationDC, destX, destY, destWidth, destHeight, 0, 0, 0, 0, Opacity, true, true, nullptr,
                          grayScale, LightAdjustment);

        const int width = std::abs(destWidth), height = std::abs(destHeight);
        clsImageMMX canvas;
        if (!canvas.InitializeDIB(width, height))
            return false;
        // For a picture without alpha, high-quality interpolation is off while the tiles are drawn
        // and switched back on before the canvas is drawn.
        const bool opaqueImage = !d->alpha;
        if (opaqueImage)
            d->highQualityInterpolation = false;
        Render(0, 0, 0, TileWidth, TileHeight, 0, 0, 0, 0, 100, true, false, &canvas, grayScale, LightAdjustment);
        int filled = std::min(width, ColumnGap + tileW);
        if (FlipAlternateTilesX || FlipAlternateTilesY) {
            // A negative size mirrors the second tile, which sits one tile and one gap to the
            // right of the first, so the repeating pattern spans two tiles and two gaps.
            Render(0, ColumnGap + tileW, 0, FlipAlternateTilesX ? -TileWidth : TileWidth,
                   FlipAlternateTilesY ? -TileHeight : TileHeight, 0, 0, 0, 0, 100, true, false, &canvas, grayScale,
                   LightAdjustment);
            filled = std::min(width, 2 * (ColumnGap + tileW));
        }
        // The pattern length, clamped to the canvas width, which the staggered row uses to wrap.
        const int period = filled;
        const int rowHeight = std::min(height, RowGap + tileH);
        // Each pass copies the filled part to its right, doubling it. With width 1000 and a
        // 100-pixel pattern the copies are 100, 200 and 400 pixels wide, then a last copy of 200
        // pixels, min(800, 1000 - 800), finishes the strip.
        for (; filled < width; filled *= 2)
            copyBlock(canvas, 0, 0, filled, 0, std::min(filled, width - filled), rowHeight);

        int filledRows = rowHeight;
        if (StaggerRows && rowHeight < height) {
            // The second row is the first one moved right by half a tile and a gap,
            // its start filled with the end of the row's repeating pattern.
            const int shift = (tileW + 2 * ColumnGap) / 2;
            // The staggered row is cut off where the canvas ends.
            const int rows = std::min(rowHeight, height - rowHeight);
            for (int x = 0; x < width; ++x) {
                // Columns left of the shift wrap back by one pattern length: with shift 60 and a
                // 110-pixel pattern, x = 20 takes column 70.
                int from = x - shift;
                if (from < 0)
                    from += period;
                if (from < 0 || from >= width)
                    continue;
                for (int y = 0; y < rows; ++y)
                    std::memcpy(pixelAt(canvas.d->bits, width, height, x, rowHeight + y),
                                pixelAt(canvas.d->bits, width, height, from, y), 4);
            }
            filledRows += rows;
        }
        // The finished rows, plain or plain plus staggered, are doubled downward the same way the
        // first strip was widened.
        for (; filledRows < height; filledRows *= 2)
            copyBlock(canvas, 0, 0, 0, filledRows, width, std::min(filledRows, height - filledRows));
        if (opaqueImage)
            d->highQualityInterpolation = true;
        // The canvas is flagged as carrying alpha before it is drawn onto the destination at
        // Opacity.
        canvas.setAlpha(true);
        canvas.Render(destinationDC, destX, destY, destWidth, destHeight, 0, 0, 0, 0, Opacity);
        return true;
    });
}

// The squares are filled through GDI in the image's own DC. The selection state ends with the
// inner block, before the alpha bytes are written directly.
bool clsImageMMX::CreateCheckerBoard(int CheckerSize, qint32 FirstColor, qint32 SecondColor)
{
    // A square size below one would never cover the picture.
    if (!d->bits || CheckerSize < 1)
        return false;
    using namespace zw::gdi;
    {
        SelectedBuffer own(*this);
        const HBRUSH brushes[2] = {CreateSolidBrush(COLORREF(FirstColor)), CreateSolidBrush(COLORREF(SecondColor))};
        // Squares go row by row and alternate colour with the parity of row + column. The last row
        // and column may reach past the picture, where GDI clips them.
        for (int row = 0; row * CheckerSize < d->height; ++row)
            for (int column = 0; column * CheckerSize < d->width; ++column) {
                const RECT square{column * CheckerSize, row * CheckerSize, (column + 1) * CheckerSize,
                                  (row + 1) * CheckerSize};
                FillRect(own.dc(), &square, brushes[(row + column) % 2]);
            }
        // Both brushes are created and deleted within this call.
        DeleteObject(brushes[0]);
        DeleteObject(brushes[1]);
    }
    // Every alpha byte is set to 255, so the whole picture is opaque and carries no alpha.
    const qint64 count = qint64(d->width) * d->height;
    for (qint64 i = 0; i < count; ++i)
        d->bits[i * 4 + 3] = 255;
    d->alpha = false;
    d->imageType = zw::imgCheckerBoard;
    return true;
}

// Formula -1 means no grey and is refused.
bool clsImageMMX::MakeGrayScale(int Formula)
{
    if (!d->bits || Formula == -1)
        return false;
    const Mod_Y::GrayWeights w = Mod_Y::GrayscaleWeights(Formula);
    uchar* p = d->bits;
    for (qint64 i = qint64(d->width) * d->height; i > 0; --i, p += 4) {
        if (!p[3])
            continue;
        // The grey is rounded half to even and then clamped to the pixel's alpha, so the
        // premultiplied rule (colour byte at most alpha) still holds. Pixels with alpha 0 are
        // skipped.
        const long grey = std::lrint(w.wB * p[0] + w.wG * p[1] + w.wR * p[2]);
        p[0] = p[1] = p[2] = uchar(std::clamp<long>(grey, 0, p[3]));
    }
    return true;
}

// In premultiplied form the inverse of a colour byte is alpha minus the byte: with alpha 128 and
// byte 28 it becomes 100. Fully transparent pixels stay zero.
bool clsImageMMX::MakeImageInverse()
{
    if (!d->bits)
        return false;
    uchar* p = d->bits;
    for (qint64 i = qint64(d->width) * d->height; i > 0; --i, p += 4)
        for (int b = 0; b < 3; ++b)
            p[b] = uchar(p[3] - p[b]);
    return true;
}

bool clsImageMMX::MakeTransparent(qint32 TransparentColor, bool Revert)
{
    if (!d->bits)
        return false;
    const auto c = zw::gdi::COLORREF(TransparentColor);
    // The key is the colour fully opaque, laid out in memory as B, G, R, 255 on the little-endian
    // platform. Only exact opaque matches turn transparent.
    const quint32 key = 0xFF000000u | quint32(zw::gdi::GetRValue(c)) << 16 | quint32(zw::gdi::GetGValue(c)) << 8 |
                        quint32(zw::gdi::GetBValue(c));
    auto* pixels = reinterpret_cast<quint32*>(d->bits);
    const qint64 count = qint64(d->width) * d->height;
    if (!Revert) {
        bool changed = false;
        for (qint64 i = 0; i < count; ++i)
            if (pixels[i] == key) {
                pixels[i] = 0;
                changed = true;
            }
        if (changed) {
            d->alpha = true;
            if (d->imageType == zw::imgBitmap)
                d->imageType = zw::imgBmpPARGB;
        }
        return true;
    }
    // Reverting gives every all-zero pixel the key colour, including pixels that were transparent
    // before. The alpha flag is then worked out again from the pixels.
    for (qint64 i = 0; i < count; ++i)
        if (pixels[i] == 0)
            pixels[i] = key;
    int type = zw::imgNone;
    d->alpha = Mod_Y::ClassifyAlpha(d->bits, count, false, type);
    if (!d->alpha && (d->imageType == zw::imgBmpARGB || d->imageType == zw::imgBmpPARGB))
        d->imageType = zw::imgBitmap;
    return true;
}

// mirrorCopy writes into a separate buffer of the same size, which is then copied back over this
// one. With neither axis set nothing is done and false is returned.
bool clsImageMMX::MirrorImage(bool MirrorAxisX, bool MirrorAxisY)
{
    return zw::failSafe(false, [&] {
        if (!d->bits || (!MirrorAxisX && !MirrorAxisY))
            return false;
        PixelBuffer copy;
        const PixelView view{d->bits, d->width, d->height};
        if (!RenderPipeline::mirrorCopy(view, PixelRect::whole(view), MirrorAxisX, MirrorAxisY, copy))
            return false;
        std::memcpy(d->bits, copy.bits(), copy.bytes.size());
        return true;
    });
}

bool clsImageMMX::MakeLighterDarker(float Percent)
{
    return zw::failSafe(false, [&] {
        // A percent outside -100..100 becomes 0, so the call returns false without changing
        // anything.
        if (Percent < -100 || Percent > 100)
            Percent = 0;
        if (!d->bits || Percent == 0)
            return false;
        // With 50 percent, level is 127.5. A pixel of alpha 255 gets lrint(32512.5) = 32512,
        // divided by 255 = 127 added to each colour byte, capped at its alpha.
        RenderPipeline::lighten(d->bits, qint64(d->width) * d->height, Percent);
        return true;
    });
}

bool clsImageMMX::BlendToColor(qint32 BlendColor, int BlendOpacity)
{
    if (!d->bits)
        return false;
    if (BlendOpacity <= 0)
        return true;
    // The opacity is a percent, capped at 100.
    const unsigned o = unsigned(std::min(BlendOpacity, 100));
    const auto c = zw::gdi::COLORREF(BlendColor);
    const unsigned colour[3] = {unsigned(zw::gdi::GetBValue(c)), unsigned(zw::gdi::GetGValue(c)),
                                unsigned(zw::gdi::GetRValue(c))};
    uchar* p = d->bits;
    for (qint64 i = qint64(d->width) * d->height; i > 0; --i, p += 4) {
        const unsigned a = p[3];
        if (!a)
            continue;
        // The stored bytes are already premultiplied; only the blend colour takes the alpha.
        for (int b = 0; b < 3; ++b)
            p[b] = uchar((p[b] * (100 - o) * 255 + o * colour[b] * a) / 25500);
    }
    return true;
}

// Blurs the alpha channel with an n x n box average into a picture 2 * depth larger on each axis,
// tinted with Color premultiplied by the blurred alpha. Shadow pixel (x, y) averages source
// columns x - n + 1..x and rows y - n + 1..y. The returned object belongs to the caller.
clsImageMMX* clsImageMMX::CreateDropShadow(int blurDepth, qint32 Color) const
{
    return zw::failSafe(static_cast<clsImageMMX*>(nullptr), [&]() -> clsImageMMX* {
        if (!d->bits)
            return nullptr;
        const int depth = std::clamp(blurDepth, 0, 10);
        // Depth 0 gives n = 1, where the shadow alpha equals the source alpha.
        const int n = 2 * depth + 1;
        const int width = d->width + 2 * depth, height = d->height + 2 * depth;
        auto* shadow = new clsImageMMX;
        if (!shadow->InitializeDIB(width, height)) {
            delete shadow;
            return nullptr;
        }
        const auto c = zw::gdi::COLORREF(Color);
        const unsigned colour[3] = {unsigned(zw::gdi::GetBValue(c)), unsigned(zw::gdi::GetGValue(c)),
                                    unsigned(zw::gdi::GetRValue(c))};
        const unsigned area = unsigned(n * n);
        // columnSums[x]: alpha of source column x - 2 * depth summed over the n rows ending at the current row.
        std::vector<unsigned> columnSums(size_t(width), 0);
        const auto sourceAlpha = [&](int x, int y) -> unsigned {
            if (x < 0 || y < 0 || x >= d->width || y >= d->height)
                return 0;
            return d->bits[(qint64(d->height - 1 - y) * d->width + x) * 4 + 3];
        };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < d->width; ++x)
                columnSums[size_t(x)] += sourceAlpha(x, y) - sourceAlpha(x, y - n);
            unsigned windowSum = 0;
            uchar* out = pixelAt(shadow->d->bits, width, height, 0, y);
            for (int x = 0; x < width; ++x, out += 4) {
                if (x < d->width)
                    windowSum += columnSums[size_t(x)];
                if (x >= n && x - n < d->width)
                    windowSum -= columnSums[size_t(x - n)];
                // The largest sum, 255 * 441 for depth 10, fits easily, and the average is
                // truncated. Pixels whose average is 0 are not written.
                const unsigned alpha = windowSum / area;
                if (!alpha)
                    continue;
                for (int b = 0; b < 3; ++b)
                    out[b] = uchar(alpha == 255 ? colour[b] : colour[b] * alpha / 255);
                out[3] = uchar(alpha);
            }
        }
        shadow->d->alpha = true;
        shadow->d->imageType = zw::imgBmpPARGB;
        return shadow;
    });
}

bool clsImageMMX::RenderDropShadow_JIT(qintptr hDC, int X, int Y, int blurDepth, qint32 Color, int Opacity,
                                       float LightAdjustment, clsImageMMX* destHostDIB)
{
    return zw::failSafe(false, [&] {
        // The shadow is built for this call only and freed when it returns.
        const std::unique_ptr<clsImageMMX> shadow(CreateDropShadow(blurDepth, Color));
        if (!shadow)
            return false;
        return shadow->Render(hDC, X, Y, 0, 0, 0, 0, 0, 0, Opacity, true, true, destHostDIB, -1, LightAdjustment);
    });
}

qintptr clsImageMMX::CreateRegion(int Style, int xOffset, int yOffset) const
{
    return zw::failSafe(qintptr(0), [&] {
        const qintptr region = Mod_Y::RegionFromAlpha(*this, Style);
        // The region is moved only for a non-zero offset, and the handle goes back to the caller.
        if (region && (xOffset || yOffset))
            zw::gdi::OffsetRgn(region, xOffset, yOffset);
        return region;
    });
}
