#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <vector>

// Where the compressed bytes come from: one piece after another (a PNG's
// IDAT payloads, read in place), as if they were one run of bytes.
class InflateSource {
public:
    virtual ~InflateSource() = default;
    // The next piece, or false when there is none left.
    virtual bool nextPiece(const uchar*& data, size_t& length) = 0;
};

// DEFLATE decoder for zlib-wrapped data of a known decompressed size.
// The two-byte zlib header is skipped unchecked and the Adler-32 trailer is
// never read, so data damaged only there still decodes. Output stops, with
// success, at the expected size or when the input runs out; bytes not
// produced count as zero.
//
// Output goes into a buffer the caller owns and may slide (InflateStream):
// decoding pauses between two symbols when the buffer is nearly full and
// goes on where it stopped.
class Inflater {
public:
    // Decompresses src into dst[0, dstLen), zeroing what the data does not
    // fill. False on malformed deflate data.
    bool inflate(const uchar* src, size_t srcLen, uchar* dst, size_t dstLen);

    enum class Status { NeedRoom, Done, Failed };
    // Starts a stream of `sourceBytes` bytes in all, expected to give
    // `outputBytes` bytes.
    void start(InflateSource& source, size_t sourceBytes, size_t outputBytes);
    // Writes from `out` on, up to `end`. The bytes from `base` to `out` are
    // the latest output, `discarded` more came before them. NeedRoom asks
    // for more room past `out` (matches reach 65536 bytes back); Done says
    // the output is complete (what is left of the expected size counts as
    // zero). On return `out` is the end of the output written.
    Status resume(uchar* base, uchar*& out, uchar* end, size_t discarded);
    // Room a resume needs past `out` to make progress.
    static constexpr size_t kMinimumRoom = 258 + 16;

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

    enum class BlockState { Header, Stored, Fixed, Dynamic, Finished };
    enum class StepResult { Continue, EndOfBlock, Stop, Pause, Fail };

    Status run();
    StepResult storedBlock();
    StepResult startStoredBlock();
    StepResult codedBlock(const HuffmanTable& literals, const HuffmanTable& distances);
    StepResult slowSymbol(const HuffmanTable& literals, const HuffmanTable& distances, uchar*& out);
    bool readDynamicTables();
    struct FixedTables;
    // The fixed-code tables, built once for the process: they never change.
    static const FixedTables& fixedTables();

    bool nextPiece();
    void refill();
    quint32 peek(unsigned n) const { return quint32(m_bits & ((quint64(1) << n) - 1)); }
    void drop(unsigned n) { m_bits >>= n; m_bitCount -= n; }
    quint32 take(unsigned n);
    bool inputOverrun() const { return m_padBytes * 8 > m_bitCount; }
    // The entry of the next code, its bits consumed; 0 when no code begins there.
    quint32 decodeEntry(const HuffmanTable& table);
    // Bytes of output before `out` that a match may reach back to.
    size_t history(const uchar* out) const { return size_t(out - m_outBase) + m_discarded; }

    InflateSource* m_source = nullptr;
    const uchar* m_in = nullptr;
    const uchar* m_inEnd = nullptr;
    size_t m_laterInput = 0; // bytes of the pieces not yet reached
    quint64 m_bits = 0;
    unsigned m_bitCount = 0;
    unsigned m_padBytes = 0; // zero bytes fed past the end of the input

    uchar* m_outBase = nullptr;
    uchar* m_out = nullptr;
    uchar* m_outEnd = nullptr;   // the buffer's end or the expected size, whichever comes first
    uchar* m_pauseAt = nullptr;  // past here, decoding pauses for room
    size_t m_discarded = 0;
    size_t m_outputLeft = 0;     // of the expected size, past m_out

    BlockState m_state = BlockState::Header;
    bool m_finalBlock = false;
    size_t m_storedLeft = 0;

    HuffmanTable m_dynamicLiterals;
    HuffmanTable m_dynamicDistances;
    HuffmanTable m_codeLengths;
};

// The output of an Inflater read in order, piece by piece, through a
// window that keeps only the history matches may reach: memory stays a few
// hundred kilobytes whatever the size of the output.
class InflateStream {
public:
    // `longestRead` is the most a read may ask for.
    InflateStream(InflateSource& source, size_t sourceBytes, size_t outputBytes, size_t longestRead);
    // The next `length` bytes of the output (zero past where the data
    // ends), valid until the next call; null when the data is malformed.
    const uchar* read(size_t length);
    // Decodes what is left of the data: false when it turns out malformed.
    bool finish();

private:
    bool fill(size_t wanted);
    void makeRoom();

    Inflater m_inflater;
    std::vector<uchar> m_window;
    uchar* m_read = nullptr;  // first byte not yet handed out
    uchar* m_end = nullptr;   // end of the output so far
    size_t m_discarded = 0;   // bytes slid out of the window
    bool m_done = false;
    bool m_failed = false;
};
