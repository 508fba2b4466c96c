#include "codecs/png/PngRowFilter.h"

#include "codecs/png/PngFormat.h"
#include "codecs/png/PngPixelRows.h"
#include "codecs/common/PremultipliedWords.h"
#include "platform/CpuFeatures.h"
#include "platform/VectorForms.h"

#include <algorithm>
#include <cstring>

namespace png {
namespace {

constexpr quint32 kOpaque = 0xFF000000u;

// The filters' byte-by-byte definitions; they serve every pixel size.
void unfilterSub(const uchar* filtered, uchar* row, size_t length, unsigned step)
{
    for (size_t i = 0; i < std::min<size_t>(step, length); ++i)
        row[i] = filtered[i];
    for (size_t i = step; i < length; ++i)
        row[i] = uchar(filtered[i] + row[i - step]);
}

void unfilterUp(const uchar* filtered, uchar* row, const uchar* above, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        row[i] = uchar(filtered[i] + above[i]);
}

void unfilterAverage(const uchar* filtered, uchar* row, const uchar* above, size_t length, unsigned step)
{
    for (size_t i = 0; i < std::min<size_t>(step, length); ++i)
        row[i] = uchar(filtered[i] + (above[i] >> 1));
    for (size_t i = step; i < length; ++i)
        row[i] = uchar(filtered[i] + ((unsigned(row[i - step]) + above[i]) >> 1));
}

void unfilterPaeth(const uchar* filtered, uchar* row, const uchar* above, size_t length, unsigned step)
{
    for (size_t i = 0; i < std::min<size_t>(step, length); ++i)
        row[i] = uchar(filtered[i] + above[i]);
    for (size_t i = step; i < length; ++i)
        row[i] = uchar(filtered[i] + paeth(row[i - step], above[i], above[i - step]));
}

#ifdef ZW_HAVE_SSE2_FORMS
void unfilterUpSse2(const uchar* filtered, uchar* row, const uchar* above, size_t length)
{
    size_t i = 0;
    // Sixteen bytes at a time: no byte depends on its neighbours.
    for (; i + 16 <= length; i += 16) {
        const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(filtered + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
    }
    unfilterUp(filtered + i, row + i, above + i, length - i);
}

// Three- and four-byte pixels (8-bit RGB and RGBA, the common photographs and
// screenshots) carry the left pixel in a register and work a pixel at a time.

// A pixel moves as one word while a whole word lies inside the row: for
// three-byte pixels the fourth byte is the next pixel's, computed along
// harmlessly and stored over again by the next pixel.
template <unsigned Step>
__m128i loadPixel(const uchar* p, bool word)
{
    quint32 value;
    if (Step == 4 || word) {
        std::memcpy(&value, p, 4);
    } else {
        value = p[0] | quint32(p[1]) << 8 | quint32(p[2]) << 16;
    }
    return _mm_cvtsi32_si128(int(value));
}

template <unsigned Step>
void storePixel(uchar* p, __m128i pixel, bool word)
{
    const quint32 value = quint32(_mm_cvtsi128_si32(pixel));
    if (Step == 4 || word) {
        std::memcpy(p, &value, 4);
        return;
    }
    for (unsigned b = 0; b < Step; ++b)
        p[b] = uchar(value >> (8 * b));
}

// What a pixel loop does with each pixel besides keeping it in the row.
struct RowOnly {
    void operator()(size_t, __m128i) const {}
};

// 8-bit RGB pixels stored as the image holds them: opaque, keyed ones 0.
struct RgbPixels {
    uchar* pixels;
    quint32 key;
    void operator()(size_t index, __m128i value) const
    {
        const quint32 v = quint32(_mm_cvtsi128_si32(value));
        const quint32 rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
        _mm_stream_si32(reinterpret_cast<int*>(pixels + index * 4), rgb == key ? 0 : int(kOpaque | rgb));
    }
};

// 8-bit RGBA pixels stored premultiplied.
struct RgbaPixels {
    uchar* pixels;
    void operator()(size_t index, __m128i value) const
    {
        const __m128i bgra = _mm_shufflelo_epi16(_mm_unpacklo_epi8(value, _mm_setzero_si128()), _MM_SHUFFLE(3, 0, 1, 2));
        const __m128i alphaWord = _mm_set_epi16(0, 0, 0, 0, -1, 0, 0, 0);
        const __m128i words = _mm_or_si128(_mm_andnot_si128(alphaWord, AlphaRows::premultiplyWords(bgra)), _mm_and_si128(alphaWord, bgra));
        _mm_stream_si32(reinterpret_cast<int*>(pixels + index * 4), _mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
};

template <unsigned Step, typename Emit>
void unfilterSubPixels(const uchar* filtered, uchar* row, size_t length, const Emit& emit)
{
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0, n = 0; i + Step <= length; i += Step, ++n) {
        const bool word = i + 4 <= length;
        left = _mm_add_epi8(left, loadPixel<Step>(filtered + i, word));
        storePixel<Step>(row + i, left, word);
        emit(n, left);
    }
}

template <unsigned Step, typename Emit>
void unfilterAveragePixels(const uchar* filtered, uchar* row, const uchar* above, size_t length, const Emit& emit)
{
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0, n = 0; i + Step <= length; i += Step, ++n) {
        const bool word = i + 4 <= length;
        const __m128i up = loadPixel<Step>(above + i, word);
        // The rounding-up average less the dropped half gives (left + up) >> 1.
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), one));
        left = _mm_add_epi8(loadPixel<Step>(filtered + i, word), mean);
        storePixel<Step>(row + i, left, word);
        emit(n, left);
    }
}

inline __m128i absolute16(__m128i v)
{
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// Picks, per byte, the predictor nearest to left + up - upperLeft, with ties
// going to left, then up.
inline __m128i paethPredict(__m128i left, __m128i up, __m128i upperLeft)
{
    const __m128i pa = _mm_sub_epi16(up, upperLeft);   // p - left
    const __m128i pb = _mm_sub_epi16(left, upperLeft); // p - up
    const __m128i distanceC = absolute16(_mm_add_epi16(pa, pb));
    const __m128i distanceA = absolute16(pa);
    const __m128i distanceB = absolute16(pb);
    const __m128i useLeft = _mm_andnot_si128(
        _mm_or_si128(_mm_cmpgt_epi16(distanceA, distanceB), _mm_cmpgt_epi16(distanceA, distanceC)),
        _mm_set1_epi16(-1));
    const __m128i useUp = _mm_andnot_si128(
        useLeft, _mm_or_si128(_mm_cmpgt_epi16(distanceC, distanceB), _mm_cmpeq_epi16(distanceC, distanceB)));
    const __m128i useUpperLeft = _mm_andnot_si128(_mm_or_si128(useLeft, useUp), _mm_set1_epi16(-1));
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(useLeft, left), _mm_and_si128(useUp, up)),
                        _mm_and_si128(useUpperLeft, upperLeft));
}

template <unsigned Step, typename Emit>
void unfilterPaethPixels(const uchar* filtered, uchar* row, const uchar* above, size_t length, const Emit& emit)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero, upperLeft = zero;
    for (size_t i = 0, n = 0; i + Step <= length; i += Step, ++n) {
        const bool word = i + 4 <= length;
        const __m128i up = _mm_unpacklo_epi8(loadPixel<Step>(above + i, word), zero);
        const __m128i predicted = _mm_packus_epi16(paethPredict(left, up, upperLeft), zero);
        const __m128i value = _mm_add_epi8(loadPixel<Step>(filtered + i, word), predicted);
        storePixel<Step>(row + i, value, word);
        emit(n, value);
        left = _mm_unpacklo_epi8(value, zero);
        upperLeft = up;
    }
}

// The filters whose pixels depend on their left neighbour, a pixel at a time.
template <unsigned Step, typename Emit = RowOnly>
bool unfilterPixels(FilterType filter, const uchar* filtered, uchar* row, const uchar* above, size_t length,
                    const Emit& emit = {})
{
    switch (filter) {
    case FilterType::Sub:
        unfilterSubPixels<Step>(filtered, row, length, emit);
        return true;
    case FilterType::Average:
        unfilterAveragePixels<Step>(filtered, row, above, length, emit);
        return true;
    case FilterType::Paeth:
        unfilterPaethPixels<Step>(filtered, row, above, length, emit);
        return true;
    default:
        return false;
    }
}
#endif

} // namespace

bool unfilterRow(int filterByte, const uchar* filtered, uchar* row, const uchar* above, size_t length, unsigned step)
{
    const auto filter = FilterType(filterByte);
#ifdef ZW_HAVE_SSE2_FORMS
    if (zw::supportedCpuLevel() != zw::CpuLevel::Portable) {
        if (filter == FilterType::Up) {
            unfilterUpSse2(filtered, row, above, length);
            return true;
        }
        if (step == 3 && unfilterPixels<3>(filter, filtered, row, above, length))
            return true;
        if (step == 4 && unfilterPixels<4>(filter, filtered, row, above, length))
            return true;
    }
#endif
    switch (filter) {
    case FilterType::Sub:
        unfilterSub(filtered, row, length, step);
        return true;
    case FilterType::Up:
        unfilterUp(filtered, row, above, length);
        return true;
    case FilterType::Average:
        unfilterAverage(filtered, row, above, length, step);
        return true;
    case FilterType::Paeth:
        unfilterPaeth(filtered, row, above, length, step);
        return true;
    case FilterType::None:
        break;
    }
    // None, and unknown types taken as stored.
    std::memcpy(row, filtered, length);
    return filter == FilterType::None;
}

bool unfilterRowToPixels(int filterByte, const uchar* filtered, uchar* row, const uchar* above, int count,
                         bool alpha, uchar* pixels, quint32 key)
{
    const unsigned step = alpha ? 4 : 3;
    const size_t length = size_t(count) * step;
#ifdef ZW_HAVE_SSE2_FORMS
    // Where pixels go one at a time anyway, each is stored as soon as it is known.
    if (zw::supportedCpuLevel() != zw::CpuLevel::Portable) {
        const auto filter = FilterType(filterByte);
        if (alpha ? unfilterPixels<4>(filter, filtered, row, above, length, RgbaPixels{pixels})
                  : unfilterPixels<3>(filter, filtered, row, above, length, RgbPixels{pixels, key}))
            return true;
    }
#endif
    const bool known = unfilterRow(filterByte, filtered, row, above, length, step);
    if (alpha)
        convertRgba8Row(row, count, pixels);
    else
        convertRgb8Row(row, count, pixels, key);
    return known;
}

} // namespace png
