/*
 * A bitmap object exposed to Qt's meta-object system: its invokable members create and destroy the
 * bitmap, copy pixels in from or out to device contexts, clear it and move its palette, and its
 * read-only properties report handles and geometry, all kept behind a private implementation.
 */
#pragma once

#include <zeltwerk2010/Export.h>

#include <QByteArray>
#include <QObject>

#include <memory>

// A device-independent bitmap of 1 to 32 bits per pixel, rows top-down,
// selected into its own memory device context for its whole life.
class ZW_EXPORT clsDIB : public QObject {
    Q_OBJECT
    Q_PROPERTY(qintptr hDC READ hDC)
    Q_PROPERTY(qintptr hDIb READ hDIb)
    Q_PROPERTY(qintptr lpBits READ lpBits)
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(dibBPPCts Bpp READ Bpp)
    Q_PROPERTY(int BytesPerScanLine READ BytesPerScanLine)
    Q_PROPERTY(int Size READ Size)

public:
    enum dibBPPCts { bpp1 = 1, bpp4 = 4, bpp8 = 8, bpp16 = 16, bpp24 = 24, bpp32 = 32 };
    // Registering the enum lets the Bpp property and Create's parameter be read and passed by name
    // through the meta-object system.
    Q_ENUM(dibBPPCts)

    explicit clsDIB(QObject* parent = nullptr);
    // Declared here so the destructor is defined where Private is complete, which std::unique_ptr
    // needs.
    ~clsDIB() override;

    Q_INVOKABLE bool Create(int newWidth, int newHeight, clsDIB::dibBPPCts Newbpp);
    Q_INVOKABLE void Destroy();
    Q_INVOKABLE int LoadBlt(qintptr hSrcDC, int X = 0, int Y = 0, int nWidth = 0, int nHeight = 0);
    Q_INVOKABLE int Stretch(qintptr hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc = 0, int ySrc = 0,
                            int nSrcWidth = 0, int nSrcHeight = 0, int lROP = 13369376);
    Q_INVOKABLE void Cls(qint32 BackColor = 0);
    // B, G, R, reserved for each entry, from entry 0.
    Q_INVOKABLE void SetPalette(const QByteArray& Palette);
    // Fills the caller's array through the reference rather than returning it.
    Q_INVOKABLE void GetPalette(QByteArray& Palette) const;

    qintptr hDC() const;
    qintptr hDIb() const;
    qintptr lpBits() const;
    int Width() const;
    int Height() const;
    dibBPPCts Bpp() const;
    int BytesPerScanLine() const;
    int Size() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
