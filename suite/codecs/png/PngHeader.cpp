/*
 * Checks a 13-byte IHDR payload field by field and returns the first refusal in a fixed order. It
 * fills the caller's Header only when every check passes. Sizes are held in 64 bits, so the
 * pixel-count product cannot overflow.
 */
#include "codecs/png/PngHeader.h"

#include <limits>

namespace png {
namespace {

constexpr quint32 kHeaderBytes = 13;
constexpr qint64 kLargestDimension = std::numeric_limits<qint32>::max();
// Each pixel may become 32 bits; all of them must fit a signed 32-bit count.
constexpr qint64 kBitsPerDecodedPixel = 32;

bool knownBitDepth(int depth)
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
}

bool knownColorType(int type)
{
    return type == kGrey || type == kTrueColor || type == kIndexed || type == kGreyAlpha || type == kTrueColorAlpha;
}

// The pairs the PNG standard defines.
bool definedPairing(ColorType type, int depth)
{
    // Grey takes every known depth, indexed only 1 to 8, and the other types only 8 or 16.
    switch (type) {
    case kGrey:
        return true;
    case kIndexed:
        return depth <= 8;
    default:
        return depth >= 8;
    }
}

} // namespace

HeaderRefusal readHeader(const uchar* data, quint32 length, Header& header)
{
    if (length < kHeaderBytes)
        return HeaderRefusal::ShortChunk;
    const qint64 width = readBE32(data);
    const qint64 height = readBE32(data + 4);
    const int bitDepth = data[8];
    const int colorType = data[9];
    // Zero sizes are refused before the pixel-count check, which divides by height.
    if (width == 0 || height == 0)
        return HeaderRefusal::EmptyImage;
    if (width > kLargestDimension || height > kLargestDimension)
        return HeaderRefusal::SizeOutOfRange;
    if (data[10] != 0)
        return HeaderRefusal::UnknownCompression;
    if (data[11] != 0)
        return HeaderRefusal::UnknownFilterMethod;
    if (!knownBitDepth(bitDepth))
        return HeaderRefusal::UnknownBitDepth;
    if (!knownColorType(colorType))
        return HeaderRefusal::UnknownColorType;
    if (data[12] > 1)
        return HeaderRefusal::UnknownInterlace;
    // Width × 32 is compared with the limit divided by height. For 8192 × 8192, 262144 is compared
    // with 2147483647 / 8192 = 262143, so the image is refused.
    if (width * kBitsPerDecodedPixel > kLargestDimension / height)
        return HeaderRefusal::TooManyPixels;
    if (!definedPairing(ColorType(colorType), bitDepth))
        return HeaderRefusal::UnsupportedPairing;
    header = {int(width), int(height), bitDepth, ColorType(colorType), data[12] == 1};
    return HeaderRefusal::None;
}

} // namespace png
