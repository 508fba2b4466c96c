// The utility object's colour translation and shifting, and the colour tables
// of the three schemes.
#include <zeltwerk2010/IXP.h>

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <array>

namespace {

using zw::gdi::COLORREF;

// Returned by TranslateColor and TranslateColorToRGB when translation fails; a translated colour
// is 0x00BBGGRR, so it never equals -1.
constexpr qint32 TranslationFailed = -1;
constexpr quint32 RgbMask = 0xFFFFFF;
// Clears the sign bit of a negative system colour and leaves its index, so 0x80000005 becomes 5
// for GetSysColor.
constexpr quint32 SystemColourIndexMask = 0x7FFFFFFF;
constexpr int ComponentMax = 255;
// ShiftColor moves blue by b * Value / 192 rather than by Value itself.
constexpr int BlueShiftDivisor = 192;
// These weights rebuild 0xBBGGRR as r + 256 * g + 65536 * b.
constexpr qint64 GreenWeight = 0x100;
constexpr qint64 BlueWeight = 0x10000;
constexpr COLORREF White = 0xFFFFFF;

// These values index the rows of the edge and bar tables, so the enumerator order must match the
// row order there.
enum Scheme { Blue, Olive, Silver };

Scheme schemeOf(qint32 number)
{
    // Any number other than 0 or 1 falls to Silver, so a table lookup by scheme never leaves its
    // three rows.
    return number == Blue ? Blue : number == Olive ? Olive : Silver;
}

bool translate(qint32 colour, qintptr palette, COLORREF& rgb)
{
    // Only S_OK counts as success; callers ignore rgb when this returns false.
    return zw::gdi::OleTranslateColor(quint32(colour), palette, &rgb) == zw::gdi::S_OK;
}

COLORREF translatedOrZero(qint32 colour)
{
    COLORREF rgb = 0;
    // A failed translation gives 0, so callers cannot tell it from black.
    return translate(colour, 0, rgb) ? rgb : 0;
}

int held(qint64 component)
{
    // The sum is clamped in 64 bits, so a component plus any qint32 offset cannot overflow before
    // clamping.
    return int(std::clamp<qint64>(component, 0, ComponentMax));
}

COLORREF offsetColour(COLORREF rgb, qint32 offset)
{
    // Each component is offset and clamped on its own: red 250 with offset 10 gives 255, and any
    // component with offset -300 gives 0.
    return zw::gdi::RGB(held(qint64(zw::gdi::GetRValue(rgb)) + offset), held(qint64(zw::gdi::GetGValue(rgb)) + offset),
                        held(qint64(zw::gdi::GetBValue(rgb)) + offset));
}

// ---- Scheme tables. Values are written as 0xBBGGRR, like the RGB values they are. ----

constexpr int CaptionRows = 30;
constexpr int EdgeColumns = 4;
constexpr int BarColumns = 3;
constexpr int BarRows = 16;
constexpr int ScrollRows = 17;

using Caption = std::array<COLORREF, CaptionRows>;
using Edge = std::array<COLORREF, EdgeColumns>;

// Interpolates each of the three bytes separately and leaves the top byte 0; steps must not be 0.
// The division truncates toward zero, so from 0 to 255 at step 1 of 2 gives 127.
constexpr COLORREF blend(COLORREF from, COLORREF to, int step, int steps)
{
    COLORREF result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int(from >> shift & 0xFF);
        const int b = int(to >> shift & 0xFF);
        result |= COLORREF(a + (b - a) * step / steps) << shift;
    }
    return result;
}

// A smooth caption from its top row to its bottom row.
constexpr Caption captionRamp(COLORREF top, COLORREF bottom)
{
    Caption rows{};
    for (int i = 0; i < CaptionRows; ++i)
        rows[size_t(i)] = blend(top, bottom, i, CaptionRows - 1);
    return rows;
}

constexpr Caption blueActiveCaption = {
    0xE75A00, 0xFF9439, 0xFF9429, 0xFF6B00, 0xF76300, 0xE75A00, 0xE75A00, 0xE75200, 0xE75200, 0xE75200,
    0xE75200, 0xE75200, 0xE75200, 0xE75200, 0xE75200, 0xE75200, 0xE75200, 0xEF5A00, 0xEF5A00, 0xF75A00,
    0xF76300, 0xFF6300, 0xFF6300, 0xFF6B00, 0xFF6B00, 0xFF6B00, 0xFF6300, 0xF76300, 0xE74200, 0xCE4200,
};

const Caption& activeCaption(Scheme scheme)
{
    static constexpr Caption olive = captionRamp(0x69A18B, 0x67A896);
    static constexpr Caption silver = captionRamp(0x7E6666, 0x927777);
    return scheme == Blue ? blueActiveCaption : scheme == Olive ? olive : silver;
}

const Caption& inactiveCaption(Scheme scheme)
{
    static constexpr Caption blue = captionRamp(0xD27954, 0xDD9377);
    static constexpr Caption olive = captionRamp(0xBCD9D6, 0xB7D0CC);
    static constexpr Caption silver = captionRamp(0xC5BABA, 0xD9CBCC);
    return scheme == Blue ? blue : scheme == Olive ? olive : silver;
}

// An inactive edge is its active colour half way to white.
Edge washedOut(const Edge& active)
{
    Edge result{};
    // Each byte moves halfway to 255, truncated: 0xCE1800 becomes 0xE68B7F.
    std::transform(active.begin(), active.end(), result.begin(), [](COLORREF c) { return blend(c, White, 1, 2); });
    return result;
}

Edge edge(Scheme scheme, bool left, bool active)
{
    static constexpr Edge leftEdges[] = {
        {0xCE1800, 0xDE3108, 0xEF6B10, 0xDE5208}, // blue
        {0x6B9F8A, 0x8CC0A8, 0xA6D6C3, 0x84B5A0}, // olive
        {0x7E6666, 0xFDFCFB, 0xBBA9A8, 0x7E6666}, // silver
    };
    static constexpr Edge rightEdges[] = {
        {0xF74A00, 0xDE3900, 0xA51800, 0x8C1000},
        {0x84B5A0, 0x6B9F8A, 0x4F8069, 0x3D6A55},
        {0x7E6666, 0xBBA9A8, 0xFDFCFB, 0x7E6666},
    };
    // The Scheme value picks the row, which is why the rows run blue, olive, silver like the enum.
    const Edge& chosen = (left ? leftEdges : rightEdges)[scheme];
    // Returned by value because the washed-out edge is built on each call.
    return active ? chosen : washedOut(chosen);
}

struct BarScheme {
    std::array<COLORREF, BarColumns> second; // row 1
    std::array<COLORREF, BarColumns> last;   // row 13, the rows between blend towards it
    COLORREF bottom;                         // row 15
};

// With these rows the bar is 16 rows deep: row 0 white, rows 1 to 13 shaded, row 14 white, row 15
// the bottom colour.
constexpr int BarWhiteRows[] = {0, 14};
constexpr int BarFirstShadedRow = 1;
constexpr int BarLastShadedRow = 13;
constexpr int BarBottomRow = 15;

const BarScheme& barScheme(Scheme scheme)
{
    static constexpr BarScheme schemes[] = {
        {{0xF5CAB7, 0xFFCBA9, 0xD49B83}, {0xE2A482, 0xEFA97E, 0xBC7C5E}, 0xD2B59F},
        {{0xC4E3DC, 0xB8E0D4, 0x8FBFAE}, {0x94C7B6, 0x86BDA8, 0x6A9F8A}, 0xA8C8BC},
        {{0xF2EDED, 0xEEE6E6, 0xD5C8C8}, {0xCFC0BF, 0xC7B5B4, 0xAB9897}, 0xC8BABA},
    };
    return schemes[scheme];
}

void fillList(QList<int>& list, qsizetype count, auto valueAt)
{
    // The list only grows; entries beyond count in a longer list keep their old values.
    if (list.size() < count)
        list.resize(count);
    for (qsizetype i = 0; i < count; ++i)
        list[i] = qint32(valueAt(i));
}

void fillCaption(QList<int>& list, const Caption& rows)
{
    fillList(list, CaptionRows, [&](qsizetype i) { return rows[size_t(i)]; });
}

void fillEdge(QList<int>& list, const Edge& columns)
{
    fillList(list, EdgeColumns, [&](qsizetype i) { return columns[size_t(i)]; });
}

} // namespace

qint16 IXP::getRedVal(qint32 RGBCol)
{
    return qint16(zw::gdi::GetRValue(translatedOrZero(RGBCol)));
}

qint16 IXP::getGreenVal(qint32 RGBCol)
{
    return qint16(zw::gdi::GetGValue(translatedOrZero(RGBCol)));
}

qint16 IXP::getBlueVal(qint32 RGBCol)
{
    return qint16(zw::gdi::GetBValue(translatedOrZero(RGBCol)));
}

qint32 IXP::BreakApart(qint32 Color)
{
    // Failure gives 0 here, unlike TranslateColor, which gives -1.
    return qint32(translatedOrZero(Color) & RgbMask);
}

qint32 IXP::ColorToRGB(qint32 oClr)
{
    return TranslateColor(oClr);
}

qint32 IXP::TransColor(qint32 oClr)
{
    return TranslateColor(oClr);
}

qint32 IXP::TranslateColor(qint32 clr, qintptr hPal)
{
    COLORREF rgb = 0;
    return translate(clr, hPal, rgb) ? qint32(rgb) : TranslationFailed;
}

qint32 IXP::ConvertFromSystemColor(qint32 theColor)
{
    return qint32(translatedOrZero(theColor));
}

qint32 IXP::GetLngColor(qint32& Color)
{
    // A negative value is taken as a system colour index; a non-negative one is returned
    // untranslated, and Color itself is not changed.
    if (Color < 0)
        return qint32(zw::gdi::GetSysColor(int(quint32(Color) & SystemColourIndexMask)));
    return Color;
}

qint32 IXP::TranslateColorToRGB(qint32 oClr, qint32& R, qint32& G, qint32& b, qint32 iOffset, qintptr hPal)
{
    COLORREF rgb = 0;
    const bool translated = translate(oClr, hPal, rgb);
    // On failure black is offset and R, G and b are still filled, but the return value reports the
    // failure.
    const COLORREF shifted = offsetColour(translated ? rgb : 0, iOffset);
    R = zw::gdi::GetRValue(shifted);
    G = zw::gdi::GetGValue(shifted);
    b = zw::gdi::GetBValue(shifted);
    return translated ? qint32(shifted) : TranslationFailed;
}

qint32 IXP::TranslateColorToRGBSimple(qint32 oClr, qint32 iOffset)
{
    // The offset colour is returned with no failure signal; a failed translation is treated as
    // black.
    return qint32(offsetColour(translatedOrZero(oClr), iOffset));
}

qint32 IXP::ShiftColor(qint32 Color, qint32 Value)
{
    // Color is read as a raw 0xBBGGRR value without translation.
    const COLORREF rgb = COLORREF(Color);
    qint64 parts[] = {qint64(zw::gdi::GetRValue(rgb)) + Value, qint64(zw::gdi::GetGValue(rgb)) + Value,
                      zw::gdi::GetBValue(rgb) + qint64(zw::gdi::GetBValue(rgb)) * Value / BlueShiftDivisor};
    // Only the direction of the shift can overflow a component.
    for (qint64& part : parts)
        part = Value > 0 ? std::min<qint64>(part, ComponentMax) : std::max<qint64>(part, 0);
    // For example, 0x6080F0 with Value 30 gives red 270 clamped to 255, green 158, blue 96 + 15 =
    // 111.
    return qint32(parts[0] + GreenWeight * parts[1] + BlueWeight * parts[2]);
}

void IXP::SetTheTextColor(qintptr destDC, qint32 oColor)
{
    // The colour goes to the DC as given, without translation.
    zw::gdi::SetTextColor(destDC, COLORREF(oColor));
}

void IXP::InitActive(QList<int>& MyColorCode, qint32 m_ColorScheme)
{
    fillCaption(MyColorCode, activeCaption(schemeOf(m_ColorScheme)));
}

void IXP::InitDeactive(QList<int>& MyColorCode, qint32 m_ColorScheme)
{
    fillCaption(MyColorCode, inactiveCaption(schemeOf(m_ColorScheme)));
}

void IXP::InitEgdeLeft(QList<int>& MyColorEgde, qint32 m_Scheme, bool IsActive)
{
    fillEdge(MyColorEgde, edge(schemeOf(m_Scheme), true, IsActive));
}

void IXP::InitEgdeRight(QList<int>& MyColorEgde, qint32 m_Scheme, bool IsActive)
{
    fillEdge(MyColorEgde, edge(schemeOf(m_Scheme), false, IsActive));
}

void IXP::InitBarColor(qint32 m_ColorScheme, QList<QList<int>>& MyBarColor)
{
    const BarScheme& bar = barScheme(schemeOf(m_ColorScheme));
    // The outer list grows to three columns; shorter inner lists grow to 16 entries in fillList.
    if (MyBarColor.size() < BarColumns)
        MyBarColor.resize(BarColumns);
    for (int column = 0; column < BarColumns; ++column) {
        fillList(MyBarColor[column], BarRows, [&](qsizetype row) -> COLORREF {
            // Rows 1 to 13 blend in 12 steps, from step 0 at row 1 to step 12 at row 13. For blue
            // column 0 at row 7, red goes 183 + (-53 * 6) / 12 = 157.
            if (std::ranges::find(BarWhiteRows, int(row)) != std::end(BarWhiteRows))
                return White;
            if (row == BarBottomRow)
                return bar.bottom;
            return blend(bar.second[size_t(column)], bar.last[size_t(column)], int(row) - BarFirstShadedRow,
                         BarLastShadedRow - BarFirstShadedRow);
        });
    }
}

void IXP::GetBackColorScroll(qint16& Index, QList<int>& MyBackBar)
{
    constexpr int LightRow = 15;
    // Index 0 picks one pair; any other value picks the other.
    const COLORREF edgeColour = Index == 0 ? 0xE5EDEE : 0xEEE6E5;
    const COLORREF light = Index == 0 ? 0xFBFEFE : 0xFEFBFB;
    fillList(MyBackBar, ScrollRows, [&](qsizetype row) {
        // Rows 0 to 15 ramp from the edge colour to the light one in 15 steps, and the last row,
        // 16, returns to the edge colour.
        return row == ScrollRows - 1 ? edgeColour : blend(edgeColour, light, int(row), LightRow);
    });
}
