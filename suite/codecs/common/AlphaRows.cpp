/*
 * Premultiplies straight-alpha B, G, R, A pixels and counts their alpha values, with an AVX2, an
 * SSE2 and a portable loop for each. The vector loops handle whole groups of 8 or 4 pixels and
 * return how many they did. The public functions chain them, so each later loop starts where the
 * previous one stopped and the portable loop finishes the tail.
 */
#include "codecs/common/AlphaRows.h"

#include "codecs/common/PremultipliedWords.h"
#include "platform/CpuFeatures.h"
#include "platform/VectorForms.h"

namespace AlphaRows {

namespace {

// x \ 255 for x up to 255 × 255, without a division.
constexpr unsigned divideBy255(unsigned x)
{
    // Example: 255 × 255 = 65025 gives (65025 + 1 + 254) >> 8 = 255, and 128 × 255 = 32640 gives
    // (32640 + 1 + 127) >> 8 = 128.
    return (x + 1 + (x >> 8)) >> 8;
}

void premultiplyPortable(const uchar* source, uchar* target, qint64 count)
{
    for (qint64 i = 0; i < count; ++i, source += 4, target += 4) {
        const unsigned a = source[AlphaByte];
        for (int c = 0; c < AlphaByte; ++c)
            target[c] = uchar(divideBy255(source[c] * a));
        target[AlphaByte] = uchar(a);
    }
}

void countAlphaPortable(const uchar* p, qint64 count, AlphaCounts& counts)
{
    for (qint64 i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[AlphaByte];
        counts.zeroAlpha += a == 0;
        counts.fullAlpha += a == FullAlpha;
        counts.colourAboveAlpha |= a < p[0] || a < p[1] || a < p[2];
    }
}

#ifdef ZW_HAVE_SSE2_FORMS

// Four pixels at a time; the alpha bytes are kept as they are.
qint64 premultiplySse2(const uchar* source, uchar* target, qint64 count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
    qint64 i = 0;
    for (; i + 4 <= count; i += 4, source += 16, target += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        // Widens pixels 0-1 and 2-3 to 16-bit words, premultiplies them and packs them back to
        // bytes. Each product divided by 255 fits in a byte, so the saturating pack never clips.
        const __m128i packed = _mm_packus_epi16(premultiplyWords(_mm_unpacklo_epi8(v, zero)),
                                                premultiplyWords(_mm_unpackhi_epi8(v, zero)));
        // The word form also scaled the alpha byte, so the original alpha from v is merged back.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                         _mm_or_si128(_mm_andnot_si128(alphaBytes, packed), _mm_and_si128(v, alphaBytes)));
    }
    return i;
}

qint64 countAlphaSse2(const uchar* p, qint64 count, AlphaCounts& counts)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(int(FullAlpha));
    __m128i zeroLanes = zero; // each lane counts down once per match
    __m128i fullLanes = zero;
    __m128i above = zero;
    qint64 i = 0;
    for (; i + 4 <= count; i += 4, p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i alpha = _mm_srli_epi32(v, 24);
        // Copies each pixel's alpha into all four bytes of its lane, so it can be compared
        // bytewise against the colours.
        __m128i spread = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
        spread = _mm_or_si128(spread, _mm_slli_epi32(spread, 16));
        // A byte above its pixel's alpha makes the maximum differ from the alpha.
        above = _mm_or_si128(above, _mm_xor_si128(_mm_max_epu8(v, spread), spread));
        // cmpeq gives -1 in a matching lane, so subtracting it adds one to that lane's count.
        zeroLanes = _mm_sub_epi32(zeroLanes, _mm_cmpeq_epi32(alpha, zero));
        fullLanes = _mm_sub_epi32(fullLanes, _mm_cmpeq_epi32(alpha, full));
    }
    alignas(16) qint32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), zeroLanes);
    counts.zeroAlpha += qint64(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), fullLanes);
    counts.fullAlpha += qint64(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
    // Every byte of above is zero only when no colour exceeded its alpha, and only then is the
    // mask 0xFFFF.
    counts.colourAboveAlpha |= _mm_movemask_epi8(_mm_cmpeq_epi8(above, zero)) != 0xFFFF;
    return i;
}

#endif

#ifdef ZW_HAVE_AVX2_FORMS

// Eight pixels at a time; unpacking and packing stay within each 128-bit half.
ZW_AVX2 qint64 premultiplyAvx2(const uchar* source, uchar* target, qint64 count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBytes = _mm256_set1_epi32(int(0xFF000000u));
    qint64 i = 0;
    for (; i + 8 <= count; i += 8, source += 32, target += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
        const __m256i packed = _mm256_packus_epi16(premultiplyWordsAvx2(_mm256_unpacklo_epi8(v, zero)),
                                                   premultiplyWordsAvx2(_mm256_unpackhi_epi8(v, zero)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target),
                            _mm256_or_si256(_mm256_andnot_si256(alphaBytes, packed), _mm256_and_si256(v, alphaBytes)));
    }
    return i;
}

#endif

} // namespace

void premultiply(const uchar* source, uchar* target, qint64 count)
{
    qint64 done = 0;
#ifdef ZW_HAVE_AVX2_FORMS
    // Example with count 23: AVX2 does 16 pixels, SSE2 the next 4 and the portable loop the last
    // 3. An AVX2 processor also passes the SSE2 check below.
    if (zw::supportedCpuLevel() == zw::CpuLevel::Avx2)
        done = premultiplyAvx2(source, target, count);
#endif
#ifdef ZW_HAVE_SSE2_FORMS
    if (zw::supportedCpuLevel() != zw::CpuLevel::Portable)
        done += premultiplySse2(source + done * 4, target + done * 4, count - done);
#endif
    premultiplyPortable(source + done * 4, target + done * 4, count - done);
}

void countAlpha(const uchar* pixels, qint64 count, AlphaCounts& counts)
{
    qint64 done = 0;
#ifdef ZW_HAVE_SSE2_FORMS
    if (zw::supportedCpuLevel() != zw::CpuLevel::Portable)
        done = countAlphaSse2(pixels, count, counts);
#endif
    countAlphaPortable(pixels + done * 4, count - done, counts);
}

} // namespace AlphaRows
