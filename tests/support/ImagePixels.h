#pragma once
// The pixels of an image object as bytes (B, G, R, A), (x, y) with y counted
// from the top, for tests that set or check single pixels.
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <algorithm>
#include <array>

inline uchar* pixelAt(clsImageMMX& image, int x, int y)
{
    return clsImageMMXPrivate::get(image).bits + (qint64(image.Height() - 1 - y) * image.Width() + x) * 4;
}

inline std::array<uchar, 4> pixelBytes(clsImageMMX& image, int x, int y)
{
    const uchar* p = pixelAt(image, x, y);
    return {p[0], p[1], p[2], p[3]};
}

inline void putPixel(clsImageMMX& image, int x, int y, std::array<uchar, 4> bgra)
{
    std::copy(bgra.begin(), bgra.end(), pixelAt(image, x, y));
}
