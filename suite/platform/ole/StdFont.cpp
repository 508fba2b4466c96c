/*
 * Builds a GDI font handle from the StdFont properties. The point size is turned into a negative
 * pixel height at the screen's vertical DPI, so it names the character height.
 */
#include <zeltwerk2010/StdFont.h>

#include "platform/gdi/Gdi.h"

#include <cmath>
#include <cstring>

namespace zw {

using namespace gdi;

qintptr StdFont::createFont() const
{
    const HDC screen = GetDC(0);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(0, screen);
    LOGFONTW log;
    // For example, 12 points at 96 DPI give -16. A DPI of 0 falls back to 96.
    log.lfHeight = -int(std::lround(Size * (dpi > 0 ? dpi : 96) / 72.0));
    log.lfWeight = Weight;
    log.lfItalic = Italic;
    log.lfUnderline = Underline;
    log.lfStrikeOut = Strikethrough;
    log.lfCharSet = quint8(Charset);
    const QString face = Name.left(31);
    std::memcpy(log.lfFaceName, face.utf16(), size_t(face.size()) * sizeof(char16_t));
    return CreateFontIndirectW(&log);
}

} // namespace zw
