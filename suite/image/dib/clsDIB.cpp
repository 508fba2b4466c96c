/*
 * Holds a top-down DIB section of a chosen bit depth in its own memory DC, with its size, stride
 * and byte count kept beside the handles. Create destroys any previous section first, so a failed
 * Create leaves an empty object. The blit, fill and palette calls do nothing without a section.
 */
#include <zeltwerk2010/clsDIB.h>

#include "image/dib/SelectedDibSection.h"
#include "platform/gdi/Gdi.h"

#include <limits>

using namespace zw::gdi;

struct clsDIB::Private {
    qintptr hDC = 0;
    qintptr hDIb = 0;
    qintptr previousBitmap = 0;
    uchar* bits = nullptr;
    int width = 0;
    int height = 0;
    dibBPPCts bpp = dibBPPCts(0);
    int bytesPerScanLine = 0;
    int size = 0;
};

clsDIB::clsDIB(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

clsDIB::~clsDIB() { Destroy(); }

qintptr clsDIB::hDC() const { return d->hDC; }
qintptr clsDIB::hDIb() const { return d->hDIb; }
qintptr clsDIB::lpBits() const { return reinterpret_cast<qintptr>(d->bits); }
int clsDIB::Width() const { return d->width; }
int clsDIB::Height() const { return d->height; }
clsDIB::dibBPPCts clsDIB::Bpp() const { return d->bpp; }
int clsDIB::BytesPerScanLine() const { return d->bytesPerScanLine; }
int clsDIB::Size() const { return d->size; }

bool clsDIB::Create(int newWidth, int newHeight, dibBPPCts Newbpp)
{
    Destroy();
    // Rows are padded to 32 bits: a width of 10 at 24 bits gives (240 + 31) / 32 × 4 = 32 bytes.
    const qint64 scanLine = (qint64(newWidth) * int(Newbpp) + 31) / 32 * 4;
    // Done in 64 bits so that the total size can be checked against int before it is stored in the
    // int fields.
    if (newWidth <= 0 || newHeight <= 0 || scanLine * newHeight > std::numeric_limits<int>::max())
        return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = newWidth;
    // A negative height makes the section top-down, so row 0 comes first in memory.
    info.bmiHeader.biHeight = -newHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = quint16(Newbpp);
    info.bmiHeader.biCompression = BI_RGB;

    if (!SelectedDibSection::open(info, d->hDC, d->hDIb, d->previousBitmap, d->bits))
        return false;
    d->width = newWidth;
    d->height = newHeight;
    d->bpp = Newbpp;
    d->bytesPerScanLine = int(scanLine);
    d->size = int(scanLine * newHeight);
    return true;
}

void clsDIB::Destroy()
{
    SelectedDibSection::close(d->hDC, d->hDIb, d->previousBitmap, d->bits);
    d->width = d->height = d->bytesPerScanLine = d->size = 0;
    d->bpp = dibBPPCts(0);
}

int clsDIB::LoadBlt(qintptr hSrcDC, int X, int Y, int nWidth, int nHeight)
{
    if (!d->hDIb)
        return 0;
    // Zero or negative sizes mean the whole section. The source and destination share the same X
    // and Y.
    const int w = nWidth <= 0 ? d->width : nWidth;
    const int h = nHeight <= 0 ? d->height : nHeight;
    return BitBlt(d->hDC, X, Y, w, h, hSrcDC, X, Y, SRCCOPY) ? 1 : 0;
}

int clsDIB::Stretch(qintptr hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, int lROP)
{
    if (!d->hDIb)
        return 0;
    const int srcWidth = nSrcWidth <= 0 ? d->width : nSrcWidth;
    const int srcHeight = nSrcHeight <= 0 ? d->height : nSrcHeight;
    const int previousMode = SetStretchBltMode(hDstDC, COLORONCOLOR);
    const bool done = StretchBlt(hDstDC, X, Y, nWidth, nHeight, d->hDC, xSrc, ySrc, srcWidth, srcHeight, quint32(lROP));
    // The previous stretch mode is restored only if reading it succeeded, that is, returned
    // nonzero.
    if (previousMode)
        SetStretchBltMode(hDstDC, previousMode);
    return done ? 1 : 0;
}

void clsDIB::Cls(qint32 BackColor)
{
    if (!d->hDIb)
        return;
    COLORREF color = 0;
    // An OLE colour that fails to translate falls back to black.
    if (OleTranslateColor(OLE_COLOR(BackColor), 0, &color) != S_OK)
        color = 0;
    const HBRUSH brush = CreateSolidBrush(color);
    const RECT all{0, 0, d->width, d->height};
    FillRect(d->hDC, &all, brush);
    DeleteObject(brush);
}

void clsDIB::SetPalette(const QByteArray& Palette)
{
    if (!d->hDIb || d->bpp > bpp8)
        return;
    // Each entry is four bytes. A trailing partial entry is ignored, and an empty palette leaves
    // the colour table as it is.
    const auto entries = unsigned(Palette.size() / 4);
    if (entries)
        SetDIBColorTable(d->hDC, 0, entries, reinterpret_cast<const RGBQUAD*>(Palette.constData()));
}

void clsDIB::GetPalette(QByteArray& Palette) const
{
    if (!d->hDIb || d->bpp > bpp8)
        return;
    // The table holds 2^bpp entries: at 8 bits that is 256 entries, or 1024 bytes.
    const unsigned entries = 1u << int(d->bpp);
    Palette = QByteArray(int(entries * 4), '\0');
    GetDIBColorTable(d->hDC, 0, entries, reinterpret_cast<RGBQUAD*>(Palette.data()));
}
