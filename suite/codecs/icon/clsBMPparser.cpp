#include "codecs/icon/clsBMPparser.h"

#include "codecs/common/DecodeTarget.h"
#include "codecs/common/OpaqueRows.h"
#include "codecs/common/StraightAlphaRows.h"
#include "codecs/icon/BmpFormat.h"
#include "codecs/icon/RunLengthBitmap.h"

#include "image/object/ImageDecodeTarget.h"
#include "image/pixels/Mod_Y.h"
#include "platform/gdi/Gdi.h"

#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/StdPicture.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

using namespace BmpFormat;

constexpr qint64 FileHeaderFieldsBytes = 34; // through the compression field
// A run-length pair paints at most 255 pixels from two bytes; nothing denser is real data.
constexpr qint64 MaxPixelsPerByte = 128;

qint32 readI32(const uchar* p)
{
    return qint32(quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24));
}

quint16 readU16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

// One channel of a packed 32-bit pixel: where it sits and how wide it is.
struct ChannelMask {
    quint32 mask = 0;
    int shift = 0;
    quint32 maximum = 0; // mask >> shift

    explicit ChannelMask(quint32 bits = 0)
        : mask(bits), shift(bits ? std::countr_zero(bits) : 0), maximum(bits >> shift) {}

    // The channel widened or narrowed to a byte, rounded to nearest.
    uchar byteOf(quint32 pixel) const
    {
        if (!maximum)
            return 0;
        const quint64 value = (pixel & mask) >> shift;
        return uchar((value * 255 + maximum / 2) / maximum);
    }
};

// Byte order of the image layout: B, G, R, A.
using PixelMasks = std::array<ChannelMask, 4>;

constexpr quint32 BlueBits = 0x000000FF;
constexpr quint32 GreenBits = 0x0000FF00;
constexpr quint32 RedBits = 0x00FF0000;
constexpr quint32 AlphaBits = 0xFF000000;

bool contiguous(quint32 bits)
{
    return bits == 0 || std::has_single_bit((bits >> std::countr_zero(bits)) + 1);
}

// The channel masks of 32-bit data: the plain layout for BI_RGB, else the masks
// stored after the 40-byte header fields (the alpha mask only where the header
// or the compression holds one). Nothing for other compressions or bad masks.
std::optional<PixelMasks> channelMasks(const uchar* file, qint64 fileBytes)
{
    const quint32 compression = quint32(readI32(file + CompressionField));
    const qint64 headerSize = quint32(readI32(file + HeaderSizeField));
    if (headerSize < InfoHeaderBytes)
        return std::nullopt;
    if (compression == BiRgb)
        return PixelMasks{ChannelMask(BlueBits), ChannelMask(GreenBits), ChannelMask(RedBits), ChannelMask(AlphaBits)};
    if (compression != BiBitfields && compression != BiAlphaBitfields)
        return std::nullopt;
    const bool hasAlphaMask = compression == BiAlphaBitfields || headerSize >= HeaderWithAlphaMask;
    if (fileBytes < MasksOffset + 4 * PaletteEntryBytes)
        return std::nullopt;
    const quint32 red = quint32(readI32(file + MasksOffset));
    const quint32 green = quint32(readI32(file + MasksOffset + 4));
    const quint32 blue = quint32(readI32(file + MasksOffset + 8));
    const quint32 alpha = hasAlphaMask ? quint32(readI32(file + MasksOffset + 12)) : 0;
    for (quint32 bits : {red, green, blue, alpha}) {
        if (!contiguous(bits))
            return std::nullopt;
    }
    if ((red & green) || (red & blue) || (green & blue) || ((red | green | blue) & alpha))
        return std::nullopt;
    return PixelMasks{ChannelMask(blue), ChannelMask(green), ChannelMask(red), ChannelMask(alpha)};
}

void unpackRow(const uchar* source, uchar* target, qint64 width, const PixelMasks& masks)
{
    const bool plain = masks[0].mask == BlueBits && masks[1].mask == GreenBits && masks[2].mask == RedBits
                       && masks[3].mask == AlphaBits;
    if (plain) {
        std::memcpy(target, source, size_t(width * 4));
        return;
    }
    // Without an alpha mask the data is opaque.
    const bool opaque = masks[3].mask == 0;
    for (qint64 x = 0; x < width; ++x) {
        const quint32 pixel = quint32(readI32(source + x * 4));
        uchar* out = target + x * 4;
        for (size_t c = 0; c < 3; ++c)
            out[c] = masks[c].byteOf(pixel);
        out[3] = opaque ? 255 : masks[3].byteOf(pixel);
    }
}

// Copies the pixels of a 32-bit bitmap as they are, top row to top row.
bool copy32BitBitmap(zw::gdi::HBITMAP bitmap, const zw::gdi::BITMAP& description, uchar* pixels, int width,
                     int height)
{
    using namespace zw::gdi;
    const qint64 rowBytes = qint64(width) * 4;
    DIBSECTION section;
    if (description.bmBits && GetObject(bitmap, sizeof section, &section) == int(sizeof section)
        && description.bmWidthBytes >= rowBytes) {
        const bool topDown = section.dsBmih.biHeight < 0;
        const uchar* src = static_cast<const uchar*>(description.bmBits);
        for (int y = 0; y < height; ++y) {
            const int memoryRow = topDown ? height - 1 - y : y;
            std::memcpy(pixels + qint64(y) * rowBytes,
                        src + qint64(memoryRow) * description.bmWidthBytes, size_t(rowBytes));
        }
        return true;
    }
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(0);
    const int lines = GetDIBits(screen, bitmap, 0, unsigned(height), pixels, &info, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return lines == height;
}

bool blitBitmap(zw::gdi::HBITMAP bitmap, clsImageMMX& cHost)
{
    using namespace zw::gdi;
    const HDC source = CreateCompatibleDC(0);
    const HGDIOBJ previous = SelectObject(source, bitmap);
    const HDC target = cHost.LoadDIBinDC(true);
    const bool copied = previous && previous != HGDI_ERROR && target
                        && BitBlt(target, 0, 0, cHost.Width(), cHost.Height(), source, 0, 0, SRCCOPY);
    cHost.LoadDIBinDC(false);
    if (previous && previous != HGDI_ERROR)
        SelectObject(source, previous);
    DeleteDC(source);
    return copied;
}

// HIMETRIC to screen pixels through twips, halves rounded to even.
int himetricToScreenPixels(qint32 himetric, bool horizontal)
{
    using namespace zw::gdi;
    const HDC screen = GetDC(0);
    int dotsPerInch = GetDeviceCaps(screen, horizontal ? LOGPIXELSX : LOGPIXELSY);
    ReleaseDC(0, screen);
    if (dotsPerInch <= 0)
        dotsPerInch = 96;
    const double twipsPerPixel = 1440.0 / dotsPerInch;
    return int(std::nearbyint(double(himetric) * 1440.0 / 2540.0 / twipsPerPixel));
}

bool isMetafile(int pictureType)
{
    return pictureType == zw::StdPicture::PICTYPE_METAFILE || pictureType == zw::StdPicture::PICTYPE_ENHMETAFILE;
}

// Pixels the drawing left untouched (alpha still 255) become transparent, the rest opaque.
void keepDrawnPixels(uchar* pixels, qint64 pixelCount)
{
    for (qint64 i = 0; i < pixelCount; ++i) {
        uchar* p = pixels + i * 4;
        if (p[3] == 255)
            std::memset(p, 0, 4);
        else
            p[3] = 255;
    }
}

// Whether the pixel count the headers claim could come from this many bytes,
// so that a few bytes never make the picture loader allocate gigabytes.
bool sizeJustifiedByData(const uchar* file, qint64 fileBytes)
{
    qint64 width = 0;
    qint64 height = 0;
    if (readI32(file + HeaderSizeField) == CoreHeaderBytes) {
        // The core header holds 16-bit sizes.
        width = readU16(file + WidthField);
        height = readU16(file + WidthField + 2);
    } else {
        width = readI32(file + WidthField);
        height = qAbs(qint64(readI32(file + HeightField)));
    }
    return width * height <= fileBytes * MaxPixelsPerByte;
}

} // namespace

bool clsBMPparser::LoadStream(const QByteArray& inStream, clsImageMMX& cHost, qint64 streamOffset, qint64 streamLength)
{
    if (streamOffset < 0 || streamOffset >= inStream.size() || streamLength < 0)
        return false;
    if (streamLength == 0 || streamLength > inStream.size() - streamOffset)
        streamLength = inStream.size() - streamOffset;
    const uchar* file = reinterpret_cast<const uchar*>(inStream.constData()) + streamOffset;

    qint16 bitCount = 0;
    if (streamLength >= FileHeaderFieldsBytes && file[0] == 'B' && file[1] == 'M') {
        const qint32 width = readI32(file + WidthField);
        const qint32 height = readI32(file + HeightField);
        if (width < 1 || height == 0)
            return false;
        ImageDecodeTarget target(cHost);
        if (loadDirect32(file, streamLength, target) || loadDirect24(file, streamLength, target))
            return true;
        if (!sizeJustifiedByData(file, streamLength))
            return false;
        if (RunLengthBitmap::Load(file, streamLength, target) || loadIndexed(file, streamLength, target))
            return true;
        bitCount = qint16(readU16(file + BitCountField));
    }
    const zw::StdPicture picture = Mod_Y::PictureFromBytes(inStream, streamOffset, streamLength);
    if (picture.isNull())
        return false;
    return ConvertstdPicTo32bpp(&picture, 0, cHost, bitCount);
}

// 32-bit data (plain, or with colour and alpha masks) is unpacked to B, G, R,
// A bytes as stored, then its alpha meaning is worked out, as for any 32-bit
// data of unknown alpha meaning.
bool clsBMPparser::loadDirect32(const uchar* file, qint64 fileBytes, DecodeTarget& target) const
{
    const int bitCount = readU16(file + BitCountField);
    const qint64 width = readI32(file + WidthField);
    const qint64 height = readI32(file + HeightField);
    const qint64 pixelOffset = quint32(readI32(file + PixelOffsetField));
    const auto masks = channelMasks(file, fileBytes);
    const qint64 rows = height < 0 ? -height : height;
    const qint64 rowBytes = width * 4;
    if (bitCount != 32 || !masks || pixelOffset > fileBytes || rows > (fileBytes - pixelOffset) / rowBytes)
        return false;
    uchar* pixels = target.allocate(int(width), int(rows));
    if (!pixels)
        return false;

    // Each row is classified while it is still in the cache.
    StraightAlphaRows alpha;
    const uchar* src = file + pixelOffset;
    for (qint64 y = 0; y < rows; ++y) {
        // A top-down file (negative height) has its first row at the top.
        const qint64 memoryRow = height > 0 ? y : rows - 1 - y;
        uchar* row = pixels + memoryRow * rowBytes;
        unpackRow(src + y * rowBytes, row, width, *masks);
        alpha.take(row, width);
    }
    int imageType = zw::imgNone;
    const bool hasAlpha = alpha.finish(imageType);
    target.finish(hasAlpha, imageType);
    return true;
}

// Complete uncompressed 24-bit data gives the pixels the picture loader
// would: B, G, R with alpha 255, an opaque plain bitmap. Anything short of
// complete rows is left to the picture loader.
bool clsBMPparser::loadDirect24(const uchar* file, qint64 fileBytes, DecodeTarget& target) const
{
    const qint64 headerSize = quint32(readI32(file + HeaderSizeField));
    if (headerSize < InfoHeaderBytes || fileBytes < FileHeaderBytes + InfoHeaderBytes)
        return false;
    const int bitCount = readU16(file + BitCountField);
    const quint32 compression = quint32(readI32(file + CompressionField));
    const qint64 width = readI32(file + WidthField);
    const qint64 height = readI32(file + HeightField);
    const qint64 pixelOffset = quint32(readI32(file + PixelOffsetField));
    const qint64 rows = height < 0 ? -height : height;
    const qint64 storedRowBytes = (width * 3 + 3) / 4 * 4;
    if (bitCount != 24 || compression != BiRgb || pixelOffset < FileHeaderBytes + headerSize
        || pixelOffset > fileBytes || rows > (fileBytes - pixelOffset) / storedRowBytes)
        return false;
    uchar* pixels = target.allocate(int(width), int(rows));
    if (!pixels)
        return false;

    const uchar* src = file + pixelOffset;
    for (qint64 y = 0; y < rows; ++y) {
        // A top-down file (negative height) has its first row at the top.
        const qint64 memoryRow = height > 0 ? y : rows - 1 - y;
        OpaqueRows::expand24(src + y * storedRowBytes, pixels + memoryRow * width * 4, int(width));
    }
    target.finish(false, zw::imgBitmap);
    return true;
}

// Complete uncompressed 1, 4 and 8-bit data, with a core (OS/2) or a Windows
// header, gives the pixels the picture loader would: the palette colours with
// alpha 255, black for indexes past the palette. The palette ends where the
// pixels begin: a header may announce more entries than fit before them.
bool clsBMPparser::loadIndexed(const uchar* file, qint64 fileBytes, DecodeTarget& target) const
{
    const qint64 headerSize = quint32(readI32(file + HeaderSizeField));
    const bool core = headerSize == CoreHeaderBytes;
    if (!core && headerSize != InfoHeaderBytes && headerSize != V4HeaderBytes && headerSize != V5HeaderBytes)
        return false;
    if (fileBytes < FileHeaderBytes + headerSize)
        return false;
    // The core header holds signed 16-bit sizes and neither compression nor a colour count.
    const qint64 width = core ? qint16(readU16(file + WidthField)) : readI32(file + WidthField);
    const qint64 height = core ? qint16(readU16(file + WidthField + 2)) : readI32(file + HeightField);
    const int planes = readU16(file + (core ? CorePlanesField : PlanesField));
    const int bitCount = readU16(file + (core ? CoreBitCountField : BitCountField));
    const quint32 compression = core ? quint32(BiRgb) : quint32(readI32(file + CompressionField));
    const qint64 coloursUsed = core ? 0 : quint32(readI32(file + ColoursUsedField));
    if ((bitCount != 1 && bitCount != 4 && bitCount != 8) || compression != BiRgb || planes != 1 || width < 1
        || height == 0)
        return false;

    const qint64 paletteStart = FileHeaderBytes + headerSize;
    const qint64 pixelOffset = quint32(readI32(file + PixelOffsetField));
    const qint64 entryBytes = core ? CorePaletteEntryBytes : PaletteEntryBytes;
    const qint64 announced = coloursUsed ? coloursUsed : qint64(1) << bitCount;
    if (announced > MaxPaletteEntries || pixelOffset < paletteStart || pixelOffset > fileBytes)
        return false;
    const qint64 entries = std::min(announced, (pixelOffset - paletteStart) / entryBytes);
    const qint64 rows = height < 0 ? -height : height;
    const qint64 storedRowBytes = (width * bitCount + 31) / 32 * 4;
    // Two colours at least for 1-bit data; anything short of complete rows is left to the picture loader.
    if (entries < (bitCount == 1 ? 2 : 1) || rows > (fileBytes - pixelOffset) / storedRowBytes)
        return false;

    std::array<quint32, MaxPaletteEntries> palette;
    palette.fill(OpaqueRows::OpaqueAlpha);
    for (qint64 i = 0; i < entries; ++i) {
        const uchar* entry = file + paletteStart + i * entryBytes;
        palette[size_t(i)] = quint32(entry[0]) | (quint32(entry[1]) << 8) | (quint32(entry[2]) << 16)
                             | OpaqueRows::OpaqueAlpha;
    }
    uchar* pixels = target.allocate(int(width), int(rows));
    if (!pixels)
        return false;
    const uchar* src = file + pixelOffset;
    const int perByte = 8 / bitCount;
    const unsigned indexMask = (1u << bitCount) - 1;
    for (qint64 y = 0; y < rows; ++y) {
        // A top-down file (negative height) has its first row at the top.
        const qint64 memoryRow = height > 0 ? y : rows - 1 - y;
        const uchar* stored = src + y * storedRowBytes;
        uchar* row = pixels + memoryRow * width * 4;
        for (qint64 x = 0; x < width; ++x) {
            // The leftmost pixel sits in the byte's high bits.
            const int shift = bitCount * (perByte - 1 - int(x % perByte));
            OpaqueRows::storeU32(row + x * 4, palette[(stored[x / perByte] >> shift) & indexMask]);
        }
    }
    target.finish(false, zw::imgBitmap);
    return true;
}

bool clsBMPparser::convertBitmapHandle(qintptr handle, clsImageMMX& cHost) const
{
    using namespace zw::gdi;
    BITMAP description;
    if (!handle || !GetObject(handle, sizeof description, &description))
        return false;
    const int height = description.bmHeight < 0 ? -description.bmHeight : description.bmHeight;
    ImageDecodeTarget target(cHost);
    uchar* pixels = target.allocate(description.bmWidth, height);
    if (!pixels)
        return false;
    const int width = description.bmWidth;
    // A blit may leave pixels as they were: they start cleared.
    std::memset(pixels, 0, size_t(width) * size_t(height) * 4);

    const bool is32 = description.bmBitsPixel == 32 && copy32BitBitmap(handle, description, pixels, width, height);
    if (!is32 && !blitBitmap(handle, cHost)) {
        target.release();
        return false;
    }
    // Only 32-bit data can carry alpha; anything else is opaque.
    int imageType = is32 ? zw::imgNone : zw::imgError;
    const bool hasAlpha = Mod_Y::ClassifyAlpha(pixels, qint64(width) * height, true, imageType);
    target.finish(hasAlpha, imageType);
    return true;
}

bool clsBMPparser::ConvertstdPicTo32bpp(const zw::StdPicture* stdPic, qintptr handle, clsImageMMX& cHost, qint16)
{
    if (stdPic && !stdPic->isNull())
        return convertPicture(*stdPic, cHost);
    return convertBitmapHandle(handle, cHost);
}

bool clsBMPparser::convertPicture(const zw::StdPicture& picture, clsImageMMX& cHost) const
{
    const int type = picture.Type();
    if (type == zw::StdPicture::PICTYPE_NONE)
        return false;
    const int width = himetricToScreenPixels(picture.Width(), true);
    const int height = himetricToScreenPixels(picture.Height(), false);
    ImageDecodeTarget target(cHost);
    uchar* pixels = target.allocate(width, height);
    if (!pixels)
        return false;
    const qint64 pixelCount = qint64(cHost.Width()) * cHost.Height();
    // A metafile draws over white with alpha 255 (see keepDrawnPixels); a bitmap over cleared pixels.
    std::memset(pixels, isMetafile(type) ? 255 : 0, size_t(pixelCount * 4));
    const qintptr dc = cHost.LoadDIBinDC(true);
    picture.Render(dc, 0, 0, width, height, 0, picture.Height(), picture.Width(), -picture.Height());
    cHost.LoadDIBinDC(false);

    bool hasAlpha = true;
    if (isMetafile(type)) {
        keepDrawnPixels(pixels, pixelCount);
    } else {
        int opaque = zw::imgError;
        hasAlpha = Mod_Y::ClassifyAlpha(pixels, pixelCount, true, opaque);
    }
    target.finish(hasAlpha, type);
    return true;
}
