#pragma once

#include <zeltwerk2010/Export.h>
#include <zeltwerk2010/StdPicture.h>

#include <QObject>
#include <QString>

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

    qintptr hDC() const { return m_hDC; }
    qintptr hBitmap() const { return m_hBitmap; }
    int ScaleWidth() const { return m_width; }
    int ScaleHeight() const { return m_height; }

private:
    void destroy();
    void fill(qint32 left, qint32 top, qint32 right, qint32 bottom, qint32 color);

    qintptr m_hDC = 0;
    qintptr m_hBitmap = 0;
    qintptr m_previousBitmap = 0;
    uchar* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};
