#include "codecs/gif/GifLzwDecoder.h"

#include "codecs/common/Invariant.h"

#include <algorithm>
#include <cstring>

// Reads variable-size codes, least significant bit first, across the data
// sub-blocks; runs dry at the block terminator or at the end of the data.
class GifLzwDecoder::BitReader {
public:
    explicit BitReader(std::span<const uint8_t> data) : data_(data) {}

    bool read(int size, int& code)
    {
        while (bitCount_ < size) {
            if (blockLeft_ == 0 && !openNextBlock())
                return false;
            bits_ |= uint32_t(data_[position_++]) << bitCount_;
            bitCount_ += 8;
            --blockLeft_;
        }
        code = int(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        bitCount_ -= size;
        return true;
    }

private:
    bool openNextBlock()
    {
        if (position_ >= data_.size())
            return false;
        blockLeft_ = data_[position_++];
        // A block that claims more bytes than remain is cut to what is there.
        blockLeft_ = std::min<std::size_t>(blockLeft_, data_.size() - position_);
        return blockLeft_ > 0;
    }

    std::span<const uint8_t> data_;
    std::size_t position_ = 0;
    std::size_t blockLeft_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
};

// Walks the target's pixels in stored order: row by row, or in the four
// interlace passes (start rows 0, 4, 2, 1; steps 8, 8, 4, 2).
class GifLzwDecoder::RowWriter {
public:
    explicit RowWriter(const GifIndexTarget& target)
        : target_(target), done_(!target.bits || target.width <= 0 || target.height <= 0), row_(target.bits)
    {
    }

    bool done() const { return done_; }
    int roomInRow() const { return target_.width - column_; }
    uint8_t* cursor() const { return row_ + column_; }

    void advance(int count)
    {
        ZW_INVARIANT(count >= 0 && count <= roomInRow());
        column_ += count;
        if (column_ == target_.width)
            nextRow();
    }

    void put(const uint8_t* pixels, int count)
    {
        while (count > 0 && !done_) {
            const int chunk = std::min(count, roomInRow());
            std::memcpy(cursor(), pixels, std::size_t(chunk));
            advance(chunk);
            pixels += chunk;
            count -= chunk;
        }
    }

private:
    void nextRow()
    {
        static constexpr int kPassStart[] = {0, 4, 2, 1};
        static constexpr int kPassStep[] = {8, 8, 4, 2};
        column_ = 0;
        if (target_.interlaced) {
            y_ += kPassStep[pass_];
            while (y_ >= target_.height) {
                if (++pass_ == 4) {
                    done_ = true;
                    return;
                }
                y_ = kPassStart[pass_];
            }
        } else if (++y_ == target_.height) {
            done_ = true;
            return;
        }
        row_ = target_.bits + qsizetype(y_) * target_.stride;
    }

    const GifIndexTarget& target_;
    bool done_;
    uint8_t* row_;
    int column_ = 0;
    int y_ = 0;
    int pass_ = 0;
};

void GifLzwDecoder::resetTable()
{
    codeSize_ = minimumCodeSize_ + 1;
    highestCode_ = (1 << codeSize_) - 1;
    nextFreeCode_ = clearCode_ + 2;
}

void GifLzwDecoder::writeString(int code, RowWriter& out)
{
    ZW_INVARIANT(code >= 0 && code < kTableSize);
    const int length = length_[code];
    // Strings grow by one per table entry, so none outgrows the stack.
    ZW_INVARIANT(length >= 1 && length <= int(stack_.size()));
    const bool fitsInRow = length <= out.roomInRow();
    uint8_t* end = fitsInRow ? out.cursor() + length : stack_.data() + length;
    for (int i = 0; i < length; ++i) {
        *--end = suffix_[code];
        code = prefix_[code];
    }
    if (fitsInRow)
        out.advance(length);
    else
        out.put(stack_.data(), length);
}

void GifLzwDecoder::decode(std::span<const uint8_t> subBlocks, int minimumCodeSize, const GifIndexTarget& target)
{
    // Codes are at most 12 bits, and the code size starts one bit above the minimum.
    if (minimumCodeSize < 0 || minimumCodeSize >= kMaxCodeSize)
        return;
    RowWriter out(target);
    if (out.done())
        return;

    minimumCodeSize_ = minimumCodeSize;
    clearCode_ = 1 << minimumCodeSize;
    const int endCode = clearCode_ + 1;
    for (int root = 0; root < clearCode_; ++root) {
        prefix_[root] = 0;
        suffix_[root] = uint8_t(root);
        firstIndex_[root] = uint8_t(root);
        length_[root] = 1;
    }
    resetTable();

    BitReader in(subBlocks);
    int previous = -1; // no previous string right after a clear code
    int code = 0;
    while (!out.done() && in.read(codeSize_, code)) {
        if (code == clearCode_) {
            resetTable();
            previous = -1;
            continue;
        }
        if (code == endCode)
            return;
        if (previous < 0) {
            if (code > clearCode_)
                return;
            writeString(code, out);
            previous = code;
            continue;
        }
        if (code > nextFreeCode_)
            return;
        // A full table stays as it is until the next clear code.
        if (nextFreeCode_ < kTableSize) {
            ZW_INVARIANT(previous < nextFreeCode_ && length_[previous] < kTableSize);
            const int first = firstIndex_[code < nextFreeCode_ ? code : previous];
            prefix_[nextFreeCode_] = uint16_t(previous);
            suffix_[nextFreeCode_] = uint8_t(first);
            firstIndex_[nextFreeCode_] = firstIndex_[previous];
            length_[nextFreeCode_] = uint16_t(length_[previous] + 1);
            if (++nextFreeCode_ > highestCode_ && codeSize_ < kMaxCodeSize) {
                ++codeSize_;
                highestCode_ = (1 << codeSize_) - 1;
            }
        }
        writeString(code, out);
        previous = code;
    }
}
