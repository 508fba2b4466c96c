#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Where decoded colour indices go: an 8-bit bitmap seen row by row.
struct GifIndexTarget {
    uint8_t* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
};

// Decodes one frame's LZW image data (the chain of data sub-blocks that follows
// the minimum code size byte) into the target, whose pixels come zeroed.
// Damaged data never fails: decoding just stops, and pixels never reached stay 0.
//
// Every string a code stands for has been written out before, whole, where
// the code it extends was decoded: the table keeps where and how long, and a
// code is decoded by copying its string, a word at a time.
class GifLzwDecoder {
public:
    void decode(std::span<const uint8_t> subBlocks, int minimumCodeSize, const GifIndexTarget& target);

private:
    static constexpr int kMaxCodeSize = 12;
    static constexpr int kTableSize = 1 << kMaxCodeSize;

    class BitReader;

    // Decodes into out[0, count) and answers how many indices it wrote;
    // bytes after those, below limit, may have been written over.
    std::size_t decodeIndices(int minimumCodeSize, uint8_t* out, std::size_t count, std::size_t limit);
    void joinSubBlocks(std::span<const uint8_t> subBlocks);
    void scatterRows(const GifIndexTarget& target, std::size_t written) const;

    std::array<uint32_t, kTableSize> start_{};  // where the code's string was written
    std::array<uint16_t, kTableSize> length_{};
    std::vector<uint8_t> payload_; // the sub-blocks' data joined, with zero slack
    std::vector<uint8_t> indices_; // the frame in stored order, when rows are padded or interlaced
};
