/*
 * Wraps a bitmap or icon handle in State. The pixel size and the HIMETRIC size are worked out
 * once, in fromHandle. State's destructor frees the handle only when ownership was taken. Render
 * draws icons whole through DrawIconEx. For bitmaps it maps the HIMETRIC source rectangle onto
 * pixels, with y counted from the bottom, and hands it to the raster engine.
 */
#include <zeltwerk2010/StdPicture.h>

#include "platform/gdi/Raster.h"

#include <cmath>

namespace zw {

using namespace gdi;

struct StdPicture::State {
    qintptr handle = 0;
    int type = PICTYPE_NONE;
    bool own = false;
    int pixelWidth = 0;
    int pixelHeight = 0;
    qint32 himetricWidth = 0;
    qint32 himetricHeight = 0;

    // Icons must be freed with DestroyIcon, and every other GDI object with DeleteObject.
    ~State()
    {
        if (!own)
            return;
        if (type == PICTYPE_ICON)
            DestroyIcon(handle);
        else
            DeleteObject(handle);
    }
};

namespace {

int screenDpi(bool horizontal)
{
    const HDC screen = GetDC(0);
    const int dpi = GetDeviceCaps(screen, horizontal ? LOGPIXELSX : LOGPIXELSY);
    ReleaseDC(0, screen);
    return dpi > 0 ? dpi : 96;
}

// Maps an edge given in HIMETRIC onto the picture's pixels.
int scaled(qint64 value, int pixels, qint32 himetric)
{
    // An empty picture has a HIMETRIC size of 0 and yields 0 instead of dividing by zero.
    return himetric ? int(std::llround(double(value) * pixels / himetric)) : 0;
}

} // namespace

qint32 StdPicture::pixelsToHimetric(int pixels, int dotsPerInch)
{
    // There are 2540 HIMETRIC units per inch, and the result is rounded to nearest. For example,
    // 32 px at 96 DPI gives (81280+48)/96 = 847.
    return qint32((qint64(pixels) * 2540 + dotsPerInch / 2) / dotsPerInch);
}

int StdPicture::himetricToPixels(qint32 himetric, int dotsPerInch)
{
    // This is the inverse, also rounded: 847 at 96 DPI gives (81312+1270)/2540 = 32.
    return int((qint64(himetric) * dotsPerInch + 1270) / 2540);
}

StdPicture StdPicture::fromHandle(qintptr handle, int type, bool own)
{
    auto state = std::make_shared<State>();
    state->handle = handle;
    state->type = type;
    if (type == PICTYPE_BITMAP) {
        BITMAP bm;
        if (GetObjectType(handle) != OBJ_BITMAP || !GetObject(handle, sizeof bm, &bm))
            return {};
        state->pixelWidth = bm.bmWidth;
        state->pixelHeight = bm.bmHeight;
    } else if (type == PICTYPE_ICON) {
        ICONINFO info;
        if (!GetIconInfo(handle, &info))
            return {};
        BITMAP bm;
        // An icon without a colour bitmap keeps its AND and XOR masks stacked in one bitmap twice
        // as tall, so the height is halved.
        const bool colored = info.hbmColor && GetObject(info.hbmColor, sizeof bm, &bm);
        if (!colored) {
            GetObject(info.hbmMask, sizeof bm, &bm);
            bm.bmHeight /= 2;
        }
        state->pixelWidth = bm.bmWidth;
        state->pixelHeight = bm.bmHeight;
        // GetIconInfo hands out bitmaps that the caller must delete, whatever happens to the icon.
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    } else if (type != PICTYPE_NONE) {
        return {};
    }
    // An empty picture never owns anything, so the destructor has nothing to free.
    state->own = own && type != PICTYPE_NONE;
    state->himetricWidth = pixelsToHimetric(state->pixelWidth, screenDpi(true));
    state->himetricHeight = pixelsToHimetric(state->pixelHeight, screenDpi(false));
    StdPicture picture;
    picture.m_state = std::move(state);
    return picture;
}

int StdPicture::Type() const { return m_state ? m_state->type : PICTYPE_NONE; }
qintptr StdPicture::Handle() const { return m_state ? m_state->handle : 0; }
qint32 StdPicture::Width() const { return m_state ? m_state->himetricWidth : 0; }
qint32 StdPicture::Height() const { return m_state ? m_state->himetricHeight : 0; }

bool StdPicture::Render(qintptr dc, int x, int y, int cx, int cy, qint32 xSrc, qint32 ySrc, qint32 cxSrc,
                        qint32 cySrc) const
{
    DcObject* target = HandleTable::get<DcObject>(dc);
    if (!m_state || !target)
        return false;
    if (m_state->type == PICTYPE_ICON)
        return DrawIconEx(dc, x, y, m_state->handle, cx, cy, 0, 0, DI_NORMAL);
    const BitmapObject* bitmap = bitmapObject(m_state->handle);
    if (m_state->type != PICTYPE_BITMAP || !bitmap)
        return false;
    const State& s = *m_state;
    const int left = scaled(xSrc, s.pixelWidth, s.himetricWidth);
    const int right = scaled(qint64(xSrc) + cxSrc, s.pixelWidth, s.himetricWidth);
    // HIMETRIC y counts up from the bottom. With 32 px and 847 units, ySrc 847 and cySrc -847 give
    // top 0 and bottom 32, which draws upright. ySrc 0 and cySrc 847 give top 32 and bottom 0,
    // which draws mirrored from row 31.
    const int top = scaled(qint64(s.himetricHeight) - ySrc, s.pixelHeight, s.himetricHeight);
    const int bottom = scaled(qint64(s.himetricHeight) - ySrc - cySrc, s.pixelHeight, s.himetricHeight);
    // a reversed source edge pair mirrors; the engine counts it from the far pixel
    const int sx = right >= left ? left : left - 1;
    const int sy = bottom >= top ? top : top - 1;
    return rasterOperation(*target, RasterSource{bitmap->surface.get(), 0xFFFFFF}, x, y, cx, cy, sx, sy,
                           right - left, bottom - top, SRCCOPY);
}

} // namespace zw
