#pragma once

#include "codecs/gif/GifLzwDecoder.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <span>

// 256 entries of B, G, R, 0; entries past the file's table stay 0.
using GifPalette = std::array<uint8_t, 1024>;

// Everything the file says before and around its frames.
struct GifFileInfo {
    QByteArray signature;
    QByteArray version;
    std::array<uint8_t, 7> screenDescriptor{};
    GifPalette globalPalette{};
    bool globalPaletteExists = false;
    bool globalPaletteSorted = false;
    int globalPaletteEntries = 0;
    int animationLoops = 0;

    int screenWidth() const { return screenDescriptor[0] | screenDescriptor[1] << 8; }
    int screenHeight() const { return screenDescriptor[2] | screenDescriptor[3] << 8; }
    uint8_t backgroundColorIndex() const { return screenDescriptor[5]; }
    uint8_t pixelAspectByte() const { return screenDescriptor[6]; }
};

// One image descriptor with the graphic control extension that preceded it.
struct GifFrameInfo {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    bool useTransparentColor = false;
    uint8_t transparentColorIndex = 0;
    int delay = 0; // hundredths of a second, as stored
    int disposalMethod = 0;
    bool userInput = false;
    bool localPaletteUsed = false;
    bool localPaletteSorted = false;
    int localPaletteEntries = 0;
    GifPalette palette{};
};

// Receives each frame before its pixels are decoded and answers where they go.
class GifFrameSink {
public:
    virtual ~GifFrameSink() = default;
    // withPixels is false when the frame is larger than the data can justify;
    // an empty target (no bits) means the frame keeps no pixels.
    virtual GifIndexTarget addFrame(const GifFrameInfo& frame, bool withPixels) = 0;
};

// Reads the block structure of a GIF 87a/89a stream. Damaged blocks are
// skipped, reading stops at the end of the data, and frames read so far stay.
class GifParser {
public:
    // The most pixels this much LZW data (sub-block payload) can decode to.
    static qint64 pixelAllowance(std::size_t payloadBytes, int minimumCodeSize);

    // Pixels the last parse may allocate beyond the frames: a fixed allowance
    // for ordinary pictures plus what the frames' own data can decode to.
    qint64 justifiedPixels() const { return justifiedPixels_; }

    // False when the data does not start with "GIF87a" or "GIF89a".
    bool parse(std::span<const uint8_t> data, GifFileInfo& file, GifFrameSink& sink);

private:
    std::size_t readPalette(std::size_t position, int entries, GifPalette& palette) const;
    // Returns the position after the terminator; counts the data bytes when asked.
    std::size_t skipSubBlocks(std::size_t position, std::size_t* payloadBytes = nullptr) const;
    std::size_t readGraphicControl(std::size_t position);
    std::size_t readApplication(std::size_t position, GifFileInfo& file) const;
    std::size_t readImage(std::size_t position, const GifFileInfo& file, GifFrameSink& sink);
    uint8_t byteAt(std::size_t position) const { return position < data_.size() ? data_[position] : 0; }

    std::span<const uint8_t> data_;
    GifFrameInfo pending_;
    std::size_t frameCount_ = 0;
    qint64 budgetLeft_ = 0;
    qint64 justifiedPixels_ = 0;
    GifLzwDecoder lzw_;
};
