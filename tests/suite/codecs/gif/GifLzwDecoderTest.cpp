// The LZW decoder against a plain reference decoder (a prefix table walked
// back through a stack, one index at a time), on streams from a real
// encoder (GifBuilder::lzwCompress): long strings, strings that repeat the
// one before, a full table, resets, and every way of running out of data.
#include "GifBuilder.h"

#include "codecs/gif/GifLzwDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The rule, spelled out: strings by prefix and suffix, a stack, a row writer.
std::vector<uint8_t> referenceDecode(const QByteArray& lzw, int minimumCodeSize, const GifIndexTarget& shape)
{
    // The buffer is zero-filled and sized stride × height, so pixels the stream never reaches stay
    // index 0, as do the padding bytes past the width, and both decoders can be compared byte for
    // byte.
    std::vector<uint8_t> pixels(std::size_t(shape.stride) * shape.height, 0);
    // Tables of 4096 entries hold every code of up to 12 bits. prefix holds the code of the
    // string's first part, and suffix holds its last index.
    std::vector<int> prefix(4096), suffix(4096);
    // The clear code is 2^minimumCodeSize and the end code is one above it. For minimumCodeSize 8,
    // clear is 256, end is 257, the first free code is 258 and codes start 9 bits wide.
    const int clear = 1 << minimumCodeSize;
    // A previous of -1 means no string has been decoded since the start or the last clear.
    int size = minimumCodeSize + 1, next = clear + 2, previous = -1;
    std::size_t bit = 0;
    int x = 0, y = 0, pass = 0;
    // The four interlace passes write rows 0, 8, 16…, then 4, 12…, then 2, 6…, then every odd row.
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    bool done = false;
    // put writes one index at (x, y) and advances. At a row's end it moves down one row, or by the
    // pass step when interlaced. Once done is set, all further indices are dropped.
    auto put = [&](uint8_t index) {
        if (done)
            return;
        pixels[std::size_t(y) * shape.stride + x] = index;
        if (++x < shape.width)
            return;
        x = 0;
        y += shape.interlaced ? step[pass] : 1;
        // A pass can start past the last row, so passes are skipped until one fits. For height 3:
        // pass 0 writes row 0, passes 1 (start 4) is skipped, pass 2 writes row 2, pass 3 writes
        // row 1, and after y = 3 pass 4 ends it.
        while (shape.interlaced && y >= shape.height && !done) {
            done = ++pass == 4;
            y = done ? 0 : start[pass];
        }
        done = done || y >= shape.height;
    };
    // firstOf follows prefixes down to a root code (below clear), which is the string's first
    // index.
    auto firstOf = [&](int code) {
        while (code >= clear)
            code = prefix[std::size_t(code)];
        return code;
    };
    // Reads only while a whole code of the current width fits in the data, so a trailing partial
    // code is ignored. It also stops once the image is full.
    while (!done && bit + std::size_t(size) <= std::size_t(lzw.size()) * 8) {
        int code = 0;
        // Codes are packed least significant bit first.
        for (int i = 0; i < size; ++i, ++bit)
            code |= ((uint8_t(lzw[qsizetype(bit / 8)]) >> (bit % 8)) & 1) << i;
        if (code == clear) {
            size = minimumCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        // Decoding stops at the end code, at a table code with no previous string, or at a code
        // beyond the next one to be made. Code == next is allowed.
        if (code == clear + 1 || (previous < 0 && code > clear) || code > next)
            break;
        // The entry is added before the code is expanded, so a code equal to next can already be
        // walked. Once next reaches 4096 no entries are added and the width stays 12.
        if (previous >= 0 && next < 4096) {
            prefix[std::size_t(next)] = previous;
            // The new entry is previous's string plus the first index of the current string. When
            // the current code is the one just being made, that first index is previous's own
            // first.
            suffix[std::size_t(next)] = firstOf(code == next ? previous : code);
            // The width grows once next passes the largest code of the current width. For example,
            // at size 9, next becoming 512 (above 511) raises it to 10, up to a limit of 12.
            if (++next > (1 << size) - 1 && size < 12)
                ++size;
        }
        // Suffixes are collected from the code back to its root, then written in reverse so the
        // string comes out in order.
        std::vector<uint8_t> stack;
        for (int c = code; ; c = prefix[std::size_t(c)]) {
            stack.push_back(uint8_t(c < clear ? c : suffix[std::size_t(c)]));
            if (c < clear)
                break;
        }
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            put(*it);
        previous = code;
    }
    return pixels;
}

// Wraps the raw codes in GIF sub-blocks and runs GifLzwDecoder into a zero-filled buffer laid out
// exactly like referenceDecode's.
std::vector<uint8_t> decode(const QByteArray& lzw, int minimumCodeSize, const GifIndexTarget& shape)
{
    std::vector<uint8_t> pixels(std::size_t(shape.stride) * shape.height, 0);
    // shape carries no buffer, so the copy is pointed at the local pixels.
    GifIndexTarget target = shape;
    target.bits = pixels.data();
    const QByteArray blocks = GifBuilder::subBlocks(lzw);
    GifLzwDecoder().decode(std::span(reinterpret_cast<const uint8_t*>(blocks.constData()), std::size_t(blocks.size())),
                           minimumCodeSize, target);
    return pixels;
}

// Long runs, short repeats and noise, in an alphabet of 2^bits indices.
std::vector<uint8_t> picture(std::size_t count, int bits)
{
    // Blocks of 500 indices rotate between three kinds: the constant 1, i/3 (each value three
    // times, rising), and the top bits of a linear congruential generator. All are masked to
    // 2^bits values.
    std::vector<uint8_t> indices(count);
    // The fixed seed gives the same picture on every run.
    uint32_t noise = 99;
    for (std::size_t i = 0; i < count; ++i) {
        noise = noise * 1103515245u + 12345u;
        const std::size_t band = i / 500 % 3;
        const uint32_t value = band == 0 ? 1 : band == 1 ? uint32_t(i / 3) : noise >> 20;
        indices[i] = uint8_t(value & ((1u << bits) - 1));
    }
    return indices;
}

} // namespace

TEST(GifLzwDecoder, MatchesThePlainReferenceOnEveryShape)
{
    struct Shape {
        int width, height;
        qsizetype stride;
        bool interlaced;
        int minimumCodeSize;
    };
    // The shapes cover a stride wider than the width (61 in 64), interlacing, a tall narrow image
    // with code size 2, code size 1, and an odd interlaced size with padding.
    for (const Shape& s : {Shape{64, 40, 64, false, 8}, Shape{61, 40, 64, false, 8}, Shape{64, 40, 64, true, 8},
                           Shape{7, 300, 8, false, 2}, Shape{128, 90, 128, false, 1}, Shape{33, 17, 36, true, 4}}) {
        const GifIndexTarget shape{nullptr, s.stride, s.width, s.height, s.interlaced};
        // The alphabet is sized to the code size, so every index is a root code.
        const QByteArray lzw = GifBuilder::lzwCompress(picture(std::size_t(s.width) * s.height, std::max(1, s.minimumCodeSize)),
                                      s.minimumCodeSize);
        // Every length of the data: whole, and cut short anywhere.
        for (qsizetype length = lzw.size(); length >= 0; length -= length > 200 ? 97 : 1) {
            // Every cut is tried, in steps of 97 above 200 bytes and then each length down to
            // empty. Both decoders must fill the same pixels and leave the rest 0.
            const QByteArray part = lzw.left(length);
            ASSERT_EQ(decode(part, s.minimumCodeSize, shape), referenceDecode(part, s.minimumCodeSize, shape))
                << s.width << "x" << s.height << (s.interlaced ? " interlaced" : "") << ", " << length << " of "
                << lzw.size() << " bytes";
        }
    }
}
