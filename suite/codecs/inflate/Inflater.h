#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <vector>

// DEFLATE decoder for zlib-wrapped data of a known decompressed size.
// The two-byte zlib header is skipped unchecked and the Adler-32 trailer is
// never read, so data damaged only there still decodes. Output stops, with
// success, at the expected size or when the input runs out; bytes not
// produced keep the value they had in the destination.
class Inflater {
public:
    // Decompresses src into dst[0, dstLen). False on malformed deflate data.
    bool inflate(const uchar* src, size_t srcLen, uchar* dst, size_t dstLen);

private:
    // One decode table: 2^maxBits entries indexed by the next input bits,
    // each (symbol << 4) | code length; length 0 marks an unused code.
    struct HuffmanTable {
        std::vector<quint32> entries;
        unsigned maxBits = 0;
        bool build(const quint8* lengths, unsigned count);
    };

    enum class BlockResult { Continue, Stop, Fail };

    BlockResult storedBlock();
    BlockResult codedBlock(const HuffmanTable& literals, const HuffmanTable& distances);
    bool readDynamicTables();
    bool buildFixedTables();

    void refill();
    quint32 peek(unsigned n) const { return quint32(m_bits & ((quint64(1) << n) - 1)); }
    void drop(unsigned n) { m_bits >>= n; m_bitCount -= n; }
    quint32 take(unsigned n);
    bool inputOverrun() const { return m_padBytes * 8 > m_bitCount; }
    bool decodeSymbol(const HuffmanTable& table, unsigned& symbol);

    const uchar* m_in = nullptr;
    const uchar* m_inEnd = nullptr;
    quint64 m_bits = 0;
    unsigned m_bitCount = 0;
    unsigned m_padBytes = 0; // zero bytes fed past the end of the input

    uchar* m_outStart = nullptr;
    uchar* m_out = nullptr;
    uchar* m_outEnd = nullptr;

    HuffmanTable m_dynamicLiterals;
    HuffmanTable m_dynamicDistances;
    HuffmanTable m_fixedLiterals;
    HuffmanTable m_fixedDistances;
    bool m_fixedBuilt = false;
};
