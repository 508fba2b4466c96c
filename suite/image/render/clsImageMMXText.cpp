// Drawing text into an image object, with the text's coverage as alpha.
#include <zeltwerk2010/StdFont.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "image/object/OutOfMemory.h"
#include "image/object/clsImageMMXPrivate.h"
#include "image/render/SelectedBuffer.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using namespace zw::gdi;

// Passed as CreateFontW's quality argument.
constexpr int antialiasedQuality = 6;
// Font sizes are in points of 20 twips each, and an inch holds this many twips.
constexpr int twipsPerInch = 1440;

// A font handle deleted at the end of the call (none when borrowed).
class FontForCall {
public:
    // owned says whether the destructor deletes the handle; copying is deleted so an owned handle
    // is deleted once.
    FontForCall(HFONT font, bool owned) : m_font(font), m_owned(owned) {}
    ~FontForCall()
    {
        if (m_owned)
            DeleteObject(m_font);
    }
    FontForCall(const FontForCall&) = delete;
    FontForCall& operator=(const FontForCall&) = delete;
    HFONT handle() const { return m_font; }

private:
    HFONT m_font;
    bool m_owned;
};

// Line layout of a text: width is the widest line plus the font's overhang, and every line takes
// the tallest line's height.
struct TextBox {
    QStringList lines;
    int width = 0;
    int lineHeight = 0;
    int widestLine = 0;
};

TextBox measure(HDC dc, HFONT font, const QString& text)
{
    TextBox box;
    // Lines break only at CR LF; a lone LF stays inside its line, and a trailing CR LF adds an
    // empty last row.
    box.lines = text.split(QStringLiteral("\r\n"));
    // The font is selected only while measuring; the previous object is put back before returning.
    const HGDIOBJ previous = SelectObject(dc, font);
    for (const QString& line : box.lines) {
        SIZE size;
        GetTextExtentPoint32W(dc, reinterpret_cast<const char16_t*>(line.utf16()), int(line.size()), &size);
        box.widestLine = std::max(box.widestLine, int(size.cx));
        box.lineHeight = std::max(box.lineHeight, int(size.cy));
    }
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    box.width = box.widestLine + metrics.tmOverhang;
    SelectObject(dc, previous);
    return box;
}

// Coverage drawn white on black becomes alpha over the fore colour.
void coverageToAlpha(clsImageMMX& picture, COLORREF foreColor)
{
    // The fore colour is laid out blue, green, red to match the pixel bytes.
    const unsigned colour[3] = {unsigned(GetBValue(foreColor)), unsigned(GetGValue(foreColor)),
                                unsigned(GetRValue(foreColor))};
    uchar* p = clsImageMMXPrivate::get(picture).bits;
    for (qint64 i = qint64(picture.Width()) * picture.Height(); i > 0; --i, p += 4) {
        // The text was drawn white, so the blue byte holds the coverage; colours are premultiplied
        // by it, so red 200 at coverage 128 gives 100 with alpha 128.
        const unsigned v = p[0];
        for (int b = 0; b < 3; ++b)
            p[b] = uchar(v == 255 ? colour[b] : colour[b] * v / 255);
        p[3] = uchar(v);
    }
}

} // namespace

bool clsImageMMX::DrawText_stdFont(const zw::StdFont& theFont, const QString& theText, int Alignment, int destX,
                                   int destY, int destWidth, int destHeight, qint32 Forecolor, qint32 BackColor,
                                   int Opacity, int grayScale, float Angle, bool CenterOnDestXY)
{
    return zw::failSafe(false, [&] {
        const HDC screen = GetDC(0);
        // The minimums of 1 keep both divisions from dividing by zero.
        const int pixelsPerInch = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(0, screen);
        const int twipsPerPixel = std::max(1, twipsPerInch / pixelsPerInch);
        // Points become twips, then pixels, and the negative height asks for the character height;
        // at 96 dpi twipsPerPixel is 15, so size 12 gives 240 twips and -16.
        const int height = -int(std::lround(theFont.Size * 20)) / twipsPerPixel;
        const FontForCall font(CreateFontW(height, 0, 0, 0, theFont.Weight, theFont.Italic, theFont.Underline,
                                           theFont.Strikethrough, quint32(theFont.Charset), 0, 0, antialiasedQuality, 0,
                                           theFont.Name),
                               true);
        return d->drawText(font.handle(), theText, Alignment, destX, destY, destWidth, destHeight, Forecolor,
                           BackColor, Opacity, grayScale, Angle, CenterOnDestXY);
    });
}

bool clsImageMMX::DrawText_hFont(qintptr theFontHandle, const QString& theText, int Alignment, int destX, int destY,
                                 int destWidth, int destHeight, qint32 Forecolor, qint32 BackColor, int Opacity,
                                 int grayScale, float Angle, bool CenterOnDestXY)
{
    return zw::failSafe(false, [&] {
        LOGFONTW log;
        // GetObject returning 0 means the handle gave no font description.
        if (!theFontHandle || GetObject(theFontHandle, sizeof log, &log) == 0)
            return false;
        // Lines are laid out level; a turned font is drawn from a level copy.
        const bool turned = log.lfEscapement != 0 || log.lfOrientation != 0;
        if (turned)
            log.lfEscapement = log.lfOrientation = 0;
        // Only the level copy is owned and deleted; a passed handle is borrowed.
        const FontForCall font(turned ? CreateFontIndirectW(&log) : theFontHandle, turned);
        return d->drawText(font.handle(), theText, Alignment, destX, destY, destWidth, destHeight, Forecolor,
                           BackColor, Opacity, grayScale, Angle, CenterOnDestXY);
    });
}

bool clsImageMMXPrivate::drawText(qintptr font, const QString& text, int alignment, int destX, int destY,
                                  int destWidth, int destHeight, qint32 foreColor, qint32 backColor, int opacity,
                                  int grayScale, float angle, bool centerOnDestXY)
{
    if (!font || text.isEmpty())
        return false;
    TextBox box;
    // Measuring uses this image's DC when it has pixels, otherwise the screen's.
    if (bits) {
        SelectedBuffer own(*q);
        box = measure(own.dc(), font, text);
    } else {
        const HDC screen = GetDC(0);
        box = measure(screen, font, text);
        ReleaseDC(0, screen);
    }
    clsImageMMX picture;
    // The text picture is the widest line plus overhang wide and one line height per line tall.
    if (box.width <= 0 || box.lineHeight <= 0 ||
        !picture.InitializeDIB(box.width, int(box.lines.size()) * box.lineHeight))
        return false;
    // A negative back colour means no background: the text is then drawn white so its coverage can
    // become alpha.
    const bool opaque = backColor >= 0;
    {
        SelectedBuffer target(picture);
        const HDC dc = target.dc();
        if (opaque) {
            const HBRUSH brush = CreateSolidBrush(COLORREF(backColor));
            const RECT all{0, 0, picture.Width(), picture.Height()};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
        }
        const HGDIOBJ previousFont = SelectObject(dc, font);
        SetTextColor(dc, opaque ? COLORREF(foreColor) : RGB(255, 255, 255));
        SetBkColor(dc, opaque ? COLORREF(backColor) : RGB(0, 0, 0));
        // Transparent mode keeps the glyph cells from painting over the background fill.
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, quint32(alignment));
        // The alignment picks the x anchor inside the widest line; TA_CENTER is tested as a whole
        // mask before TA_RIGHT's bits.
        const int x = (alignment & zw::TA_CENTER) == zw::TA_CENTER ? box.widestLine / 2
                      : (alignment & zw::TA_RIGHT)             ? box.widestLine
                                                           : 0;
        for (int i = 0; i < box.lines.size(); ++i) {
            const QString& line = box.lines[i];
            TextOutW(dc, x, i * box.lineHeight, reinterpret_cast<const char16_t*>(line.utf16()), int(line.size()));
        }
        SelectObject(dc, previousFont);
    }
    // With a background every pixel becomes fully opaque and the picture is a plain bitmap without
    // alpha.
    if (opaque) {
        uchar* p = picture.d->bits;
        for (qint64 i = qint64(picture.Width()) * picture.Height(); i > 0; --i, p += 4)
            p[3] = 255;
        picture.d->SetImageType(zw::imgBitmap);
        picture.setAlpha(false);
    } else {
        coverageToAlpha(picture, COLORREF(foreColor));
        picture.d->SetImageType(zw::imgBmpPARGB);
        picture.setAlpha(true);
    }
    // An image without pixels takes the text picture as its own content.
    if (!bits) {
        q->SwapDIBs(&picture);
        return true;
    }
    // Render then draws the whole picture (zero source sizes) with no light change, blending into
    // q's own pixels since no DC is given.
    releaseKeptBridge();
    // Drawn into this image's pixels, so the text's alpha joins the image's.
    return picture.Render(0, destX, destY, destWidth, destHeight, 0, 0, 0, 0, opacity, true, true, q, grayScale,
                          0, angle, centerOnDestXY);
}
