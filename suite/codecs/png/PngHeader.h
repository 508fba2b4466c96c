#pragma once

#include "codecs/png/PngFormat.h"

#include <QtGlobal>

namespace png {

// The fields of an IHDR chunk that the decoders use.
struct Header {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    ColorType colorType = kGrey;
    bool interlaced = false;
};

// Why a header is refused.
enum class HeaderRefusal {
    None,
    ShortChunk,          // fewer than 13 bytes
    EmptyImage,          // width or height 0
    SizeOutOfRange,      // width or height beyond a signed 32-bit value
    UnknownCompression,  // compression method other than 0
    UnknownFilterMethod, // filter method other than 0
    UnknownBitDepth,     // not 1, 2, 4, 8 or 16
    UnknownColorType,    // not 0, 2, 3, 4 or 6
    UnknownInterlace,    // interlace method other than 0 or 1
    TooManyPixels,       // width × 32 × height beyond a signed 32-bit value
    UnsupportedPairing,  // bit depth not defined for the colour type
};

// Reads an IHDR payload of `length` bytes into `header`, which is set only
// when the result is HeaderRefusal::None.
HeaderRefusal readHeader(const uchar* data, quint32 length, Header& header);

} // namespace png
