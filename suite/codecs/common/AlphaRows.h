#pragma once

#include <QtGlobal>

// Work on 32-bit B, G, R, A pixels of unknown or straight alpha, in the
// vector form the processor runs (see zw::supportedCpuLevel).
namespace AlphaRows {

constexpr int AlphaByte = 3;
constexpr unsigned FullAlpha = 255;

// Straight alpha to premultiplied, from source to target (which may be the
// same pixels): each colour c becomes c × a \ 255 (so alpha 0 clears it and
// 255 keeps it).
void premultiply(const uchar* source, uchar* target, qint64 count);

// What a run of pixels says about its alpha.
struct AlphaCounts {
    qint64 zeroAlpha = 0;
    qint64 fullAlpha = 0;
    bool colourAboveAlpha = false; // not valid premultiplied data
};

void countAlpha(const uchar* pixels, qint64 count, AlphaCounts& counts);

} // namespace AlphaRows
