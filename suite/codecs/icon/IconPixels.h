#pragma once

#include <QtGlobal>

// Pixel work shared by the icon decoder's file entries and icon handles.
// Pixels are B, G, R, A rows, bottom-up, width * 4 bytes each.
namespace IconPixels {

struct Palette {
    const uchar* entries = nullptr; // B, G, R, reserved
    int count = 0;
};

bool isSupportedBitCount(int bitCount);

// One DIB row of 1, 4, 8, 16 (5-5-5), 24 or 32 bits as B, G, R, 0 pixels,
// the way a 32-bit read-back of a device bitmap holds them.
void expandRow(const uchar* src, int width, int bitCount, const Palette& palette, uchar* out);

// 32-bit colour rows with straight alpha, premultiplied into the pixels.
void premultipliedRows(uchar* pixels, const uchar* colorBits, int width, int height, qint64 rowBytes);

// Set mask bits clear their pixel; the rest become opaque. Returns whether any bit was set.
bool applyMask(uchar* pixels, const uchar* maskBits, int width, int height, qint64 rowBytes);

} // namespace IconPixels
