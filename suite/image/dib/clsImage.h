/*
 * Declares a Qt object holding a 24-bit bitmap with its own memory device context, whose size, row
 * length and pixel address the meta-object system reads as properties. Only the getters are
 * defined here. The pixels are reached through bits(), or through DIBSectionBitsPtr as an integer
 * the property system can carry.
 */
#pragma once

#include <zeltwerk2010/Export.h>
#include <zeltwerk2010/StdPicture.h>

#include <QObject>

// A 24-bit bitmap, rows bottom-up, in its own memory device context: a way
// to read a picture's pixels.
class ZW_EXPORT clsImage : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(int BytesPerScanLine READ BytesPerScanLine)
    Q_PROPERTY(qintptr DIBSectionBitsPtr READ DIBSectionBitsPtr)

public:
    explicit clsImage(QObject* parent = nullptr);
    ~clsImage() override;

    Q_INVOKABLE bool Create(int lWidth, int lHeight);
    Q_INVOKABLE void CreateFromPicture(const zw::StdPicture& picture);
    Q_INVOKABLE void LoadPictureBlt(qintptr hDC, int srcLeft = 0, int srcTop = 0, int srcWidth = -1,
                                    int srcHeight = -1, int rasterOperation = 13369376);
    Q_INVOKABLE void ClearUp();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Each row holds 3 bytes per pixel, rounded up to a multiple of 4: width 5 gives 15 + 3 = 18,
    // masked down to 16.
    int BytesPerScanLine() const { return (m_width * 3 + 3) & ~3; }
    qintptr DIBSectionBitsPtr() const { return reinterpret_cast<qintptr>(m_bits); }
    uchar* bits() const { return m_bits; }
    qintptr hDC() const { return m_hDC; }

private:
    qintptr m_hDC = 0;
    qintptr m_hDIb = 0;
    qintptr m_previousBitmap = 0;
    uchar* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};
