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
    GetTextExtentPoint32W(dc, reinterpret_cast<const char16_t*>(text.utf16()), int(text.size()), &size);
    return size;
}

} // namespace

clsDIBSurface::clsDIBSurface(QObject* parent) : QObject(parent) {}

clsDIBSurface::~clsDIBSurface() { destroy(); }

bool clsDIBSurface::Create(int Width, int Height)
{
    destroy();
    const qint64 scanLine = (qint64(Width) * SurfaceBits + 31) / 32 * 4;
    if (Width <= 0 || Height <= 0 || scanLine * Height > std::numeric_limits<int>::max())
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biBitCount = SurfaceBits;
    info.bmiHeader.biCompression = BI_RGB;
    if (!SelectedDibSection::open(info, m_hDC, m_hBitmap, m_previousBitmap, m_bits))
        return false;
    m_width = Width;
    m_height = Height;
    Cls(White);
    return true;
}

void clsDIBSurface::destroy()
{
    SelectedDibSection::close(m_hDC, m_hBitmap, m_previousBitmap, m_bits);
    m_width = m_height = 0;
}

zw::StdPicture clsDIBSurface::Image() const
{
    if (!m_hDC)
        return {};
    BITMAPINFO info{};
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = -m_height;
    info.bmiHeader.biBitCount = SurfaceBits;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP copy = CreateDIBSection(m_hDC, &info, DIB_RGB_COLORS, &bits);
    const HDC dc = CreateCompatibleDC(m_hDC);
    const HGDIOBJ previous = SelectObject(dc, copy);
    const bool copied = copy && dc && BitBlt(dc, 0, 0, m_width, m_height, m_hDC, 0, 0, SRCCOPY);
    SelectObject(dc, previous);
    DeleteDC(dc);
    if (!copied) {
        DeleteObject(copy);
        return {};
    }
    return zw::StdPicture::fromHandle(copy, zw::StdPicture::PICTYPE_BITMAP);
}

void clsDIBSurface::Cls(qint32 BackColor)
{
    fill(0, 0, m_width, m_height, BackColor);
}

qint32 clsDIBSurface::TextHeight(const QString& Text) const
{
    return m_hDC ? textExtent(m_hDC, Text.isEmpty() ? QStringLiteral(" ") : Text).cy : 0;
}

qint32 clsDIBSurface::TextWidth(const QString& Text) const
{
    return m_hDC ? textExtent(m_hDC, Text).cx : 0;
}

void clsDIBSurface::Line(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2, qint32 Color)
{
    fill(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2) + 1, std::max(Y1, Y2) + 1, Color);
}

void clsDIBSurface::fill(qint32 left, qint32 top, qint32 right, qint32 bottom, qint32 color)
{
    if (!m_hDC)
        return;
    COLORREF resolved = 0;
    if (OleTranslateColor(OLE_COLOR(color), 0, &resolved) != S_OK)
        return;
    const HBRUSH brush = CreateSolidBrush(resolved);
    const RECT box{left, top, right, bottom};
    FillRect(m_hDC, &box, brush);
    DeleteObject(brush);
}
