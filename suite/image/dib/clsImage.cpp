/*
 * Holds a bottom-up 24-bit DIB section in its own memory DC and fills it by blitting from a
 * picture handle or from another DC. Create replaces any previous section.
 */
#include "image/dib/clsImage.h"

#include "image/dib/SelectedDibSection.h"
#include "platform/gdi/Gdi.h"

#include <limits>

using namespace zw::gdi;

clsImage::clsImage(QObject* parent) : QObject(parent) {}

clsImage::~clsImage() { ClearUp(); }

bool clsImage::Create(int lWidth, int lHeight)
{
    ClearUp();
    // Rows are rounded up to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const qint64 scanLine = (qint64(lWidth) * 3 + 3) & ~qint64(3);
    if (lWidth <= 0 || lHeight <= 0 || scanLine * lHeight > std::numeric_limits<qint32>::max())
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = lWidth;
    // A positive height makes the section bottom-up, unlike the ones in clsDIB and clsDIBSurface.
    info.bmiHeader.biHeight = lHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = quint32(scanLine * lHeight);
    if (!SelectedDibSection::open(info, m_hDC, m_hDIb, m_previousBitmap, m_bits))
        return false;
    m_width = lWidth;
    m_height = lHeight;
    return true;
}

void clsImage::CreateFromPicture(const zw::StdPicture& picture)
{
    BITMAP bm;
    // The bitmap's own size sets the section size. A handle that GetObject cannot read leaves the
    // image unchanged.
    if (!GetObject(picture.Handle(), sizeof bm, &bm) || !Create(bm.bmWidth, bm.bmHeight))
        return;
    const HDC desktop = GetDC(0);
    const HDC temporary = CreateCompatibleDC(desktop);
    const HGDIOBJ previous = SelectObject(temporary, picture.Handle());
    // The blit runs only if the picture could be selected; sizes of -1 copy the whole section.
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
    // Negative sizes mean the full section; a size of zero is passed through as it is.
    const int w = srcWidth < 0 ? m_width : srcWidth;
    const int h = srcHeight < 0 ? m_height : srcHeight;
    BitBlt(m_hDC, 0, 0, w, h, hDC, srcLeft, srcTop, quint32(rasterOperation));
}

void clsImage::ClearUp()
{
    SelectedDibSection::close(m_hDC, m_hDIb, m_previousBitmap, m_bits);
    m_width = m_height = 0;
}
