#include <zeltwerk2010/clsDIB.h>

#include "image/dib/SelectedDibSection.h"
#include "platform/gdi/Gdi.h"

#include <limits>

using namespace zw::gdi;

clsDIB::clsDIB(QObject* parent) : QObject(parent) {}

clsDIB::~clsDIB() { Destroy(); }

bool clsDIB::Create(int newWidth, int newHeight, dibBPPCts Newbpp)
{
    Destroy();
    const qint64 scanLine = (qint64(newWidth) * int(Newbpp) + 31) / 32 * 4;
    if (newWidth <= 0 || newHeight <= 0 || scanLine * newHeight > std::numeric_limits<int>::max())
        return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = newWidth;
    info.bmiHeader.biHeight = -newHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = quint16(Newbpp);
    info.bmiHeader.biCompression = BI_RGB;

    if (!SelectedDibSection::open(info, m_hDC, m_hDIb, m_previousBitmap, m_bits))
        return false;
    m_width = newWidth;
    m_height = newHeight;
    m_bpp = Newbpp;
    m_bytesPerScanLine = int(scanLine);
    m_size = int(scanLine * newHeight);
    return true;
}

void clsDIB::Destroy()
{
    SelectedDibSection::close(m_hDC, m_hDIb, m_previousBitmap, m_bits);
    m_width = m_height = m_bytesPerScanLine = m_size = 0;
    m_bpp = dibBPPCts(0);
}

int clsDIB::LoadBlt(qintptr hSrcDC, int X, int Y, int nWidth, int nHeight)
{
    if (!m_hDIb)
        return 0;
    const int w = nWidth <= 0 ? m_width : nWidth;
    const int h = nHeight <= 0 ? m_height : nHeight;
    return BitBlt(m_hDC, X, Y, w, h, hSrcDC, X, Y, SRCCOPY) ? 1 : 0;
}

int clsDIB::Stretch(qintptr hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, int lROP)
{
    if (!m_hDIb)
        return 0;
    const int srcWidth = nSrcWidth <= 0 ? m_width : nSrcWidth;
    const int srcHeight = nSrcHeight <= 0 ? m_height : nSrcHeight;
    const int previousMode = SetStretchBltMode(hDstDC, COLORONCOLOR);
    const bool done = StretchBlt(hDstDC, X, Y, nWidth, nHeight, m_hDC, xSrc, ySrc, srcWidth, srcHeight, quint32(lROP));
    if (previousMode)
        SetStretchBltMode(hDstDC, previousMode);
    return done ? 1 : 0;
}

void clsDIB::Cls(qint32 BackColor)
{
    if (!m_hDIb)
        return;
    COLORREF color = 0;
    if (OleTranslateColor(OLE_COLOR(BackColor), 0, &color) != S_OK)
        color = 0;
    const HBRUSH brush = CreateSolidBrush(color);
    const RECT all{0, 0, m_width, m_height};
    FillRect(m_hDC, &all, brush);
    DeleteObject(brush);
}

void clsDIB::SetPalette(const QByteArray& Palette)
{
    if (!m_hDIb || m_bpp > bpp8)
        return;
    const auto entries = unsigned(Palette.size() / 4);
    if (entries)
        SetDIBColorTable(m_hDC, 0, entries, reinterpret_cast<const RGBQUAD*>(Palette.constData()));
}

void clsDIB::GetPalette(QByteArray& Palette) const
{
    if (!m_hDIb || m_bpp > bpp8)
        return;
    const unsigned entries = 1u << int(m_bpp);
    Palette = QByteArray(int(entries * 4), '\0');
    GetDIBColorTable(m_hDC, 0, entries, reinterpret_cast<RGBQUAD*>(Palette.data()));
}
