// The utility object's dots, lines and rectangles.
#include <zeltwerk2010/IXP.h>

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

namespace gdi = zw::gdi;
using gdi::COLORREF;

// Pen drawing that leaves the DC as it found it.
void penLine(qintptr dc, int x, int y, int x1, int y1, qint32 colour, qint32 width, int style)
{
    // A pen is created for each call and deleted once the previous object is back in the DC.
    const gdi::HPEN pen = gdi::CreatePen(style, width, COLORREF(colour));
    const gdi::HGDIOBJ previous = gdi::SelectObject(dc, pen);
    gdi::MoveToEx(dc, x, y, nullptr);
    gdi::LineTo(dc, x1, y1);
    // The previous object is selected back before the pen is deleted, so the DC never holds a
    // deleted pen.
    if (previous)
        gdi::SelectObject(dc, previous);
    gdi::DeleteObject(pen);
}

// Rounds half to even, as the platform's conversion to an integer does; held to the integer range.
int roundedCoordinate(float value)
{
    // NaN gives 0.
    if (std::isnan(value))
        return 0;
    constexpr double Lowest = std::numeric_limits<int>::min();
    constexpr double Highest = std::numeric_limits<int>::max();
    // Clamping before the conversion keeps out-of-range values defined; nearbyint gives 2 for 2.5
    // and 4 for 3.5.
    return int(std::nearbyint(std::clamp(double(value), Lowest, Highest)));
}

} // namespace

void IXP::DrawADot(qintptr destDC, qint32 X, qint32 Y, qint32 oColor)
{
    gdi::SetPixelV(destDC, X, Y, COLORREF(oColor));
}

void IXP::DrawALine(qintptr destDC, float X, float Y, float x1, float y1, qint32 oColor, qint32 IWidth)
{
    penLine(destDC, roundedCoordinate(X), roundedCoordinate(Y), roundedCoordinate(x1), roundedCoordinate(y1), oColor,
            IWidth, gdi::PS_SOLID);
}

void IXP::DrawXLine(qintptr destDC, qint32 X, qint32 Y, qint32 x1, qint32 y1, qint32 oColor, qint32 IWidth)
{
    penLine(destDC, X, Y, x1, y1, oColor, IWidth, gdi::PS_SOLID);
}

void IXP::DrawZLine(qintptr destDC, qint32 X, qint32 Y, qint32 x1, qint32 y1, qint32 oColor, qint32 IWidth)
{
    penLine(destDC, X, Y, x1, y1, oColor, IWidth, gdi::PS_DOT);
}

void IXP::DrawRectangle(qintptr dstDC, qint32 X, qint32 Y, qint32 Width, qint32 Height, qint32 Color,
                        bool OnlyBorder)
{
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(COLORREF(Color));
    // The right and bottom edges are summed in 64 bits, then narrowed to 32.
    const gdi::RECT area{X, Y, qint32(qint64(X) + Width), qint32(qint64(Y) + Height)};
    if (OnlyBorder)
        gdi::FrameRect(dstDC, &area, brush);
    else
        gdi::FillRect(dstDC, &area, brush);
    // The brush is created and deleted within each call.
    gdi::DeleteObject(brush);
}
