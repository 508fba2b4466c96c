#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <span>

// Where decoded colour indices go: an 8-bit bitmap seen row by row.
struct GifIndexTarget {
    uint8_t* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
};

// Decodes one frame's LZW image data (the chain of data sub-blocks that follows
// the minimum code size byte) straight into the target. Damaged data never
// fails: decoding just stops, and pixels never reached keep what they held.
class GifLzwDecoder {
public:
    void decode(std::span<const uint8_t> subBlocks, int minimumCodeSize, const GifIndexTarget& target);

private:
    static constexpr int kMaxCodeSize = 12;
    static constexpr int kTableSize = 1 << kMaxCodeSize;

    class BitReader;
    class RowWriter;

    void resetTable();
    void writeString(int code, RowWriter& out);

    int clearCode_ = 0;
    int codeSize_ = 0;
    int highestCode_ = 0;
    int nextFreeCode_ = 0;
    int minimumCodeSize_ = 0;
    std::array<uint16_t, kTableSize> prefix_{};
    std::array<uint8_t, kTableSize> suffix_{};
    std::array<uint8_t, kTableSize> firstIndex_{};
    std::array<uint16_t, kTableSize> length_{};
    std::array<uint8_t, kTableSize> stack_{};
};
