#include "util/GradientKernels.h"

#include "Invariant.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace zw::gradient {
namespace {

namespace gdi = zw::gdi;
using gdi::COLORREF;

// A DIB pixel (blue in the low byte) of the components of an RGB value.
struct Components {
    int r, g, b;
    explicit Components(qint32 rgb) :
        r(gdi::GetRValue(COLORREF(rgb))), g(gdi::GetGValue(COLORREF(rgb))), b(gdi::GetBValue(COLORREF(rgb)))
    {
    }
};

constexpr quint32 dibPixel(int r, int g, int b)
{
    return quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// One component along the ramp: start + delta * i / span for i = 0, 1, ...,
// truncated toward zero. The quotient and remainder are carried from entry to
// entry, so no entry costs a division.
class RampComponent {
public:
    RampComponent(int start, int delta, qint64 span) :
        m_start(start), m_negative(delta < 0), m_wholeStep(std::abs(delta) / span), m_partStep(std::abs(delta) % span),
        m_span(span)
    {
        ZW_INVARIANT(span > 0);
    }
    int next()
    {
        const int value = int(m_negative ? m_start - m_quotient : m_start + m_quotient);
        m_quotient += m_wholeStep;
        m_remainder += m_partStep;
        if (m_remainder >= m_span) {
            m_remainder -= m_span;
            ++m_quotient;
        }
        return value;
    }

private:
    int m_start;
    bool m_negative;
    qint64 m_wholeStep, m_partStep, m_span;
    qint64 m_quotient = 0, m_remainder = 0;
};

// Where screen row r (from the top) of the gradient starts in the ramp.
qint64 rowStart(int direction, int r, int height)
{
    switch (direction) {
    case Horizontal:
        return 0;
    case Vertical:
    case TopLeftToBottomRight:
        return r;
    default: // bottom left to top right: row k from the bottom starts at entry k
        return height - 1 - r;
    }
}

// One value across the row. Vector stores aligned to their width write the
// row at the memory's pace; the widest the processor has is chosen once.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The bytes from `begin` to `end` rounded inward to whole aligned vectors.
struct AlignedSpan {
    uchar* first;
    uchar* last;
    AlignedSpan(quint32* begin, quint32* end, quintptr alignment) :
        first(reinterpret_cast<uchar*>((reinterpret_cast<quintptr>(begin) + alignment - 1) & ~(alignment - 1))),
        last(reinterpret_cast<uchar*>(reinterpret_cast<quintptr>(end) & ~(alignment - 1)))
    {
    }
};

// Unaligned stores cover both ends of the row and aligned ones the rest; the
// overlaps write the same words twice.
void fillRowSse2(quint32* dest, quint32 value, int count)
{
    constexpr int Words = int(sizeof(__m128i)) / BytesPerPixel;
    if (count < Words) {
        std::fill_n(dest, count, value);
        return;
    }
    const __m128i pattern = _mm_set1_epi32(int(value));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), pattern);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + count - Words), pattern);
    const AlignedSpan span(dest, dest + count, sizeof(__m128i));
    uchar* at = span.first;
    for (; at + 4 * sizeof(__m128i) <= span.last; at += 4 * sizeof(__m128i)) {
        _mm_store_si128(reinterpret_cast<__m128i*>(at), pattern);
        _mm_store_si128(reinterpret_cast<__m128i*>(at) + 1, pattern);
        _mm_store_si128(reinterpret_cast<__m128i*>(at) + 2, pattern);
        _mm_store_si128(reinterpret_cast<__m128i*>(at) + 3, pattern);
    }
    for (; at < span.last; at += sizeof(__m128i))
        _mm_store_si128(reinterpret_cast<__m128i*>(at), pattern);
}

__attribute__((target("avx2"))) void fillRowAvx2(quint32* dest, quint32 value, int count)
{
    constexpr int Words = int(sizeof(__m256i)) / BytesPerPixel;
    if (count < Words) {
        std::fill_n(dest, count, value);
        return;
    }
    const __m256i pattern = _mm256_set1_epi32(int(value));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest), pattern);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + count - Words), pattern);
    const AlignedSpan span(dest, dest + count, sizeof(__m256i));
    uchar* at = span.first;
    for (; at + 4 * sizeof(__m256i) <= span.last; at += 4 * sizeof(__m256i)) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), pattern);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at) + 1, pattern);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at) + 2, pattern);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at) + 3, pattern);
    }
    for (; at < span.last; at += sizeof(__m256i))
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), pattern);
}

using RowFill = void (*)(quint32*, quint32, int);

RowFill widestRowFill()
{
    __builtin_cpu_init(); // may run before the library's constructors
    return __builtin_cpu_supports("avx2") ? fillRowAvx2 : fillRowSse2;
}

void fillRow(quint32* dest, quint32 value, int count)
{
    static const RowFill fill = widestRowFill();
    fill(dest, value, count);
}
#else
void fillRow(quint32* dest, quint32 value, int count)
{
    std::fill_n(dest, count, value);
}
#endif

} // namespace

std::unique_ptr<quint32[]> gradientRamp(qint32 colour1, qint32 colour2, qint64 span)
{
    const Components c1(colour1);
    const Components c2(colour2);
    auto ramp = std::make_unique_for_overwrite<quint32[]>(size_t(span + 1));
    if (span == 0) {
        ramp[0] = dibPixel(c1.r / 2 + c2.r / 2, c1.g / 2 + c2.g / 2, c1.b / 2 + c2.b / 2);
        return ramp;
    }
    RampComponent r(c1.r, c2.r - c1.r, span), g(c1.g, c2.g - c1.g, span), b(c1.b, c2.b - c1.b, span);
    for (qint64 i = 0; i <= span; ++i) {
        const int red = r.next();
        const int green = g.next();
        ramp[size_t(i)] = dibPixel(red, green, b.next());
    }
    return ramp;
}

qint64 rampSpan(int direction, qint64 width, qint64 height)
{
    switch (direction) {
    case Horizontal:
        return width - 1;
    case Vertical:
        return height - 1;
    default:
        return width + height - 2;
    }
}

void writeRow(quint32* dest, const quint32* ramp, int direction, int r, int height, int first, int count)
{
    const quint32* from = ramp + rowStart(direction, r, height);
    if (direction == Vertical)
        fillRow(dest, *from, count);
    else
        std::memcpy(dest, from + first, size_t(count) * BytesPerPixel);
}

} // namespace zw::gradient
