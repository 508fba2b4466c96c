#pragma once

#include "image/object/PremultipliedAlpha.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What premultiplied B, G, R, A pixels become after a trip through straight
// alpha (c × 255 \ a, then c × a \ 255), as when written to PNG and read
// back: opaque and clear pixels stay, half-transparent colours may lose a step.
inline std::vector<uint8_t> throughStraightAlpha(std::vector<uint8_t> pixels)
{
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a != 0 && a != 255)
            for (size_t c = 0; c < 3; ++c)
                pixels[i + c] = zw::premultiplied(zw::unpremultiplied(pixels[i + c], a), a);
    }
    return pixels;
}
