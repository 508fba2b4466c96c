#pragma once

#include "platform/gdi/Gdi.h"

#include <QImage>

// A memory DC over a 32-bit top-down DIB section, every pixel set to one
// background colour first, so pixels a method must not touch can be checked.
class TestDc {
public:
    static constexpr zw::gdi::COLORREF Background = 0x123456;

    TestDc(int width, int height, int bitCount = 32, bool topDown = true) : m_width(width), m_height(height)
    {
        namespace gdi = zw::gdi;
        gdi::BITMAPINFO info;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = topDown ? -height : height;
        info.bmiHeader.biBitCount = quint16(bitCount);
        m_dc = gdi::CreateCompatibleDC(0);
        void* bits = nullptr;
        m_bitmap = gdi::CreateDIBSection(m_dc, &info, gdi::DIB_RGB_COLORS, &bits);
        m_previous = gdi::SelectObject(m_dc, m_bitmap);
        const gdi::HBRUSH brush = gdi::CreateSolidBrush(Background);
        const gdi::RECT all{0, 0, width, height};
        gdi::FillRect(m_dc, &all, brush);
        gdi::DeleteObject(brush);
    }
    ~TestDc()
    {
        zw::gdi::SelectObject(m_dc, m_previous);
        zw::gdi::DeleteDC(m_dc);
        zw::gdi::DeleteObject(m_bitmap);
    }
    TestDc(const TestDc&) = delete;
    TestDc& operator=(const TestDc&) = delete;

    qintptr dc() const { return m_dc; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    zw::gdi::COLORREF pixel(int x, int y) const { return zw::gdi::GetPixel(m_dc, x, y); }
    // The pixels as 32-bit rows, for comparing two surfaces.
    QImage image() const { return zw::gdi::ImageFromBitmap(m_bitmap); }

private:
    int m_width, m_height;
    qintptr m_dc = 0;
    qintptr m_bitmap = 0;
    qintptr m_previous = 0;
};
