/*
 * Builds GIF byte streams for tests by appending a header, palettes, extension blocks and image
 * descriptors to one buffer in call order; each chaining method returns the builder, and the
 * stream ends only when trailer is called. Pixel data goes through lzwCodes (one index per
 * fixed-width code, with regular clears) or lzwCompress (a greedy growing dictionary). Both pack
 * codes with CodeWriter, least significant bit first, and image passes the result to subBlocks for
 * 255-byte framing. tableBits and putPalette pad each colour table to a power of two.
 */
#include "GifBuilder.h"

#include <map>
#include <utility>

namespace {

// Collects codes least significant bit first in a 32-bit buffer and moves out whole bytes; after
// each put fewer than 8 bits remain, so a code of at most 12 bits never overflows it. Example:
// put(5, 3) then put(2, 3) leaves bits 21 and count 6, and finish writes 0x15.
class CodeWriter {
public:
    void put(int code, int size)
    {
        bits_ |= uint32_t(code) << count_;
        count_ += size;
        while (count_ >= 8) {
            out_.append(char(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }

    QByteArray finish()
    {
        // The last partial byte is written with its unused high bits zero.
        if (count_ > 0)
            out_.append(char(bits_ & 0xFF));
        return out_;
    }

private:
    QByteArray out_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

// Largest value a 12-bit code can hold, the GIF code width limit.
constexpr int kMaxCode = 4095;
// Codes written with a full table before it is cleared.
constexpr int kCodesWithFullTable = 300;

} // namespace

GifBuilder::Image GifBuilder::Image::at(int left, int top, int width, int height, std::vector<uint8_t> indices)
{
    Image image;
    image.left = left;
    image.top = top;
    image.width = width;
    image.height = height;
    image.indices = std::move(indices);
    return image;
}

GifBuilder::GifBuilder(int width, int height, std::vector<uint32_t> globalPalette, uint8_t backgroundIndex,
                       uint8_t aspect, const char* version)
{
    bytes_ = QByteArray("GIF") + version;
    putWord(width);
    putWord(height);
    const bool hasPalette = !globalPalette.empty();
    // High bit flags a global table and the low three bits hold size bits minus one; 5 colours
    // give tableBits 3, so 0x82.
    bytes_.append(char(hasPalette ? 0x80 | (tableBits(globalPalette) - 1) : 0));
    bytes_.append(char(backgroundIndex));
    bytes_.append(char(aspect));
    if (hasPalette)
        putPalette(globalPalette);
}

GifBuilder& GifBuilder::control(int disposal, int delay, int transparentIndex, bool userInput)
{
    bytes_.append("\x21\xF9\x04", 3);
    // Disposal goes in bits 2 to 4, user input in bit 1 and the transparency flag in bit 0;
    // disposal 2 with transparent index 3 gives 0x09.
    bytes_.append(char(disposal << 2 | (userInput ? 2 : 0) | (transparentIndex >= 0 ? 1 : 0)));
    putWord(delay);
    // With no transparency the flag is clear, and 0 is written in the index byte.
    bytes_.append(char(transparentIndex >= 0 ? transparentIndex : 0));
    bytes_.append('\0');
    return *this;
}

GifBuilder& GifBuilder::loops(int count)
{
    bytes_.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    putWord(count);
    bytes_.append('\0');
    return *this;
}

GifBuilder& GifBuilder::comment(const QByteArray& text)
{
    bytes_.append("\x21\xFE", 2);
    bytes_.append(subBlocks(text));
    return *this;
}

GifBuilder& GifBuilder::image(const Image& image)
{
    bytes_.append(',');
    putWord(image.left);
    putWord(image.top);
    putWord(image.width);
    putWord(image.height);
    const bool local = !image.localPalette.empty();
    // Same table flag and size bits as the screen descriptor, plus 0x40 for interlaced rows.
    bytes_.append(char((local ? 0x80 | (tableBits(image.localPalette) - 1) : 0) | (image.interlaced ? 0x40 : 0)));
    if (local)
        putPalette(image.localPalette);
    bytes_.append(char(image.minimumCodeSize));
    bytes_.append(subBlocks(lzwCodes(image.indices, image.minimumCodeSize)));
    return *this;
}

GifBuilder& GifBuilder::image(int width, int height, const std::vector<uint8_t>& indices)
{
    return image(Image::at(0, 0, width, height, indices));
}

GifBuilder& GifBuilder::raw(const QByteArray& bytes)
{
    bytes_.append(bytes);
    return *this;
}

GifBuilder& GifBuilder::trailer()
{
    bytes_.append(';');
    return *this;
}

QByteArray GifBuilder::lzwCodes(const std::vector<uint8_t>& indices, int minimumCodeSize, bool leadingClear)
{
    // Indices must be below clear, or the decoder reads them as control codes. With
    // minimumCodeSize 8, clear is 256, codes are 9 bits and a clear follows every 254 indices.
    const int clear = 1 << minimumCodeSize;
    const int size = minimumCodeSize + 1;
    // The table entry added with the (clear - 1)th code after a clear makes
    // the decoder read the next code one bit wider.
    const int codesPerClear = clear - 2;
    CodeWriter writer;
    int sinceClear = 0;
    // Without the leading clear the data starts directly with literal codes.
    if (leadingClear)
        writer.put(clear, size);
    for (uint8_t index : indices) {
        if (sinceClear == codesPerClear) {
            writer.put(clear, size);
            sinceClear = 0;
        }
        writer.put(index, size);
        ++sinceClear;
    }
    // The end code is clear + 1, written at the same fixed size.
    writer.put(clear + 1, size);
    return writer.finish();
}

QByteArray GifBuilder::packCodes(const std::vector<int>& codes, int size)
{
    CodeWriter writer;
    for (int code : codes)
        writer.put(code, size);
    return writer.finish();
}

QByteArray GifBuilder::lzwCompress(const std::vector<uint8_t>& indices, int minimumCodeSize)
{
    const int clear = 1 << minimumCodeSize;
    std::map<std::pair<int, int>, int> table;
    // Codes clear and clear + 1 are reserved, so new entries start two past clear.
    int next = clear + 2;
    int size = minimumCodeSize + 1;
    int fullFor = 0;
    CodeWriter out;
    out.put(clear, size);
    int current = -1;
    for (uint8_t index : indices) {
        // The first index only starts the current string; nothing is written yet.
        if (current < 0) {
            current = index;
            continue;
        }
        const auto found = table.find({current, index});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        // The string cannot be extended, so its code is written before the table learns the longer
        // one.
        out.put(current, size);
        if (next <= kMaxCode) {
            // With minimumCodeSize 2, codes start at 3 bits and next at 6; storing entry 8 raises
            // size to 4, and size stops at 12.
            table[{current, index}] = next;
            // The decoder adds its entries one code later, so the size grows
            // once the entry just added needs the next bit.
            if (next++ == (1 << size) && size < 12)
                ++size;
        } else if (++fullFor == kCodesWithFullTable) {
            // The clear is written at the current size, 12 bits, before the table and size are
            // reset.
            out.put(clear, size);
            table.clear();
            next = clear + 2;
            size = minimumCodeSize + 1;
            fullFor = 0;
        }
        current = index;
    }
    // Empty input writes only the clear and end codes.
    if (current >= 0)
        out.put(current, size);
    out.put(clear + 1, size);
    return out.finish();
}

QByteArray GifBuilder::subBlocks(const QByteArray& data)
{
    QByteArray out;
    // Each chunk of at most 255 bytes gets a length byte, and a zero length ends the data; 300
    // bytes give chunks of 255 and 45, then 0.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray chunk = data.mid(at, 255);
        out.append(char(chunk.size()));
        out.append(chunk);
    }
    out.append('\0');
    return out;
}

void GifBuilder::putWord(int value)
{
    // Little endian; only the low 16 bits of value are kept.
    bytes_.append(char(value & 0xFF));
    bytes_.append(char((value >> 8) & 0xFF));
}

void GifBuilder::putPalette(const std::vector<uint32_t>& palette)
{
    // Missing entries up to the padded size are written as black.
    const std::size_t entries = std::size_t(1) << tableBits(palette);
    for (std::size_t i = 0; i < entries; ++i) {
        const uint32_t rgb = i < palette.size() ? palette[i] : 0;
        bytes_.append(char(rgb >> 16));
        bytes_.append(char(rgb >> 8));
        bytes_.append(char(rgb));
    }
}

int GifBuilder::tableBits(const std::vector<uint32_t>& palette)
{
    // Starts at 1 bit, so an empty or one-colour palette still gives 2 entries; 5 colours give 3
    // bits.
    int bits = 1;
    while ((std::size_t(1) << bits) < palette.size())
        ++bits;
    return bits;
}
