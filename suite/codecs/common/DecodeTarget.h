#pragma once

#include <QtGlobal>

// Where a decoder puts a picture: width x height pixels of 32-bit
// premultiplied B, G, R, A, rows without padding, the bottom row first.
class DecodeTarget {
public:
    virtual ~DecodeTarget() = default;

    // Room for the pixels, not cleared; null when there is no memory for it.
    virtual uchar* allocate(int width, int height) = 0;
    // Drops the pixels of a decode that failed.
    virtual void release() = 0;
    // The pixels are complete: whether they carry alpha, and the file's type.
    virtual void finish(bool alpha, int imageType) = 0;
};
