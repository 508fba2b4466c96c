/*
 * Walks a GIF byte stream block by block. parse checks the signature, copies the logical screen
 * descriptor and global palette, then dispatches on each marker byte; every reader takes a
 * position and returns the one after its block, never past the data's end. A graphic control
 * extension fills pending_, which the next image descriptor takes over and clears. Each image's
 * sub-block payload is measured before anything is allocated: a pixel budget, grown by what that
 * data could decode to, decides whether the sink is offered pixels, and only a target with bits
 * gets the LZW data decoded.
 */
#include "codecs/gif/GifParser.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr std::size_t kScreenDescriptorOffset = 6;
constexpr std::size_t kImageDescriptorSize = 9;
// Clients address frames with signed 16-bit numbers.
constexpr std::size_t kMaxFrames = 32767;

// Pixels any file may have decoded before its frames' data must justify them.
constexpr qint64 kOrdinaryPicture = qint64(1) << 22;

// The low three bits n give 2 << n entries: n = 0 gives 2 and n = 7 gives 256, so a count never
// exceeds a GifPalette's 256 slots.
int paletteEntries(uint8_t packed) { return 2 << (packed & 7); }

// Little-endian; callers must have checked that both bytes lie inside the data.
int readWord(const uint8_t* bytes) { return bytes[0] | bytes[1] << 8; }

} // namespace

qint64 GifParser::pixelAllowance(std::size_t payloadBytes, int minimumCodeSize)
{
    // Every code has at least minimum + 1 bits and stands for at most 4095 pixels.
    constexpr qint64 kPixelsPerCode = 4095;
    constexpr int kShortestCode = 2;
    constexpr int kLongestCode = 12;
    // minimumCodeSize comes straight from the file, so it is clamped: 0 counts as 2-bit codes and
    // 20 as 12-bit codes.
    const int codeBits = std::clamp(minimumCodeSize + 1, kShortestCode, kLongestCode);
    // Division first counts whole codes only. Example: 100 bytes at minimum size 8 give 800 / 9 =
    // 88 codes, times 4095 = 360360 pixels.
    return qint64(payloadBytes) * 8 / codeBits * kPixelsPerCode;
}

bool GifParser::parse(std::span<const uint8_t> data, GifFileInfo& file, GifFrameSink& sink)
{
    // Each parse starts from fresh state, so one parser may read several streams.
    data_ = data;
    pending_ = {};
    frameCount_ = 0;
    budgetLeft_ = kOrdinaryPicture;
    justifiedPixels_ = kOrdinaryPicture;
    if (data.size() < 6 || std::memcmp(data.data(), "GIF", 3) != 0
        || (std::memcmp(data.data() + 3, "87a", 3) != 0 && std::memcmp(data.data() + 3, "89a", 3) != 0))
        return false;
    file.signature = QByteArray(reinterpret_cast<const char*>(data.data()), 3);
    file.version = QByteArray(reinterpret_cast<const char*>(data.data()) + 3, 3);
    // A header without a whole screen descriptor still counts as a GIF: file keeps its signature
    // and a zeroed descriptor, and no frames are read.
    if (data.size() < kScreenDescriptorOffset + file.screenDescriptor.size())
        return true;
    std::copy_n(data.begin() + kScreenDescriptorOffset, file.screenDescriptor.size(), file.screenDescriptor.begin());

    std::size_t position = kScreenDescriptorOffset + file.screenDescriptor.size();
    const uint8_t packed = file.screenDescriptor[4];
    if (packed & 0x80) {
        file.globalPaletteExists = true;
        file.globalPaletteSorted = (packed & 0x08) != 0;
        file.globalPaletteEntries = paletteEntries(packed);
        position = readPalette(position, file.globalPaletteEntries, file.globalPalette);
    }

    while (position < data_.size()) {
        // The marker is consumed first, so every reader starts on the byte after it.
        switch (data_[position++]) {
        case kExtensionIntroducer: {
            // Past the end byte 0 is read, which falls to skipSubBlocks and returns the data's
            // end, ending the loop.
            const uint8_t label = byteAt(position++);
            if (label == kGraphicControlLabel)
                position = readGraphicControl(position);
            else if (label == kApplicationLabel)
                position = readApplication(position, file);
            else
                position = skipSubBlocks(position);
            break;
        }
        case kImageSeparator:
            // Parsing stops as if at the trailer, so frame numbers stay within qint16.
            if (frameCount_ == kMaxFrames)
                return true;
            position = readImage(position, file, sink);
            break;
        case kTrailer:
            return true;
        default:
            break; // stray byte: scanning goes on at the next one
        }
    }
    return true;
}

std::size_t GifParser::readPalette(std::size_t position, int entries, GifPalette& palette) const
{
    // A truncated entry ends the copy; entries not reached, and every entry's fourth byte, keep
    // their earlier values.
    for (int entry = 0; entry < entries && position + 3 <= data_.size(); ++entry, position += 3) {
        palette[entry * 4 + 0] = data_[position + 2];
        palette[entry * 4 + 1] = data_[position + 1];
        palette[entry * 4 + 2] = data_[position];
    }
    return std::min(position, data_.size());
}

std::size_t GifParser::skipSubBlocks(std::size_t position, std::size_t* payloadBytes) const
{
    std::size_t payload = 0;
    while (position < data_.size()) {
        const uint8_t size = data_[position++];
        if (size == 0)
            break;
        // A size running past the end counts only the bytes present: size 255 with 10 bytes left
        // adds 10, and the clamp below returns the data's end.
        payload += std::min<std::size_t>(size, data_.size() - position);
        position += size;
    }
    if (payloadBytes)
        *payloadBytes = payload;
    return std::min(position, data_.size());
}

std::size_t GifParser::readGraphicControl(std::size_t position)
{
    // Size byte, packed byte, delay word and transparent index make 5 bytes; a truncated block
    // ends the parse.
    if (position + 5 > data_.size())
        return data_.size();
    const uint8_t* block = data_.data() + position;
    const uint8_t packed = block[1];
    pending_.delay = readWord(block + 2);
    pending_.disposalMethod = (packed & 0x1C) >> 2;
    pending_.userInput = (packed & 0x02) != 0;
    pending_.useTransparentColor = (packed & 0x01) != 0;
    if (pending_.useTransparentColor)
        pending_.transparentColorIndex = block[4];
    // Starting at the block-size byte skips the fixed block as an ordinary sub-block, along with
    // any that follow it.
    return skipSubBlocks(position);
}

std::size_t GifParser::readApplication(std::size_t position, GifFileInfo& file) const
{
    static constexpr char kLoopApplication[] = "NETSCAPE2.0";
    constexpr std::size_t kIdentifierSize = sizeof(kLoopApplication) - 1;
    // loopBlock is the size byte of the sub-block after the 11-byte identifier; the loop count is
    // the word two bytes further on.
    const std::size_t loopBlock = position + 1 + kIdentifierSize;
    if (byteAt(position) == kIdentifierSize && loopBlock + 4 <= data_.size()
        && std::memcmp(data_.data() + position + 1, kLoopApplication, kIdentifierSize) == 0
        && data_[loopBlock] >= 3)
        file.animationLoops = readWord(data_.data() + loopBlock + 2);
    return skipSubBlocks(position);
}

std::size_t GifParser::readImage(std::size_t position, const GifFileInfo& file, GifFrameSink& sink)
{
    // A truncated descriptor ends the parse without counting a frame.
    if (position + kImageDescriptorSize > data_.size())
        return data_.size();
    ++frameCount_;
    // The exchange gives this frame the preceding graphic control and keeps it from reaching later
    // frames.
    GifFrameInfo frame = std::exchange(pending_, GifFrameInfo{});
    const uint8_t* descriptor = data_.data() + position;
    frame.left = readWord(descriptor);
    frame.top = readWord(descriptor + 2);
    frame.width = readWord(descriptor + 4);
    frame.height = readWord(descriptor + 6);
    const uint8_t packed = descriptor[8];
    frame.interlaced = (packed & 0x40) != 0;
    position += kImageDescriptorSize;
    if (packed & 0x80) {
        frame.localPaletteUsed = true;
        frame.localPaletteSorted = (packed & 0x20) != 0;
        frame.localPaletteEntries = paletteEntries(packed);
        position = readPalette(position, frame.localPaletteEntries, frame.palette);
    } else {
        // The frame copies the global palette (all zero when there is none) while localPaletteUsed
        // stays false.
        frame.localPaletteSorted = file.globalPaletteSorted;
        frame.localPaletteEntries = file.globalPaletteEntries;
        frame.palette = file.globalPalette;
    }

    const int minimumCodeSize = byteAt(position);
    // The code size byte is 0 past the end, and dataStart is clamped so the subspan below stays in
    // range.
    const std::size_t dataStart = std::min(position + 1, data_.size());
    std::size_t payloadBytes = 0;
    const std::size_t dataEnd = skipSubBlocks(dataStart, &payloadBytes);

    // A frame's own data adds to what may be allocated, so empty descriptors
    // and comments cannot make a small file claim gigabytes.
    const qint64 pixels = qint64(frame.width) * frame.height;
    const qint64 carried = pixelAllowance(payloadBytes, minimumCodeSize);
    justifiedPixels_ += carried;
    // Example: 1000 x 1000 = 1000000 pixels carried by 360360 gives min(budget + 360360, 4194304 +
    // 1000000); the cap keeps earlier data from piling up beyond the fixed allowance plus this
    // frame. justifiedPixels_ grows uncapped.
    budgetLeft_ = std::min(budgetLeft_ + carried, kOrdinaryPicture + pixels);
    // A frame of zero area is never offered pixels.
    const bool withPixels = pixels > 0 && pixels <= budgetLeft_;
    if (withPixels)
        budgetLeft_ -= pixels;
    GifIndexTarget target = sink.addFrame(frame, withPixels);
    // Without bits the LZW data is skipped but the position still advances past it.
    if (!target.bits)
        return dataEnd;
    target.interlaced = frame.interlaced;
    lzw_.decode(data_.subspan(dataStart, dataEnd - dataStart), minimumCodeSize, target);
    return dataEnd;
}
