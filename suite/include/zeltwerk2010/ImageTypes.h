#pragma once

#include <zeltwerk2010/Export.h>

#include <QObject>

// Enumerations of the image classes, visible to late-bound clients through
// Qt's meta-object system.
namespace zw {
Q_NAMESPACE_EXPORT(ZW_EXPORT)

enum eImageFormat {
    imgError = -1,
    imgNone = 0,
    imgBitmap = 1,
    imgWMF = 2,
    imgIcon = 3,
    imgEMF = 4,
    imgCursor = 5,
    imgBmpARGB = 6,
    imgBmpPARGB = 7,
    imgIconARGB = 8,
    imgGIF = 9,
    imgPNG = 10,
    imgPNGicon = 11,
    imgCursorARGB = 12,
    imgCheckerBoard = 64,
    imgTGA = 128,
};
Q_ENUM_NS(eImageFormat)

} // namespace zw
