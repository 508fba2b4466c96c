#pragma once

#include <zeltwerk2010/Export.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class clsDIB;

// Animated GIF: parses every frame into an 8-bit bitmap with a 1-bit
// transparency mask and composes them for display, honouring disposal.
// Frame numbers run from 1 to FramesCount; other numbers read as empty.
// The 16-bit fields of the file read unsigned (0 to 65535).
class ZW_EXPORT clsGIF : public QObject {
    Q_OBJECT
    Q_PROPERTY(int FramesCount READ FramesCount)
    Q_PROPERTY(int AnimationLoops READ AnimationLoops)
    Q_PROPERTY(int ScreenWidth READ ScreenWidth)
    Q_PROPERTY(int ScreenHeight READ ScreenHeight)
    Q_PROPERTY(int ScreenBackgroundColorIndex READ ScreenBackgroundColorIndex)
    Q_PROPERTY(float ScreenPixelAspectRatio READ ScreenPixelAspectRatio)
    Q_PROPERTY(quintptr lpGlobalPalette READ lpGlobalPalette)
    Q_PROPERTY(bool GlobalPaletteExists READ GlobalPaletteExists)
    Q_PROPERTY(bool GlobalPaletteSorted READ GlobalPaletteSorted)
    Q_PROPERTY(int GlobalPaletteEntries READ GlobalPaletteEntries)
    Q_PROPERTY(clsDIB* FrameObject READ FrameObject)

public:
    enum GIFDisposalMethod {
        dmNotSpecified = 0,
        dmDoNotDispose = 1,
        dmRestoreToBackground = 2,
        dmRestoreToPrevious = 3,
    };
    Q_ENUM(GIFDisposalMethod)

    explicit clsGIF(QObject* parent = nullptr);
    ~clsGIF() override;

    Q_INVOKABLE bool LoadFromFile(const QString& FileName);
    // True only when the data holds more than one frame; a single frame is
    // loaded all the same.
    Q_INVOKABLE bool LoadFromStream(QByteArray& Stream);
    Q_INVOKABLE void pvInitializePreviewBuffers(qint32 lngColor);
    Q_INVOKABLE void Destroy();

    clsDIB* FrameObject() const;
    Q_INVOKABLE void FrameDraw(qint16 nFrame, qint16 Left = 0, qint16 Top = 0, float scalefactor = 1.0f,
                               bool ScreenCrop = false);
    Q_INVOKABLE void FrameMask(qint16 nFrame, quint8 TransparentColorIndex);

    int AnimationLoops() const;
    int ScreenWidth() const;
    int ScreenHeight() const;
    int ScreenBackgroundColorIndex() const;
    float ScreenPixelAspectRatio() const;
    quintptr lpGlobalPalette() const;
    Q_INVOKABLE qint32 GlobalPaletteRGBEntry(quint8 nEntry) const;
    bool GlobalPaletteExists() const;
    bool GlobalPaletteSorted() const;
    int GlobalPaletteEntries() const;

    int FramesCount() const;
    // Milliseconds: a stored 0 plays as 100, 1 or 2 as 33, others × 10.
    Q_INVOKABLE int FrameDelay(qint16 nFrame) const;
    Q_INVOKABLE bool FrameInterlaced(qint16 nFrame) const;
    Q_INVOKABLE int FrameLeft(qint16 nFrame) const;
    Q_INVOKABLE int FrameTop(qint16 nFrame) const;
    Q_INVOKABLE int FrameWidth(qint16 nFrame) const;
    Q_INVOKABLE int FrameHeight(qint16 nFrame) const;
    Q_INVOKABLE GIFDisposalMethod FrameDisposalMethod(qint16 nFrame) const;
    Q_INVOKABLE bool FrameUseTransparentColor(qint16 nFrame) const;
    Q_INVOKABLE quint8 FrameTransparentColorIndex(qint16 nFrame) const;
    Q_INVOKABLE bool FrameUserInput(qint16 nFrame) const;
    Q_INVOKABLE quintptr lpLocalPalette(qint16 nFrame) const;
    Q_INVOKABLE qint32 LocalPaletteRGBEntry(qint16 nFrame, quint8 nEntry) const;
    Q_INVOKABLE bool LocalPaletteUsed(qint16 nFrame) const;
    Q_INVOKABLE bool LocalPaletteSorted(qint16 nFrame) const;
    Q_INVOKABLE int LocalPaletteEntries(qint16 nFrame) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
