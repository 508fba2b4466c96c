/*
 * Turns the font's properties into a LOGFONTW: the point size becomes a negative lfHeight in
 * device pixels, so 8.25 points at 96 dpi give -11.
 */
#include "platform/gdi/StdFont.h"

#include <cmath>
#include <cstring>

namespace zw::gdi {

LOGFONTW StdFont::logFont(int dotsPerInch) const
{
    LOGFONTW log;
    log.lfHeight = -int(std::lround(size * dotsPerInch / 72.0));
    // Bold raises the weight to at least 700.
    log.lfWeight = bold ? std::max<int>(weight, 700) : weight;
    log.lfItalic = italic;
    log.lfUnderline = underline;
    log.lfStrikeOut = strikethrough;
    log.lfCharSet = quint8(charset);
    const QString face = name.left(31);
    std::memcpy(log.lfFaceName, face.utf16(), size_t(face.size()) * sizeof(char16_t));
    return log;
}

HFONT StdFont::createFont() const
{
    const HDC screen = GetDC(0);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(0, screen);
    // A resolution that is not positive falls back to 96.
    const LOGFONTW log = logFont(dpi > 0 ? dpi : 96);
    return CreateFontIndirectW(&log);
}

} // namespace zw::gdi
