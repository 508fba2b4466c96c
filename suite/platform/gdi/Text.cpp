/*
 * Implements GDI text calls over Qt. Fonts are handles that hold a LOGFONTW plus a QFont that
 * qtFont builds on first use. Measuring and drawing reach the DC's selected font through the
 * handle table. TextOutW and DrawTextW place each line's cell from the alignment or format flags,
 * then pass every line to paintLine. paintLine renders the glyph coverage into an alpha mask with
 * QPainter and blends the DC's text colour into the surface pixel by pixel. TextOutW, DrawTextW
 * and GetTextExtentPoint32W fail when no QGuiApplication is running, and qtFont builds no font
 * without one.
 */
#include "platform/gdi/Raster.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

#include <algorithm>
#include <cstring>

namespace zw::gdi {

namespace {

DcObject* dcObject(HDC dc) { return HandleTable::get<DcObject>(dc); }

// Reading stops at the first NUL or after 32 units, so a face name that fills the whole array
// without a terminator is still read inside its bounds.
QString faceName(const LOGFONTW& log)
{
    size_t length = 0;
    while (length < 32 && log.lfFaceName[length])
        ++length;
    return QString::fromUtf16(log.lfFaceName, qsizetype(length));
}

// A negative length means the text ends at a NUL, and null text gives an empty string, so callers
// must reject null text with a positive length before calling.
QString textOf(const char16_t* text, int length)
{
    if (!text)
        return {};
    return length < 0 ? QString::fromUtf16(text) : QString::fromUtf16(text, length);
}

bool haveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

// Falls back to Qt's default font when the DC's font handle is stale or qtFont cannot build one,
// so measuring never fails for lack of a font.
QFont fontOf(const DcObject& dc)
{
    const FontObject* font = HandleTable::get<FontObject>(dc.font);
    const QFont* qt = font ? qtFont(*font) : nullptr;
    return qt ? *qt : QFont();
}

int escapementOf(const DcObject& dc)
{
    const FontObject* font = HandleTable::get<FontObject>(dc.font);
    // Escapement is in tenths of a degree, and 0 means no rotation, which also covers a missing
    // font.
    return font ? font->log.lfEscapement : 0;
}

// Rounded division by 255 using only shifts. With full coverage, 255*255=65025 gives
// (65153+254)>>8 = 255; with x=0 it gives 0.
constexpr quint32 div255(quint32 x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Paints one line of text with its cell's top-left corner at (left, top),
// turned by the font's escapement around (pivotX, pivotY). Qt renders the
// glyph coverage; the colours are then mixed into the bitmap here, so every
// format and row order is served the same way.
// With right-to-left reading the line's neutral characters take the
// right-to-left order of the paragraph.
void paintLine(DcObject& dc, Surface& surface, const QString& text, int left, int top, int pivotX, int pivotY,
               const QRect* clip, Qt::LayoutDirection reading)
{
    const QFont font = fontOf(dc);
    const QFontMetrics metrics(font);
    // The cell is the unrotated box of the line: advance width by line height.
    const QRect cell(left, top, metrics.horizontalAdvance(text), metrics.height());
    QTransform turn;
    // Qt's y axis points down, so the angle is negated to turn positive escapements
    // counter-clockwise on screen. For example, 900 becomes -90 degrees about the pivot.
    if (const int escapement = escapementOf(dc)) {
        turn.translate(pivotX, pivotY);
        turn.rotate(-escapement / 10.0);
        turn.translate(-pivotX, -pivotY);
    }
    // The rotated cell's bounding box is padded by 2 pixels for antialiased edges and glyph
    // overhang, then cut to the surface, so the loops below never address pixels outside it.
    QRect area = turn.mapRect(cell).adjusted(-2, -2, 2, 2).intersected(QRect(0, 0, surface.width(), surface.height()));
    if (clip)
        area = area.intersected(*clip);
    if (area.isEmpty())
        return;

    // Each mask has the size of area. Translating by -area.topLeft and then applying turn lets
    // shapes be given in surface coordinates while the rotation still pivots at surface
    // coordinates.
    const auto coverage = [&](auto paint) {
        QImage mask(area.size(), QImage::Format_Alpha8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.translate(-area.topLeft());
        painter.setTransform(turn, true);
        paint(painter);
        return mask;
    };
    // The background is thresholded at half coverage rather than blended, so its edges stay hard.
    // It is filled before the ink so the glyphs blend over it.
    if (dc.bkMode == OPAQUE) {
        const QImage back = coverage([&](QPainter& p) { p.fillRect(cell, Qt::black); });
        const quint32 raw = solidRaw(surface, dc.bkColor);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                if (back.constScanLine(y)[x] >= 128)
                    surface.setPixel(area.left() + x, area.top() + y, raw);
    }
    // The baseline sits at top plus ascent, so the cell's top edge matches the given top.
    const QImage ink = coverage([&](QPainter& p) {
        p.setFont(font);
        p.setPen(Qt::black);
        p.setLayoutDirection(reading);
        p.drawText(QPoint(cell.left(), cell.top() + metrics.ascent()), text);
    });
    // Only the 24 RGB bits are kept, so any flag byte in the high bits never reaches solidRaw or
    // the mix.
    const COLORREF color = dc.textColor & 0xFFFFFF;
    const quint32 solid = solidRaw(surface, color);
    // Zero coverage leaves the pixel alone, and full coverage writes the precomputed raw colour.
    // Only partial coverage reads back the pixel underneath to mix with it.
    for (int y = 0; y < area.height(); ++y) {
        const uchar* line = ink.constScanLine(y);
        for (int x = 0; x < area.width(); ++x) {
            const quint32 c = line[x];
            if (!c)
                continue;
            const int px = area.left() + x, py = area.top() + y;
            if (c == 255) {
                surface.setPixel(px, py, solid);
                continue;
            }
            const COLORREF under = surface.colorOf(surface.pixel(px, py));
            // Mixes channel by channel in proportion to coverage. For example, c=128 mixing 255
            // over 0 gives div255(32640) = 128.
            const auto mix = [c](int a, int b) { return int(div255(quint32(a) * c + quint32(b) * (255 - c))); };
            surface.setPixel(px, py,
                             surface.rawOf(RGB(mix(GetRValue(color), GetRValue(under)),
                                               mix(GetGValue(color), GetGValue(under)),
                                               mix(GetBValue(color), GetBValue(under)))));
        }
    }
}

// DrawText's mnemonic marks: "&x" shows x, "&&" shows "&".
QString withoutPrefixes(const QString& text)
{
    // "a&&b" gives "a&b": the first & is skipped and the second is copied. A lone & at the very
    // end is dropped.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && ++i == text.size())
            break;
        result += text[i];
    }
    return result;
}

// A line wider than the box loses characters at its end until it fits with "..." after it.
QString endEllipsis(const QString& line, const QFontMetrics& metrics, int width)
{
    // When the line fits, it is returned untouched and no ellipsis is added.
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    const QString ellipsis = QStringLiteral("...");
    // the widest start that fits, found by halving: a caption may be long
    qsizetype fits = 0;
    qsizetype tooWide = line.size();
    // The search keeps two bounds. fits holds a prefix length that fits with the ellipsis, and
    // tooWide holds one that does not, starting from the whole line. For a 10-character line the
    // first probe is 5. If even "..." alone is too wide, the result is "...".
    while (tooWide - fits > 1) {
        const qsizetype middle = fits + (tooWide - fits) / 2;
        if (metrics.horizontalAdvance(line.left(middle) + ellipsis) <= width)
            fits = middle;
        else
            tooWide = middle;
    }
    if (fits > 0 && line[fits - 1].isHighSurrogate())
        --fits; // never half a character
    return line.left(fits) + ellipsis;
}

QStringList wrapped(const QString& line, const QFontMetrics& metrics, int width)
{
    // Splits on single spaces. A word wider than the box stays unbroken on its own line, and runs
    // of spaces survive as empty words inside a line. An empty input gives one empty line.
    QStringList lines;
    QString current;
    for (const QString& word : line.split(u' ')) {
        const QString candidate = current.isEmpty() ? word : current + u' ' + word;
        // The first word of a line is always taken, even when it alone is too wide.
        if (!current.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            lines << current;
            current = word;
        } else {
            current = candidate;
        }
    }
    lines << current;
    return lines;
}

} // namespace

// The built QFont is cached in the FontObject, and the returned pointer points into that cache, so
// it stays valid only as long as the font object itself.
const QFont* qtFont(const FontObject& object)
{
    if (object.font)
        return &*object.font;
    if (!haveGuiApplication())
        return nullptr;
    const LOGFONTW& log = object.log;
    QFont font;
    const QString face = faceName(log);
    if (!face.isEmpty())
        font.setFamily(face);
    // A weight of 0 means 400. Other values are clamped to Qt's range of 1 to 1000.
    font.setWeight(QFont::Weight(std::clamp(log.lfWeight ? log.lfWeight : 400, 1, 1000)));
    font.setItalic(log.lfItalic);
    font.setUnderline(log.lfUnderline);
    font.setStrikeOut(log.lfStrikeOut);
    // A quality of 3 turns antialiasing off. Every other value leaves Qt's default.
    font.setStyleStrategy(log.lfQuality == 3 ? QFont::NoAntialias : QFont::PreferDefault);
    // negative heights give the character height, positive ones the cell height
    const int height = log.lfHeight ? log.lfHeight : 16;
    if (height < 0) {
        font.setPixelSize(-height);
    } else {
        // A positive height names the whole cell, so the pixel size is scaled by height over the
        // measured cell height. For example, 20 with a measured cell of 24 gives 20*20/24 = 16.
        font.setPixelSize(height);
        const int cell = QFontMetrics(font).height();
        if (cell > 0 && cell != height)
            font.setPixelSize(std::max(1, height * height / cell));
    }
    object.font = font;
    return &*object.font;
}

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    // The QFont starts empty and qtFont fills it on first use. Null input gives handle 0.
    return font ? HandleTable::add(FontObject{*font, std::nullopt}) : 0;
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, quint32 italic,
                  quint32 underline, quint32 strikeOut, quint32 charSet, quint32 outPrecision,
                  quint32 clipPrecision, quint32 quality, quint32 pitchAndFamily, const QString& faceName)
{
    LOGFONTW log;
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    log.lfWeight = weight;
    log.lfItalic = quint8(italic);
    log.lfUnderline = quint8(underline);
    log.lfStrikeOut = quint8(strikeOut);
    log.lfCharSet = quint8(charSet);
    log.lfOutPrecision = quint8(outPrecision);
    log.lfClipPrecision = quint8(clipPrecision);
    log.lfQuality = quint8(quality);
    log.lfPitchAndFamily = quint8(pitchAndFamily);
    const QString face = faceName.left(31);
    std::memcpy(log.lfFaceName, face.utf16(), size_t(face.size()) * sizeof(char16_t));
    return CreateFontIndirectW(&log);
}

bool GetTextExtentPoint32W(HDC dc, const char16_t* text, int length, SIZE* size)
{
    const DcObject* object = dcObject(dc);
    // Length 0 with null text is accepted and measures an empty string, so cx becomes 0.
    if (!object || !size || length < 0 || (length > 0 && !text) || !haveGuiApplication())
        return false;
    const QFontMetrics metrics(fontOf(*object));
    size->cx = metrics.horizontalAdvance(textOf(text, length));
    size->cy = metrics.height();
    return true;
}

bool GetTextMetricsW(HDC dc, TEXTMETRICW* tm)
{
    const DcObject* object = dcObject(dc);
    const FontObject* font = object ? HandleTable::get<FontObject>(object->font) : nullptr;
    const QFont* qt = font ? qtFont(*font) : nullptr;
    if (!qt || !tm)
        return false;
    const QFontMetrics metrics(*qt);
    *tm = TEXTMETRICW{};
    tm->tmHeight = metrics.height();
    tm->tmAscent = metrics.ascent();
    tm->tmDescent = metrics.descent();
    // Pixel size is the character height here, so the rest of the line height counts as internal
    // leading. It is clamped at 0.
    tm->tmInternalLeading = std::max(0, metrics.height() - qt->pixelSize());
    tm->tmExternalLeading = std::max(0, metrics.leading());
    tm->tmAveCharWidth = metrics.averageCharWidth();
    tm->tmMaxCharWidth = metrics.maxWidth();
    tm->tmWeight = qt->weight();
    tm->tmItalic = font->log.lfItalic;
    tm->tmUnderlined = font->log.lfUnderline;
    tm->tmStruckOut = font->log.lfStrikeOut;
    tm->tmCharSet = font->log.lfCharSet;
    return true;
}

bool TextOutW(HDC dc, int x, int y, const char16_t* text, int length)
{
    DcObject* object = dcObject(dc);
    Surface* surface = object ? dcSurface(*object) : nullptr;
    if (!surface || length < 0 || (length > 0 && !text) || !haveGuiApplication())
        return false;
    // The coordinates are checked as given, before TA_UPDATECP may replace them with the current
    // position.
    if (!withinLimits({x, y}))
        return false;
    const QString line = textOf(text, length);
    const QFontMetrics metrics(fontOf(*object));
    const int width = metrics.horizontalAdvance(line);
    const quint32 align = object->textAlign;
    if (align & TA_UPDATECP) {
        x = object->position.x;
        y = object->position.y;
    }
    int left = x;
    // TA_CENTER shares bits with TA_RIGHT, so it is compared as a whole mask before TA_RIGHT is
    // tested. For example, a width of 40 centred gives left = x - 20. TA_BASELINE and TA_BOTTOM
    // are tested in the same way.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= metrics.ascent();
    else if (align & TA_BOTTOM)
        top -= metrics.height();
    // The pivot is the alignment point, so rotated text turns around the point the caller gave.
    paintLine(*object, *surface, line, left, top, x, y, nullptr,
              (align & TA_RTLREADING) ? Qt::RightToLeft : Qt::LeftToRight);
    // Left alignment moves the current position to the end of the text, right alignment moves it
    // to the text's left edge, and centring leaves it in place. The y position never changes.
    if (align & TA_UPDATECP)
        object->position.x = (align & TA_CENTER) == TA_CENTER ? x : (align & TA_RIGHT) ? left : x + width;
    return true;
}

int DrawTextW(HDC dc, const char16_t* text, int length, RECT* rect, unsigned format)
{
    DcObject* object = dcObject(dc);
    // A negative length reads up to a NUL. The return value is the text height in pixels, or 0 on
    // failure.
    if (!object || !rect || (length != 0 && !text) || !haveGuiApplication())
        return 0;
    QString all = textOf(text, length);
    if (!(format & DT_NOPREFIX))
        all = withoutPrefixes(all);
    const QFontMetrics metrics(fontOf(*object));
    const int boxWidth = rect->right - rect->left;
    QStringList lines;
    if (format & DT_SINGLELINE) {
        // In single-line mode, line breaks are removed rather than turned into spaces.
        lines << all.remove(u'\r').remove(u'\n');
    } else {
        for (const QString& line : all.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
            lines << ((format & DT_WORDBREAK) ? wrapped(line, metrics, boxWidth) : QStringList{line});
    }
    const int lineHeight = metrics.height();
    const int height = int(lines.size()) * lineHeight;
    // Measuring touches no surface. The right edge is widened only when not wrapping, or when a
    // word is wider than the box.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (!(format & DT_WORDBREAK) || widest > boxWidth)
            rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    Surface* surface = dcSurface(*object);
    if (!surface)
        return 0;
    // Ellipses are applied only when drawing, after the measuring branch has returned.
    if (format & DT_END_ELLIPSIS)
        for (QString& line : lines)
            line = endEllipsis(line, metrics, boxWidth);
    const Qt::LayoutDirection reading = (format & DT_RTLREADING) ? Qt::RightToLeft : Qt::LeftToRight;
    int top = rect->top;
    // Vertical placement applies only to single lines. For example, a box from 0 to 30 with a line
    // height of 14 centres at top 8. Multi-line text always starts at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    // The box is built from inclusive corners, so right and bottom are exclusive as in RECT.
    const QRect box(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    const QRect* clip = (format & DT_NOCLIP) ? nullptr : &box;
    for (const QString& line : lines) {
        const int width = metrics.horizontalAdvance(line);
        int left = rect->left;
        if (format & DT_CENTER)
            left += (boxWidth - width) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - width;
        // Each line pivots at its own top-left corner.
        paintLine(*object, *surface, line, left, top, left, top, clip, reading);
        top += lineHeight;
    }
    return height;
}

} // namespace zw::gdi
