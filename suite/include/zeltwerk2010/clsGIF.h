#pragma once

#include <zeltwerk2010/Export.h>

#include <QByteArray>
#include <QObject>
#include <QString>

// Animated GIF: parses every frame and composes them for display.
class ZW_EXPORT clsGIF : public QObject {
    Q_OBJECT
    Q_PROPERTY(int FramesCount READ FramesCount)

public:
    explicit clsGIF(QObject* parent = nullptr);
    ~clsGIF() override;

    Q_INVOKABLE bool LoadFromFile(const QString& FileName);
    Q_INVOKABLE bool LoadFromStream(QByteArray& Stream);
    Q_INVOKABLE void pvInitializePreviewBuffers(qint32 lngColor);
    Q_INVOKABLE void Destroy();
    Q_INVOKABLE void FrameDraw(qint16 nFrame, qint16 Left = 0, qint16 Top = 0, float scalefactor = 1.0f,
                               bool ScreenCrop = false);
    Q_INVOKABLE int FrameDelay(qint16 nFrame) const;
    int FramesCount() const;
};
