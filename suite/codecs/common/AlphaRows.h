#pragma once

#include "platform/VectorForms.h"

#include <QtGlobal>

// Work on 32-bit B, G, R, A pixels of unknown or straight alpha, four pixels
// at a time where SSE2 is there, the rest one by one.
namespace AlphaRows {

constexpr int AlphaByte = 3;
constexpr unsigned FullAlpha = 255;

// x \ 255 for x up to 255 × 255, without a division.
constexpr unsigned divideBy255(unsigned x)
{
    return (x + 1 + (x >> 8)) >> 8;
}

// Straight alpha to premultiplied in place: each colour c becomes c × a \ 255
// (so alpha 0 clears it and 255 keeps it).
inline void premultiply(uchar* p, qint64 pixels)
{
    qint64 i = 0;
#ifdef ZW_HAVE_SSE2_FORMS
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= pixels; i += 4, p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i low = _mm_unpacklo_epi8(v, zero);
        __m128i high = _mm_unpackhi_epi8(v, zero);
        const __m128i lowAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(low, 0xFF), 0xFF);
        const __m128i highAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(high, 0xFF), 0xFF);
        low = _mm_mullo_epi16(low, lowAlpha);
        high = _mm_mullo_epi16(high, highAlpha);
        low = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(low, one), _mm_srli_epi16(low, 8)), 8);
        high = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(high, one), _mm_srli_epi16(high, 8)), 8);
        const __m128i colours = _mm_andnot_si128(alphaBytes, _mm_packus_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(colours, _mm_and_si128(v, alphaBytes)));
    }
#endif
    for (; i < pixels; ++i, p += 4) {
        const unsigned a = p[AlphaByte];
        for (int c = 0; c < AlphaByte; ++c)
            p[c] = uchar(divideBy255(p[c] * a));
    }
}

// What a run of pixels says about its alpha.
struct AlphaCounts {
    qint64 zeroAlpha = 0;
    qint64 fullAlpha = 0;
    bool colourAboveAlpha = false; // not valid premultiplied data
};

inline void countAlpha(const uchar* p, qint64 pixels, AlphaCounts& counts)
{
    qint64 i = 0;
#ifdef ZW_HAVE_SSE2_FORMS
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(int(FullAlpha));
    __m128i zeroLanes = zero; // each lane counts down once per match
    __m128i fullLanes = zero;
    __m128i above = zero;
    for (; i + 4 <= pixels; i += 4, p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i alpha = _mm_srli_epi32(v, 24);
        __m128i spread = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
        spread = _mm_or_si128(spread, _mm_slli_epi32(spread, 16));
        // A byte above its pixel's alpha makes the maximum differ from the alpha.
        above = _mm_or_si128(above, _mm_xor_si128(_mm_max_epu8(v, spread), spread));
        zeroLanes = _mm_sub_epi32(zeroLanes, _mm_cmpeq_epi32(alpha, zero));
        fullLanes = _mm_sub_epi32(fullLanes, _mm_cmpeq_epi32(alpha, full));
    }
    alignas(16) qint32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), zeroLanes);
    counts.zeroAlpha += qint64(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), fullLanes);
    counts.fullAlpha += qint64(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
    counts.colourAboveAlpha |= _mm_movemask_epi8(_mm_cmpeq_epi8(above, zero)) != 0xFFFF;
#endif
    for (; i < pixels; ++i, p += 4) {
        const unsigned a = p[AlphaByte];
        counts.zeroAlpha += a == 0;
        counts.fullAlpha += a == FullAlpha;
        counts.colourAboveAlpha |= a < p[0] || a < p[1] || a < p[2];
    }
}

} // namespace AlphaRows
