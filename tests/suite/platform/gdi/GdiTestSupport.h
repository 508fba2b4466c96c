/*
 * Shared fixtures for the GDI tests. Canvas puts a DIB section into its own memory DC, so a test
 * can draw through the DC and then read the raw bytes directly. quad builds palette entries from
 * R, G, B. fill paints a whole DC with a temporary solid brush. Copying a Canvas is forbidden
 * because its destructor selects the old bitmap back, then deletes the DC, then deletes the
 * bitmap.
 */
#pragma once

#include "platform/gdi/Gdi.h"

#include <vector>

namespace gditest {

using namespace zw::gdi;

// A DIB section selected into its own memory DC, released on destruction.
struct Canvas {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ previous = 0;
    quint8* bits = nullptr;
    int stride = 0;
    int height = 0;

    Canvas(int width, int height, int bitCount, bool topDown = true, const std::vector<RGBQUAD>& colors = {})
        : height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so row(0) is the top scan line; a bottom-up
        // canvas has row(0) at the bottom.
        info.bmiHeader.biHeight = topDown ? -height : height;
        info.bmiHeader.biBitCount = quint16(bitCount);
        for (size_t i = 0; i < colors.size(); ++i)
            info.bmiColors[i] = colors[i];
        void* memory = nullptr;
        bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &memory, 0, 0);
        bits = static_cast<quint8*>(memory);
        // Rows are padded to whole 32-bit words: a 3-pixel 24-bit row needs 72 bits, and (72 + 31)
        // / 32 * 4 gives 12 bytes.
        stride = (width * bitCount + 31) / 32 * 4;
        dc = CreateCompatibleDC(0);
        // previous is kept so the destructor can select it back before the DC and the bitmap are
        // deleted.
        previous = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Row y counted in memory order.
    quint8* row(int y) const { return bits + y * stride; }
    // Reads four bytes little-endian, so the value comes out as 0xAARRGGBB: RGB(1,2,3) stored as
    // B,G,R reads as 0x00010203.
    quint32 pixel32(int x, int y) const
    {
        const quint8* p = row(y) + 4 * x;
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    // The inverse of pixel32: it writes the low byte first, so 0xFF0000FF becomes blue 255 and
    // alpha 255.
    void setPixel32(int x, int y, quint32 value) const
    {
        quint8* p = row(y) + 4 * x;
        for (int i = 0; i < 4; ++i)
            p[i] = quint8(value >> (8 * i));
    }
};

} // namespace gditest

namespace gditest {

// RGBQUAD stores blue first, so the arguments are reordered, and the reserved byte is 0.
inline RGBQUAD quad(int r, int g, int b) { return RGBQUAD{quint8(b), quint8(g), quint8(r), 0}; }

// Fills a whole DC with one colour.
inline void fill(HDC dc, int width, int height, COLORREF color)
{
    const HBRUSH brush = CreateSolidBrush(color);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

} // namespace gditest
