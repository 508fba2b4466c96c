#pragma once

// Vector pieces shared by the row loops that premultiply B, G, R, A pixels
// widened to 16-bit words (the PNG rows and the alpha rows of the other codecs).
#include "platform/VectorForms.h"

namespace AlphaRows {

#ifdef ZW_HAVE_SSE2_FORMS

// c × a \ 255 of 16-bit products, exact for every product of two bytes.
inline __m128i divideBy255(__m128i x)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels widened to words, the colours premultiplied (the alpha word
// too: callers put alpha back).
inline __m128i premultiplyWords(__m128i bgra)
{
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bgra, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return divideBy255(_mm_mullo_epi16(bgra, alpha));
}

#endif

#ifdef ZW_HAVE_AVX2_FORMS

ZW_AVX2 inline __m256i divideBy255Avx2(__m256i x)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// Four pixels widened to words, as premultiplyWords.
ZW_AVX2 inline __m256i premultiplyWordsAvx2(__m256i bgra)
{
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(bgra, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return divideBy255Avx2(_mm256_mullo_epi16(bgra, alpha));
}

#endif

} // namespace AlphaRows
