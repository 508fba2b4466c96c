#pragma once

#include <zeltwerk2010/Export.h>

#include <QMetaType>
#include <QObject>

#include <memory>

namespace zw {

// The standard picture: a bitmap or icon handle with its size in HIMETRIC
// units (0.01 mm), drawn with Render. Copies share the handle; an owning
// picture deletes it when the last copy goes.
class ZW_EXPORT StdPicture {
    Q_GADGET
    Q_PROPERTY(int Type READ Type)
    Q_PROPERTY(qintptr Handle READ Handle)
    Q_PROPERTY(qintptr hPal READ hPal)
    Q_PROPERTY(qint32 Width READ Width)
    Q_PROPERTY(qint32 Height READ Height)

public:
    enum PictureType { PICTYPE_NONE = 0, PICTYPE_BITMAP = 1, PICTYPE_METAFILE = 2, PICTYPE_ICON = 3, PICTYPE_ENHMETAFILE = 4 };
    Q_ENUM(PictureType)

    StdPicture() = default;
    // A picture over a bitmap or icon handle of this library; a null picture
    // when the handle is not of that type.
    static StdPicture fromHandle(qintptr handle, int type, bool own = true);

    bool isNull() const { return !m_state; }
    int Type() const;
    qintptr Handle() const;
    qintptr hPal() const { return 0; }
    qint32 Width() const;  // HIMETRIC
    qint32 Height() const; // HIMETRIC

    // Draws the source rectangle, given in HIMETRIC with y counted upward
    // from the bottom edge (so ySrc = Height, cySrc = -Height is upright),
    // into (x, y, cx, cy) of the device context.
    Q_INVOKABLE bool Render(qintptr hdc, int x, int y, int cx, int cy, qint32 xSrc, qint32 ySrc, qint32 cxSrc,
                            qint32 cySrc) const;

    static qint32 pixelsToHimetric(int pixels, int dotsPerInch);
    static int himetricToPixels(qint32 himetric, int dotsPerInch);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace zw

Q_DECLARE_METATYPE(zw::StdPicture)
