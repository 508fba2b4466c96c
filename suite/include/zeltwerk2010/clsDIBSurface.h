#pragma once

#include <zeltwerk2010/Export.h>
#include <zeltwerk2010/StdPicture.h>

#include <QObject>
#include <QString>

#include <memory>

// A white drawing surface over a 24-bit DIB section, with the members a
// picture box offers late-bound drawing code: TextHeight, ScaleWidth, Line
// (a filled box) and hDC. One scale unit is one pixel.
class ZW_EXPORT clsDIBSurface : public QObject {
    Q_OBJECT
    Q_PROPERTY(qintptr hDC READ hDC)
    Q_PROPERTY(qintptr hBitmap READ hBitmap)
    Q_PROPERTY(int ScaleWidth READ ScaleWidth)
    Q_PROPERTY(int ScaleHeight READ ScaleHeight)
    Q_PROPERTY(zw::StdPicture Image READ Image)

public:
    explicit clsDIBSurface(QObject* parent = nullptr);
    ~clsDIBSurface() override;

    // A new white surface; false (and no surface) for a size it cannot hold.
    Q_INVOKABLE bool Create(int Width, int Height);
    // Fills the surface with the colour (COLORREF or system colour).
    Q_INVOKABLE void Cls(qint32 BackColor = 0xFFFFFF);
    // Height and width of the text in the DC's current font.
    Q_INVOKABLE qint32 TextHeight(const QString& Text) const;
    Q_INVOKABLE qint32 TextWidth(const QString& Text) const;
    // A box filled with the colour, both corner rows and columns included.
    Q_INVOKABLE void Line(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2, qint32 Color);

    // A copy of the drawing as a bitmap picture of its own; null without a surface.
    zw::StdPicture Image() const;

    qintptr hDC() const;
    qintptr hBitmap() const;
    int ScaleWidth() const;
    int ScaleHeight() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
