#include "image/render/PixelKernels.h"

#include "Invariant.h"

#include "platform/CpuFeatures.h"
#include "platform/VectorForms.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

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

// ---- Bilinear rotation ----------------------------------------------------

constexpr int weightBits = 14;
constexpr unsigned weightOne = 1u << weightBits;
constexpr int fractionToWeight = rotationFractionBits - weightBits;

// Bilinear weights in units of 2^-14; they add up to exactly weightOne, so a
// sum of bytes never passes 255 x weightOne.
struct BilinearWeights {
    unsigned upperLeft;
    unsigned upperRight;
    unsigned lowerLeft;
    unsigned lowerRight;
};

// The weights at a fixed-point position.
inline BilinearWeights weightsAt(qint64 x, qint64 y)
{
    const unsigned fx = unsigned(quint32(x) >> fractionToWeight), fy = unsigned(quint32(y) >> fractionToWeight);
    const unsigned both = fx * fy >> weightBits;
    return {weightOne - fx - fy + both, fx - both, fy - both, both};
}

inline qint64 wholePart(qint64 position)
{
    return position >> rotationFractionBits; // rounds toward minus infinity
}

// Whether all four neighbours of the position lie inside the rectangle.
inline bool interior(const PixelRect& rect, qint64 x, qint64 y)
{
    const qint64 x0 = wholePart(x), y0 = wholePart(y);
    return x0 >= 0 && y0 >= 0 && x0 + 1 < rect.width && y0 + 1 < rect.height;
}

// A position near or past the rectangle's edge: neighbours outside it count as transparent.
void rotateBorderPixel(const PixelView& image, const PixelRect& rect, qint64 x, qint64 y, uchar* out)
{
    const qint64 x0 = wholePart(x), y0 = wholePart(y);
    const BilinearWeights w = weightsAt(x, y);
    const unsigned weights[2][2] = {{w.upperLeft, w.upperRight}, {w.lowerLeft, w.lowerRight}};
    unsigned sums[4] = {0, 0, 0, 0};
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const qint64 sx = x0 + dx, sy = y0 + dy;
            if (sx < 0 || sy < 0 || sx >= rect.width || sy >= rect.height)
                continue;
            const uchar* p = image.at(rect.x + int(sx), rect.y + int(sy));
            for (int b = 0; b < 4; ++b)
                sums[b] += p[b] * weights[dy][dx];
        }
    for (int b = 0; b < 4; ++b)
        out[b] = uchar(sums[b] >> weightBits);
}

// Pixels whose neighbours all lie inside: `origin` is the rectangle's top-left
// pixel and rows below it lie `stride` bytes lower in memory.
void rotateInteriorPortable(const uchar* origin, qint64 stride, RotationWalk walk, int count, uchar* out)
{
    for (int i = 0; i < count; ++i, out += 4, walk.x += walk.stepX, walk.y += walk.stepY) {
        const BilinearWeights w = weightsAt(walk.x, walk.y);
        const uchar* upper = origin + wholePart(walk.x) * 4 - wholePart(walk.y) * stride;
        const uchar* lower = upper - stride;
        for (int b = 0; b < 4; ++b)
            out[b] = uchar((upper[b] * w.upperLeft + upper[4 + b] * w.upperRight + lower[b] * w.lowerLeft +
                            lower[4 + b] * w.lowerRight) >>
                           weightBits);
    }
}

// ---- SSE2 forms -----------------------------------------------------------
#ifdef ZW_HAVE_SSE2_FORMS

// Four pixels a round. Their positions walk in 64-bit lanes; whole parts and
// weights are found for all four at once, then each pixel's two source rows
// are loaded (two neighbours each), their bytes interleaved, and each pair of
// 16-bit samples multiplied by its pair of weights and added in 32-bit lanes:
// the portable form's sums exactly.
template <int Lane>
inline __m128i pixelSums(const uchar* upper, qint64 stride, __m128i leftWeights, __m128i rightWeights)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i pairs = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper - stride)));
    const __m128i left = _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), _mm_shuffle_epi32(leftWeights, Lane * 0x55));
    const __m128i right =
        _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), _mm_shuffle_epi32(rightWeights, Lane * 0x55));
    return _mm_srli_epi32(_mm_add_epi32(left, right), weightBits);
}

// The high (whole) and low (fraction) 32-bit halves of four 64-bit positions.
inline __m128i wholeParts(__m128i first, __m128i second)
{
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(3, 1, 3, 1)));
}
inline __m128i weightFractions(__m128i first, __m128i second)
{
    const __m128i low =
        _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
    return _mm_srli_epi32(low, fractionToWeight);
}

// The positions of four consecutive pixels in 64-bit lanes (pixels 0-1 and
// 2-3), their whole parts and their weights.
class FourPixelWalk {
public:
    explicit FourPixelWalk(const RotationWalk& walk)
        : m_x01(_mm_set_epi64x(walk.x + walk.stepX, walk.x)),
          m_x23(_mm_set_epi64x(walk.x + 3 * walk.stepX, walk.x + 2 * walk.stepX)),
          m_y01(_mm_set_epi64x(walk.y + walk.stepY, walk.y)),
          m_y23(_mm_set_epi64x(walk.y + 3 * walk.stepY, walk.y + 2 * walk.stepY)),
          m_stepX(_mm_set1_epi64x(4 * walk.stepX)), m_stepY(_mm_set1_epi64x(4 * walk.stepY))
    {
    }
    void advance()
    {
        m_x01 = _mm_add_epi64(m_x01, m_stepX);
        m_x23 = _mm_add_epi64(m_x23, m_stepX);
        m_y01 = _mm_add_epi64(m_y01, m_stepY);
        m_y23 = _mm_add_epi64(m_y23, m_stepY);
    }
    __m128i columns() const { return wholeParts(m_x01, m_x23); }
    __m128i rows() const { return wholeParts(m_y01, m_y23); }
    // Per pixel the pair (upper-left, lower-left) and the pair (upper-right,
    // lower-right) of 16-bit weights, as the portable form finds them.
    void weights(__m128i& left, __m128i& right) const
    {
        const __m128i fx = weightFractions(m_x01, m_x23), fy = weightFractions(m_y01, m_y23);
        // Fractions are below 2^14, so one 16 x 16-bit product per lane: fx * fy.
        const __m128i both = _mm_srli_epi32(_mm_madd_epi16(fx, fy), weightBits);
        const __m128i upperLeft = _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(int(weightOne)), fx), fy), both);
        left = _mm_or_si128(upperLeft, _mm_slli_epi32(_mm_sub_epi32(fy, both), 16));
        right = _mm_or_si128(_mm_sub_epi32(fx, both), _mm_slli_epi32(both, 16));
    }

private:
    __m128i m_x01, m_x23, m_y01, m_y23;
    __m128i m_stepX, m_stepY;
};

void rotateInteriorSse2(const uchar* origin, qint64 stride, RotationWalk walk, int count, uchar* out)
{
    FourPixelWalk four(walk);
    int i = 0;
    for (; i + 4 <= count; i += 4, four.advance()) {
        __m128i leftWeights, rightWeights;
        four.weights(leftWeights, rightWeights);
        alignas(16) qint32 columns[4], rows[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(columns), four.columns());
        _mm_store_si128(reinterpret_cast<__m128i*>(rows), four.rows());
        const auto upper = [&](int lane) { return origin + columns[lane] * 4 - rows[lane] * stride; };
        const __m128i p0 = pixelSums<0>(upper(0), stride, leftWeights, rightWeights);
        const __m128i p1 = pixelSums<1>(upper(1), stride, leftWeights, rightWeights);
        const __m128i p2 = pixelSums<2>(upper(2), stride, leftWeights, rightWeights);
        const __m128i p3 = pixelSums<3>(upper(3), stride, leftWeights, rightWeights);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), bytes);
    }
    walk.x += i * walk.stepX;
    walk.y += i * walk.stepY;
    rotateInteriorPortable(origin, stride, walk, count - i, out + i * 4);
}

#endif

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

#endif

std::atomic<Level> activeLevel{supportedLevel()};

} // namespace

Level supportedLevel()
{
    switch (zw::supportedCpuLevel()) {
    case zw::CpuLevel::Avx2:
        return Level::Avx2;
    case zw::CpuLevel::Sse2:
        return Level::Sse2;
    case zw::CpuLevel::Portable:
        break;
    }
    return Level::Portable;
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

void rotateBilinearSpan(const PixelView& image, const PixelRect& rect, const RotationWalk& walk, int count,
                        uchar* out)
{
    ZW_INVARIANT(rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= image.width && rect.y + rect.height <= image.height);
    const auto at = [&](int i) { return std::pair{walk.x + i * walk.stepX, walk.y + i * walk.stepY}; };
    // Positions are linear in i, so the pixels with all four neighbours inside
    // form one run; the few before and after it take the border form.
    int first = 0, end = count;
    for (; first < end; ++first) {
        const auto [x, y] = at(first);
        if (interior(rect, x, y))
            break;
        rotateBorderPixel(image, rect, x, y, out + first * 4);
    }
    for (; end > first; --end) {
        const auto [x, y] = at(end - 1);
        if (interior(rect, x, y))
            break;
        rotateBorderPixel(image, rect, x, y, out + (end - 1) * 4);
    }
    const auto [x, y] = at(first);
    const RotationWalk run{x, y, walk.stepX, walk.stepY};
    const uchar* origin = image.at(rect.x, rect.y);
    const qint64 stride = qint64(image.width) * 4;
#ifdef ZW_HAVE_SSE2_FORMS
    if (level() >= Level::Sse2)
        return rotateInteriorSse2(origin, stride, run, end - first, out + first * 4);
#endif
    rotateInteriorPortable(origin, stride, run, end - first, out + first * 4);
}

} // namespace PixelKernels
