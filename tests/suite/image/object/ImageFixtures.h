#pragma once

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <array>

#include "../../../support/ImagePixels.h"
#include "image/object/clsImageMMXPrivate.h"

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
