// The utility object's XP-style text and fonts.
#include <zeltwerk2010/IXP.h>

#include "Invariant.h"

#include "platform/gdi/Gdi.h"
#include "platform/text/Ansi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

namespace gdi = zw::gdi;
using gdi::COLORREF;

constexpr int PointsPerInch = 72;
constexpr int FaceNameMaxChars = 31;
constexpr int WeightNormal = 400;
constexpr int WeightBold = 700;

constexpr qint32 NoFlag = -1;
constexpr qint16 DEFAULT_CHARSET = 1;
constexpr int COLOR_GRAYTEXT = 17;

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDivRounded(qint64 a, qint64 b, qint64 c)
{
    ZW_INVARIANT(c > 0);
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
