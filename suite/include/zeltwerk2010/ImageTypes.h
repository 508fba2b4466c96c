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

// PNG properties written by the PNG encoder (bit values).
enum ePngProperties {
    pngProp_ClearProps = -1,
    pngProp_Title = 1,
    pngProp_Author = 2,
    pngProp_Description = 4,
    pngProp_Copyright = 8,
    pngProp_CreationTime = 16,
    pngProp_Software = 32,
    pngProp_Disclaimer = 64,
    pngProp_Warning = 128,
    pngProp_Source = 256,
    pngProp_Comment = 512,
    pngProp_Miscellaneous = 1024,
    pngProp_DateTimeModified = 2048,
    pngProp_DefaultBkgColor = 4096,
    pngProp_FilterMethod = 8192,
};
Q_ENUM_NS(ePngProperties)

// Row filters of the PNG encoder.
enum eFilterMethods {
    filterDefault = 0,
    filterNone = 1,
    filterAdjLeft = 2,
    filterAdjTop = 3,
    filterAdjAvg = 4,
    filterPaeth = 5,
    filterAdaptive = 6,
};
Q_ENUM_NS(eFilterMethods)

} // namespace zw
