#include "platform/gdi/Gdi.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace zw::gdi {

namespace {

constexpr int systemColorCount = 31;

// The classic Windows scheme, used when no application palette exists.
constexpr std::array<COLORREF, systemColorCount> classicColors = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
    RGB(236, 233, 216),
};

struct PaletteSource {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Palette roles standing for the system colours; the others keep the classic value.
bool paletteSourceFor(int index, PaletteSource& source)
{
    using P = QPalette;
    switch (index) {
    case 4: case 30: source = {P::Active, P::Window}; return true;          // menu, menu bar
    case 5: source = {P::Active, P::Base}; return true;                     // window
    case 7: source = {P::Active, P::WindowText}; return true;               // menu text
    case 8: source = {P::Active, P::Text}; return true;                     // window text
    case 13: case 29: source = {P::Active, P::Highlight}; return true;      // highlight
    case 14: source = {P::Active, P::HighlightedText}; return true;
    case 15: source = {P::Active, P::Button}; return true;                  // button face
    case 16: source = {P::Active, P::Dark}; return true;                    // button shadow
    case 17: source = {P::Disabled, P::Text}; return true;                  // grey text
    case 18: source = {P::Active, P::ButtonText}; return true;
    case 20: source = {P::Active, P::Light}; return true;                   // button highlight
    case 21: source = {P::Active, P::Shadow}; return true;                  // 3-D dark shadow
    case 22: source = {P::Active, P::Midlight}; return true;                // 3-D light
    case 23: source = {P::Active, P::ToolTipText}; return true;
    case 24: source = {P::Active, P::ToolTipBase}; return true;
    case 26: source = {P::Active, P::Link}; return true;                    // hot-tracked item
    default: return false;
    }
}

} // namespace

COLORREF GetSysColor(int index)
{
    if (index < 0 || index >= systemColorCount)
        return 0;
    PaletteSource source;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && paletteSourceFor(index, source)) {
        const QColor c = QGuiApplication::palette().color(source.group, source.role);
        return RGB(c.red(), c.green(), c.blue());
    }
    return classicColors[size_t(index)];
}

HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE, COLORREF* result)
{
    COLORREF translated;
    switch (color >> 24) {
    case 0x00: // plain RGB
    case 0x02: // palette-relative RGB
        translated = color & 0xFFFFFF;
        break;
    case 0x80: { // system colour
        const quint32 index = color & 0xFFFFFF;
        if (index >= systemColorCount)
            return E_INVALIDARG;
        translated = GetSysColor(int(index));
        break;
    }
    default: // palette indices need a logical palette, which this layer has none of
        return E_INVALIDARG;
    }
    if (result)
        *result = translated;
    return S_OK;
}

} // namespace zw::gdi
