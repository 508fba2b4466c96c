/*
 * Turns unfiltered 8-bit RGB and RGBA rows into 32-bit premultiplied pixels, choosing an AVX2,
 * SSE2 or portable form on each call by the processor level reported at run time. Each vector form
 * converts whole blocks of pixels and hands the last few to the portable loop, so any row length
 * is handled. Vector stores bypass the cache when the destination is aligned for them. RGB has no
 * SSE2 form, so below AVX2 it takes the portable loop.
 */
#include "codecs/png/PngPixelRows.h"

#include "image/object/PremultipliedAlpha.h"
#include "platform/CpuFeatures.h"
#include "codecs/common/PremultipliedWords.h"
#include "platform/VectorForms.h"

#include <cstring>

namespace png {
namespace {

constexpr quint32 kOpaque = 0xFF000000u;

// memcpy writes the word in host byte order; on a little-endian host 0xAARRGGBB lands as B, G, R,
// A.
inline void storePixel(uchar* dst, quint32 pixel)
{
    std::memcpy(dst, &pixel, 4);
}

// ---- Portable forms --------------------------------------------------------

void convertRgb8Portable(const uchar* row, int count, uchar* dst, quint32 key)
{
    for (int i = 0; i < count; ++i, dst += 4) {
        const uchar* p = row + i * 3;
        const quint32 rgb = (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | p[2];
        // The key is compared with the 24-bit colour before alpha is added, so kNoColourKey, whose
        // top byte is set, never matches.
        storePixel(dst, rgb == key ? 0 : kOpaque | rgb);
    }
}

void convertRgba8Portable(const uchar* row, int count, uchar* dst)
{
    for (int i = 0; i < count; ++i, dst += 4) {
        const uchar* p = row + i * 4;
        const unsigned a = p[3];
        // Alpha 0 leaves the pixel all zero and alpha 255 skips the multiplication; only partial
        // alpha is premultiplied.
        quint32 pixel = 0;
        if (a == 255)
            pixel = kOpaque | (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | p[2];
        else if (a != 0)
            pixel = (a << 24) | (quint32(zw::premultiplied(p[0], a)) << 16)
                | (quint32(zw::premultiplied(p[1], a)) << 8) | zw::premultiplied(p[2], a);
        storePixel(dst, pixel);
    }
}

// ---- SSE2 forms ------------------------------------------------------------
#ifdef ZW_HAVE_SSE2_FORMS

// Pixels go around the cache where the destination allows: the decoded image
// is not read again soon, and the rows still to come stay cached. The decoder
// fences the stores once the image is done.
inline void storeFour(uchar* dst, __m128i pixels)
{
    // The streaming store needs a 16-byte aligned address; otherwise a plain unaligned store is
    // used.
    if ((reinterpret_cast<quintptr>(dst) & 15) == 0)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst), pixels);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), pixels);
}

void convertRgba8Sse2(const uchar* row, int count, uchar* dst)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(int(kOpaque));
    const __m128i greenAlpha = _mm_set1_epi32(int(0xFF00FF00u));
    int i = 0;
    // Four pixels, 16 bytes, per step; the last zero to three pixels go to the portable loop.
    for (; i + 4 <= count; i += 4, dst += 16) {
        const __m128i rgba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * 4));
        // Red and blue trade places: the 16-bit halves of R_B_ swap.
        const __m128i redBlue = _mm_andnot_si128(greenAlpha, rgba);
        const __m128i swapped =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(redBlue, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
        const __m128i bgra = _mm_or_si128(swapped, _mm_and_si128(rgba, greenAlpha));
        // Each unpack widens two pixels to 16-bit words for the multiply, and the saturating pack
        // narrows them back in the same order.
        const __m128i colours = _mm_packus_epi16(AlphaRows::premultiplyWords(_mm_unpacklo_epi8(bgra, zero)),
                                                 AlphaRows::premultiplyWords(_mm_unpackhi_epi8(bgra, zero)));
        // Colours come from the premultiplied result and the alpha byte from the original pixel.
        storeFour(dst, _mm_or_si128(_mm_andnot_si128(alphaBytes, colours), _mm_and_si128(bgra, alphaBytes)));
    }
    convertRgba8Portable(row + i * 4, count - i, dst);
}

#endif

// ---- AVX2 forms (with the byte shuffles every AVX2 processor has) ----------
#ifdef ZW_HAVE_AVX2_FORMS

ZW_AVX2 inline void storeEight(uchar* dst, __m256i pixels)
{
    if ((reinterpret_cast<quintptr>(dst) & 31) == 0)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst), pixels);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), pixels);
}

// Twelve bytes of R, G, B at the start of each 128-bit lane to four B, G, R, 0 pixels.
ZW_AVX2 inline __m256i rgbToBgr0(__m256i lanes)
{
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, //
                                           2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    // The byte shuffle works within each 128-bit lane, which is why twelve bytes are placed at
    // each lane's start; negative indices zero the fourth byte of each pixel.
    return _mm256_shuffle_epi8(lanes, order);
}

ZW_AVX2 void convertRgb8Avx2(const uchar* row, int count, uchar* dst, quint32 key)
{
    const __m256i opaque = _mm256_set1_epi32(int(kOpaque));
    const __m256i keyPixel = _mm256_set1_epi32(int(key));
    int i = 0;
    // Each step reads 28 bytes from its first pixel: eight pixels and four bytes more.
    for (; i + 10 <= count; i += 8, dst += 32) {
        const uchar* p = row + i * 3;
        const __m256i lanes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
        const __m256i bgr = rgbToBgr0(lanes);
        // Each B, G, R, 0 lane read as a 32-bit word has the key's form, R << 16 | G << 8 | B.
        // Matching lanes become 0 and the rest gain opaque alpha.
        const __m256i keyed = _mm256_cmpeq_epi32(bgr, keyPixel);
        storeEight(dst, _mm256_andnot_si256(keyed, _mm256_or_si256(bgr, opaque)));
    }
    convertRgb8Portable(row + i * 3, count - i, dst, key);
}

ZW_AVX2 void convertRgba8Avx2(const uchar* row, int count, uchar* dst)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBytes = _mm256_set1_epi32(int(kOpaque));
    const __m256i toBgra = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, //
                                            2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    int i = 0;
    // Eight pixels, 32 bytes, per step; up to seven remain for the portable loop.
    for (; i + 8 <= count; i += 8, dst += 32) {
        const __m256i bgra =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i * 4)), toBgra);
        // Both unpacks and the pack work within lanes, so the pixel order holds.
        const __m256i colours = _mm256_packus_epi16(AlphaRows::premultiplyWordsAvx2(_mm256_unpacklo_epi8(bgra, zero)),
                                                    AlphaRows::premultiplyWordsAvx2(_mm256_unpackhi_epi8(bgra, zero)));
        storeEight(dst, _mm256_or_si256(_mm256_andnot_si256(alphaBytes, colours), _mm256_and_si256(bgra, alphaBytes)));
    }
    convertRgba8Portable(row + i * 4, count - i, dst);
}

#endif

} // namespace

void convertRgb8Row(const uchar* row, int count, uchar* dst, quint32 key)
{
#ifdef ZW_HAVE_AVX2_FORMS
    // The level must equal Avx2 exactly; any other level takes the portable form.
    if (zw::supportedCpuLevel() == zw::CpuLevel::Avx2)
        return convertRgb8Avx2(row, count, dst, key);
#endif
    convertRgb8Portable(row, count, dst, key);
}

void convertRgba8Row(const uchar* row, int count, uchar* dst)
{
#ifdef ZW_HAVE_AVX2_FORMS
    if (zw::supportedCpuLevel() == zw::CpuLevel::Avx2)
        return convertRgba8Avx2(row, count, dst);
#endif
#ifdef ZW_HAVE_SSE2_FORMS
    if (zw::supportedCpuLevel() == zw::CpuLevel::Sse2)
        return convertRgba8Sse2(row, count, dst);
#endif
    convertRgba8Portable(row, count, dst);
}

} // namespace png
