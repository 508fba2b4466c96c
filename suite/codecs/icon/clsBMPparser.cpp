#include "codecs/icon/clsBMPparser.h"

#include "image/object/Mod_Y.h"
#include "platform/gdi/Gdi.h"

#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/StdPicture.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <cmath>
#include <cstring>

namespace {

constexpr qint64 FileHeaderFieldsBytes = 34; // through the compression field
constexpr qint64 CoreHeaderBytes = 12;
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

// Copies the pixels of a 32-bit bitmap as they are, top row to top row.
bool copy32BitBitmap(zw::gdi::HBITMAP bitmap, const zw::gdi::BITMAP& description, clsImageMMX& cHost)
{
    using namespace zw::gdi;
    const int width = cHost.Width();
    const int height = cHost.Height();
    const qint64 rowBytes = qint64(width) * 4;
    DIBSECTION section;
    if (description.bmBits && GetObject(bitmap, sizeof section, &section) == int(sizeof section)
        && description.bmWidthBytes >= rowBytes) {
        const bool topDown = section.dsBmih.biHeight < 0;
        const uchar* src = static_cast<const uchar*>(description.bmBits);
        for (int y = 0; y < height; ++y) {
            const int memoryRow = topDown ? height - 1 - y : y;
            std::memcpy(cHost.bits() + qint64(y) * rowBytes, src + qint64(memoryRow) * description.bmWidthBytes,
                        size_t(rowBytes));
        }
        return true;
    }
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(0);
    const int lines = GetDIBits(screen, bitmap, 0, unsigned(height), cHost.bits(), &info, DIB_RGB_COLORS);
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
    if (readI32(file + 14) == CoreHeaderBytes) {
        width = readU16(file + 18);
        height = readU16(file + 20);
    } else {
        width = readI32(file + 18);
        height = qAbs(qint64(readI32(file + 22)));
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
        const qint32 width = readI32(file + 18);
        const qint32 height = readI32(file + 22);
        if (width < 1 || height == 0)
            return false;
        if (loadUncompressed32(file, streamLength, cHost))
            return true;
        if (!sizeJustifiedByData(file, streamLength))
            return false;
        bitCount = qint16(readU16(file + 28));
    }
    const zw::StdPicture picture = Mod_Y::PictureFromBytes(inStream, streamOffset, streamLength);
    if (picture.isNull())
        return false;
    return ConvertstdPicTo32bpp(&picture, 0, cHost, bitCount);
}

// 32-bit BI_RGB data is copied as stored, then its alpha meaning is worked out.
bool clsBMPparser::loadUncompressed32(const uchar* file, qint64 fileBytes, clsImageMMX& cHost) const
{
    const int bitCount = readU16(file + 28);
    const qint64 width = readI32(file + 18);
    const qint64 height = readI32(file + 22);
    const qint64 pixelOffset = quint32(readI32(file + 10));
    const quint32 compression = quint32(readI32(file + 30));
    const qint64 rows = height < 0 ? -height : height;
    const qint64 rowBytes = width * 4;
    if (bitCount != 32 || compression != 0 || pixelOffset > fileBytes || rows > (fileBytes - pixelOffset) / rowBytes)
        return false;
    if (!cHost.InitializeDIB(int(width), int(rows)))
        return false;

    uchar* pixels = cHost.bits();
    const uchar* src = file + pixelOffset;
    if (height > 0) {
        std::memcpy(pixels, src, size_t(rowBytes * rows));
    } else {
        for (qint64 y = 0; y < rows; ++y)
            std::memcpy(pixels + (rows - 1 - y) * rowBytes, src + y * rowBytes, size_t(rowBytes));
    }
    int imageType = 0;
    cHost.setAlpha(Mod_Y::ClassifyAlpha(pixels, width * rows, true, imageType));
    cHost.SetImageType(imageType);
    return true;
}

bool clsBMPparser::convertBitmapHandle(qintptr handle, clsImageMMX& cHost) const
{
    using namespace zw::gdi;
    BITMAP description;
    if (!handle || !GetObject(handle, sizeof description, &description))
        return false;
    const int height = description.bmHeight < 0 ? -description.bmHeight : description.bmHeight;
    if (!cHost.InitializeDIB(description.bmWidth, height))
        return false;

    const bool is32 = description.bmBitsPixel == 32 && copy32BitBitmap(handle, description, cHost);
    if (!is32 && !blitBitmap(handle, cHost)) {
        cHost.DestroyDIB();
        return false;
    }
    // Only 32-bit data can carry alpha; anything else is opaque.
    int imageType = is32 ? zw::imgNone : zw::imgError;
    cHost.setAlpha(Mod_Y::ClassifyAlpha(cHost.bits(), qint64(cHost.Width()) * cHost.Height(), true, imageType));
    cHost.SetImageType(imageType);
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
    if (!cHost.InitializeDIB(width, height))
        return false;
    const qint64 pixelCount = qint64(width) * height;
    if (isMetafile(type))
        std::memset(cHost.bits(), 255, size_t(pixelCount * 4));
    const qintptr dc = cHost.LoadDIBinDC(true);
    picture.Render(dc, 0, 0, width, height, 0, picture.Height(), picture.Width(), -picture.Height());
    cHost.LoadDIBinDC(false);

    if (isMetafile(type)) {
        keepDrawnPixels(cHost.bits(), pixelCount);
        cHost.setAlpha(true);
    } else {
        int opaque = zw::imgError;
        cHost.setAlpha(Mod_Y::ClassifyAlpha(cHost.bits(), pixelCount, true, opaque));
    }
    cHost.SetImageType(type);
    return true;
}
