#pragma once

#include "platform/gdi/Gdi.h"

#include <QString>

namespace zw::gdi {

// The standard font: the properties a client's font object carries.
struct StdFont {
    QString name = QStringLiteral("MS Sans Serif");
    double size = 8.25; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    qint16 weight = 400;
    qint16 charset = 0;

    // A logical font for a device of the given vertical resolution.
    LOGFONTW logFont(int dotsPerInch = 96) const;
    // A new font handle (the caller deletes it) at the screen's resolution.
    HFONT createFont() const;
};

} // namespace zw::gdi
