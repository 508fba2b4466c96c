/*
 * Converts stored DIB rows into the icon decoder's 4-byte B, G, R, A pixels. expandRow turns one
 * row of palette indexes or packed colour into B, G, R, 0 pixels. premultipliedRows writes whole
 * rows from 32-bit straight-alpha colour data, and applyMask sets alpha from a 1-bit mask. Both
 * whole-image helpers step source rows rowBytes apart and pixel rows width * 4 apart.
 */
#include "codecs/icon/IconPixels.h"

#include "codecs/common/AlphaRows.h"

#include <cstring>

namespace IconPixels {

namespace {

quint16 readU16(const uchar* p)
{
    // Little-endian: the first byte is the low byte.
    return quint16(p[0] | (p[1] << 8));
}

void putColor(uchar* out, const Palette& palette, unsigned index)
{
    // An index past the palette gives black; alpha is always 0.
    if (index < unsigned(palette.count))
        std::memcpy(out, palette.entries + index * 4, 3);
    else
        out[0] = out[1] = out[2] = 0;
    out[3] = 0;
}

uchar expand5(unsigned v)
{
    // Copies the top bits into the gap so 31 maps to 255 and 0 to 0; for example, 16 becomes 128 |
    // 4 = 132.
    return uchar((v << 3) | (v >> 2));
}

} // namespace

// The depth is settled once per row, not per pixel.
void expandRow(const uchar* src, int width, int bitCount, const Palette& palette, uchar* out)
{
    switch (bitCount) {
    case 1:
        for (int x = 0; x < width; ++x, out += 4)
            putColor(out, palette, (src[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case 4:
        for (int x = 0; x < width; ++x, out += 4)
            putColor(out, palette, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
        break;
    case 8:
        for (int x = 0; x < width; ++x, out += 4)
            putColor(out, palette, src[x]);
        break;
    case 16:
        for (int x = 0; x < width; ++x, out += 4) {
            // Low 5 bits are blue, then green, then red; bit 15 is ignored.
            const unsigned v = readU16(src + x * 2);
            out[0] = expand5(v & 31);
            out[1] = expand5((v >> 5) & 31);
            out[2] = expand5((v >> 10) & 31);
            out[3] = 0;
        }
        break;
    case 24:
        for (int x = 0; x < width; ++x, out += 4, src += 3) {
            std::memcpy(out, src, 3);
            out[3] = 0;
        }
        break;
    default:
        // Any depth not listed above is read as 4-byte pixels, and the fourth byte is dropped.
        for (int x = 0; x < width; ++x, out += 4, src += 4) {
            std::memcpy(out, src, 3);
            out[3] = 0;
        }
        break;
    }
}

bool isSupportedBitCount(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

void premultipliedRows(uchar* pixels, const uchar* colorBits, int width, int height, qint64 rowBytes)
{
    for (int y = 0; y < height; ++y)
        AlphaRows::premultiply(colorBits + y * rowBytes, pixels + qint64(y) * width * 4, width);
}

bool applyMask(uchar* pixels, const uchar* maskBits, int width, int height, qint64 rowBytes)
{
    bool anySet = false;
    for (int y = 0; y < height; ++y) {
        const uchar* src = maskBits + y * rowBytes;
        uchar* px = pixels + qint64(y) * width * 4;
        for (int x = 0; x < width; ++x, px += 4) {
            // A set mask bit makes the whole pixel zero, alpha included.
            if ((src[x >> 3] >> (7 - (x & 7))) & 1) {
                std::memset(px, 0, 4);
                anySet = true;
            } else {
                px[3] = 255;
            }
        }
    }
    return anySet;
}

} // namespace IconPixels
