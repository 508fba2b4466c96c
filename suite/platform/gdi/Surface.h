#pragma once

#include "platform/gdi/Gdi.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace zw::gdi {

// Pixel storage of a bitmap in the Windows byte layout. Pixel values are
// "raw": a colour-table index up to 8 bits, the 16-bit word, 0x00RRGGBB for
// 24 bits and 0xAARRGGBB for 32 bits (memory order B, G, R, A).
class Surface {
public:
    // Whether new storage is cleared to zero or left for the caller to fill.
    enum class Fill { Zeroed, Uncleared };

    // Owns storage, zeroed unless asked otherwise; `topDown` picks the row
    // order. Throws std::bad_alloc when the memory cannot be had.
    Surface(int width, int height, int bitCount, bool topDown, int rowAlignment = 4, Fill fill = Fill::Zeroed);
    // A view over memory owned by someone else (DIB bits passed to a call).
    Surface(int width, int height, int bitCount, bool topDown, uchar* bits);

    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // An owning copy with the same format and pixels; null when memory is short.
    std::unique_ptr<Surface> clone() const;

    static qint64 strideFor(int width, int bitCount, int alignment = 4);
    static bool validBitCount(int bitCount);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bitCount() const { return m_bitCount; }
    bool topDown() const { return m_topDown; }
    int stride() const { return m_stride; }
    uchar* bits() const { return m_bits; }
    qint64 byteSize() const { return qint64(m_stride) * m_height; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // Row y counted from the top of the picture.
    uchar* row(int y) const { return m_bits + qint64(m_topDown ? y : m_height - 1 - y) * m_stride; }

    quint32 pixel(int x, int y) const;
    void setPixel(int x, int y, quint32 raw);

    std::vector<RGBQUAD>& colors() { return m_colors; }
    const std::vector<RGBQUAD>& colors() const { return m_colors; }
    void setMasks(quint32 red, quint32 green, quint32 blue);
    const quint32* masks() const { return m_masks; }
    bool hasDefaultMasks() const;
    // Monochrome device bitmaps take their two colours from the DC on blits.
    bool monochromeDevice() const { return m_monochromeDevice; }
    void setMonochromeDevice(bool mono) { m_monochromeDevice = mono; }
    bool indexed() const { return m_bitCount <= 8; }
    bool sameFormat(const Surface& other) const;

    COLORREF colorOf(quint32 raw) const;
    quint32 rawOf(COLORREF color) const;
    quint32 rawMask() const;

private:
    // Memory from calloc or malloc: calloc's large blocks come from the
    // system already zeroed, so a big bitmap is not cleared twice.
    struct FreeDeleter {
        void operator()(uchar* p) const { std::free(p); }
    };
    using Storage = std::unique_ptr<uchar[], FreeDeleter>;
    static Storage newStorage(qint64 bytes, Fill fill);

    quint32 nearestIndex(COLORREF color) const;

    int m_width;
    int m_height;
    int m_bitCount;
    bool m_topDown;
    int m_stride;
    Storage m_storage;
    uchar* m_bits;
    std::vector<RGBQUAD> m_colors;
    quint32 m_masks[3] = {0, 0, 0};
    bool m_monochromeDevice = false;
};

// COLORREF (0x00BBGGRR) <-> 0x00RRGGBB
constexpr quint32 swapRedBlue(quint32 c)
{
    return (c & 0xFF00FF00u) | (c & 0xFF) << 16 | (c >> 16 & 0xFF);
}

// The standard colour tables Windows hands out for indexed formats.
std::vector<RGBQUAD> defaultColorTable(int bitCount);

} // namespace zw::gdi
