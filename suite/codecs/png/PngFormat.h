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

// Paeth predictor of the PNG standard.
inline uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc)
        return uchar(a);
    return uchar(pb <= pc ? b : c);
}

} // namespace png
