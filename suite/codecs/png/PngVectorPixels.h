#pragma once

// SSE2 pieces shared by the PNG row loops that premultiply pixels.
#include "platform/VectorForms.h"

#ifdef ZW_HAVE_SSE2_FORMS

namespace png {

// c × a \ 255 of 16-bit products, exact for every product of two bytes.
inline __m128i divideBy255(__m128i x)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two B, G, R, A pixels widened to words, the colours premultiplied (the
// alpha word too: callers put alpha back).
inline __m128i premultiplyWords(__m128i bgra)
{
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bgra, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return divideBy255(_mm_mullo_epi16(bgra, alpha));
}

} // namespace png

#endif
