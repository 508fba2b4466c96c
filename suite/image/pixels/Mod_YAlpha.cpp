// The alpha classification of Mod_Y: pixel arithmetic only, so that the
// readers that decode without the drawing half share it.
#include "image/pixels/Mod_YAlpha.h"

#include <zeltwerk2010/ImageTypes.h>

namespace Mod_Y {

namespace {

// Premultiplied until a pixel contradicts it; Straight once a transparent pixel still has colour;
// Broken when the data fits neither.
enum class AlphaState { Premultiplied, Straight, Broken };

void makeOpaque(uchar* pixels, qint64 pixelCount)
{
    for (qint64 i = 0; i < pixelCount; ++i)
        pixels[i * 4 + 3] = 255;
}

void premultiply(uchar* pixels, qint64 pixelCount)
{
    for (qint64 i = 0; i < pixelCount; ++i) {
        uchar* p = pixels + i * 4;
        const unsigned a = p[3];
        if (a == 0) {
            p[0] = p[1] = p[2] = 0;
        } else if (a != 255) {
            // Integer division truncates: channel 200 at alpha 128 becomes 100.
            p[0] = uchar(p[0] * a / 255);
            p[1] = uchar(p[1] * a / 255);
            p[2] = uchar(p[2] * a / 255);
        }
    }
}

} // namespace

bool ClassifyAlpha(uchar* pixels, qint64 pixelCount, bool apply, int& imageType)
{
    // imgError on entry skips the scan and treats the data as opaque.
    bool opaque = imageType == zw::imgError;
    AlphaState state = AlphaState::Premultiplied;
    if (!opaque) {
        qint64 zeroAlpha = 0;
        qint64 fullAlpha = 0;
        for (qint64 i = 0; i < pixelCount && state != AlphaState::Broken; ++i) {
            const uchar* p = pixels + i * 4;
            const uchar a = p[3];
            if (a == 0) {
                ++zeroAlpha;
                // A transparent pixel with colour cannot be premultiplied data.
                if (state == AlphaState::Premultiplied && (p[0] | p[1] | p[2]))
                    state = AlphaState::Straight;
            } else if (a == 255) {
                // Once data looks straight, an opaque pixel ends the scan as Broken.
                if (state == AlphaState::Straight)
                    state = AlphaState::Broken;
                else
                    ++fullAlpha;
            } else if (state == AlphaState::Straight || a < p[0] || a < p[1] || a < p[2]) {
                state = AlphaState::Broken;
            }
        }
        // All alpha 0 or all 255 counts as opaque, so an all-transparent image is made fully
        // opaque when apply is set.
        opaque = zeroAlpha == pixelCount || fullAlpha == pixelCount;
    }
    if (opaque) {
        imageType = zw::imgBitmap;
        if (apply)
            makeOpaque(pixels, pixelCount);
        return false;
    }
    if (state == AlphaState::Premultiplied) {
        imageType = zw::imgBmpPARGB;
        return true;
    }
    // Broken data is handled like straight data and premultiplied.
    imageType = zw::imgBmpARGB;
    if (apply)
        premultiply(pixels, pixelCount);
    return true;
}

} // namespace Mod_Y
