#pragma once

#include <zeltwerk2010/clsDIB.h>
#include <zeltwerk2010/clsGIF.h>

#include <cstdint>
#include <vector>

// The pixels of a 24-bit top-down clsDIB as 0xRRGGBB values, row by row from the top.
inline std::vector<uint32_t> dibPixels(const clsDIB& dib)
{
    std::vector<uint32_t> pixels;
    const auto* bits = reinterpret_cast<const uint8_t*>(dib.lpBits());
    if (!bits)
        return pixels;
    for (int y = 0; y < dib.Height(); ++y) {
        const uint8_t* row = bits + qsizetype(y) * dib.BytesPerScanLine();
        for (int x = 0; x < dib.Width(); ++x)
            pixels.push_back(uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3]);
    }
    return pixels;
}

// The composed picture of a clsGIF.
inline std::vector<uint32_t> compositePixels(const clsGIF& gif)
{
    return dibPixels(*gif.FrameObject());
}

// An OLE colour (red in the low byte) as 0xRRGGBB.
inline uint32_t rgbOf(qint32 oleColor)
{
    const auto value = uint32_t(oleColor);
    return (value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF);
}
