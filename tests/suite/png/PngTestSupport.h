#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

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

// Decodes with the library's own decoder, zlib on or off.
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

// Chunks of a PNG file in order: type and data.
struct Chunk {
    QByteArray type;
    QByteArray data;
};
std::vector<Chunk> chunksOf(const QByteArray& png);

} // namespace pngtest
