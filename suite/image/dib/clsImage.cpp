#include <zeltwerk2010/clsImage.h>

#include "platform/gdi/Gdi.h"

#include <limits>

using namespace zw::gdi;

clsImage::clsImage(QObject* parent) : QObject(parent) {}

clsImage::~clsImage() { ClearUp(); }

bool clsImage::Create(int lWidth, int lHeight)
{
    ClearUp();
    const qint64 scanLine = (qint64(lWidth) * 3 + 3) & ~qint64(3);
    if (lWidth <= 0 || lHeight <= 0 || scanLine * lHeight > std::numeric_limits<qint32>::max())
        return false;
    m_hDC = CreateCompatibleDC(0);
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = lWidth;
    info.bmiHeader.biHeight = lHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = quint32(scanLine * lHeight);
    void* bits = nullptr;
    m_hDIb = CreateDIBSection(m_hDC, &info, DIB_RGB_COLORS, &bits, 0, 0);
    if (!m_hDIb) {
        DeleteDC(m_hDC);
        m_hDC = 0;
        return false;
    }
    m_previousBitmap = SelectObject(m_hDC, m_hDIb);
    m_bits = static_cast<uchar*>(bits);
    m_width = lWidth;
    m_height = lHeight;
    return true;
}

void clsImage::CreateFromPicture(const zw::StdPicture& picture)
{
    BITMAP bm;
    if (!GetObject(picture.Handle(), sizeof bm, &bm) || !Create(bm.bmWidth, bm.bmHeight))
        return;
    const HDC desktop = GetDC(0);
    const HDC temporary = CreateCompatibleDC(desktop);
    const HGDIOBJ previous = SelectObject(temporary, picture.Handle());
    if (previous)
        LoadPictureBlt(temporary, 0, 0, -1, -1, int(SRCCOPY));
    SelectObject(temporary, previous);
    DeleteDC(temporary);
    ReleaseDC(0, desktop);
}

void clsImage::LoadPictureBlt(qintptr hDC, int srcLeft, int srcTop, int srcWidth, int srcHeight,
                              int rasterOperation)
{
    if (!m_hDIb)
        return;
    const int w = srcWidth < 0 ? m_width : srcWidth;
    const int h = srcHeight < 0 ? m_height : srcHeight;
    BitBlt(m_hDC, 0, 0, w, h, hDC, srcLeft, srcTop, quint32(rasterOperation));
}

void clsImage::ClearUp()
{
    if (m_hDC) {
        if (m_previousBitmap)
            SelectObject(m_hDC, m_previousBitmap);
        DeleteObject(m_hDIb);
        DeleteDC(m_hDC);
    }
    m_hDC = m_hDIb = m_previousBitmap = 0;
    m_bits = nullptr;
    m_width = m_height = 0;
}
