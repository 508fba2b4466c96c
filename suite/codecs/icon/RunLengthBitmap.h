#pragma once

#include <QtGlobal>

class DecodeTarget;

// RLE4 and RLE8 bitmaps, decoded here rather than by the platform's picture
// loader so that pixels no run reaches are colour index 0 every time.
class RunLengthBitmap {
public:
    // `file` starts at "BM"; `fileBytes` is what may be read. False when the
    // data is not RLE4/RLE8 or the image cannot be made.
    static bool Load(const uchar* file, qint64 fileBytes, DecodeTarget& target);
};
