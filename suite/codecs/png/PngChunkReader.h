#pragma once

#include <QtGlobal>

#include <vector>

class QFile;

// One chunk as the decoder sees it: the type and data bytes lie together
// (length + 4 bytes) so the CRC can be computed over them in one call.
struct PngChunk {
    quint32 type = 0;
    quint32 length = 0;
    const uchar* typeAndData = nullptr; // null for a chunk skipped unread
    quint32 storedCrc = 0;

    const uchar* data() const { return typeAndData + 4; }
};

// Walks the chunks after the signature, refusing any chunk that would run
// past the end of the data.
class PngChunkReader {
public:
    enum class Result { Chunk, Fail };

    virtual ~PngChunkReader() = default;
    // Reads the next chunk; its data and CRC only when `wanted` says so.
    virtual Result next(PngChunk& chunk, bool (*wanted)(quint32 type)) = 0;
    // Total size of the data, used to size buffers in proportion to the input.
    virtual qint64 size() const = 0;
    // Goes back to the first chunk.
    virtual void rewind() = 0;
};

// Reads chunks in place from a caller's byte range.
class PngStreamChunkReader final : public PngChunkReader {
public:
    PngStreamChunkReader(const uchar* data, qint64 length);
    Result next(PngChunk& chunk, bool (*wanted)(quint32 type)) override;
    qint64 size() const override { return m_length; }
    void rewind() override;

private:
    const uchar* m_data;
    qint64 m_length;
    qint64 m_position;
};

// Reads chunks one at a time from an open file into a chunk buffer.
class PngFileChunkReader final : public PngChunkReader {
public:
    explicit PngFileChunkReader(QFile& file);
    Result next(PngChunk& chunk, bool (*wanted)(quint32 type)) override;
    qint64 size() const override { return m_length; }
    void rewind() override;

private:
    QFile& m_file;
    qint64 m_length;
    qint64 m_position;
    std::vector<uchar> m_buffer;
};
