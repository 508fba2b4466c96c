#pragma once

#include <QtGlobal>

#include <array>
#include <cstring>

// Shared layout facts of the PNG format for the decoder and the encoder.
namespace png {

constexpr std::array<uchar, 8> kSignature = {137, 80, 78, 71, 13, 10, 26, 10};

constexpr quint32 chunkType(const char (&name)[5])
{
    return (quint32(uchar(name[0])) << 24) | (quint32(uchar(name[1])) << 16) | (quint32(uchar(name[2])) << 8)
        | quint32(uchar(name[3]));
}

// Colour types of the IHDR chunk.
enum ColorType : int {
    kGrey = 0,
    kTrueColor = 2,
    kIndexed = 3,
    kGreyAlpha = 4,
    kTrueColorAlpha = 6,
};

// Row filter types: the byte before each row of the image data.
enum class FilterType : uchar {
    None = 0,
    Sub = 1,
    Up = 2,
    Average = 3,
    Paeth = 4,
};

constexpr quint32 kIHDR = chunkType("IHDR");
constexpr quint32 kPLTE = chunkType("PLTE");
constexpr quint32 kTRNS = chunkType("tRNS");
constexpr quint32 kIDAT = chunkType("IDAT");
constexpr quint32 kIEND = chunkType("IEND");
constexpr quint32 kBKGD = chunkType("bKGD");
constexpr quint32 kTIME = chunkType("tIME");
constexpr quint32 kTEXT = chunkType("tEXt");
constexpr quint32 kZTXT = chunkType("zTXt");

inline quint32 readBE32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

inline void writeBE32(uchar* p, quint32 v)
{
    p[0] = uchar(v >> 24);
    p[1] = uchar(v >> 16);
    p[2] = uchar(v >> 8);
    p[3] = uchar(v);
}

inline bool hasSignature(const uchar* data, qint64 length)
{
    return length >= qint64(kSignature.size()) && std::memcmp(data, kSignature.data(), kSignature.size()) == 0;
}

// Adam7 geometry: passes 1 to 7, then pass 8 standing for a whole non-interlaced image.
struct Pass {
    int firstRow, firstColumn, rowStep, columnStep;
};
constexpr std::array<Pass, 8> kPasses = {{
    {0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4}, {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}, {0, 0, 1, 1},
}};

// Count of image positions first, first + step, ... below extent.
constexpr int passExtent(int extent, int first, int step)
{
    return extent / step + (first < extent % step ? 1 : 0);
}

inline int bitsPerPixel(int colorType, int bitDepth)
{
    switch (colorType) {
    case kTrueColor:
        return 3 * bitDepth;
    case kGreyAlpha:
        return 2 * bitDepth;
    case kTrueColorAlpha:
        return 4 * bitDepth;
    default:
        return bitDepth;
    }
}

inline qint64 rowBytes(qint64 pixels, int bitsPerPixel)
{
    return (pixels * bitsPerPixel + 7) / 8;
}

// Bytes of the unpacked image data: every pass's rows, each with its filter byte.
inline qint64 rawImageBytes(int width, int height, int colorType, int bitDepth, bool interlaced)
{
    const int bpp = bitsPerPixel(colorType, bitDepth);
    if (!interlaced)
        return qint64(height) * (rowBytes(width, bpp) + 1);
    qint64 total = 0;
    for (size_t p = 0; p + 1 < kPasses.size(); ++p) {
        const Pass& pass = kPasses[p];
        const qint64 columns = passExtent(width, pass.firstColumn, pass.columnStep);
        const qint64 rows = passExtent(height, pass.firstRow, pass.rowStep);
        // An empty pass has no rows in the data, not even filter bytes.
        if (columns > 0 && rows > 0)
            total += rows * (rowBytes(columns, bpp) + 1);
    }
    return total;
}

// Paeth predictor of the PNG standard (left a, above b, upper left c):
// with p = a + b - c, the nearest of a, b, c to p, ties in that order.
// |p - a| = |b - c| and so on; written without branches to be fast.
inline uchar paeth(int a, int b, int c)
{
    int pa = b - c;
    int pb = a - c;
    int pc = pa + pb;
    pa = pa < 0 ? -pa : pa;
    pb = pb < 0 ? -pb : pb;
    pc = pc < 0 ? -pc : pc;
    const int nearer = pb < pa ? b : a;
    const int nearest = pb < pa ? pb : pa;
    return uchar(pc < nearest ? c : nearer);
}

} // namespace png
