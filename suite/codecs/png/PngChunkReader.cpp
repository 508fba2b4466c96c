/*
 * Walks a PNG's chunks after the signature, from a byte range in memory or from an open file. Each
 * call reads the 8-byte length and type header, refuses a chunk that would run past the data, and
 * moves the position on by 12 plus the data length. The memory reader points into the caller's
 * bytes in place. The file reader copies type, data and CRC into one buffer that is reused on each
 * call, so its pointer lasts only until the next call. rewind returns to the first chunk.
 */
#include "codecs/png/PngChunkReader.h"

#include "codecs/png/PngFormat.h"

#include <QFile>

#include <limits>

namespace {

constexpr qint64 kChunkOverhead = 12; // length, type, CRC

// A chunk of `length` data bytes starting at `position` must end inside the
// data, and its positions must stay within signed 32-bit arithmetic.
bool chunkFits(qint64 position, quint32 length, qint64 total)
{
    // For example, a chunk at position 8 with 13 data bytes ends at 8 + 12 + 13 = 33, which must
    // not exceed the total.
    const qint64 end = position + kChunkOverhead + qint64(length);
    return end <= total && end <= std::numeric_limits<qint32>::max();
}

} // namespace

PngStreamChunkReader::PngStreamChunkReader(const uchar* data, qint64 length)
    : m_data(data), m_length(length), m_position(png::kSignature.size())
{
}

void PngStreamChunkReader::rewind()
{
    m_position = png::kSignature.size();
}

PngChunkReader::Result PngStreamChunkReader::next(PngChunk& chunk, bool (*wanted)(quint32))
{
    // The length and type must both be present before they are read.
    if (m_position + 8 > m_length)
        return Result::Fail;
    const uchar* start = m_data + m_position;
    chunk.length = png::readBE32(start);
    if (!chunkFits(m_position, chunk.length, m_length))
        return Result::Fail;
    chunk.type = png::readBE32(start + 4);
    // Pointing at the type rather than the data lets one CRC call cover the type and data
    // together.
    chunk.typeAndData = wanted(chunk.type) ? start + 4 : nullptr;
    chunk.storedCrc = png::readBE32(start + 8 + chunk.length);
    m_position += kChunkOverhead + chunk.length;
    return Result::Chunk;
}

PngFileChunkReader::PngFileChunkReader(QFile& file)
    : m_file(file), m_length(file.size()), m_position(png::kSignature.size())
{
}

void PngFileChunkReader::rewind()
{
    m_position = png::kSignature.size();
}

PngChunkReader::Result PngFileChunkReader::next(PngChunk& chunk, bool (*wanted)(quint32))
{
    uchar header[8];
    if (m_position + 8 > m_length || !m_file.seek(m_position) || m_file.read(reinterpret_cast<char*>(header), 8) != 8)
        return Result::Fail;
    chunk.length = png::readBE32(header);
    if (!chunkFits(m_position, chunk.length, m_length))
        return Result::Fail;
    chunk.type = png::readBE32(header + 4);
    chunk.typeAndData = nullptr;
    if (wanted(chunk.type)) {
        const qint64 bodyBytes = qint64(chunk.length) + 4; // data, then the CRC
        // The buffer holds the 4 type bytes, the data and the 4 CRC bytes, that is length + 8.
        m_buffer.resize(size_t(bodyBytes + 4));
        std::copy(header + 4, header + 8, m_buffer.begin());
        if (m_file.read(reinterpret_cast<char*>(m_buffer.data() + 4), bodyBytes) != bodyBytes)
            return Result::Fail;
        chunk.typeAndData = m_buffer.data();
        chunk.storedCrc = png::readBE32(m_buffer.data() + 4 + chunk.length);
    }
    // An unwanted chunk's body is never read: the next call seeks straight past it.
    m_position += kChunkOverhead + chunk.length;
    return Result::Chunk;
}
