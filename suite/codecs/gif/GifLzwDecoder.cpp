#include "codecs/gif/GifLzwDecoder.h"

#include "Invariant.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kWordBytes = sizeof(uint64_t);
// Zero bytes after the joined data, so that a refill may load a whole word
// while bytes remain (it advances at most kWordBytes - 1 per refill).
constexpr std::size_t kReadSlack = 2 * kWordBytes;
// Room after the indices for the tail of a word copy.
constexpr std::size_t kWriteSlack = kWordBytes;

uint64_t loadWord(const uint8_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, kWordBytes);
    return word;
}

// Copies a string written earlier (it ends where the copy starts) to `to`,
// by whole words while they stay below `limit`; the words may write a few
// bytes past the string, which later strings overwrite.
void copyEarlier(uint8_t* out, std::size_t from, std::size_t to, std::size_t length, std::size_t limit)
{
    ZW_INVARIANT(from + length <= to);
    if (to + length + kWordBytes <= limit) {
        for (std::size_t i = 0; i < length; i += kWordBytes) {
            const uint64_t word = loadWord(out + from + i);
            std::memcpy(out + to + i, &word, kWordBytes);
        }
    } else {
        std::memcpy(out + to, out + from, length);
    }
}

} // namespace

// Reads variable-size codes, least significant bit first, from the joined
// sub-block data through a 64-bit buffer refilled a word at a time.
class GifLzwDecoder::BitReader {
public:
    BitReader(const uint8_t* data, std::size_t bytes) : data_(data), bitsLeft_(uint64_t(bytes) * 8) {}

    // False once fewer than `size` bits remain.
    bool read(int size, int& code)
    {
        if (bitsLeft_ < uint64_t(size))
            return false;
        if (bitCount_ < size) {
            bits_ |= loadWord(data_ + position_) << bitCount_;
            position_ += (63 - bitCount_) >> 3;
            bitCount_ |= 56;
        }
        code = int(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        bitCount_ -= size;
        bitsLeft_ -= uint64_t(size);
        return true;
    }

private:
    const uint8_t* data_;
    std::size_t position_ = 0;
    uint64_t bitsLeft_;
    uint64_t bits_ = 0;
    int bitCount_ = 0;
};

// Joins the payload of the data sub-blocks, up to the terminator or the end
// of the data; a block that claims more bytes than remain is cut to what is there.
void GifLzwDecoder::joinSubBlocks(std::span<const uint8_t> subBlocks)
{
    payload_.clear();
    std::size_t position = 0;
    while (position < subBlocks.size()) {
        const std::size_t size = subBlocks[position++];
        if (size == 0)
            break;
        const std::size_t taken = std::min(size, subBlocks.size() - position);
        payload_.insert(payload_.end(), subBlocks.begin() + std::ptrdiff_t(position),
                        subBlocks.begin() + std::ptrdiff_t(position + taken));
        position += taken;
    }
}

std::size_t GifLzwDecoder::decodeIndices(int minimumCodeSize, uint8_t* out, std::size_t count, std::size_t limit)
{
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    int codeSize = 0;
    int highestCode = 0;
    int nextFreeCode = 0;
    const auto resetTable = [&] {
        codeSize = minimumCodeSize + 1;
        highestCode = (1 << codeSize) - 1;
        nextFreeCode = clearCode + 2;
    };
    resetTable();

    const std::size_t dataBytes = payload_.size();
    payload_.resize(dataBytes + kReadSlack, 0);
    BitReader in(payload_.data(), dataBytes);
    std::size_t position = 0;
    bool afterClear = true; // no previous string right after a clear code
    std::size_t previousStart = 0;
    std::size_t previousLength = 0;
    int code = 0;
    while (position < count && in.read(codeSize, code)) {
        if (code == clearCode) {
            resetTable();
            afterClear = true;
            continue;
        }
        if (code == endCode)
            break;
        if (afterClear) {
            if (code > clearCode)
                break;
            previousStart = position;
            previousLength = 1;
            out[position++] = uint8_t(code);
            afterClear = false;
            continue;
        }
        if (code > nextFreeCode)
            break;
        // A full table stays as it is until the next clear code.
        const bool extendsPrevious = code == nextFreeCode;
        if (nextFreeCode < kTableSize) {
            start_[std::size_t(nextFreeCode)] = uint32_t(previousStart);
            length_[std::size_t(nextFreeCode)] = uint16_t(previousLength + 1);
            if (++nextFreeCode > highestCode && codeSize < kMaxCodeSize) {
                ++codeSize;
                highestCode = (1 << codeSize) - 1;
            }
        }
        const std::size_t room = count - position;
        std::size_t length = 1;
        if (code < clearCode) {
            out[position] = uint8_t(code);
        } else if (!extendsPrevious) {
            length = length_[std::size_t(code)];
            copyEarlier(out, start_[std::size_t(code)], position, std::min(length, room), limit);
        } else {
            // The previous string followed by its own first index.
            length = previousLength + 1;
            copyEarlier(out, previousStart, position, std::min(previousLength, room), limit);
            if (length <= room)
                out[position + previousLength] = out[previousStart];
        }
        previousStart = position;
        previousLength = length;
        position += std::min(length, room);
    }
    return position;
}

// Places the indices decoded in stored order on their rows: in order, or in
// the four interlace passes (start rows 0, 4, 2, 1; steps 8, 8, 4, 2).
void GifLzwDecoder::scatterRows(const GifIndexTarget& target, std::size_t written) const
{
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    const auto width = std::size_t(target.width);
    int y = 0;
    int pass = 0;
    for (std::size_t first = 0; first < written; first += width) {
        std::memcpy(target.bits + qsizetype(y) * target.stride, indices_.data() + first, std::min(width, written - first));
        if (!target.interlaced) {
            ++y;
            continue;
        }
        y += kPassStep[pass];
        while (y >= target.height) {
            if (++pass == 4)
                return;
            y = kPassStart[pass];
        }
    }
}

void GifLzwDecoder::decode(std::span<const uint8_t> subBlocks, int minimumCodeSize, const GifIndexTarget& target)
{
    // Codes are at most 12 bits, and the code size starts one bit above the minimum.
    if (minimumCodeSize < 0 || minimumCodeSize >= kMaxCodeSize)
        return;
    if (!target.bits || target.width <= 0 || target.height <= 0)
        return;
    joinSubBlocks(subBlocks);
    const std::size_t count = std::size_t(target.width) * std::size_t(target.height);
    // Rows that follow each other without padding take the indices directly.
    if (!target.interlaced && target.stride == target.width) {
        const std::size_t written = decodeIndices(minimumCodeSize, target.bits, count, count);
        // Words copied past the last string leave nothing behind.
        std::fill(target.bits + written, target.bits + std::min(count, written + kWriteSlack), uint8_t(0));
        return;
    }
    indices_.resize(count + kWriteSlack);
    scatterRows(target, decodeIndices(minimumCodeSize, indices_.data(), count, count + kWriteSlack));
}
