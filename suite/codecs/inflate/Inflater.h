#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <vector>

// DEFLATE decoder for zlib-wrapped data of a known decompressed size.
// The two-byte zlib header is skipped unchecked and the Adler-32 trailer is
// never read, so data damaged only there still decodes. Output stops, with
// success, at the expected size or when the input runs out; bytes not
// produced are set to zero, so the destination needs no clearing first.
class Inflater {
public:
    // Decompresses src into dst[0, dstLen). False on malformed deflate data.
    bool inflate(const uchar* src, size_t srcLen, uchar* dst, size_t dstLen);

private:
    // One decode table. The primary part is indexed by the next primaryBits
    // input bits; a code longer than that continues in a subtable that its
    // primary entry links to. Each entry packs the code's length with what
    // the symbol stands for (see the entry layout in Inflater.cpp); 0 marks
    // bits that begin no code.
    struct HuffmanTable {
        std::vector<quint32> entries;
        unsigned primaryBits = 0;
        // payload(symbol) gives the entry's meaning, kInvalidSymbol for a
        // symbol that fails when met.
        bool build(const quint8* lengths, unsigned count, unsigned primary, quint32 (*payload)(unsigned symbol));
    };

    enum class BlockResult { Continue, Stop, Fail };
    enum class StepResult { Continue, EndOfBlock, Stop, Fail };

    bool inflateBlocks();
    BlockResult storedBlock();
    BlockResult codedBlock(const HuffmanTable& literals, const HuffmanTable& distances);
    StepResult slowSymbol(const HuffmanTable& literals, const HuffmanTable& distances, uchar*& out);
    bool readDynamicTables();
    bool buildFixedTables();

    void refill();
    quint32 peek(unsigned n) const { return quint32(m_bits & ((quint64(1) << n) - 1)); }
    void drop(unsigned n) { m_bits >>= n; m_bitCount -= n; }
    quint32 take(unsigned n);
    bool inputOverrun() const { return m_padBytes * 8 > m_bitCount; }
    // The entry of the next code, its bits consumed; 0 when no code begins there.
    quint32 decodeEntry(const HuffmanTable& table);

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
