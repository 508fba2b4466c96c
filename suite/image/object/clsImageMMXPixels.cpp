// Pixel and block access of clsImageMMX.
#include <zeltwerk2010/clsImageMMX.h>

#include "image/pixels/Mod_Y.h"
#include "image/object/OutOfMemory.h"
#include "image/object/clsImageMMXPrivate.h"
#include "image/object/PremultipliedAlpha.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// A rectangle of the image, y counted from the top.
struct Block {
    int x;
    int y;
    int width;
    int height;
};

// The rectangle of the image's pixels asked for, with the defaults applied
// (0 = image size) and cut to the image; none without pixels, for a negative
// origin or an empty result.
std::optional<Block> pixelBlock(const clsImageMMXPrivate& image, int x, int y, int width, int height)
{
    // A negative origin or a missing buffer gives no block; an origin past the right or bottom
    // edge ends as a non-positive size below.
    if (!image.bits || x < 0 || y < 0)
        return std::nullopt;
    // Width or height 0 means the image's size; the next lines cut it at the edge. Example: image
    // 100 wide, x 90, width 0 becomes 100, then min(100, 100 - 90) = 10. A negative width or
    // height stays negative and is rejected.
    Block block{x, y, width == 0 ? image.width : width, height == 0 ? image.height : height};
    block.width = std::min(block.width, image.width - block.x);
    block.height = std::min(block.height, image.height - block.y);
    if (block.width <= 0 || block.height <= 0)
        return std::nullopt;
    return block;
}

} // namespace

// Returns the colour as R in the low byte, G next and B in bits 16 to 23, or -1 outside the image;
// the alpha goes only through AlphaValue, which reads 0 on failure.
qint32 clsImageMMX::GetPixel(int X, int Y, qint32* AlphaValue, bool asPreMultiplied) const
{
    if (AlphaValue)
        *AlphaValue = 0;
    if (!d->bits || X < 0 || Y < 0 || X >= d->width || Y >= d->height)
        return -1;
    // Rows are stored bottom-up as B,G,R,A, so row Y from the top is stored row height - 1 - Y.
    // Example: height 50, Y 0 reads stored row 49. The product is widened to 64 bits before it is
    // multiplied.
    const uchar* p = d->bits + (qint64(d->height - 1 - Y) * d->width + X) * 4;
    const uchar a = p[3];
    if (AlphaValue)
        *AlphaValue = a;
    uchar b = p[0], g = p[1], r = p[2];
    // Alpha 255 needs no division, and alpha 0 returns the stored channels as they are.
    if (!asPreMultiplied && a != 0 && a != 255) {
        b = zw::unpremultiplied(b, a);
        g = zw::unpremultiplied(g, a);
        r = zw::unpremultiplied(r, a);
    }
    return r | (g << 8) | (b << 16);
}

qint64 clsImageMMX::SetPixel(int X, int Y, qint32 Color, qint32 AlphaValue, bool isPreMultiplied)
{
    if (!d->bits || AlphaValue < 0 || AlphaValue > 255 || X < 0 || Y < 0 || X >= d->width || Y >= d->height)
        return 0;
    uchar* p = d->bits + (qint64(d->height - 1 - Y) * d->width + X) * 4;
    const int a = AlphaValue;
    // Unpacks Color into storage order B, G, R from its R-low layout.
    const int colour[3] = {(Color >> 16) & 0xFF, (Color >> 8) & 0xFF, Color & 0xFF}; // B, G, R
    const bool storeAsGiven = a == 255 || isPreMultiplied;
    for (int i = 0; i < 3; ++i) {
        const int c = colour[i];
        // Alpha 0 stores black. A channel is kept as given only when it is opaque or marked
        // premultiplied and no larger than alpha; otherwise it is scaled by alpha / 255. Example:
        // alpha 128, channel 200 marked premultiplied exceeds alpha, so 128 * 200 / 255 = 100 is
        // stored.
        p[i] = uchar(a == 0 ? 0 : (storeAsGiven && c <= a) ? c : a * c / 255);
    }
    p[3] = uchar(a);
    // The alpha flag is only ever set here, never cleared, even when an opaque pixel overwrites
    // the last translucent one.
    if (a != 255)
        d->alpha = true;
    // The address of the written pixel comes back as a number, and 0 means nothing was written.
    return reinterpret_cast<qint64>(p);
}

bool clsImageMMX::GetDIBbits(zw::ByteArray2D& outStream, bool as2dArray, bool asBGRformat, bool as32bpp,
                             bool asWordAligned, bool asBottomUp, int X, int Y, int Width, int Height,
                             bool asPreMultiplied) const
{
    return zw::failSafe(false, [&] {
        const std::optional<Block> clipped = pixelBlock(*d, X, Y, Width, Height);
        if (!clipped)
            return false;
        const Block& block = *clipped;
        const int bytesPerPixel = as32bpp ? 4 : 3;
        // 32-bit rows need no padding. 24-bit rows are packed or padded to 4 bytes: width 5 gives
        // 15 bytes packed, or AlignedScanBytes(24, 5) = 16.
        const int rowBytes = as32bpp ? block.width * 4
                                     : int(asWordAligned ? Mod_Y::AlignedScanBytes(24, block.width) : block.width * 3);
        outStream = zw::ByteArray2D::zeroed(rowBytes, block.height);
        // A flat result is one row holding every byte: columns is the total, rows 0.
        if (!as2dArray) {
            outStream.columns = rowBytes * block.height;
            outStream.rows = 0;
        }
        uchar* out = reinterpret_cast<uchar*>(outStream.bytes.data());

        // The clipped size equals the image's only when the origin is 0,0, so this means the whole
        // buffer.
        const bool wholeImage = block.width == d->width && block.height == d->height;
        // When the requested layout matches storage exactly (32-bit B,G,R,A, bottom-up,
        // premultiplied, whole image), the buffer is copied in one step.
        if (as32bpp && asBGRformat && asBottomUp && asPreMultiplied && wholeImage) {
            std::memcpy(out, d->bits, size_t(d->width) * size_t(d->height) * 4);
            return true;
        }
        // Red goes to byte 2 and blue to byte 0 for BGR output; RGB swaps them.
        const int red = asBGRformat ? 2 : 0;
        const int blue = 2 - red;
        for (int row = 0; row < block.height; ++row) {
            const int imageRow = block.y + row;
            const uchar* src = d->bits + (qint64(d->height - 1 - imageRow) * d->width + block.x) * 4;
            // Bottom-up output writes the block's top row last.
            const int outRow = asBottomUp ? block.height - 1 - row : row;
            uchar* dst = out + qint64(outRow) * rowBytes;
            for (int x = 0; x < block.width; ++x, src += 4, dst += bytesPerPixel) {
                const uchar a = src[3];
                uchar b = src[0], g = src[1], r = src[2];
                if (!asPreMultiplied && a != 255) {
                    // Fully transparent pixels come out black in straight output.
                    if (a == 0) {
                        b = g = r = 0;
                    } else {
                        b = zw::unpremultiplied(b, a);
                        g = zw::unpremultiplied(g, a);
                        r = zw::unpremultiplied(r, a);
                    }
                }
                dst[blue] = b;
                dst[1] = g;
                dst[red] = r;
                // 24-bit output drops alpha; padding bytes stay zero from the zeroed buffer.
                if (as32bpp)
                    dst[3] = a;
            }
        }
        return true;
    });
}

bool clsImageMMX::SetDIBbits(const zw::ByteArray2D& inStream, bool isBGRformat, bool is32bpp, bool isWordAligned,
                             bool isBottomUp, int dstX, int dstY, int dstWidth, int dstHeight)
{
    return zw::failSafe(false, [&] {
        const std::optional<Block> clipped = pixelBlock(*d, dstX, dstY, dstWidth, dstHeight);
        // Fails without pixels, for an empty clipped block, or when the input holds no data.
        if (!clipped || !inStream.isAllocated())
            return false;
        const Block& block = *clipped;
        const int bytesPerPixel = is32bpp ? 4 : 3;
        const qint64 rowBytes =
            is32bpp ? qint64(block.width) * 4 : (isWordAligned ? Mod_Y::AlignedScanBytes(24, block.width) : block.width * 3);
        if (inStream.bytes.size() < qint64(d->height) * rowBytes)
            return false;

        const uchar* in = reinterpret_cast<const uchar*>(inStream.bytes.constData());
        const int red = isBGRformat ? 2 : 0;
        const int blue = 2 - red;
        for (int row = 0; row < block.height; ++row) {
            const int imageRow = block.y + row;
            uchar* dst = d->bits + (qint64(d->height - 1 - imageRow) * d->width + block.x) * 4;
            const int inRow = isBottomUp ? block.height - 1 - row : row;
            const uchar* src = in + inRow * rowBytes;
            for (int x = 0; x < block.width; ++x, src += bytesPerPixel, dst += 4) {
                dst[0] = src[blue];
                dst[1] = src[1];
                dst[2] = src[red];
                // 24-bit input keeps each target pixel's existing alpha.
                if (is32bpp)
                    dst[3] = src[3];
            }
        }
        int classified = zw::imgNone;
        // Rescans the whole image, not just the block, and with apply set turns all-0 or all-255
        // alpha into opaque and premultiplies straight data in place; only the has-alpha result is
        // kept.
        d->alpha = Mod_Y::ClassifyAlpha(d->bits, qint64(d->width) * d->height, true, classified);
        return true;
    });
}

bool clsImageMMX::GetAlphaMask(zw::ByteArray2D& outStream, bool as2dArray, bool asWordAligned, bool asBottomUp,
                               int X, int Y, int Width, int Height) const
{
    return zw::failSafe(false, [&] {
        const std::optional<Block> clipped = pixelBlock(*d, X, Y, Width, Height);
        if (!clipped)
            return false;
        const Block& block = *clipped;
        // An aligned mask row rounds up to 4 bytes: width 5 gives AlignedScanBytes(8, 5) = 8.
        const int rowBytes = asWordAligned ? int(Mod_Y::AlignedScanBytes(8, block.width)) : block.width;
        outStream = zw::ByteArray2D::zeroed(rowBytes, block.height);
        if (!as2dArray) {
            outStream.columns = rowBytes * block.height;
            outStream.rows = 0;
        }
        uchar* out = reinterpret_cast<uchar*>(outStream.bytes.data());
        for (int row = 0; row < block.height; ++row) {
            const int imageRow = block.y + row;
            const uchar* src = d->bits + (qint64(d->height - 1 - imageRow) * d->width + block.x) * 4;
            const int outRow = asBottomUp ? block.height - 1 - row : row;
            uchar* dst = out + qint64(outRow) * rowBytes;
            for (int x = 0; x < block.width; ++x)
                dst[x] = src[x * 4 + 3];
        }
        return true;
    });
}
