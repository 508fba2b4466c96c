/*
 * Decodes ICO and CUR data, and icon handles, into a clsImageMMX through a DecodeTarget.
 * LoadStream views the stream from its offset and parses the directory with readDirectory and
 * readEntryKind. It then picks one entry with chooseEntry and hands it to clsPNGparser or to
 * loadBitmapEntry. ConvertstdPicTo32bpp reads an icon handle's colour and mask bitmaps through GDI
 * and replaces the directory with one entry describing that handle. The entry list and m_type stay
 * in place after either call and answer the per-entry queries.
 */
#include "codecs/icon/clsICOparser.h"

#include "codecs/common/DecodeTarget.h"
#include "codecs/icon/IconPixels.h"
#include "codecs/png/PngFormat.h"
#include "codecs/png/clsPNGparser.h"
#include "image/object/ImageDecodeTarget.h"
#include "image/pixels/Mod_Y.h"
#include "platform/gdi/Gdi.h"

#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <cstdlib>
#include <cstring>

namespace {

// Sizes of the directory header (three 16-bit fields: reserved, type and count), of one directory
// entry, and of the smallest info header a bitmap entry may have.
constexpr qint64 DirectoryHeaderBytes = 6;
constexpr qint64 DirectoryEntryBytes = 16;
constexpr qint64 InfoHeaderBytes = 40;
// chooseEntry's answer when no entry can be decoded.
constexpr int NoEntry = -1;

// Little-endian reads: the bytes 0x01 0x02 give 0x0201.
quint16 readU16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 readU32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// PNG stores its IHDR fields big-endian, unlike the icon directory.
quint32 readU32BigEndian(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The bytes of [start, start + length) of data, or null when the range is not inside it.
const uchar* rangeIn(const QByteArray& data, qint64 start, qint64 length)
{
    // The test compares length against size - start instead of adding start + length, so a huge
    // length cannot overflow. With size 100, start 90 and length 16, 16 > 10 gives null.
    if (start < 0 || length < 0 || start > data.size() || length > data.size() - start)
        return nullptr;
    return reinterpret_cast<const uchar*>(data.constData()) + start;
}

// The two bitmaps GetIconInfo hands out belong to the caller.
struct IconBitmaps {
    zw::gdi::HBITMAP color = 0;
    zw::gdi::HBITMAP mask = 0;
    // Owns both handles, and copying is deleted so each DeleteObject runs once. A null handle is
    // skipped.
    IconBitmaps(zw::gdi::HBITMAP colorBitmap, zw::gdi::HBITMAP maskBitmap) : color(colorBitmap), mask(maskBitmap) {}
    IconBitmaps(const IconBitmaps&) = delete;
    IconBitmaps& operator=(const IconBitmaps&) = delete;
    ~IconBitmaps()
    {
        if (color)
            zw::gdi::DeleteObject(color);
        if (mask)
            zw::gdi::DeleteObject(mask);
    }
};

// A positive height makes GDI lay the rows out bottom-up; the other header fields stay zero.
zw::gdi::BITMAPINFO bottomUpInfo(int width, int height, int bitCount)
{
    zw::gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = quint16(bitCount);
    info.bmiHeader.biCompression = zw::gdi::BI_RGB;
    return info;
}

// The pixels of an icon handle as they are read: where they are and their size.
struct HandlePixels {
    uchar* bits = nullptr;
    int width = 0;
    int height = 0;

    // Multiplied in 64 bits so width times height cannot overflow int.
    qint64 count() const { return qint64(width) * height; }
};

// The colour bitmap of an icon read as 32-bit bottom-up rows into the target.
bool readColorBitmap(zw::gdi::HBITMAP color, DecodeTarget& target, HandlePixels& pixels)
{
    using namespace zw::gdi;
    BITMAP bitmap;
    // Fails before anything is allocated when GetObject fails or the size is not positive.
    if (!GetObject(color, sizeof bitmap, &bitmap) || bitmap.bmWidth <= 0 || bitmap.bmHeight <= 0)
        return false;
    pixels = {target.allocate(bitmap.bmWidth, bitmap.bmHeight), bitmap.bmWidth, bitmap.bmHeight};
    if (!pixels.bits)
        return false;
    BITMAPINFO info = bottomUpInfo(pixels.width, pixels.height, 32);
    const HDC screen = GetDC(0);
    // GetDIBits converts the bitmap to 32 bits straight into the target's buffer; success needs
    // every row copied.
    const int lines = GetDIBits(screen, color, 0, unsigned(pixels.height), pixels.bits, &info, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return lines == pixels.height;
}

bool hasAnyAlpha(const HandlePixels& pixels)
{
    // Tests the fourth byte of each 4-byte pixel; any nonzero alpha means the colour bitmap
    // carries its own transparency.
    for (qint64 i = 0; i < pixels.count(); ++i)
        if (pixels.bits[i * 4 + 3])
            return true;
    return false;
}

// An icon without colour bitmap drawn over black into a fresh image.
bool drawMonochromeIcon(zw::gdi::HICON icon, DecodeTarget& target, HandlePixels& pixels)
{
    using namespace zw::gdi;
    // The caller sets the size beforehand, from the mask bitmap.
    const int width = pixels.width;
    const int height = pixels.height;
    if (width <= 0 || height <= 0 || !(pixels.bits = target.allocate(width, height)))
        return false;
    BITMAPINFO info = bottomUpInfo(width, height, 32);
    void* bits = nullptr;
    const HBITMAP canvas = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    if (!canvas)
        return false;
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ previous = SelectObject(dc, canvas);
    const bool drawn = DrawIcon(dc, 0, 0, icon);
    if (drawn)
        std::memcpy(pixels.bits, bits, size_t(width) * size_t(height) * 4);
    // The old object is selected back first, so the canvas is no longer selected when the DC and
    // the canvas are deleted.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(canvas);
    return drawn;
}

// The top rows of the mask bitmap, as high as the image, decide each pixel's
// transparency. Nothing when the mask cannot be read, else whether any pixel
// became transparent.
std::optional<bool> applyMaskBitmap(zw::gdi::HBITMAP mask, int maskWidth, int maskHeight, const HandlePixels& pixels)
{
    using namespace zw::gdi;
    const int height = pixels.height;
    // The mask must cover the image. A monochrome icon's mask is twice as tall, e.g. 32 by 64 for
    // a 32 by 32 image.
    if (maskWidth < pixels.width || maskHeight < height)
        return std::nullopt;
    BITMAPINFO info = bottomUpInfo(maskWidth, maskHeight, 1);
    // Entry 0 stays black and entry 1 is white, so each mask bit keeps its value.
    info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    const qint64 rowBytes = Mod_Y::AlignedScanBytes(1, maskWidth);
    std::vector<uchar> rows(size_t(rowBytes * maskHeight));
    const HDC screen = GetDC(0);
    const int lines = GetDIBits(screen, mask, 0, unsigned(maskHeight), rows.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    if (lines != maskHeight)
        return std::nullopt;
    // Bottom-up rows: the top `height` rows of the mask are the last ones.
    const uchar* top = rows.data() + (maskHeight - height) * rowBytes;
    // With a 32 by 64 mask and image height 32, the rows passed start at row 32 of the buffer.
    return IconPixels::applyMask(pixels.bits, top, pixels.width, height, rowBytes);
}

} // namespace

qint64 clsICOparser::Entry::colorBytes() const
{
    return Mod_Y::AlignedScanBytes(bitCount, pixelWidth()) * pixelHeight();
}

qint64 clsICOparser::Entry::maskBytes() const
{
    return Mod_Y::AlignedScanBytes(1, pixelWidth()) * pixelHeight();
}

int clsICOparser::Entry::colorCount() const
{
    if (bitCount > 8)
        return 0;
    // Colours are whatever is left of bytesInRes after the colour bits, the mask and the low byte
    // of the header size, at 4 bytes each: 64 bytes left give 16 colours. Entries above 8 bits
    // have no palette.
    return int((qint64(bytesInRes) - colorBytes() - maskBytes() - (headerSize & 0xFF)) / 4);
}

qint64 clsICOparser::Entry::colorByteOffset() const
{
    // Assumes a full palette of 2^bitCount entries: a 4-bit entry with a 40-byte header has its
    // colour bits at imageOffset + 40 + 64.
    const qint64 paletteBytes = bitCount < 16 ? (qint64(1) << bitCount) * 4 : 0;
    return qint64(imageOffset) + headerSize + paletteBytes;
}

const clsICOparser::Entry* clsICOparser::entryAt(int entry) const
{
    if (entry < 1 || entry > IconCount())
        return nullptr;
    return &m_entries[size_t(entry - 1)];
}

int clsICOparser::Width(int entry) const
{
    const Entry* e = entryAt(entry);
    return e ? e->pixelWidth() : 0;
}

int clsICOparser::Height(int entry) const
{
    const Entry* e = entryAt(entry);
    return e ? e->pixelHeight() : 0;
}

int clsICOparser::bitDepth(int entry) const
{
    const Entry* e = entryAt(entry);
    return e ? e->bitCount : 0;
}

bool clsICOparser::IsIconPNG(int entry) const
{
    const Entry* e = entryAt(entry);
    return e && e->isPng();
}

int clsICOparser::ColorCount(int entry) const
{
    const Entry* e = entryAt(entry);
    return e ? e->colorCount() : 0;
}

qint64 clsICOparser::ColorByteOffset(int entry) const
{
    const Entry* e = entryAt(entry);
    return e ? e->colorByteOffset() : 0;
}

bool clsICOparser::readDirectory(const QByteArray& data)
{
    // Cleared first, so after a failed parse every query answers 0.
    m_entries.clear();
    const uchar* head = rangeIn(data, 0, DirectoryHeaderBytes);
    // The reserved field must be 0; type 1 is an icon and type 2 a cursor, which isCursor tests.
    if (!head || readU16(head) != 0)
        return false;
    const int type = readU16(head + 2);
    const int count = readU16(head + 4);
    if ((type != 1 && type != 2) || count < 1)
        return false;
    // The whole directory must lie inside the data; 65535 entries of 16 bytes still fit a qint64.
    const uchar* dir = rangeIn(data, DirectoryHeaderBytes, DirectoryEntryBytes * count);
    if (!dir)
        return false;

    std::vector<Entry> entries(static_cast<size_t>(count));
    qint64 resourceBytes = 0;
    for (int i = 0; i < count; ++i) {
        const uchar* p = dir + i * DirectoryEntryBytes;
        Entry& e = entries[size_t(i)];
        // A width or height byte of 0 stands for 256; bytes 2 and 3 of the entry are not read.
        e.width = p[0];
        e.height = p[1];
        e.planes = readU16(p + 4);
        e.bitCount = readU16(p + 6);
        e.bytesInRes = readU32(p + 8);
        e.imageOffset = readU32(p + 12);
        // Only the sum of sizes is checked here: two 1000-byte entries in a 1500-byte file fail,
        // since 22 + 2000 > 1500.
        resourceBytes += e.bytesInRes;
    }
    if (DirectoryHeaderBytes + DirectoryEntryBytes * count + resourceBytes > data.size())
        return false;

    // Any bad entry rejects the whole file; m_type and m_entries change only after every entry
    // passed.
    for (Entry& e : entries)
        if (!readEntryKind(data, e))
            return false;
    m_type = type;
    m_entries = std::move(entries);
    return true;
}

// Tells PNG entries from bitmap entries and settles the entry's bit count from its data.
bool clsICOparser::readEntryKind(const QByteArray& data, Entry& e) const
{
    // Reset so that only a detected PNG carries the PngPlanes marker.
    e.planes = 1;
    const uchar* image = rangeIn(data, e.imageOffset, 16);
    if (!image)
        return false;
    // Meaningful for bitmap entries only; for a PNG entry these four bytes belong to the
    // signature.
    e.headerSize = readU32(image);
    // Bytes 14 and 15 hold the bit count of a bitmap header. In a PNG they fall inside the IHDR
    // chunk name, reading as 'D' | 'R' << 8.
    const quint16 marker = readU16(image + 14);
    if (marker == ('D' | ('R' << 8))) {
        const uchar* ihdr = rangeIn(data, e.imageOffset, 26);
        if (!ihdr || !png::hasSignature(ihdr, 26) || std::memcmp(ihdr + 12, "IHDR", 4) != 0)
            return false;
        const quint32 width = readU32BigEndian(ihdr + 16);
        const quint32 height = readU32BigEndian(ihdr + 20);
        // Sizes are limited to 1 to 256 so they fit the entry's bytes; 256 is stored as 0.
        if (width < 1 || width > 256 || height < 1 || height > 256)
            return false;
        e.planes = PngPlanes;
        e.width = quint8(width & 0xFF);
        e.height = quint8(height & 0xFF);
        // A bit count from the directory is kept; only a zero is replaced by one derived from
        // IHDR's depth and colour type.
        if (e.bitCount == 0) {
            const int depth = ihdr[24];
            const int colorType = ihdr[25];
            if (depth == 16 || colorType == png::kGreyAlpha || colorType == png::kTrueColorAlpha)
                e.bitCount = 32;
            else if (colorType == png::kTrueColor)
                e.bitCount = 24;
            else
                e.bitCount = quint16(depth);
        }
        return true;
    }
    // For bitmaps the header's bit count overrides the directory's; if both are zero the entry is
    // rejected.
    if (marker != 0)
        e.bitCount = marker;
    return e.bitCount != 0;
}

int clsICOparser::chooseEntry(int cx, int cy, int depth) const
{
    const int count = IconCount();
    if (count == 1)
        return m_entries[0].bitCount != 0 ? 0 : NoEntry;

    std::vector<qint64> scores(size_t(count), 0);
    int best = NoEntry;
    for (int i = 0; i < count; ++i) {
        const Entry& e = m_entries[size_t(i)];
        if (e.bitCount == 0)
            continue;
        qint64 score;
        // More than 32 bits scores -10000, which the first pass never picks.
        if (e.bitCount > 32) {
            score = -10000;
        } else {
            const qint64 dw = e.pixelWidth() - cx;
            const qint64 dh = e.pixelHeight() - cy;
            // Larger entries cost their excess, smaller ones twice their shortfall, plus the depth
            // gap. Wanting 32x32 at 32 bits, a 48x48 32-bit entry scores 16 + 16 = 32, and a 16x16
            // one scores -64.
            score = (dw < 0 ? dw * 2 : dw) + (dh < 0 ? dh * 2 : dh) + std::llabs(qint64(depth) - e.bitCount);
        }
        scores[size_t(i)] = score;
        // An exact fit is returned at once, without scoring later entries.
        if (score == 0)
            return i;
        // The lowest positive score wins, and the earlier entry wins a tie.
        if (score > 0 && (best == NoEntry || score < scores[size_t(best)]))
            best = i;
    }
    if (best != NoEntry)
        return best;

    // Nothing fits at least as large: take the closest from the end, preferring 32 bits.
    qint64 bestScore = 10000;
    // Scans from the end with a strict comparison, so ties go to later entries. If every total
    // reaches 10000, best stays NoEntry and entry 0 is returned.
    for (int i = count - 1; i >= 0; --i) {
        const qint64 score = std::llabs(scores[size_t(i)]) + std::llabs(32 - qint64(m_entries[size_t(i)].bitCount));
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best == NoEntry ? 0 : best;
}

bool clsICOparser::LoadStream(const QByteArray& inStream, int desiredWidth, int desiredHeight, clsImageMMX* cHost,
                              qint64 streamOffset, qint64 streamLength, int icoBitDepth, qint32 gdiToken)
{
    // A negative offset, or one past the end, fails; a zero or overlong length means up to the
    // end. With 1000 bytes at offset 200, length 0 becomes 800.
    if (streamOffset < 0 || streamOffset > inStream.size() || streamLength < 0)
        return false;
    if (streamLength == 0 || streamLength > inStream.size() - streamOffset)
        streamLength = inStream.size() - streamOffset;
    // The icon starts at streamOffset: its offsets count from there.
    const QByteArray data = QByteArray::fromRawData(inStream.constData() + streamOffset, streamLength);
    if (!readDirectory(data))
        return false;
    if (!cHost)
        return true;

    // Sizes below 1 default to 32 by 32.
    if (desiredWidth < 1)
        desiredWidth = 32;
    if (desiredHeight < 1)
        desiredHeight = 32;
    const int chosen = chooseEntry(desiredWidth, desiredHeight, icoBitDepth);
    if (chosen == NoEntry)
        return true;
    const Entry& entry = m_entries[size_t(chosen)];
    if (entry.isPng())
        return loadPngEntry(data, entry, *cHost, gdiToken);
    ImageDecodeTarget target(*cHost);
    // Bitmap entries report true even when loadBitmapEntry released the target.
    loadBitmapEntry(data, entry, target);
    return true;
}

bool clsICOparser::loadPngEntry(const QByteArray& data, const Entry& entry, clsImageMMX& cHost, qint32 gdiToken) const
{
    clsPNGparser png;
    const bool result = png.LoadStream(data, cHost, entry.imageOffset, entry.bytesInRes, gdiToken);
    // The entry was checked by its header; what decoded must be that size.
    ImageDecodeTarget target(cHost);
    // An image whose size differs from the entry's is released, and finish runs only if bits
    // remain. The PNG parser's own result is returned either way.
    if (cHost.BitsPointer() && (cHost.Width() != entry.pixelWidth() || cHost.Height() != entry.pixelHeight()))
        target.release();
    if (cHost.BitsPointer())
        target.finish(cHost.Alpha(), zw::imgPNGicon);
    return result;
}

void clsICOparser::loadBitmapEntry(const QByteArray& data, const Entry& entry, DecodeTarget& target) const
{
    const int width = entry.pixelWidth();
    const int height = entry.pixelHeight();
    const uchar* header = rangeIn(data, entry.imageOffset, InfoHeaderBytes);
    const qint64 rowBytes = Mod_Y::AlignedScanBytes(entry.bitCount, width);
    const uchar* colorBits = rangeIn(data, entry.colorByteOffset(), entry.colorBytes());
    // Rejects a header outside the data or under 40 bytes, a nonzero compression field at offset
    // 16, an unsupported bit count, or colour bits outside the data.
    if (!header || entry.headerSize < InfoHeaderBytes || readU32(header + 16) != 0 || !IconPixels::isSupportedBitCount(entry.bitCount)
        || !colorBits) {
        target.release();
        return;
    }

    IconPixels::Palette palette;
    if (entry.bitCount <= 8) {
        const int full = 1 << entry.bitCount;
        const int used = entry.colorCount();
        // Uses the computed colour count when it is between 1 and the full size, else the full
        // palette: an 8-bit entry with 16 colours uses 16, and one with 0 uses 256.
        palette.count = used >= 1 && used < full ? used : full;
        palette.entries = rangeIn(data, qint64(entry.imageOffset) + entry.headerSize, qint64(palette.count) * 4);
        if (!palette.entries) {
            target.release();
            return;
        }
    }
    // The AND mask is the tail of the entry's data; 32-bit entries carry alpha instead.
    const qint64 maskRowBytes = Mod_Y::AlignedScanBytes(1, width);
    // The mask ends where the entry's resource ends. Offset 22, 744 bytes and a 128-byte mask put
    // it at 638. The start check keeps a mask larger than the resource from being used.
    const qint64 maskStart = qint64(entry.imageOffset) + entry.bytesInRes - entry.maskBytes();
    const uchar* maskBits = maskStart >= entry.imageOffset ? rangeIn(data, maskStart, entry.maskBytes()) : nullptr;
    if (entry.bitCount != 32 && !maskBits) {
        target.release();
        return;
    }

    // A failed allocation returns without a release.
    uchar* pixels = target.allocate(width, height);
    if (!pixels)
        return;
    if (entry.bitCount == 32) {
        // 32-bit rows carry their own alpha, so the mask is not used and alpha is always reported.
        IconPixels::premultipliedRows(pixels, colorBits, width, height, rowBytes);
        target.finish(true, isCursor() ? zw::imgCursorARGB : zw::imgIconARGB);
        return;
    }
    // Each row expands to 4 bytes per pixel, reading with stride rowBytes and writing with stride
    // width * 4, in the file's row order.
    for (int y = 0; y < height; ++y)
        IconPixels::expandRow(colorBits + y * rowBytes, width, entry.bitCount, palette, pixels + qint64(y) * width * 4);
    // Whether any pixel became transparent decides the image's alpha flag.
    const bool masked = IconPixels::applyMask(pixels, maskBits, width, height, maskRowBytes);
    target.finish(masked, isCursor() ? zw::imgCursor : zw::imgIcon);
}

bool clsICOparser::ConvertstdPicTo32bpp(qintptr handle, clsImageMMX& cHost)
{
    using namespace zw::gdi;
    ICONINFO info;
    // On failure the directory and the host stay as they were.
    if (!GetIconInfo(handle, &info))
        return false;
    // Ties both returned bitmaps to this scope, so every return deletes them.
    const IconBitmaps owned{info.hbmColor, info.hbmMask};
    // The directory now describes the handle alone, so Width(1) and the other queries report on
    // it.
    m_type = info.fIcon ? 1 : 2;
    m_entries.assign(1, Entry{});
    Entry& entry = m_entries[0];
    ImageDecodeTarget target(cHost);

    BITMAP mask;
    // The mask is required even when a colour bitmap exists.
    if (!info.hbmMask || !GetObject(info.hbmMask, sizeof mask, &mask) || mask.bmWidth < 1 || mask.bmHeight < 1) {
        target.release();
        return false;
    }
    HandlePixels pixels;
    bool read = false;
    if (info.hbmColor) {
        read = readColorBitmap(info.hbmColor, target, pixels);
        // Colour with alpha becomes a 32-bit ARGB image and the mask is skipped; ClassifyAlpha's
        // imageType is not used.
        if (read && hasAnyAlpha(pixels)) {
            entry.bitCount = 32;
            int imageType = 0;
            Mod_Y::ClassifyAlpha(pixels.bits, pixels.count(), true, imageType);
            target.finish(true, isCursor() ? zw::imgCursorARGB : zw::imgIconARGB);
            // Truncated to a byte: 256 becomes 0, which pixelWidth reads back as 256.
            entry.width = quint8(pixels.width & 0xFF);
            entry.height = quint8(pixels.height & 0xFF);
            return true;
        }
    } else {
        // Without a colour bitmap the mask holds two images stacked, so the image gets half its
        // height: 32 by 64 gives 32 by 32.
        pixels.width = mask.bmWidth;
        pixels.height = mask.bmHeight / 2;
        read = drawMonochromeIcon(handle, target, pixels);
    }
    // Reached by colour bitmaps without alpha, by monochrome icons, and by failed reads, which
    // fail just below.
    entry.bitCount = 1;
    const std::optional<bool> masked =
        read ? applyMaskBitmap(info.hbmMask, mask.bmWidth, mask.bmHeight, pixels) : std::nullopt;
    if (!masked) {
        target.release();
        return false;
    }
    target.finish(*masked, isCursor() ? zw::imgCursor : zw::imgIcon);
    entry.width = quint8(pixels.width & 0xFF);
    entry.height = quint8(pixels.height & 0xFF);
    // Only the mask's size is recorded as the resource size.
    entry.bytesInRes = quint32(entry.maskBytes());
    return true;
}
