#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// Writes small GIF files for the tests. Pixel data is coded as one colour
// index per code, with a clear code before the code size would grow, so any
// index sequence (interlaced order included) can be written exactly.
class GifBuilder {
public:
    struct Image {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> indices; // in stored order
        bool interlaced = false;
        std::vector<uint32_t> localPalette; // 0xRRGGBB; empty: use the global one
        int minimumCodeSize = 8;

        static Image at(int left, int top, int width, int height, std::vector<uint8_t> indices);
    };

    explicit GifBuilder(int width, int height, std::vector<uint32_t> globalPalette = {}, uint8_t backgroundIndex = 0,
                        uint8_t aspect = 0, const char* version = "89a");

    GifBuilder& control(int disposal, int delay, int transparentIndex = -1, bool userInput = false);
    GifBuilder& loops(int count);
    GifBuilder& comment(const QByteArray& text);
    GifBuilder& image(const Image& image);
    GifBuilder& image(int width, int height, const std::vector<uint8_t>& indices);
    GifBuilder& raw(const QByteArray& bytes);
    GifBuilder& trailer();
    QByteArray bytes() const { return bytes_; }

    // LZW data of one index per code, without the minimum code size byte and
    // the sub-block framing; leadingClear false omits the first clear code.
    static QByteArray lzwCodes(const std::vector<uint8_t>& indices, int minimumCodeSize, bool leadingClear = true);
    // LZW data from a greedy encoder with a growing table: it fills the
    // table to code 4095, keeps it full for a while, then clears.
    static QByteArray lzwCompress(const std::vector<uint8_t>& indices, int minimumCodeSize);
    static QByteArray subBlocks(const QByteArray& data);
    // Codes of one fixed size, least significant bit first.
    static QByteArray packCodes(const std::vector<int>& codes, int size);

private:
    void putWord(int value);
    void putPalette(const std::vector<uint32_t>& palette);
    static int tableBits(const std::vector<uint32_t>& palette);

    QByteArray bytes_;
};
