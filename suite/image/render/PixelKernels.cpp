#include "image/render/PixelKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZW_HAVE_AVX2_FORMS 1
#include <immintrin.h>
// FMA stays off: a fused multiply-add would round differently from the portable form.
#define ZW_AVX2 __attribute__((target("avx2")))
#endif

namespace PixelKernels {
namespace {

// ---- Portable forms -------------------------------------------------------

// x / 255 for x up to 66298 (every product of two bytes).
inline unsigned div255Small(unsigned value)
{
    return (value * 0x8081u) >> 23;
}

// Written without branches, so mixed alpha costs no mispredictions.
template <int BytesPerPixel, bool FullOpacity>
void blendRowColour(const uchar* __restrict s, uchar* __restrict d, int count, unsigned opacity)
{
    for (int i = 0; i < count; ++i, s += 4, d += BytesPerPixel) {
        const unsigned a = s[3];
        const unsigned k = FullOpacity ? 255 - a : 255 - a * opacity / 255;
        for (int b = 0; b < BytesPerPixel; ++b) {
            const unsigned value = FullOpacity ? div255Small(d[b] * k) + s[b] : (d[b] * k + s[b] * opacity) / 255;
            d[b] = (a == 0 || value > 255) ? d[b] : uchar(value);
        }
    }
}

// The full-opacity blend of one 32-bit pixel with two 16-bit lanes per word;
// x / 255 is exact in a lane for every product of two bytes. Sets `overflow`
// when a byte would not fit (colour above alpha), for the per-byte path to decide.
inline quint32 blendWordFull(quint32 s, quint32 d, bool& overflow)
{
    const quint32 inverse = 255 - (s >> 24);
    quint32 rb = (d & 0x00FF00FFu) * inverse;
    quint32 ag = ((d >> 8) & 0x00FF00FFu) * inverse;
    rb = (((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu) + (s & 0x00FF00FFu);
    ag = (((ag + 0x00010001u + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu) + ((s >> 8) & 0x00FF00FFu);
    overflow = ((rb | ag) & 0x01000100u) != 0;
    return rb | ag << 8;
}

void blendRow32FullPortable(const uchar* s, uchar* d, int count)
{
    for (int i = 0; i < count; ++i, s += 4, d += 4) {
        quint32 source, target;
        std::memcpy(&source, s, 4);
        std::memcpy(&target, d, 4);
        bool overflow = false;
        const quint32 blended = (source >> 24) ? blendWordFull(source, target, overflow) : target;
        if (overflow)
            blendRowColour<4, true>(s, d, 1, 255);
        else
            std::memcpy(d, &blended, 4);
    }
}

void blendRow32Portable(const uchar* s, uchar* d, int count, unsigned opacity)
{
    if (opacity == 255)
        blendRow32FullPortable(s, d, count);
    else
        blendRowColour<4, false>(s, d, count, opacity);
}

void bilinearRowPortable(const uchar* row0, const uchar* row1, double rowWeight0, double rowWeight1,
                         const AxisSample* columns, int count, uchar* dest)
{
    for (int i = 0; i < count; ++i, dest += 4) {
        const AxisSample& column = columns[i];
        const uchar* p00 = row0 + column.index0 * 4;
        const uchar* p01 = row0 + column.index1 * 4;
        const uchar* p10 = row1 + column.index0 * 4;
        const uchar* p11 = row1 + column.index1 * 4;
        const double w00 = column.weight0 * rowWeight0;
        const double w01 = column.weight1 * rowWeight0;
        const double w10 = column.weight0 * rowWeight1;
        const double w11 = column.weight1 * rowWeight1;
        for (int b = 0; b < 4; ++b)
            dest[b] = uchar(int(p00[b] * w00 + p01[b] * w01 + p10[b] * w10 + p11[b] * w11));
    }
}

// Bilinear weights (1 - |dx|) x (1 - |dy|) over the up to four neighbours of
// the sampling point that lie inside the rectangle, summed in row order.
void rotateBilinearPixel(const RotationMap& map, double px, double py, uchar* out)
{
    const double fx = px - 0.5, fy = py - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    double sums[4] = {0, 0, 0, 0};
    for (int y = y0; y <= y0 + 1; ++y) {
        if (y < 0 || y >= map.rect.height)
            continue;
        const double wy = 1 - std::abs(fy - y);
        for (int x = x0; x <= x0 + 1; ++x) {
            if (x < 0 || x >= map.rect.width)
                continue;
            const double weight = (1 - std::abs(fx - x)) * wy;
            const uchar* p = map.image.at(map.rect.x + x, map.rect.y + y);
            for (int b = 0; b < 4; ++b)
                sums[b] += p[b] * weight;
        }
    }
    for (int b = 0; b < 4; ++b)
        out[b] = uchar(std::min(255, int(sums[b])));
}

// Canvas pixels [first, end) of a row whose centre offset is oy.
void rotateRowPortable(const RotationMap& map, double oy, int first, int end, bool bilinear, uchar* out)
{
    const PixelRect& rect = map.rect;
    for (int cx = first; cx < end; ++cx) {
        const double ox = cx + 0.5 - map.centre;
        const double px = (ox * map.cosine - oy * map.sine) / map.scaleX + rect.width / 2.0;
        const double py = (ox * map.sine + oy * map.cosine) / map.scaleY + rect.height / 2.0;
        if (px < 0 || py < 0 || px >= rect.width || py >= rect.height)
            std::memset(out + cx * 4, 0, 4);
        else if (bilinear)
            rotateBilinearPixel(map, px, py, out + cx * 4);
        else
            std::memcpy(out + cx * 4, map.image.at(rect.x + int(px), rect.y + int(py)), 4);
    }
}

// ---- AVX2 forms -----------------------------------------------------------
#ifdef ZW_HAVE_AVX2_FORMS

// x / 255 in 16-bit lanes as (x * 0x8081) >> 23, exact for x up to 66298
// (every product of two bytes).
ZW_AVX2 inline __m256i div255Words(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(short(0x8081))), 7);
}

// The alpha byte of each of the pixels 0-1 (pixels 2-3 with `upperPair`) of
// both 128-bit halves, spread over that pixel's four 16-bit lanes.
ZW_AVX2 inline __m256i spreadAlpha(__m256i pixels, bool upperPair)
{
    const char a = upperPair ? 11 : 3, b = upperPair ? 15 : 7, none = -1;
    const __m256i spread = _mm256_setr_epi8(a, none, a, none, a, none, a, none, b, none, b, none, b, none, b, none,
                                            a, none, a, none, a, none, a, none, b, none, b, none, b, none, b, none);
    return _mm256_shuffle_epi8(pixels, spread);
}

// All bits set in the pixels whose alpha is 0.
ZW_AVX2 inline __m256i transparentPixels(__m256i source)
{
    return _mm256_cmpeq_epi32(_mm256_and_si256(source, _mm256_set1_epi32(int(0xFF000000u))), _mm256_setzero_si256());
}

// Eight pixels at full opacity: D x (255 - a) / 255 + S per byte, written
// where it fits a byte and the source pixel is not transparent.
ZW_AVX2 inline __m256i blendFull8(__m256i s, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256(), byteMax = _mm256_set1_epi16(0xFF);
    const __m256i inverseLow = _mm256_xor_si256(spreadAlpha(s, false), byteMax);
    const __m256i inverseHigh = _mm256_xor_si256(spreadAlpha(s, true), byteMax);
    const __m256i quotients =
        _mm256_packus_epi16(div255Words(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inverseLow)),
                            div255Words(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inverseHigh)));
    // q + S fits a byte exactly when S <= 255 - q.
    const __m256i room = _mm256_xor_si256(quotients, _mm256_set1_epi8(-1));
    const __m256i fits = _mm256_cmpeq_epi8(_mm256_max_epu8(s, room), room);
    const __m256i write = _mm256_andnot_si256(transparentPixels(s), fits);
    return _mm256_blendv_epi8(d, _mm256_add_epi8(quotients, s), write);
}

// (D x k + S x A) / 255 for the (D, S) word pairs of one pixel per 128-bit half.
// The sum reaches 130050, past the 16-bit shortcut; the single-precision
// product with 1/255, truncated, equals x / 255 for every x up to 131071
// (checked over all of them).
ZW_AVX2 inline __m256i partQuotients(__m256i pairs, __m256i weights)
{
    const __m256 sums = _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, weights));
    return _mm256_cvttps_epi32(_mm256_mul_ps(sums, _mm256_set1_ps(1.0f / 255.0f)));
}

// Packs two registers of 16-bit results (pixels 0-1 / 2-3 of each 128-bit half)
// back to bytes; bytes above 255 and pixels with alpha 0 keep the target.
ZW_AVX2 inline __m256i storeFitting(__m256i low, __m256i high, __m256i source, __m256i target)
{
    const __m256i limit = _mm256_set1_epi16(255);
    const __m256i tooLarge =
        _mm256_packs_epi16(_mm256_cmpgt_epi16(low, limit), _mm256_cmpgt_epi16(high, limit));
    return _mm256_blendv_epi8(_mm256_packus_epi16(low, high), target,
                              _mm256_or_si256(tooLarge, transparentPixels(source)));
}

// Whether no byte of the eight pixels exceeds its pixel's alpha, as in every
// properly premultiplied picture.
ZW_AVX2 inline bool colourWithinAlpha(__m256i s)
{
    const __m256i spread = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15,
                                            3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i alpha = _mm256_shuffle_epi8(s, spread);
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(s, alpha), alpha)) == -1;
}

// Eight pixels at opacity A < 255: k = 255 - a x A / 255, D = (D x k + S x A) / 255.
// With S <= a the sum is at most 65025 + (a x A mod 255) <= 65279, so 16-bit
// lanes hold it and every quotient fits a byte.
ZW_AVX2 inline __m256i blendPart8WithinAlpha(__m256i s, __m256i d, unsigned opacity)
{
    const __m256i zero = _mm256_setzero_si256(), byteMax = _mm256_set1_epi16(0xFF);
    const __m256i a = _mm256_set1_epi16(short(opacity));
    const __m256i kLow = _mm256_sub_epi16(byteMax, div255Words(_mm256_mullo_epi16(spreadAlpha(s, false), a)));
    const __m256i kHigh = _mm256_sub_epi16(byteMax, div255Words(_mm256_mullo_epi16(spreadAlpha(s, true), a)));
    const __m256i low = div255Words(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), kLow),
                                                     _mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), a)));
    const __m256i high = div255Words(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), kHigh),
                                                      _mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), a)));
    return _mm256_blendv_epi8(_mm256_packus_epi16(low, high), d, transparentPixels(s));
}

// The same for any bytes: the sum reaches 130050 and goes through 32-bit lanes.
ZW_AVX2 inline __m256i blendPart8(__m256i s, __m256i d, unsigned opacity)
{
    if (colourWithinAlpha(s))
        return blendPart8WithinAlpha(s, d, opacity);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opacityWords = _mm256_set1_epi32(int(opacity));
    // a x A fits the low word of each pixel; the high word stays 0.
    const __m256i alphaTimesOpacity = _mm256_mullo_epi16(_mm256_srli_epi32(s, 24), opacityWords);
    const __m256i k = _mm256_sub_epi32(_mm256_set1_epi32(255), div255Words(alphaTimesOpacity));
    const __m256i weights = _mm256_or_si256(k, _mm256_slli_epi32(opacityWords, 16)); // (k, A) per pixel
    const __m256i dLow = _mm256_unpacklo_epi8(d, zero), dHigh = _mm256_unpackhi_epi8(d, zero);
    const __m256i sLow = _mm256_unpacklo_epi8(s, zero), sHigh = _mm256_unpackhi_epi8(s, zero);
    const __m256i q0 = partQuotients(_mm256_unpacklo_epi16(dLow, sLow), _mm256_shuffle_epi32(weights, 0x00));
    const __m256i q1 = partQuotients(_mm256_unpackhi_epi16(dLow, sLow), _mm256_shuffle_epi32(weights, 0x55));
    const __m256i q2 = partQuotients(_mm256_unpacklo_epi16(dHigh, sHigh), _mm256_shuffle_epi32(weights, 0xAA));
    const __m256i q3 = partQuotients(_mm256_unpackhi_epi16(dHigh, sHigh), _mm256_shuffle_epi32(weights, 0xFF));
    return storeFitting(_mm256_packs_epi32(q0, q1), _mm256_packs_epi32(q2, q3), s, d);
}

ZW_AVX2 void blendRow32Avx2(const uchar* s, uchar* d, int count, unsigned opacity)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
        const __m256i target = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
        const __m256i result = opacity == 255 ? blendFull8(source, target) : blendPart8(source, target, opacity);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), result);
    }
    blendRow32Portable(s + i * 4, d + i * 4, count - i, opacity);
}

// The four bytes of a pixel as doubles.
ZW_AVX2 inline __m256d pixelDoubles(const uchar* p)
{
    int bytes;
    std::memcpy(&bytes, p, 4);
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
}

// Each sum truncated to an integer and stored as its low byte.
ZW_AVX2 inline void storeTruncated(__m256d sums, uchar* out)
{
    const __m128i lowBytes = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const int bytes = _mm_cvtsi128_si32(_mm_shuffle_epi8(_mm256_cvttpd_epi32(sums), lowBytes));
    std::memcpy(out, &bytes, 4);
}

// The four weighted samples added in the portable form's order; all four
// bytes of a pixel share one register, one byte per lane.
ZW_AVX2 inline __m256d weightedSum(const uchar* p00, const uchar* p01, const uchar* p10, const uchar* p11, double w00,
                                   double w01, double w10, double w11)
{
    __m256d sum = _mm256_mul_pd(pixelDoubles(p00), _mm256_set1_pd(w00));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(pixelDoubles(p01), _mm256_set1_pd(w01)));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(pixelDoubles(p10), _mm256_set1_pd(w10)));
    return _mm256_add_pd(sum, _mm256_mul_pd(pixelDoubles(p11), _mm256_set1_pd(w11)));
}

// Terms of weight 0 are left out: each would add exactly +0 to a sum that is
// never negative, so the result is the same and shrinking (ratio 2, say) or
// whole-pixel columns and rows cost a copy or two terms.
ZW_AVX2 void bilinearRowAvx2(const uchar* row0, const uchar* row1, double rowWeight0, double rowWeight1,
                             const AxisSample* columns, int count, uchar* dest)
{
    const bool oneRow = rowWeight1 == 0;
    for (int i = 0; i < count; ++i, dest += 4) {
        const AxisSample& column = columns[i];
        const uchar* p00 = row0 + column.index0 * 4;
        const double w00 = column.weight0 * rowWeight0;
        __m256d sum = _mm256_mul_pd(pixelDoubles(p00), _mm256_set1_pd(w00));
        if (column.weight1 != 0)
            sum = _mm256_add_pd(sum, _mm256_mul_pd(pixelDoubles(row0 + column.index1 * 4),
                                                   _mm256_set1_pd(column.weight1 * rowWeight0)));
        else if (oneRow && w00 == 1) {
            std::memcpy(dest, p00, 4);
            continue;
        }
        if (!oneRow) {
            sum = _mm256_add_pd(sum, _mm256_mul_pd(pixelDoubles(row1 + column.index0 * 4),
                                                   _mm256_set1_pd(column.weight0 * rowWeight1)));
            if (column.weight1 != 0)
                sum = _mm256_add_pd(sum, _mm256_mul_pd(pixelDoubles(row1 + column.index1 * 4),
                                                       _mm256_set1_pd(column.weight1 * rowWeight1)));
        }
        storeTruncated(sum, dest);
    }
}

// x / scale: a power-of-two scale has an exact reciprocal, and multiplying by
// it gives the quotient's very bits at a fraction of a division's cost.
struct ScaleDivisor {
    explicit ScaleDivisor(double scale)
        : divisor(scale), reciprocal(1 / scale), exactReciprocal(std::ldexp(1.0, std::ilogb(scale)) == scale)
    {
    }
    double divisor;
    double reciprocal;
    bool exactReciprocal;
};

ZW_AVX2 inline __m256d divide(__m256d x, const ScaleDivisor& by)
{
    return by.exactReciprocal ? _mm256_mul_pd(x, _mm256_set1_pd(by.reciprocal)) : _mm256_div_pd(x, _mm256_set1_pd(by.divisor));
}

// 1 - |f - at| per lane.
ZW_AVX2 inline __m256d oneMinusDistance(__m256d f, __m256d at)
{
    return _mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(f, at)));
}

// All bits set in the lanes where 0 <= at < end.
ZW_AVX2 inline __m256d inRange(__m256d at, __m256d end)
{
    return _mm256_and_pd(_mm256_cmp_pd(at, _mm256_setzero_pd(), _CMP_GE_OQ), _mm256_cmp_pd(at, end, _CMP_LT_OQ));
}

// Four canvas pixels at a time: positions, inside test, neighbours and weights
// in double lanes with the portable form's operations; a neighbour outside the
// rectangle gets weight 0, which adds exactly nothing to the sum.
ZW_AVX2 void rotateBilinearRowAvx2(const RotationMap& map, double oy, int side, uchar* out)
{
    const PixelRect& rect = map.rect;
    const __m256d one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5);
    const __m256d width = _mm256_set1_pd(rect.width), height = _mm256_set1_pd(rect.height);
    const __m256d oySine = _mm256_set1_pd(oy * map.sine), oyCosine = _mm256_set1_pd(oy * map.cosine);
    const __m256d halfWidth = _mm256_set1_pd(rect.width / 2.0), halfHeight = _mm256_set1_pd(rect.height / 2.0);
    const ScaleDivisor byScaleX(map.scaleX), byScaleY(map.scaleY);
    int cx = 0;
    for (; cx + 4 <= side; cx += 4) {
        const __m256d canvasX = _mm256_setr_pd(cx, cx + 1, cx + 2, cx + 3);
        const __m256d ox = _mm256_sub_pd(_mm256_add_pd(canvasX, half), _mm256_set1_pd(map.centre));
        const __m256d px =
            _mm256_add_pd(divide(_mm256_sub_pd(_mm256_mul_pd(ox, _mm256_set1_pd(map.cosine)), oySine), byScaleX), halfWidth);
        const __m256d py =
            _mm256_add_pd(divide(_mm256_add_pd(_mm256_mul_pd(ox, _mm256_set1_pd(map.sine)), oyCosine), byScaleY), halfHeight);
        const int inside = _mm256_movemask_pd(_mm256_and_pd(inRange(px, width), inRange(py, height)));
        if (inside != 0xF)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + cx * 4), _mm_setzero_si128());
        if (!inside)
            continue;
        const __m256d fx = _mm256_sub_pd(px, half), fy = _mm256_sub_pd(py, half);
        const __m256d x0 = _mm256_floor_pd(fx), y0 = _mm256_floor_pd(fy);
        const __m256d x1 = _mm256_add_pd(x0, one), y1 = _mm256_add_pd(y0, one);
        const __m256d wx0 = _mm256_and_pd(oneMinusDistance(fx, x0), inRange(x0, width));
        const __m256d wx1 = _mm256_and_pd(oneMinusDistance(fx, x1), inRange(x1, width));
        const __m256d wy0 = _mm256_and_pd(oneMinusDistance(fy, y0), inRange(y0, height));
        const __m256d wy1 = _mm256_and_pd(oneMinusDistance(fy, y1), inRange(y1, height));
        alignas(32) double w00[4], w01[4], w10[4], w11[4];
        _mm256_store_pd(w00, _mm256_mul_pd(wx0, wy0));
        _mm256_store_pd(w01, _mm256_mul_pd(wx1, wy0));
        _mm256_store_pd(w10, _mm256_mul_pd(wx0, wy1));
        _mm256_store_pd(w11, _mm256_mul_pd(wx1, wy1));
        // Neighbour indices clamped into the rectangle so every load is valid.
        const __m128i maxX = _mm_set1_epi32(rect.width - 1), maxY = _mm_set1_epi32(rect.height - 1);
        const __m128i zeroInts = _mm_setzero_si128();
        alignas(16) int left[4], right[4], top[4], bottom[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(left), _mm_max_epi32(_mm256_cvtpd_epi32(x0), zeroInts));
        _mm_store_si128(reinterpret_cast<__m128i*>(right), _mm_min_epi32(_mm256_cvtpd_epi32(x1), maxX));
        _mm_store_si128(reinterpret_cast<__m128i*>(top), _mm_max_epi32(_mm256_cvtpd_epi32(y0), zeroInts));
        _mm_store_si128(reinterpret_cast<__m128i*>(bottom), _mm_min_epi32(_mm256_cvtpd_epi32(y1), maxY));
        for (int lane = 0; lane < 4; ++lane) {
            if (!(inside >> lane & 1))
                continue;
            const uchar* upper = map.image.at(rect.x, rect.y + top[lane]);
            const uchar* lower = map.image.at(rect.x, rect.y + bottom[lane]);
            const __m256d sum = weightedSum(upper + left[lane] * 4, upper + right[lane] * 4, lower + left[lane] * 4,
                                            lower + right[lane] * 4, w00[lane], w01[lane], w10[lane], w11[lane]);
            // Weights may add up to a hair over 1.
            const __m256d capped = _mm256_min_pd(sum, _mm256_set1_pd(255.0));
            storeTruncated(capped, out + (cx + lane) * 4);
        }
    }
    rotateRowPortable(map, oy, cx, side, true, out);
}

bool avx2Supported()
{
    __builtin_cpu_init(); // may run before the library's constructors
    return __builtin_cpu_supports("avx2");
}
#else
bool avx2Supported()
{
    return false;
}
#endif

std::atomic<Level> activeLevel{supportedLevel()};

} // namespace

Level supportedLevel()
{
    return avx2Supported() ? Level::Avx2 : Level::Portable;
}

Level level()
{
    return activeLevel.load(std::memory_order_relaxed);
}

void setLevel(Level wanted)
{
    activeLevel.store(std::min(wanted, supportedLevel()), std::memory_order_relaxed);
}

void blendRow32(const uchar* source, uchar* target, int count, unsigned opacity)
{
#ifdef ZW_HAVE_AVX2_FORMS
    if (level() == Level::Avx2)
        return blendRow32Avx2(source, target, count, opacity);
#endif
    blendRow32Portable(source, target, count, opacity);
}

void blendRow24(const uchar* source, uchar* target, int count, unsigned opacity)
{
    if (opacity == 255)
        blendRowColour<3, true>(source, target, count, 255);
    else
        blendRowColour<3, false>(source, target, count, opacity);
}

void bilinearRow(const uchar* row0, const uchar* row1, double rowWeight0, double rowWeight1,
                 const AxisSample* columns, int count, uchar* dest)
{
#ifdef ZW_HAVE_AVX2_FORMS
    if (level() == Level::Avx2)
        return bilinearRowAvx2(row0, row1, rowWeight0, rowWeight1, columns, count, dest);
#endif
    bilinearRowPortable(row0, row1, rowWeight0, rowWeight1, columns, count, dest);
}

void rotateRow(const RotationMap& map, int canvasY, int side, bool bilinear, uchar* out)
{
    const double oy = canvasY + 0.5 - map.centre;
#ifdef ZW_HAVE_AVX2_FORMS
    if (bilinear && level() == Level::Avx2)
        return rotateBilinearRowAvx2(map, oy, side, out);
#endif
    rotateRowPortable(map, oy, 0, side, bilinear, out);
}

} // namespace PixelKernels
