/*
 * Helpers for the render and save tests: they write BGRA bytes into clsImageMMX buffers through
 * pixelAt, switch an object to its own pipeline, and give Render a 24-bit bitmap that the tests
 * can read back. Dib24 owns its bitmap and memory DC for its whole lifetime and cannot be copied,
 * so each target belongs to one test scope and is released when that scope ends.
 */
#pragma once

#include "../../../support/ImagePixels.h"
#include "image/object/clsImageMMXPrivate.h"
#include "platform/gdi/Gdi.h"

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <array>
#include <random>

namespace rendertest {

// The four bytes are copied to every pixel unchanged; nothing here premultiplies.
inline void fill(clsImageMMX& image, std::array<uchar, 4> bgra)
{
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            std::copy(bgra.begin(), bgra.end(), pixelAt(image, x, y));
}

// An opaque picture of one colour, as a bitmap loads.
inline void opaque(clsImageMMX& image, int width, int height, std::array<uchar, 4> bgra)
{
    image.InitializeDIB(width, height);
    fill(image, bgra);
    image.setAlpha(false);
    // Setting imgBitmap makes the object report the type a loaded bitmap would have, not the
    // imgNone that InitializeDIB leaves.
    clsImageMMXPrivate::get(image).SetImageType(zw::imgBitmap);
}

// Random premultiplied pixels; about a quarter transparent, a quarter opaque.
inline void fillRandom(clsImageMMX& image, std::mt19937& random)
{
    // kind 0 gives transparent, 1 gives opaque, and 2 or 3 give a random alpha, so about half the
    // pixels are partly transparent.
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            uchar* p = pixelAt(image, x, y);
            const int k = kind(random);
            const int a = k == 0 ? 0 : k == 1 ? 255 : byte(random);
            for (int b = 0; b < 3; ++b)
                p[b] = uchar(a ? byte(random) * a / 255 : 0);
            p[3] = uchar(a);
        }
}

// An image object that draws with its own pipeline only (no AlphaBlend, no bridge).
inline void useOwnPipeline(clsImageMMX& image, bool smooth)
{
    image.setIsGDIplusEnabled(false);
    image.setIsAlphaBlendFriendly(false);
    image.setHighQualityInterpolation(smooth);
}

// A memory DC holding a 24-bit bottom-up DIB section, freed on destruction.
class Dib24 {
public:
    Dib24(int width, int height) : m_width(width), m_height(height)
    {
        using namespace zw::gdi;
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        // A positive height makes the section bottom-up, which at() undoes by flipping y.
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
        m_bits = static_cast<uchar*>(bits);
        m_dc = CreateCompatibleDC(0);
        // The DC's previous object is kept so the destructor can select it back before deleting
        // the DC and the bitmap.
        m_previous = SelectObject(m_dc, m_bitmap);
    }
    ~Dib24()
    {
        zw::gdi::SelectObject(m_dc, m_previous);
        zw::gdi::DeleteDC(m_dc);
        zw::gdi::DeleteObject(m_bitmap);
    }
    Dib24(const Dib24&) = delete;
    Dib24& operator=(const Dib24&) = delete;

    qintptr dc() const { return m_dc; }
    // Rows are padded to whole 4-byte words: width 7 needs 21 bytes and gets 24.
    int stride() const { return (m_width * 3 + 3) & ~3; }
    // Row y is stored m_height - 1 - y rows from the start; the 64-bit product keeps large offsets
    // from overflowing int.
    uchar* at(int x, int y) const { return m_bits + qint64(m_height - 1 - y) * stride() + x * 3; }
    std::array<uchar, 3> bgr(int x, int y) const
    {
        const uchar* p = at(x, y);
        return {p[0], p[1], p[2]};
    }
    void fill(uchar b, uchar g, uchar r)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                uchar* p = at(x, y);
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
    }

private:
    int m_width;
    int m_height;
    qintptr m_bitmap = 0;
    qintptr m_dc = 0;
    qintptr m_previous = 0;
    uchar* m_bits = nullptr;
};

} // namespace rendertest
