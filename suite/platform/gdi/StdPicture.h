#pragma once

#include "platform/gdi/Gdi.h"

#include <memory>

namespace zw::gdi {

// The standard picture: a bitmap or icon handle with its size in HIMETRIC
// units (0.01 mm), drawn with render(). Copies share the handle; an owning
// picture deletes it when the last copy goes.
class StdPicture {
public:
    enum Type { PICTYPE_NONE = 0, PICTYPE_BITMAP = 1, PICTYPE_METAFILE = 2, PICTYPE_ICON = 3, PICTYPE_ENHMETAFILE = 4 };

    StdPicture() = default;
    // A picture over a bitmap or icon handle; a null picture when the
    // handle is not of that type.
    static StdPicture fromHandle(Handle handle, int type, bool own = true);

    bool isNull() const { return !m_state; }
    int type() const;
    Handle handle() const;
    HPALETTE hPal() const { return 0; }
    qint32 width() const;  // HIMETRIC
    qint32 height() const; // HIMETRIC

    // Draws the source rectangle, given in HIMETRIC with y counted upward
    // from the bottom edge (so ySrc = height(), cySrc = -height() is upright),
    // into (x, y, cx, cy) of the DC.
    bool render(HDC dc, int x, int y, int cx, int cy, qint32 xSrc, qint32 ySrc, qint32 cxSrc, qint32 cySrc,
                const RECT* bounds = nullptr) const;

    static qint32 pixelsToHimetric(int pixels, int dotsPerInch);
    static int himetricToPixels(qint32 himetric, int dotsPerInch);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace zw::gdi
