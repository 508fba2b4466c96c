#pragma once

#include <zeltwerk2010/clsImageMMX.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "image/object/clsImageMMXPrivate.h"

class clsImageMMX;

namespace pngtest {

QByteArray readFile(const QString& path);
// Every .png of a pngsuite folder, full paths.
QStringList corpusFiles(const QString& folder);

// Reference pixels from libspng in the image object's layout: premultiplied
// B, G, R, A (c * a / 255), rows bottom-up. Empty when libspng refuses the data.
struct Reference {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};
Reference referenceDecode(const QByteArray& png);

// Decodes with the library's own decoder (the raster bridge switched off for
// the image), zlib on or off.
bool decodeStream(const QByteArray& png, clsImageMMX& image, bool withZlib);

// The image's pixels as a vector, for comparisons.
std::vector<uint8_t> pixelsOf(const clsImageMMX& image);

// Builds PNG files chunk by chunk for crafted cases.
class PngBuilder {
public:
    PngBuilder();
    PngBuilder& chunk(const char* type, const QByteArray& data);
    PngBuilder& chunkWithCrc(const char* type, const QByteArray& data, uint32_t crc);
    PngBuilder& header(int width, int height, int bitDepth, int colorType, int interlace = 0);
    // One IDAT of the zlib-compressed filtered rows.
    PngBuilder& imageData(const QByteArray& filteredRows);
    PngBuilder& end();
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

uint32_t crcOf(const char* type, const QByteArray& data);
QByteArray zlibCompress(const QByteArray& data);
QByteArray zlibUncompress(const QByteArray& data, size_t expectedSize);

// An image of the given size whose pixel (x, y), counted from the top, is
// color(x, y) as premultiplied B, G, R, A packed into one value.
template <typename ColorAt>
void fillImage(clsImageMMX& image, int width, int height, bool alpha, ColorAt color);

// Writes the bytes to a temporary file and runs pngcheck over it.
bool passesPngcheck(const QByteArray& png);

// Chunks of a PNG file in order: type and data.
struct Chunk {
    QByteArray type;
    QByteArray data;
};
std::vector<Chunk> chunksOf(const QByteArray& png);

template <typename ColorAt>
void fillImage(clsImageMMX& image, int width, int height, bool alpha, ColorAt color)
{
    image.InitializeDIB(width, height);
    image.setAlpha(alpha);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = color(x, y);
            uint8_t* p = clsImageMMXPrivate::get(image).bits + (size_t(height - 1 - y) * width + x) * 4;
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
            p[3] = uint8_t(c >> 24);
        }
}

} // namespace pngtest
