// Encodes an image built from the input and checks that decoding gives it back.
#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "codecs/png/clsPNGparser.h"
#include "../tests/support/StraightAlpha.h"
#include "image/object/clsImageMMXPrivate.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Input layout: width, height, flags (bit 0 alpha, bits 1-3 filter, bits 4-7
// colour count limit), then pixel bytes B, G, R, A repeated over the image.
constexpr size_t kHeaderBytes = 3;

void fillPixels(clsImageMMX& image, const uint8_t* pixels, size_t count, unsigned colorLimit)
{
    uint8_t* bits = clsImageMMXPrivate::get(image).bits;
    const size_t total = size_t(image.Width()) * image.Height();
    for (size_t i = 0; i < total; ++i) {
        size_t source = i % count;
        if (colorLimit)
            source = (pixels[source * 4] % colorLimit) % count; // few distinct colours
        uint8_t* p = bits + i * 4;
        std::memcpy(p, pixels + source * 4, 4);
        if (!image.Alpha())
            p[3] = 255;
        for (int c = 0; c < 3; ++c)
            if (p[c] > p[3])
                p[c] = p[3]; // keep the premultiplied form valid
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes + 4)
        return 0;
    zw::setZlibDisabled(false);
    const int width = 1 + data[0] % 48;
    const int height = 1 + data[1] % 48;
    const uint8_t flags = data[2];
    clsImageMMX image;
    image.setIsGDIplusEnabled(false); // the own encoder and decoder, not the raster bridge
    image.InitializeDIB(width, height);
    image.setAlpha(flags & 1);
    fillPixels(image, data + kHeaderBytes, (size - kHeaderBytes) / 4, flags >> 4);
    image.PngPropertySet(zw::pngProp_FilterMethod, (flags >> 1) & 7);

    QByteArray png;
    if (!image.SaveToStream_PNG(png))
        std::abort();
    const std::vector<uint8_t> expected = throughStraightAlpha(std::vector<uint8_t>(
        clsImageMMXPrivate::get(image).bits, clsImageMMXPrivate::get(image).bits + size_t(width) * height * 4));
    for (const bool withZlib : {true, false}) {
        zw::setZlibDisabled(!withZlib);
        clsImageMMX back;
        back.setIsGDIplusEnabled(false);
        clsPNGparser parser;
        if (!parser.LoadStream(png, back, 0, png.size(), 0) || back.Width() != width || back.Height() != height
            || std::memcmp(clsImageMMXPrivate::get(back).bits, expected.data(), expected.size()) != 0)
            std::abort();
    }
    zw::setZlibDisabled(false);
    return 0;
}
