#pragma once

#include <QtGlobal>

// Numbers of the BMP file format that the bitmap decoder reads itself.
namespace BmpFormat {

constexpr qint64 FileHeaderBytes = 14;
constexpr qint64 PixelOffsetField = 10;
constexpr qint64 HeaderSizeField = 14;
constexpr qint64 WidthField = 18;
constexpr qint64 HeightField = 22;
constexpr qint64 PlanesField = 26;
constexpr qint64 BitCountField = 28;
constexpr qint64 CompressionField = 30;
constexpr qint64 ColoursUsedField = 46;
// Colour masks: inside V2 and later headers, or right after a 40-byte one.
constexpr qint64 MasksOffset = 54;
constexpr qint64 CoreHeaderBytes = 12;
constexpr qint64 InfoHeaderBytes = 40;
constexpr qint64 V4HeaderBytes = 108;
constexpr qint64 V5HeaderBytes = 124;
// The core header's planes and bit count follow its 16-bit width and height.
constexpr qint64 CorePlanesField = 22;
constexpr qint64 CoreBitCountField = 24;
// A header of this size or more holds an alpha mask after the colour masks.
constexpr qint64 HeaderWithAlphaMask = 56;
constexpr qint64 PaletteEntryBytes = 4;
constexpr qint64 CorePaletteEntryBytes = 3;
constexpr qint64 MaxPaletteEntries = 256;

enum Compression : quint32 {
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitfields = 3,
    BiAlphaBitfields = 6,
};

// Escape codes after a zero count in RLE data.
enum RleEscape : uchar {
    RleEndOfLine = 0,
    RleEndOfBitmap = 1,
    RleDelta = 2,
};

} // namespace BmpFormat
