// The utility object's gradients, simple drawing, XP-style text and fonts.
#include <zeltwerk2010/IXP.h>

#include "platform/gdi/Gdi.h"
#include "platform/text/Ansi.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

namespace gdi = zw::gdi;
using gdi::COLORREF;

enum GradientDirection { Horizontal = 0, Vertical = 1, TopLeftToBottomRight = 2 };

constexpr int DibBitCount = 32;
constexpr int BytesPerPixel = 4;
// Larger buffers than this cannot be described by a DIB header.
constexpr qint64 MaxGradientBytes = std::numeric_limits<qint32>::max();

constexpr int PointsPerInch = 72;
constexpr int FaceNameMaxChars = 31;
constexpr int WeightNormal = 400;
constexpr int WeightBold = 700;

constexpr qint32 NoFlag = -1;
constexpr qint16 DEFAULT_CHARSET = 1;
constexpr int COLOR_GRAYTEXT = 17;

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
        Q_ASSERT(span > 0);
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

// Entries 0 to span: each component c1 + (dc * i) / span, truncated toward
// zero; a span of 0 gives the halves of both colours added.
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

// Columns first to first + count - 1 of screen row r.
void writeRow(quint32* dest, const quint32* ramp, int direction, int r, int height, int first, int count)
{
    const quint32* from = ramp + rowStart(direction, r, height);
    if (direction == Vertical)
        fillRow(dest, *from, count);
    else
        std::memcpy(dest, from + first, size_t(count) * BytesPerPixel);
}

// The 32-bit DIB section selected into a memory DC, whose rows the gradient
// is written into directly: the same pixels a source copy would leave, without
// the intermediate buffer.
struct DibRows {
    quint8* bits;
    int width, height;
    qsizetype stride;
    bool topDown;
    quint32* row(int y) const
    {
        return reinterpret_cast<quint32*>(bits + qsizetype(topDown ? y : height - 1 - y) * stride);
    }
};

std::optional<DibRows> directRows(qintptr dc)
{
    if (gdi::GetObjectType(dc) != gdi::OBJ_MEMDC)
        return std::nullopt;
    gdi::DIBSECTION dib;
    const gdi::HBITMAP bitmap = gdi::GetCurrentObject(dc, gdi::OBJ_BITMAP);
    if (!bitmap || gdi::GetObject(bitmap, int(sizeof dib), &dib) != int(sizeof dib) ||
        dib.dsBm.bmBitsPixel != DibBitCount || !dib.dsBm.bmBits || dib.dsBmih.biCompression != gdi::BI_RGB)
        return std::nullopt;
    return DibRows{static_cast<quint8*>(dib.dsBm.bmBits), dib.dsBm.bmWidth, dib.dsBm.bmHeight, dib.dsBm.bmWidthBytes,
                   dib.dsBmih.biHeight < 0};
}

void writeDirect(const DibRows& target, const quint32* ramp, int direction, int x, int y, int width, int height)
{
    const int firstRow = int(std::max<qint64>(0, -qint64(y)));
    const int endRow = int(std::clamp<qint64>(qint64(target.height) - y, 0, height));
    const int firstColumn = int(std::max<qint64>(0, -qint64(x)));
    const int endColumn = int(std::clamp<qint64>(qint64(target.width) - x, 0, width));
    if (firstColumn >= endColumn)
        return;
    // Rows in memory order, which the processor streams fastest.
    for (int i = firstRow; i < endRow; ++i) {
        const int r = target.topDown ? i : endRow - 1 - (i - firstRow);
        writeRow(target.row(y + r) + x + firstColumn, ramp, direction, r, height, firstColumn, endColumn - firstColumn);
    }
}

void copyThroughBuffer(qintptr dc, const quint32* ramp, int direction, int x, int y, int width, int height)
{
    auto pixels = std::make_unique_for_overwrite<quint32[]>(size_t(width) * size_t(height));
    // Bottom-up: buffer row k is screen row height - 1 - k.
    for (int k = 0; k < height; ++k)
        writeRow(pixels.get() + size_t(k) * size_t(width), ramp, direction, height - 1 - k, height, 0, width);
    gdi::BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = DibBitCount;
    info.bmiHeader.biCompression = gdi::BI_RGB;
    gdi::SetDIBitsToDevice(dc, x, y, quint32(width), quint32(height), 0, 0, 0, unsigned(height), pixels.get(), &info,
                           gdi::DIB_RGB_COLORS);
}

void paintGradient(qintptr dc, int x, int y, int width, int height, qint32 colour1, qint32 colour2, int direction)
{
    if (width < 1 || height < 1 || qint64(width) * height * BytesPerPixel > MaxGradientBytes)
        return;
    try {
        const auto ramp = gradientRamp(colour1, colour2, rampSpan(direction, width, height));
        if (const auto target = directRows(dc))
            writeDirect(*target, ramp.get(), direction, x, y, width, height);
        else
            copyThroughBuffer(dc, ramp.get(), direction, x, y, width, height);
    } catch (const std::bad_alloc&) {
        // a gradient too large for memory is left undrawn
    }
}

// Pen drawing that leaves the DC as it found it.
void penLine(qintptr dc, int x, int y, int x1, int y1, qint32 colour, qint32 width, int style)
{
    const gdi::HPEN pen = gdi::CreatePen(style, width, COLORREF(colour));
    const gdi::HGDIOBJ previous = gdi::SelectObject(dc, pen);
    gdi::MoveToEx(dc, x, y, nullptr);
    gdi::LineTo(dc, x1, y1);
    if (previous)
        gdi::SelectObject(dc, previous);
    gdi::DeleteObject(pen);
}

// Rounds half to even, as the platform's conversion to an integer does; held to the integer range.
int roundedCoordinate(float value)
{
    if (std::isnan(value))
        return 0;
    constexpr double Lowest = std::numeric_limits<int>::min();
    constexpr double Highest = std::numeric_limits<int>::max();
    return int(std::nearbyint(std::clamp(double(value), Lowest, Highest)));
}

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDivRounded(qint64 a, qint64 b, qint64 c)
{
    Q_ASSERT(c > 0);
    const qint64 product = a * b;
    return int(product >= 0 ? (product + c / 2) / c : (product - c / 2) / c);
}

QString inAnsiCodePage(const QString& text)
{
    return zw::ansi::toUnicode(zw::ansi::fromUnicode(text));
}

// The caption, or the UTF-8 text its 8-bit characters carry when the caption
// sorts before it: that text up to its first tab.
QString unicodeCaption(const QString& caption)
{
    const QString decoded = QString::fromUtf8(zw::ansi::fromUnicode(caption));
    QString spaced = decoded;
    spaced.replace(u'\t', u' ');
    if (caption.compare(spaced, Qt::CaseInsensitive) < 0)
        return decoded.section(u'\t', 0, 0);
    return caption;
}

} // namespace

void IXP::XPaintGradient(qintptr hDC, qint32 X, qint32 Y, qint32 Width, qint32 Height, qint32 Color1, qint32 Color2,
                         qint32 GradientDirection)
{
    paintGradient(hDC, X, Y, Width, Height, Color1, Color2, GradientDirection);
}

void IXP::DrawGrdSideMenu(qintptr cHdc, qint32 X, qint32 Y, qint32 X2, qint32 Y2, qint32 Color1, qint32 Color2,
                          qint32 Direction)
{
    XPaintGradient(cHdc, X, Y, X2, Y2, Color1, Color2, Direction);
}

void IXP::DrawMyGradientX(qintptr hDC, qint32 X, qint32 Y, qint32 x1, qint32 y1, qint32 ColorScheme,
                          qint32 IsVertical, bool bWhiteFirst)
{
    static constexpr COLORREF schemeLight[] = {gdi::RGB(151, 199, 240), gdi::RGB(170, 184, 131),
                                               gdi::RGB(178, 180, 191)};
    constexpr COLORREF White = gdi::RGB(255, 255, 255);
    const COLORREF light = schemeLight[ColorScheme == 0 ? 0 : ColorScheme == 1 ? 1 : 2];
    const COLORREF first = bWhiteFirst ? White : light;
    const COLORREF second = bWhiteFirst ? light : White;
    XPaintGradient(hDC, X, Y, x1, y1, qint32(first), qint32(second), IsVertical);
}

void IXP::DrawADot(qintptr destDC, qint32 X, qint32 Y, qint32 oColor)
{
    gdi::SetPixelV(destDC, X, Y, COLORREF(oColor));
}

void IXP::DrawALine(qintptr destDC, float X, float Y, float x1, float y1, qint32 oColor, qint32 IWidth)
{
    penLine(destDC, roundedCoordinate(X), roundedCoordinate(Y), roundedCoordinate(x1), roundedCoordinate(y1), oColor,
            IWidth, gdi::PS_SOLID);
}

void IXP::DrawXLine(qintptr destDC, qint32 X, qint32 Y, qint32 x1, qint32 y1, qint32 oColor, qint32 IWidth)
{
    penLine(destDC, X, Y, x1, y1, oColor, IWidth, gdi::PS_SOLID);
}

void IXP::DrawZLine(qintptr destDC, qint32 X, qint32 Y, qint32 x1, qint32 y1, qint32 oColor, qint32 IWidth)
{
    penLine(destDC, X, Y, x1, y1, oColor, IWidth, gdi::PS_DOT);
}

void IXP::DrawRectangle(qintptr dstDC, qint32 X, qint32 Y, qint32 Width, qint32 Height, qint32 Color,
                        bool OnlyBorder)
{
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(COLORREF(Color));
    const gdi::RECT area{X, Y, qint32(qint64(X) + Width), qint32(qint64(Y) + Height)};
    if (OnlyBorder)
        gdi::FrameRect(dstDC, &area, brush);
    else
        gdi::FillRect(dstDC, &area, brush);
    gdi::DeleteObject(brush);
}

void IXP::UtilDrawTextXP(qintptr lngHdc, const QString& sCaption, qint32 lTextX, qint32 lTextY, qint32 lTextX1,
                         qint32 lTextY1, bool bEnabled, qint32 Color, bool /*bCentreHorizontal*/, bool RightAlign,
                         bool RTL, bool UseUnicodeX)
{
    gdi::SetTextColor(lngHdc, bEnabled ? COLORREF(Color) : gdi::GetSysColor(COLOR_GRAYTEXT));
    const qint32 format = xpRTL(RTL, NoFlag) | (RightAlign ? qint32(gdi::DT_RIGHT) : 0) | qint32(gdi::DT_END_ELLIPSIS);
    if (sCaption.isEmpty())
        return;
    const QString text = UseUnicodeX ? unicodeCaption(sCaption) : sCaption;
    gdi::RECT box{lTextX, lTextY, lTextX1, lTextY1};
    gdi::DrawTextW(lngHdc, reinterpret_cast<const char16_t*>(text.utf16()), int(text.size()), &box, unsigned(format));
}

qint32 IXP::xpRTL(bool& RTL, qint32 dwFlag)
{
    const qint32 reading = RTL ? qint32(gdi::DT_RTLREADING) : 0;
    switch (dwFlag) {
    case NoFlag:
        return reading;
    case gdi::DT_LEFT:
        return gdi::DT_RIGHT | reading;
    case gdi::DT_RIGHT:
        return gdi::DT_LEFT | reading;
    default:
        return 0;
    }
}

void IXP::XP_SetFont(qintptr iHdc, qintptr& m_hFnT, zw::StdFont& m_Font)
{
    if (m_hFnT)
        gdi::DeleteObject(m_hFnT);
    ChangeCurrentCharset(m_Font);
    gdi::LOGFONTW font;
    const QString face = inAnsiCodePage(m_Font.Name).left(FaceNameMaxChars);
    std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), face.size(), font.lfFaceName);
    const qint64 points = std::llround(std::clamp(m_Font.Size, 0.0, double(std::numeric_limits<qint32>::max())));
    font.lfHeight = -mulDivRounded(points, gdi::GetDeviceCaps(iHdc, gdi::LOGPIXELSY), PointsPerInch);
    font.lfWeight = m_Font.Bold() ? WeightBold : WeightNormal;
    font.lfItalic = m_Font.Italic;
    font.lfUnderline = m_Font.Underline;
    font.lfStrikeOut = m_Font.Strikethrough;
    font.lfCharSet = quint8(m_Font.Charset);
    m_hFnT = gdi::CreateFontIndirectW(&font);
}

void IXP::ChangeCurrentCharset(zw::StdFont& cFont)
{
    // Faces here draw every script through Unicode, so switching a font to the
    // system's character set would only lose the one it names: it keeps it, and
    // only "the default" becomes the system's.
    if (cFont.Charset == DEFAULT_CHARSET)
        cFont.Charset = zw::StdFont().Charset;
}
