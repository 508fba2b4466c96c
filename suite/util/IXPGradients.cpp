// The utility object's gradients, written straight into a 32-bit DIB section
// where the DC has one and through a buffer elsewhere.
#include <zeltwerk2010/IXP.h>

#include "platform/gdi/Gdi.h"
#include "util/GradientKernels.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace {

namespace gdi = zw::gdi;
using gdi::COLORREF;
using namespace zw::gradient;

constexpr int DibBitCount = 32;
// Larger buffers than this cannot be described by a DIB header.
constexpr qint64 MaxGradientBytes = std::numeric_limits<qint32>::max();

// The 32-bit DIB section selected into a memory DC, whose rows the gradient
// is written into directly: the same pixels a source copy would leave, without
// the intermediate buffer.
struct DibRows {
    quint8* bits;
    int width, height;
    qsizetype stride;
    bool topDown;
    quint32* row(int y) const
    {
        return reinterpret_cast<quint32*>(bits + qsizetype(topDown ? y : height - 1 - y) * stride);
    }
};

std::optional<DibRows> directRows(qintptr dc)
{
    if (gdi::GetObjectType(dc) != gdi::OBJ_MEMDC)
        return std::nullopt;
    gdi::DIBSECTION dib;
    const gdi::HBITMAP bitmap = gdi::GetCurrentObject(dc, gdi::OBJ_BITMAP);
    if (!bitmap || gdi::GetObject(bitmap, int(sizeof dib), &dib) != int(sizeof dib) ||
        dib.dsBm.bmBitsPixel != DibBitCount || !dib.dsBm.bmBits || dib.dsBmih.biCompression != gdi::BI_RGB)
        return std::nullopt;
    return DibRows{static_cast<quint8*>(dib.dsBm.bmBits), dib.dsBm.bmWidth, dib.dsBm.bmHeight, dib.dsBm.bmWidthBytes,
                   dib.dsBmih.biHeight < 0};
}

void writeDirect(const DibRows& target, const quint32* ramp, int direction, int x, int y, int width, int height)
{
    const int firstRow = int(std::max<qint64>(0, -qint64(y)));
    const int endRow = int(std::clamp<qint64>(qint64(target.height) - y, 0, height));
    const int firstColumn = int(std::max<qint64>(0, -qint64(x)));
    const int endColumn = int(std::clamp<qint64>(qint64(target.width) - x, 0, width));
    if (firstColumn >= endColumn)
        return;
    // Rows in memory order, which the processor streams fastest.
    for (int i = firstRow; i < endRow; ++i) {
        const int r = target.topDown ? i : endRow - 1 - (i - firstRow);
        writeRow(target.row(y + r) + x + firstColumn, ramp, direction, r, height, firstColumn, endColumn - firstColumn);
    }
}

void copyThroughBuffer(qintptr dc, const quint32* ramp, int direction, int x, int y, int width, int height)
{
    auto pixels = std::make_unique_for_overwrite<quint32[]>(size_t(width) * size_t(height));
    // Bottom-up: buffer row k is screen row height - 1 - k.
    for (int k = 0; k < height; ++k)
        writeRow(pixels.get() + size_t(k) * size_t(width), ramp, direction, height - 1 - k, height, 0, width);
    gdi::BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = DibBitCount;
    info.bmiHeader.biCompression = gdi::BI_RGB;
    gdi::SetDIBitsToDevice(dc, x, y, quint32(width), quint32(height), 0, 0, 0, unsigned(height), pixels.get(), &info,
                           gdi::DIB_RGB_COLORS);
}

void paintGradient(qintptr dc, int x, int y, int width, int height, qint32 colour1, qint32 colour2, int direction)
{
    if (width < 1 || height < 1 || qint64(width) * height * BytesPerPixel > MaxGradientBytes)
        return;
    try {
        const auto ramp = gradientRamp(colour1, colour2, rampSpan(direction, width, height));
        if (const auto target = directRows(dc))
            writeDirect(*target, ramp.get(), direction, x, y, width, height);
        else
            copyThroughBuffer(dc, ramp.get(), direction, x, y, width, height);
    } catch (const std::bad_alloc&) {
        // a gradient too large for memory is left undrawn
    }
}

} // namespace

void IXP::XPaintGradient(qintptr hDC, qint32 X, qint32 Y, qint32 Width, qint32 Height, qint32 Color1, qint32 Color2,
                         qint32 GradientDirection)
{
    paintGradient(hDC, X, Y, Width, Height, Color1, Color2, GradientDirection);
}

void IXP::DrawGrdSideMenu(qintptr cHdc, qint32 X, qint32 Y, qint32 X2, qint32 Y2, qint32 Color1, qint32 Color2,
                          qint32 Direction)
{
    XPaintGradient(cHdc, X, Y, X2, Y2, Color1, Color2, Direction);
}

void IXP::DrawMyGradientX(qintptr hDC, qint32 X, qint32 Y, qint32 x1, qint32 y1, qint32 ColorScheme,
                          qint32 IsVertical, bool bWhiteFirst)
{
    static constexpr COLORREF schemeLight[] = {gdi::RGB(151, 199, 240), gdi::RGB(170, 184, 131),
                                               gdi::RGB(178, 180, 191)};
    constexpr COLORREF White = gdi::RGB(255, 255, 255);
    const COLORREF light = schemeLight[ColorScheme == 0 ? 0 : ColorScheme == 1 ? 1 : 2];
    const COLORREF first = bWhiteFirst ? White : light;
    const COLORREF second = bWhiteFirst ? light : White;
    XPaintGradient(hDC, X, Y, x1, y1, qint32(first), qint32(second), IsVertical);
}
