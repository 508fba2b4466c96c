/*
 * Implements the bitmap part of a GDI-style drawing layer over Surface objects kept in a handle
 * table. It creates device bitmaps and DIB sections, moves scan lines between caller memory and
 * bitmaps, draws DIBs into device contexts, and converts to and from QImage. Each BITMAPINFO given
 * to DibFormat::read is checked before memory is touched, and DibFormat::view wraps caller bits in
 * a Surface so that copyPixels and rasterOperation do the pixel work. Failure is reported as a
 * zero handle or count, also when allocation throws bad_alloc.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zw::gdi {

namespace {

DcObject* dcObject(HDC dc) { return HandleTable::get<DcObject>(dc); }

// What a BITMAPINFO describes, checked before any memory is touched.
struct DibFormat {
    int width = 0;
    int height = 0; // absolute
    bool topDown = false;
    int bitCount = 0;
    // Points into the caller's BITMAPINFO just after the header and any masks; it stays null above
    // 8 bits per pixel.
    const uchar* colorTable = nullptr;
    int colorCount = 0;
    // Red, green and blue masks for BI_BITFIELDS; they stay zero otherwise.
    quint32 masks[3] = {0, 0, 0};

    // Accepts a header of at least 40 bytes with positive width, a height that is nonzero and not
    // INT_MIN (whose negation overflows), a bit count Surface accepts, and uncompressed or
    // bit-field data.
    static bool read(const BITMAPINFO* info, DibFormat& format)
    {
        if (!info)
            return false;
        const BITMAPINFOHEADER& h = info->bmiHeader;
        if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == qint32(0x80000000) ||
            !Surface::validBitCount(h.biBitCount))
            return false;
        // Bit fields count only at 16 and 32 bits; BI_BITFIELDS at any other depth is refused by
        // the next test.
        const bool bitfields = h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
        if (h.biCompression != BI_RGB && !bitfields)
            return false;
        format.width = h.biWidth;
        // A negative height marks a top-down DIB: -100 gives height 100 with topDown set.
        format.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        format.topDown = h.biHeight < 0;
        format.bitCount = h.biBitCount;
        const uchar* afterHeader = reinterpret_cast<const uchar*>(info) + h.biSize;
        if (bitfields) {
            // masks follow a 40-byte header and are part of larger ones
            std::memcpy(format.masks, reinterpret_cast<const uchar*>(info) + 40, sizeof(format.masks));
            // With a 40-byte header the color table starts after the three masks, 12 bytes further
            // on.
            if (h.biSize == 40)
                afterHeader += sizeof(format.masks);
        }
        if (h.biBitCount <= 8) {
            const int maximum = 1 << h.biBitCount;
            // biClrUsed narrows the table only when it is nonzero and below the maximum: at 8
            // bits, biClrUsed 16 gives 16 entries, while 0 or 300 gives 256.
            format.colorCount = h.biClrUsed && int(h.biClrUsed) < maximum ? int(h.biClrUsed) : maximum;
            format.colorTable = afterHeader;
        }
        // Refuses pixel data of 2 GiB or more; e.g. a stride of 40000 bytes allows at most 53687
        // rows.
        return Surface::strideFor(format.width, format.bitCount) * format.height < (qint64(1) << 31);
    }

    void applyTo(Surface& surface) const
    {
        if (colorTable)
            std::memcpy(surface.colors().data(), colorTable, size_t(colorCount) * sizeof(RGBQUAD));
        surface.setMasks(masks[0], masks[1], masks[2]);
    }

    // A surface over caller memory holding `lines` rows of this format.
    std::unique_ptr<Surface> view(const void* bits, int lines) const
    {
        // The surface works on the caller's bits in place, so writes through it land in the
        // caller's buffer, which must outlive the surface.
        auto surface = std::make_unique<Surface>(width, lines, bitCount, topDown,
                                                 static_cast<uchar*>(const_cast<void*>(bits)));
        applyTo(*surface);
        return surface;
    }
};

HBITMAP addBitmap(std::unique_ptr<Surface> surface, bool dibSection, const BITMAPINFOHEADER& header = {})
{
    // Hands the surface to the handle table; bitmaps that are not DIB sections store an empty
    // header.
    return HandleTable::add(BitmapObject{std::move(surface), dibSection, header});
}

// A device bitmap like the one selected into `dc`: monochrome for a fresh
// memory DC, 32 bits for the screen.
std::unique_ptr<Surface> compatibleSurface(HDC dc, int width, int height)
{
    // An unknown DC, or one without a selected surface, falls back to a 32-bit surface with
    // default colors and masks.
    const DcObject* object = dcObject(dc);
    const Surface* model = object ? dcSurface(*object) : nullptr;
    const int bitCount = model ? model->bitCount() : 32;
    auto surface = std::make_unique<Surface>(width, height, bitCount, true, 2);
    if (model) {
        surface->setMonochromeDevice(model->monochromeDevice());
        // The model's palette and masks are copied so the new bitmap reads pixel values as the
        // model does.
        surface->colors() = model->colors();
        surface->setMasks(model->masks()[0], model->masks()[1], model->masks()[2]);
    }
    return surface;
}

const std::vector<RGBQUAD> tableFor(const Surface& surface, int bitCount)
{
    // The surface's own palette is used only when the asked depth matches and it is not a
    // monochrome device bitmap; otherwise the default table of that depth is used.
    if (surface.bitCount() == bitCount && !surface.monochromeDevice())
        return surface.colors();
    return defaultColorTable(bitCount);
}

} // namespace

HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitCount, const void* bits)
{
    if (planes != 1 || width <= 0 || height <= 0 || !Surface::validBitCount(int(bitCount)))
        return 0;
    try {
        auto surface = std::make_unique<Surface>(width, height, int(bitCount), true, 2);
        // One bit per pixel makes a monochrome device bitmap; 2 to 8 bits get the default palette
        // of that depth.
        surface->setMonochromeDevice(bitCount == 1);
        if (bitCount > 1 && bitCount <= 8)
            surface->colors() = defaultColorTable(int(bitCount));
        // bits must hold the surface's full byte size, laid out in the surface's own rows.
        if (bits)
            std::memcpy(surface->bits(), bits, size_t(surface->byteSize()));
        return addBitmap(std::move(surface), false);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if (!dcObject(dc) || width <= 0 || height <= 0)
        return 0;
    try {
        return addBitmap(compatibleSurface(dc, width, height), false);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

namespace {

HBITMAP createSection(const BITMAPINFO* info, unsigned usage, void** bits, Surface::Fill fill)
{
    // The out pointer is cleared first, so every failure leaves it null.
    if (bits)
        *bits = nullptr;
    DibFormat format;
    if (usage != DIB_RGB_COLORS || !DibFormat::read(info, format))
        return 0;
    try {
        auto surface = std::make_unique<Surface>(format.width, format.height, format.bitCount, format.topDown, 4, fill);
        format.applyTo(*surface);
        BITMAPINFOHEADER header = info->bmiHeader;
        // The stored header is set to 40 bytes and to the allocated image size; GetDIBits later
        // reads its biHeight to report the creator's row order.
        header.biSize = 40;
        header.biSizeImage = quint32(surface->byteSize());
        if (bits)
            *bits = surface->bits();
        return addBitmap(std::move(surface), true, header);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, unsigned usage, void** bits, Handle section, quint32)
{
    // A nonzero section handle is not supported: it fails with bits cleared.
    if (section != 0) {
        if (bits)
            *bits = nullptr;
        return 0;
    }
    return createSection(info, usage, bits, Surface::Fill::Zeroed);
}

HBITMAP CreateUnclearedDIBSection(const BITMAPINFO* info, void** bits)
{
    return createSection(info, DIB_RGB_COLORS, bits, Surface::Fill::Uncleared);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, quint32 init, const void* bits,
                       const BITMAPINFO* info, unsigned usage)
{
    if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == qint32(0x80000000))
        return 0;
    // The bitmap takes the DC's format, not the header's; SetDIBits converts the DIB's pixels into
    // it.
    const HBITMAP bitmap = CreateCompatibleBitmap(dc ? dc : 0, header->biWidth, std::abs(header->biHeight));
    // A failed initialisation deletes the new bitmap, so no handle is left behind.
    if (bitmap && (init & CBM_INIT) && bits && SetDIBits(dc, bitmap, 0, unsigned(std::abs(header->biHeight)), bits,
                                                         info, usage) == 0) {
        DeleteObject(bitmap);
        return 0;
    }
    return bitmap;
}

int SetDIBits(HDC, HBITMAP bitmap, unsigned startScan, unsigned scanLines, const void* bits,
              const BITMAPINFO* info, unsigned usage)
{
    BitmapObject* target = bitmapObject(bitmap);
    DibFormat format;
    if (!target || !bits || usage != DIB_RGB_COLORS || !DibFormat::read(info, format) ||
        startScan >= unsigned(format.height))
        return 0;
    // Lines are clamped to what remains of the DIB's height: height 100, startScan 90 and
    // scanLines 20 copy 10 lines.
    const int lines = int(std::min<unsigned>(scanLines, unsigned(format.height) - startScan));
    // The view covers only the lines passed in bits, not the whole DIB.
    const auto source = format.view(bits, lines);
    Surface& dst = *target->surface;
    // scan lines count from the bottom of a bottom-up DIB and from the top of a top-down one
    for (int r = 0; r < lines; ++r) {
        const int scan = int(startScan) + r;
        const int targetRow = format.topDown ? scan : dst.height() - 1 - scan;
        const int sourceRow = format.topDown ? r : lines - 1 - r;
        copyPixels(*source, 0, sourceRow, dst, 0, targetRow, std::min(format.width, dst.width()), 1);
    }
    return lines;
}

int GetDIBits(HDC, HBITMAP bitmap, unsigned startScan, unsigned scanLines, void* bits, BITMAPINFO* info,
              unsigned usage)
{
    BitmapObject* object = bitmapObject(bitmap);
    if (!object || !info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < 40)
        return 0;
    const Surface& src = *object->surface;
    BITMAPINFOHEADER& header = info->bmiHeader;
    // biBitCount 0 is a query: the bitmap's own format is filled in, bits and color table are left
    // alone, and 1 is returned.
    if (header.biBitCount == 0) {
        header.biWidth = src.width();
        // A DIB section reports the sign of its creator's height, so a top-down section stays
        // top-down; other bitmaps report a positive, bottom-up height.
        header.biHeight = object->dibSection ? object->header.biHeight : src.height();
        header.biPlanes = 1;
        header.biBitCount = quint16(src.bitCount());
        header.biCompression = src.hasDefaultMasks() ? BI_RGB : BI_BITFIELDS;
        header.biSizeImage = quint32(Surface::strideFor(src.width(), src.bitCount()) * src.height());
        return 1;
    }
    if (header.biCompression == BI_BITFIELDS && (header.biBitCount == 16 || header.biBitCount == 32) &&
        header.biSize == 40) {
        // hand out the masks of the standard layouts
        quint32* masks = reinterpret_cast<quint32*>(reinterpret_cast<uchar*>(info) + 40);
        const bool is16 = header.biBitCount == 16;
        // Only all-zero masks are filled in; masks the caller set are kept and then read back by
        // DibFormat::read.
        if (!masks[0] && !masks[1] && !masks[2]) {
            masks[0] = is16 ? 0x7C00 : 0xFF0000;
            masks[1] = is16 ? 0x03E0 : 0xFF00;
            masks[2] = is16 ? 0x001F : 0xFF;
        }
    }
    DibFormat format;
    if (!DibFormat::read(info, format))
        return 0;
    header.biSizeImage = quint32(Surface::strideFor(format.width, format.bitCount) * format.height);
    if (format.bitCount <= 8) {
        const std::vector<RGBQUAD> table = tableFor(src, format.bitCount);
        // The caller's BITMAPINFO receives the full table right after its header and masks.
        std::memcpy(const_cast<uchar*>(format.colorTable), table.data(), table.size() * sizeof(RGBQUAD));
        // A biClrUsed below the table size is reset to 0, meaning a full table, since every entry
        // was written.
        if (header.biClrUsed && int(header.biClrUsed) < int(table.size()))
            header.biClrUsed = 0;
        format.colorCount = int(table.size());
    }
    // With null bits only the header and color table are filled, and 1 is returned.
    if (!bits)
        return 1;
    if (startScan >= unsigned(src.height()))
        return 0;
    const int lines = int(std::min<unsigned>(scanLines, unsigned(src.height()) - startScan));
    const auto target = format.view(bits, lines);
    for (int r = 0; r < lines; ++r) {
        const int scan = int(startScan) + r;
        // The same row mapping as SetDIBits, with source and target swapped.
        const int sourceRow = format.topDown ? scan : src.height() - 1 - scan;
        const int targetRow = format.topDown ? r : lines - 1 - r;
        copyPixels(src, 0, sourceRow, *target, 0, targetRow, std::min(format.width, src.width()), 1);
    }
    return lines;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, quint32 width, quint32 height, int xSrc, int ySrc,
                      unsigned startScan, unsigned scanLines, const void* bits, const BITMAPINFO* info,
                      unsigned usage)
{
    DcObject* object = dcObject(dc);
    DibFormat format;
    if (!object || !bits || usage != DIB_RGB_COLORS || !DibFormat::read(info, format) || scanLines == 0 ||
        width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return 0;
    // Lines beyond the DIB's height are ignored, so the band is at most the whole DIB.
    const int lines = int(std::min<unsigned>(scanLines, unsigned(format.height)));
    const auto band = format.view(bits, lines);
    const int h = int(height), start = int(startScan);
    // Destination row i shows scan line k; only the scan lines of the band are drawn.
    int first, last, bandRowOfFirst;
    if (format.topDown) {
        first = std::max(0, start - ySrc);
        last = std::min(h, start + lines - ySrc);
        bandRowOfFirst = ySrc + first - start;
    } else {
        first = std::max(0, ySrc + h - start - lines);
        last = std::min(h, ySrc + h - start);
        bandRowOfFirst = first + lines - ySrc - h + start;
    }
    // When the band and the requested rows do not overlap, nothing is drawn and 0 is returned.
    if (last <= first)
        return 0;
    const RasterSource source{band.get(), object->bkColor};
    // Source and destination sizes are equal, so this is a plain copy without stretching.
    if (!rasterOperation(*object, source, xDest, yDest + first, int(width), last - first, xSrc, bandRowOfFirst,
                         int(width), last - first, SRCCOPY))
        return 0;
    // Returns the number of rows drawn, which can be fewer than scanLines.
    return last - first;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, unsigned usage, quint32 rop)
{
    DcObject* object = dcObject(dc);
    DibFormat format;
    if (!object || !bits || usage != DIB_RGB_COLORS || !DibFormat::read(info, format))
        return 0;
    // The whole DIB is viewed, since any part of it may be the stretched source.
    const auto dib = format.view(bits, format.height);
    // source coordinates of a bottom-up DIB count from its bottom-left corner
    const int top = format.topDown ? ySrc : format.height - ySrc - srcHeight;
    const RasterSource source{dib.get(), object->bkColor};
    if (!rasterOperation(*object, source, xDest, yDest, destWidth, destHeight, xSrc, top, srcWidth, srcHeight, rop))
        return 0;
    // A negative destHeight still returns its magnitude.
    return std::abs(destHeight);
}

unsigned GetDIBColorTable(HDC dc, unsigned start, unsigned entries, RGBQUAD* colors)
{
    const DcObject* object = dcObject(dc);
    BitmapObject* bitmap = object ? bitmapObject(object->bitmap) : nullptr;
    // Color tables are reachable only on an indexed DIB section selected into the DC; device
    // bitmaps give 0.
    if (!bitmap || !bitmap->dibSection || !colors || !bitmap->surface->indexed())
        return 0;
    const auto& table = bitmap->surface->colors();
    if (start >= table.size())
        return 0;
    // Clamped to the table's end: a 16-entry table with start 10 and entries 20 copies 6.
    const unsigned count = std::min<unsigned>(entries, unsigned(table.size()) - start);
    std::copy_n(table.begin() + start, count, colors);
    return count;
}

unsigned SetDIBColorTable(HDC dc, unsigned start, unsigned entries, const RGBQUAD* colors)
{
    const DcObject* object = dcObject(dc);
    BitmapObject* bitmap = object ? bitmapObject(object->bitmap) : nullptr;
    if (!bitmap || !bitmap->dibSection || !colors || !bitmap->surface->indexed())
        return 0;
    auto& table = bitmap->surface->colors();
    if (start >= table.size())
        return 0;
    const unsigned count = std::min<unsigned>(entries, unsigned(table.size()) - start);
    std::copy_n(colors, count, table.begin() + start);
    return count;
}

HBITMAP CreateBitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return 0;
    // Converted to a 32-bit format, keeping alpha when present, so that each row can be copied
    // straight into the 32-bit section.
    const QImage source = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = source.width();
    // A negative height makes a top-down DIB, matching QImage's row order, so image row y copies
    // to DIB row y.
    info.bmiHeader.biHeight = -source.height();
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    if (!bitmap)
        return 0;
    // DIB rows of 32-bit pixels are width * 4 bytes with no padding, so y * rowBytes is where row
    // y starts.
    const qsizetype rowBytes = qsizetype(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(static_cast<uchar*>(bits) + y * rowBytes, source.constScanLine(y), size_t(rowBytes));
    return bitmap;
}

QImage ImageFromBitmap(HBITMAP bitmap)
{
    const BitmapObject* object = bitmapObject(bitmap);
    if (!object)
        return {};
    const Surface& src = *object->surface;
    QImage image(src.width(), src.height(), QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    // A 32-bit top-down view over the image's own pixels lets copyPixels convert from any bit
    // depth straight into the image.
    Surface view(src.width(), src.height(), 32, true, image.bits());
    copyPixels(src, 0, 0, view, 0, 0, src.width(), src.height());
    // Depths below 32 store no alpha, so every pixel is made fully opaque.
    if (src.bitCount() != 32) // no alpha stored: opaque
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.scanLine(y)[4 * x + 3] = 0xFF;
    return image;
}

} // namespace zw::gdi
