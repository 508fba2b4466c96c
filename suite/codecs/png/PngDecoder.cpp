#include "codecs/png/PngDecoder.h"

#include "Invariant.h"
#include "codecs/inflate/Inflater.h"
#include "codecs/png/PngChunkReader.h"
#include "codecs/png/PngFormat.h"
#include "codecs/png/PngPixelRows.h"
#include "codecs/png/PngRowFilter.h"
#include "codecs/common/DecodeTarget.h"
#include "image/object/PremultipliedAlpha.h"
#include "platform/CpuFeatures.h"

#include <zeltwerk2010/ImageTypes.h>

#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace {

// Deflate never expands beyond about 1032:1; more expected output than that
// cannot come from the compressed data at hand.
constexpr qint64 kMaxInflateRatio = 1032;
constexpr qint64 kInflateSlack = 4096;

constexpr quint32 kOpaque = 0xFF000000u;

bool isHandledChunk(quint32 type)
{
    return type == png::kIHDR || type == png::kPLTE || type == png::kTRNS || type == png::kIDAT;
}

// Orders the streaming stores before whatever follows, on every way out.
struct StoreFence {
    StoreFence() = default;
    StoreFence(const StoreFence&) = delete;
    StoreFence& operator=(const StoreFence&) = delete;
    ~StoreFence()
    {
#if defined(__SSE2__)
        _mm_sfence();
#endif
    }
};

// Rows of consecutive pixels are stored around the cache: the decoded image
// is not read again soon, and the raw rows still to come stay cached.
template <bool Streaming>
inline void storePixel(uchar* dst, quint32 pixel)
{
#if defined(__SSE2__)
    static const bool vectorStores = zw::supportedCpuLevel() != zw::CpuLevel::Portable;
    if constexpr (Streaming) {
        if (vectorStores) {
            _mm_stream_si32(reinterpret_cast<int*>(dst), int(pixel));
            return;
        }
    }
#endif
    std::memcpy(dst, &pixel, 4);
}

// Premultiplied B, G, R, A as one little-endian value; 0 for alpha 0.
inline quint32 premultiplied(unsigned r, unsigned g, unsigned b, unsigned a)
{
    if (a == 255)
        return kOpaque | (r << 16) | (g << 8) | b;
    if (a == 0)
        return 0;
    return (a << 24) | (quint32(zw::premultiplied(r, a)) << 16) | (quint32(zw::premultiplied(g, a)) << 8)
        | zw::premultiplied(b, a);
}

// Byte distance to the corresponding byte of the pixel on the left.
unsigned filterStep(int colorType, int bitDepth)
{
    return unsigned(std::max(1, png::bitsPerPixel(colorType, bitDepth) / 8));
}

bool isImageData(quint32 type)
{
    return type == png::kIDAT;
}

// The payloads of the IDAT chunks, read in place one after another by a
// second walk over chunks the first walk found sound.
class ImageDataSource final : public InflateSource {
public:
    explicit ImageDataSource(PngChunkReader& reader) : m_reader(reader) { m_reader.rewind(); }

    bool nextPiece(const uchar*& data, size_t& length) override
    {
        PngChunk chunk;
        while (!m_ended && m_reader.next(chunk, isImageData) == PngChunkReader::Result::Chunk) {
            if (chunk.type == png::kIEND)
                break;
            if (chunk.type == png::kIDAT && chunk.length > 0 && chunk.typeAndData) {
                data = chunk.data();
                length = chunk.length;
                return true;
            }
        }
        m_ended = true;
        return false;
    }

private:
    PngChunkReader& m_reader;
    bool m_ended = false;
};

} // namespace

PngDecoder::PngDecoder(std::optional<ZlibBinding> zlib) : m_zlib(std::move(zlib)) {}

bool PngDecoder::decode(PngChunkReader& reader, DecodeTarget& target)
{
    target.release();
    m_unknownFilter = false;
    if (!walkChunks(reader) || !m_headerSeen || m_imageDataBytes == 0)
        return false;
    const qint64 rawSize = expectedRawSize();
    if (rawSize > m_imageDataBytes * kMaxInflateRatio + kInflateSlack)
        return false;

    prepareTransparency();
    buildIndexedLookup();
    // Every pixel is written below, so the new image is not cleared first.
    uchar* const bits = target.allocate(m_header.width, m_header.height);
    if (!bits)
        return false;
    // The image data is unpacked as the rows need it, a window at a time;
    // what follows the last row must still be sound deflate data.
    ImageDataSource source(reader);
    const qint64 longestRow = png::rowBytes(m_header.width, png::bitsPerPixel(m_header.colorType, m_header.bitDepth)) + 1;
    InflateStream rows(source, size_t(m_imageDataBytes), size_t(rawSize), size_t(longestRow));
    if (!decodePasses(rows, bits) || !rows.finish()) {
        target.release();
        return false;
    }
    const int type = m_header.colorType;
    target.finish(type == png::kGreyAlpha || type == png::kTrueColorAlpha || m_transparencyKey != -1, zw::imgPNG);
    return true;
}

bool PngDecoder::walkChunks(PngChunkReader& reader)
{
    PngChunk chunk;
    for (;;) {
        if (reader.next(chunk, isHandledChunk) != PngChunkReader::Result::Chunk)
            return false;
        if (chunk.type == png::kIEND)
            return true;
        if (chunk.length == 0 || !chunk.typeAndData)
            continue;
        const bool crcOk = crcMatches(chunk);
        if (chunk.type == png::kTRNS) {
            // A damaged transparency chunk is dropped, not fatal.
            if (crcOk) {
                m_transparency.assign(chunk.data(), chunk.data() + chunk.length);
                m_transparencySeen = true;
            }
            continue;
        }
        if (!crcOk)
            return false;
        // Only the first header counts: a later one cannot change the size
        // that callers (the icon decoder among them) already checked.
        if (chunk.type == png::kIHDR && !m_headerSeen && !readHeader(chunk))
            return false;
        if (chunk.type == png::kPLTE && !readPalette(chunk))
            return false;
        if (chunk.type == png::kIDAT)
            m_imageDataBytes += chunk.length;
    }
}

bool PngDecoder::crcMatches(const PngChunk& chunk) const
{
    if (!m_zlib || chunk.storedCrc == 0)
        return true;
    // A CRC the bridge cannot compute counts as unchecked.
    const std::optional<quint32> crc = m_zlib->crc32(chunk.typeAndData, size_t(chunk.length) + 4);
    return !crc || *crc == chunk.storedCrc;
}

bool PngDecoder::readHeader(const PngChunk& chunk)
{
    if (png::readHeader(chunk.data(), chunk.length, m_header) != png::HeaderRefusal::None)
        return false;
    m_headerSeen = true;
    return true;
}

bool PngDecoder::readPalette(const PngChunk& chunk)
{
    if (m_header.colorType == png::kGrey || m_header.colorType == png::kGreyAlpha)
        return true;
    if (chunk.length % 3 != 0)
        return false;
    m_palette.assign(chunk.data(), chunk.data() + chunk.length);
    return true;
}

qint64 PngDecoder::expectedRawSize() const
{
    return png::rawImageBytes(m_header.width, m_header.height, m_header.colorType, m_header.bitDepth, m_header.interlaced);
}

void PngDecoder::prepareTransparency()
{
    m_transparencyKey = -1;
    if (!m_transparencySeen)
        return;
    const std::vector<uchar>& t = m_transparency;
    switch (m_header.colorType) {
    case png::kGrey:
        // Up to 8 bits a sample never reaches a key with its high byte set:
        // such a key makes no pixel transparent.
        if (t.size() >= 2 && (m_header.bitDepth == 16 || t[0] == 0))
            m_transparencyKey = t[1];
        break;
    case png::kTrueColor:
        if (t.size() >= 6)
            m_transparencyKey = (t[1] << 16) | (t[3] << 8) | t[5];
        break;
    case png::kIndexed:
        m_transparency.resize(256, 255);
        m_transparencyKey = 0;
        break;
    default:
        break;
    }
}

void PngDecoder::buildIndexedLookup()
{
    const int type = m_header.colorType;
    const int depth = m_header.bitDepth;
    if (type == png::kGrey) {
        // Grey levels; 16-bit samples are looked up by their high byte.
        const int levels = depth == 16 ? 256 : 1 << depth;
        const int stepSize = 255 / (levels - 1);
        const int key = depth == 16 && m_transparencyKey != -1 ? m_transparency[0] : m_transparencyKey;
        for (int i = 0; i < 256; ++i) {
            const unsigned grey = unsigned(i < levels ? i * stepSize : 0);
            m_lookup[size_t(i)] = i == key ? 0 : premultiplied(grey, grey, grey, 255);
        }
        m_lookupCount = 256;
    } else if (type == png::kIndexed) {
        std::vector<uchar> palette = m_palette;
        if (palette.empty()) {
            palette.assign(256 * 3, 0);
            if (depth == 1)
                std::fill(palette.begin() + 3, palette.begin() + 6, uchar(255));
        }
        m_lookupCount = int(std::min<size_t>(palette.size() / 3, 256));
        for (int i = 0; i < m_lookupCount; ++i) {
            const uchar* e = palette.data() + i * 3;
            const unsigned a = m_transparencyKey == -1 ? 255 : m_transparency[size_t(i)];
            m_lookup[size_t(i)] = premultiplied(e[0], e[1], e[2], a);
        }
    }
}

bool PngDecoder::decodePasses(InflateStream& rows, uchar* const bits)
{
    const StoreFence fence;
    const int bpp = png::bitsPerPixel(m_header.colorType, m_header.bitDepth);
    const unsigned step = filterStep(m_header.colorType, m_header.bitDepth);
    const bool interlaced = m_header.interlaced;
    const size_t longestRow = size_t(png::rowBytes(m_header.width, bpp));
    // The row before (zeros above the first row of a pass) and the row at hand, unfiltered.
    std::vector<uchar> rowPair(2 * longestRow);
    const qint64 stride = qint64(m_header.width) * 4;
    ZW_INVARIANT(bits != nullptr);
    // Rows of consecutive 8-bit RGB or RGBA pixels are unfiltered and
    // converted together.
    const bool withAlpha = m_header.colorType == png::kTrueColorAlpha;
    const bool rgb8 = m_header.bitDepth == 8 && (withAlpha || m_header.colorType == png::kTrueColor);
    const quint32 colourKey = m_transparencyKey == -1 ? png::kNoColourKey : quint32(m_transparencyKey);

    const size_t firstPass = interlaced ? 0 : 7;
    const size_t lastPass = interlaced ? 6 : 7;
    for (size_t p = firstPass; p <= lastPass; ++p) {
        const png::Pass& pass = png::kPasses[p];
        const int columns = png::passExtent(m_header.width, pass.firstColumn, pass.columnStep);
        const int passRows = png::passExtent(m_header.height, pass.firstRow, pass.rowStep);
        if (columns == 0 || passRows == 0)
            continue;
        const size_t length = size_t(png::rowBytes(columns, bpp));
        ZW_INVARIANT(length <= longestRow);
        uchar* above = rowPair.data();
        uchar* row = rowPair.data() + longestRow;
        std::fill_n(above, length, uchar(0));
        for (int r = 0; r < passRows; ++r) {
            const uchar* const filtered = rows.read(length + 1);
            if (!filtered)
                return false;
            const int y = pass.firstRow + r * pass.rowStep;
            ZW_INVARIANT(y < m_header.height && pass.firstColumn + (columns - 1) * pass.columnStep < m_header.width);
            uchar* dst = bits + qint64(m_header.height - 1 - y) * stride + qint64(pass.firstColumn) * 4;
            const bool consecutive = pass.columnStep == 1;
            // An unknown filter leaves a row of a plain image as stored.
            const bool knownFilter = consecutive && rgb8
                ? png::unfilterRowToPixels(filtered[0], filtered + 1, row, above, columns, withAlpha, dst, colourKey)
                : png::unfilterRow(filtered[0], filtered + 1, row, above, length, step);
            if (!knownFilter) {
                m_unknownFilter = true;
                if (interlaced)
                    return false;
            }
            const bool converted = consecutive ? rgb8 || convertRow<true>(row, columns, dst, 4)
                                               : convertRow<false>(row, columns, dst, qint64(pass.columnStep) * 4);
            if (!converted)
                return false;
            std::swap(above, row);
        }
    }
    return true;
}

template <bool Streaming>
bool PngDecoder::convertIndexedRow(const uchar* row, int count, uchar* dst, qint64 dstStep) const
{
    const int depth = m_header.bitDepth;
    const unsigned limit = unsigned(m_lookupCount);
    ZW_INVARIANT(limit <= m_lookup.size());
    if (depth >= 8) {
        const int sampleBytes = depth / 8;
        for (int i = 0; i < count; ++i, dst += dstStep) {
            const unsigned index = row[i * sampleBytes];
            if (index >= limit)
                return false;
            storePixel<Streaming>(dst, m_lookup[index]);
        }
        return true;
    }
    const unsigned mask = (1u << depth) - 1;
    for (int i = 0; i < count; ++i, dst += dstStep) {
        const int bit = i * depth;
        const unsigned index = (row[bit >> 3] >> (8 - depth - (bit & 7))) & mask;
        if (index >= limit)
            return false;
        storePixel<Streaming>(dst, m_lookup[index]);
    }
    return true;
}

template <bool Streaming>
bool PngDecoder::convertRow(const uchar* row, int count, uchar* dst, qint64 dstStep) const
{
    const int type = m_header.colorType;
    if (type == png::kGrey || type == png::kIndexed)
        return convertIndexedRow<Streaming>(row, count, dst, dstStep);
    const int s = m_header.bitDepth / 8; // bytes per sample; the high byte comes first
    switch (type) {
    case png::kTrueColor: {
        const bool keyed = m_transparencyKey != -1;
        const std::vector<uchar>& t = m_transparency;
        // At 16 bits the high bytes are compared with the high bytes of the key.
        const quint32 key = !keyed ? 0xFFFFFFFFu
            : s == 1           ? quint32(m_transparencyKey)
                               : (quint32(t[0]) << 16) | (quint32(t[2]) << 8) | t[4];
        // At 8 bits every pixel but the last is read as one word with the
        // next pixel's first byte.
        const int wordCount = s == 1 ? count - 1 : 0;
        int i = 0;
        // Every pixel is stored, keyed ones as 0: the image is not cleared first.
        for (; i < wordCount; ++i, dst += dstStep) {
            const quint32 rgb = qFromBigEndian<quint32>(row + i * 3) >> 8;
            storePixel<Streaming>(dst, rgb == key ? 0 : kOpaque | rgb);
        }
        for (; i < count; ++i, dst += dstStep) {
            const uchar* p = row + i * 3 * s;
            const quint32 rgb = (quint32(p[0]) << 16) | (quint32(p[s]) << 8) | p[2 * s];
            storePixel<Streaming>(dst, rgb == key ? 0 : kOpaque | rgb);
        }
        return true;
    }
    case png::kGreyAlpha:
        for (int i = 0; i < count; ++i, dst += dstStep) {
            const uchar* p = row + i * 2 * s;
            storePixel<Streaming>(dst, premultiplied(p[0], p[0], p[0], p[s]));
        }
        return true;
    case png::kTrueColorAlpha:
        for (int i = 0; i < count; ++i, dst += dstStep) {
            const uchar* p = row + i * 4 * s;
            storePixel<Streaming>(dst, premultiplied(p[0], p[s], p[2 * s], p[3 * s]));
        }
        return true;
    default:
        return false;
    }
}
