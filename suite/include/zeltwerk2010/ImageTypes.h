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

// How ScaleImage fits an image into a box.
enum eScaleOptions {
    ScaleToSize = 0,
    scaleDownAsNeeded = 1,
    ScaleStretch = 2,
};
Q_ENUM_NS(eScaleOptions)

// Sides TrimImage removes transparent margins from (a bit set; 0 means all four).
enum eTrimOptions {
    trimAll = 0,
    trimLeft = 1,
    trimTop = 2,
    trimRight = 4,
    trimBottom = 8,
};
Q_ENUM_NS(eTrimOptions)

// Weights of the grey-scale conversion; any other value uses gsclNTSCPAL.
enum eGrayScaleFormulas {
    gsclNone = -1,
    gsclNTSCPAL = 0,
    gsclCCIR709 = 1,
    gsclSimpleAvg = 2,
    gsclRedMask = 3,
    gsclGreenMask = 4,
    gsclBlueMask = 5,
    gsclRedGreenMask = 6,
    gsclBlueGreenMask = 7,
};
Q_ENUM_NS(eGrayScaleFormulas)

// Shapes of the region CreateRegion builds from the alpha channel.
enum eRegionStyles {
    regionBounds = 0,
    regionEnclosed = 1,
    regionShaped = 2,
};
Q_ENUM_NS(eRegionStyles)

// Text alignment of DrawText_stdFont and DrawText_hFont (the DC's setting).
enum eTextAlignment {
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_RTLREADING = 256,
};
Q_ENUM_NS(eTextAlignment)

// Colour counts SourceIconSizes reports for deep entries.
enum eConstants {
    HIGH_COLOR = 16776960,
    TRUE_COLOR = -16777216,
    TRUE_COLOR_ALPHA = -1,
};
Q_ENUM_NS(eConstants)

} // namespace zw
