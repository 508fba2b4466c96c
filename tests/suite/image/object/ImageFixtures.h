#pragma once

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <array>

#include "image/object/clsImageMMXPrivate.h"

// The 4 bytes (B, G, R, A) of pixel (x, y), y counted from the top.
inline uchar* pixelAt(clsImageMMX& image, int x, int y)
{
    return clsImageMMXPrivate::get(image).bits + (qint64(image.Height() - 1 - y) * image.Width() + x) * 4;
}

inline void putPixel(clsImageMMX& image, int x, int y, std::array<uchar, 4> bgra)
{
    std::copy(bgra.begin(), bgra.end(), pixelAt(image, x, y));
}

inline std::array<uchar, 4> pixelBytes(clsImageMMX& image, int x, int y)
{
    const uchar* p = pixelAt(image, x, y);
    return {p[0], p[1], p[2], p[3]};
}

// A width x height image whose pixel (x, y) is opaque B = x, G = y, R = 10 * x + y.
inline void fillGradient(clsImageMMX& image, int width, int height)
{
    image.InitializeDIB(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            putPixel(image, x, y, {uchar(x), uchar(y), uchar(10 * x + y), 255});
    image.setAlpha(false);
}

// Makes the raster bridge count as absent while it lives, so the library's own
// decoders and scaler are the ones at work.
struct BridgeOff {
    BridgeOff() { zw::setBridgeDisabled(true); }
    ~BridgeOff() { zw::setBridgeDisabled(false); }
};
