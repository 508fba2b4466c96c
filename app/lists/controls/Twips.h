#pragma once
// Window layouts are given in twips: 15 twips make one pixel at 96 dpi.
#include <QRect>
#include <QSize>

constexpr int TwipsPerPixel = 15;
constexpr int twips(int value) { return value / TwipsPerPixel; }
constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
constexpr QSize twipsSize(int width, int height) { return QSize(twips(width), twips(height)); }
