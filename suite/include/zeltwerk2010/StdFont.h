#pragma once

#include <zeltwerk2010/Export.h>

#include <QMetaType>
#include <QObject>
#include <QString>

namespace zw {

// The standard font: the properties a client's font object carries.
class ZW_EXPORT StdFont {
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(double Size MEMBER Size)
    Q_PROPERTY(bool Bold READ Bold WRITE setBold)
    Q_PROPERTY(bool Italic MEMBER Italic)
    Q_PROPERTY(bool Underline MEMBER Underline)
    Q_PROPERTY(bool Strikethrough MEMBER Strikethrough)
    Q_PROPERTY(qint16 Weight MEMBER Weight)
    Q_PROPERTY(qint16 Charset MEMBER Charset)

public:
    QString Name = QStringLiteral("MS Sans Serif");
    double Size = 8.25; // points
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    qint16 Weight = 400;
    qint16 Charset = 0;

    // Bold and Weight are one setting seen two ways.
    bool Bold() const { return Weight >= 700; }
    void setBold(bool bold) { Weight = bold ? 700 : 400; }

    // A new font handle of this library (the caller deletes it), sized for
    // the screen's vertical resolution.
    qintptr createFont() const;
};

} // namespace zw

Q_DECLARE_METATYPE(zw::StdFont)
