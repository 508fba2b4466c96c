#pragma once

#include "codecs/png/PngHeader.h"
#include "codecs/png/ZlibBinding.h"

#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

class DecodeTarget;
class InflateStream;
class PngChunkReader;
struct PngChunk;

// Decodes the chunks after a PNG signature into a picture: every colour
// type and bit depth, Adam7, tRNS; 8 bits per channel, premultiplied.
class PngDecoder {
public:
    // With zlib the chunks' CRCs are checked; the own inflater unpacks the image data.
    explicit PngDecoder(std::optional<ZlibBinding> zlib);

    // True when the target holds the decoded pixels; on failure it holds none.
    bool decode(PngChunkReader& reader, DecodeTarget& target);
    // Whether a row of the last image decoded named an unknown filter (its
    // bytes were then taken as stored).
    bool metUnknownFilter() const { return m_unknownFilter; }

private:
    bool walkChunks(PngChunkReader& reader);
    bool crcMatches(const PngChunk& chunk) const;
    bool readHeader(const PngChunk& chunk);
    bool readPalette(const PngChunk& chunk);
    qint64 expectedRawSize() const;
    void prepareTransparency();
    void buildIndexedLookup();
    bool decodePasses(InflateStream& rows, uchar* bits);
    // Streaming stores suit rows of consecutive pixels (steps of 4 bytes).
    template <bool Streaming>
    bool convertRow(const uchar* row, int count, uchar* dst, qint64 dstStep) const;
    template <bool Streaming>
    bool convertIndexedRow(const uchar* row, int count, uchar* dst, qint64 dstStep) const;

    std::optional<ZlibBinding> m_zlib;
    png::Header m_header;
    bool m_headerSeen = false;
    bool m_unknownFilter = false;
    std::vector<uchar> m_palette;
    std::vector<uchar> m_transparency;
    bool m_transparencySeen = false;
    int m_transparencyKey = -1;
    qint64 m_imageDataBytes = 0; // of all IDAT chunks together

    // Final premultiplied pixel of each index (palette, or grey level) and
    // how many indices are valid.
    std::array<quint32, 256> m_lookup{};
    int m_lookupCount = 0;
};
