#include "QuickPngInfo.h"

#include "codecs/common/DecodeTarget.h"
#include "codecs/png/PngChunkReader.h"
#include "codecs/png/PngDecoder.h"
#include "codecs/png/PngFormat.h"
#include "codecs/png/PngHeader.h"
#include "image/pixels/Mod_YAlpha.h"

#include <zeltwerk2010/ImageTypes.h>

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

// The image object reads no smaller file.
constexpr qint64 MinimumFileBytes = 57;
// Start-up weighs only with small files; larger ones go to the image object.
constexpr qint64 MaximumFileBytes = qint64(1) << 20;
constexpr qint64 MaximumPixels = qint64(4) << 20;
// The bridge rounds 16-bit samples to 8 bits its own way.
constexpr int MaximumBitDepth = 8;
constexpr int HeaderBytes = 13;
constexpr int ChunkOverhead = 12;  // length, type, CRC
constexpr int MaximumPaletteEntries = 256;
constexpr quint32 MaximumChunkLength = 0x7FFFFFFFu;
constexpr quint32 LowerCaseBit = 0x20;
constexpr int GreyKeyBytes = 2;
constexpr int ColourKeyBytes = 6;

struct Chunk {
    quint32 type;
    const uchar* data;
    quint32 length;
};

bool isLetter(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isCritical(quint32 type)
{
    return !((type >> 24) & LowerCaseBit);
}

// The chunks of the file in order, each with its CRC right and nothing after
// IEND; none when the file is not laid out so.
std::optional<std::vector<Chunk>> chunksOf(const QByteArray& file)
{
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const qint64 size = file.size();
    if (!png::hasSignature(bytes, size))
        return std::nullopt;
    std::vector<Chunk> chunks;
    qint64 position = qint64(png::kSignature.size());
    while (position < size) {
        if (size - position < ChunkOverhead)
            return std::nullopt;
        const quint32 length = png::readBE32(bytes + position);
        if (length > MaximumChunkLength || qint64(length) > size - position - ChunkOverhead)
            return std::nullopt;
        const uchar* typeAndData = bytes + position + 4;
        if (!isLetter(typeAndData[0]) || !isLetter(typeAndData[1]) || !isLetter(typeAndData[2]) || !isLetter(typeAndData[3]))
            return std::nullopt;
        if (crc32(0, typeAndData, length + 4) != png::readBE32(typeAndData + 4 + length))
            return std::nullopt;
        chunks.push_back(Chunk{png::readBE32(typeAndData), typeAndData + 4, length});
        position += ChunkOverhead + length;
        if (chunks.back().type == png::kIEND)
            break;
    }
    if (chunks.empty() || chunks.back().type != png::kIEND || chunks.back().length != 0 || position != size)
        return std::nullopt;
    return chunks;
}

// The decoder's header check, and the length the format prescribes.
std::optional<png::Header> headerOf(const Chunk& chunk)
{
    png::Header header;
    if (chunk.type != png::kIHDR || chunk.length != HeaderBytes
        || png::readHeader(chunk.data, chunk.length, header) != png::HeaderRefusal::None)
        return std::nullopt;
    return header;
}

// Whether the chunks come in the order and sizes the format prescribes:
// one header first, at most one palette and one transparency before the
// image data, the data in one run, no critical chunk of another kind.
bool wellOrdered(const std::vector<Chunk>& chunks, const png::Header& header)
{
    int paletteEntries = -1;
    bool transparency = false, dataSeen = false, dataEnded = false;
    for (size_t i = 1; i + 1 < chunks.size(); ++i) {
        const Chunk& chunk = chunks[i];
        if (chunk.type == png::kIDAT) {
            if (dataEnded)
                return false;
            dataSeen = true;
            continue;
        }
        dataEnded = dataSeen;
        if (chunk.type == png::kPLTE) {
            const quint32 entries = chunk.length / 3;
            if (paletteEntries >= 0 || dataSeen || transparency || chunk.length % 3 || entries == 0
                || entries > MaximumPaletteEntries || header.colorType == png::kGrey || header.colorType == png::kGreyAlpha
                || (header.colorType == png::kIndexed && entries > (1u << header.bitDepth)))
                return false;
            paletteEntries = int(entries);
        } else if (chunk.type == png::kTRNS) {
            const qint64 expected = header.colorType == png::kGrey        ? GreyKeyBytes
                                    : header.colorType == png::kTrueColor ? ColourKeyBytes
                                                                           : -1;
            const bool fits = header.colorType == png::kIndexed ? qint64(chunk.length) <= paletteEntries
                                                                 : qint64(chunk.length) == expected;
            if (transparency || dataSeen || !fits)
                return false;
            transparency = true;
        } else if (isCritical(chunk.type)) {
            return false;
        }
    }
    return dataSeen && (header.colorType != png::kIndexed || paletteEntries > 0);
}

// The image data unpacked must fill the image exactly: every pass's rows
// with their filter bytes, the stream complete and its checksum right. The
// decoder unpacks it again, but forgives some of this; for a file of at most
// a megabyte the second pass costs little.
bool dataInflatesExactly(const std::vector<Chunk>& chunks, const png::Header& header)
{
    QByteArray compressed;
    for (const Chunk& chunk : chunks)
        if (chunk.type == png::kIDAT)
            compressed.append(reinterpret_cast<const char*>(chunk.data), chunk.length);
    const qint64 expected =
        png::rawImageBytes(header.width, header.height, header.colorType, header.bitDepth, header.interlaced);
    // One byte more than the image needs shows data left over.
    std::vector<Bytef> raw(size_t(expected) + 1);
    uLongf produced = uLongf(raw.size());
    return uncompress(raw.data(), &produced, reinterpret_cast<const Bytef*>(compressed.constData()), uLong(compressed.size()))
               == Z_OK
           && qint64(produced) == expected;
}

// Pixels decoded into memory of their own.
class PixelBuffer : public DecodeTarget {
public:
    uchar* allocate(int width, int height) override
    {
        m_pixels.reset(new (std::nothrow) uchar[size_t(width) * size_t(height) * 4]);
        m_count = m_pixels ? qint64(width) * height : 0;
        return m_pixels.get();
    }
    void release() override
    {
        m_pixels.reset();
        m_count = 0;
    }
    void finish(bool alpha, int imageType) override
    {
        m_alpha = alpha;
        m_imageType = imageType;
    }

    uchar* pixels() const { return m_pixels.get(); }
    qint64 count() const { return m_count; }
    bool alpha() const { return m_alpha; }
    int imageType() const { return m_imageType; }

private:
    std::unique_ptr<uchar[]> m_pixels;
    qint64 m_count = 0;
    bool m_alpha = false;
    int m_imageType = zw::imgNone;
};

} // namespace

namespace QuickPngInfo {

std::optional<InfoReport> read(const QString& path, bool bridgeEnabled)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly) || file.size() < MinimumFileBytes
        || file.size() > MaximumFileBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const std::optional<std::vector<Chunk>> chunks = chunksOf(bytes);
    if (!chunks)
        return std::nullopt;
    const std::optional<png::Header> header = headerOf(chunks->front());
    if (!header || header->bitDepth > MaximumBitDepth || qint64(header->width) * header->height > MaximumPixels
        || !wellOrdered(*chunks, *header) || !dataInflatesExactly(*chunks, *header))
        return std::nullopt;

    PngStreamChunkReader reader(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    PngDecoder decoder(ZlibBinding::forDecoding());
    PixelBuffer picture;
    if (!decoder.decode(reader, picture) || decoder.metUnknownFilter())
        return std::nullopt;
    // The bridge judges alpha by the pixels, the own decoder by the file's colour type.
    int classified = zw::imgNone;
    const bool alpha = bridgeEnabled ? Mod_Y::ClassifyAlpha(picture.pixels(), picture.count(), false, classified)
                                     : picture.alpha();
    return InfoReport{path, QStringLiteral("PNG"), QSize(header->width, header->height), alpha, picture.imageType(), 0};
}

} // namespace QuickPngInfo
