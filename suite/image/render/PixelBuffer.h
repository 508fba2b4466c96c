#pragma once

#include <QtGlobal>

#include <vector>

// A working buffer in the image object's layout: 32-bit premultiplied
// B, G, R, A, rows bottom-up, stride width * 4, sized exactly to its picture.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<uchar> bytes;

    // Zero-filled; false (and left empty) when the size is not positive or too large.
    bool allocate(int w, int h);
    uchar* bits() { return bytes.data(); }
    const uchar* bits() const { return bytes.data(); }
    bool empty() const { return bytes.empty(); }
};

// A read-only look at a 32-bit bottom-up picture (an image object or a buffer).
struct PixelView {
    const uchar* bits = nullptr;
    int width = 0;
    int height = 0;

    static PixelView of(const PixelBuffer& buffer) { return {buffer.bits(), buffer.width, buffer.height}; }
    // Pixel (x, y), y counted from the top.
    const uchar* at(int x, int y) const { return bits + (qint64(height - 1 - y) * width + x) * 4; }
    const uchar* memoryRow(int row) const { return bits + qint64(row) * width * 4; }
};

// A rectangle of a picture; y counted from the top.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static PixelRect whole(const PixelView& view) { return {0, 0, view.width, view.height}; }
    static PixelRect whole(const PixelBuffer& buffer) { return {0, 0, buffer.width, buffer.height}; }
};
