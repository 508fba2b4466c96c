/*
 * Provides a 24-bit top-down drawing surface in its own memory DC. It offers colour fills, lines
 * drawn as filled boxes, text measurement and a separate copy handed out as a picture. Create
 * replaces any previous surface and clears the new one to white. Drawing calls do nothing, and
 * measuring calls answer 0, when there is no DC.
 */
#include <zeltwerk2010/clsDIBSurface.h>

#include "image/dib/SelectedDibSection.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <limits>

using namespace zw::gdi;

namespace {

constexpr quint16 SurfaceBits = 24;
constexpr qint32 White = 0xFFFFFF;

SIZE textExtent(HDC dc, const QString& text)
{
    SIZE size;
    // The length is given in UTF-16 code units, as the wide function expects.
    GetTextExtentPoint32W(dc, reinterpret_cast<const char16_t*>(text.utf16()), int(text.size()), &size);
    return size;
}

} // namespace

struct clsDIBSurface::Private {
    void destroy();
    void fill(qint32 left, qint32 top, qint32 right, qint32 bottom, qint32 color);

    qintptr hDC = 0;
    qintptr hBitmap = 0;
    qintptr previousBitmap = 0;
    uchar* bits = nullptr;
    int width = 0;
    int height = 0;
};

clsDIBSurface::clsDIBSurface(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

clsDIBSurface::~clsDIBSurface() { d->destroy(); }

qintptr clsDIBSurface::hDC() const { return d->hDC; }
qintptr clsDIBSurface::hBitmap() const { return d->hBitmap; }
int clsDIBSurface::ScaleWidth() const { return d->width; }
int clsDIBSurface::ScaleHeight() const { return d->height; }

bool clsDIBSurface::Create(int Width, int Height)
{
    d->destroy();
    // Rows are padded to 32 bits: a width of 5 gives (120 + 31) / 32 × 4 = 16 bytes.
    const qint64 scanLine = (qint64(Width) * SurfaceBits + 31) / 32 * 4;
    if (Width <= 0 || Height <= 0 || scanLine * Height > std::numeric_limits<int>::max())
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biBitCount = SurfaceBits;
    info.bmiHeader.biCompression = BI_RGB;
    if (!SelectedDibSection::open(info, d->hDC, d->hBitmap, d->previousBitmap, d->bits))
        return false;
    d->width = Width;
    d->height = Height;
    // The new section is cleared to white so it never starts with undefined contents.
    Cls(White);
    return true;
}

void clsDIBSurface::Private::destroy()
{
    SelectedDibSection::close(hDC, hBitmap, previousBitmap, bits);
    width = height = 0;
}

zw::StdPicture clsDIBSurface::Image() const
{
    if (!d->hDC)
        return {};
    BITMAPINFO info{};
    info.bmiHeader.biWidth = d->width;
    info.bmiHeader.biHeight = -d->height;
    info.bmiHeader.biBitCount = SurfaceBits;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The picture is a separate section filled by blitting, so it does not share this surface's
    // memory.
    const HBITMAP copy = CreateDIBSection(d->hDC, &info, DIB_RGB_COLORS, &bits);
    const HDC dc = CreateCompatibleDC(d->hDC);
    const HGDIOBJ previous = SelectObject(dc, copy);
    const bool copied = copy && dc && BitBlt(dc, 0, 0, d->width, d->height, d->hDC, 0, 0, SRCCOPY);
    // The temporary DC's original bitmap is put back before the DC is deleted, so only the copied
    // bitmap survives.
    SelectObject(dc, previous);
    DeleteDC(dc);
    // On failure the partial copy is deleted and an empty picture is returned.
    if (!copied) {
        DeleteObject(copy);
        return {};
    }
    return zw::StdPicture::fromHandle(copy, zw::StdPicture::PICTYPE_BITMAP);
}

void clsDIBSurface::Cls(qint32 BackColor)
{
    d->fill(0, 0, d->width, d->height, BackColor);
}

qint32 clsDIBSurface::TextHeight(const QString& Text) const
{
    // Empty text is measured as a single space, so the answer is the height of one line instead of
    // 0.
    return d->hDC ? textExtent(d->hDC, Text.isEmpty() ? QStringLiteral(" ") : Text).cy : 0;
}

qint32 clsDIBSurface::TextWidth(const QString& Text) const
{
    return d->hDC ? textExtent(d->hDC, Text).cx : 0;
}

void clsDIBSurface::Line(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2, qint32 Color)
{
    // The +1 makes the right and bottom edges inclusive: Line(2, 3, 2, 3) fills the single pixel
    // at (2, 3). A line that is not horizontal or vertical fills its whole bounding box.
    d->fill(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2) + 1, std::max(Y1, Y2) + 1, Color);
}

void clsDIBSurface::Private::fill(qint32 left, qint32 top, qint32 right, qint32 bottom, qint32 color)
{
    if (!hDC)
        return;
    COLORREF resolved = 0;
    // A colour that fails to translate draws nothing, whereas clsDIB::Cls falls back to black.
    if (OleTranslateColor(OLE_COLOR(color), 0, &resolved) != S_OK)
        return;
    const HBRUSH brush = CreateSolidBrush(resolved);
    const RECT box{left, top, right, bottom};
    FillRect(hDC, &box, brush);
    DeleteObject(brush);
}
