#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

class clsImageMMX;

// The raster bridge: loading through Qt's image readers, smooth or nearest
// drawing with rotation and a colour matrix, and the PNG and JPEG encoders.
// It stands where a platform graphics library would and keeps that library's
// start-up discipline: a token started by a bridge is shut down by that bridge.
// A bridge wraps at most one image's pixel memory at a time.
class clsGDIPlus {
public:
    // Orientations of the wrapped pixels (the flips applied to memory order).
    enum Orientation { OrientNone = 0, OrientBoth = 2, OrientHorizontal = 4, OrientVertical = 6 };

    clsGDIPlus() = default;
    ~clsGDIPlus();
    clsGDIPlus(const clsGDIPlus&) = delete;
    clsGDIPlus& operator=(const clsGDIPlus&) = delete;

    // Whether the bridge can run: Qt's PNG and JPEG image formats are present
    // and the bridge is not switched off for the process.
    static bool available();
    // Start-up tokens alive in the process.
    static int liveTokens();

    // True at once with an own token. Otherwise starts into `token`; without
    // keepToken it is shut down again at once (a pure test).
    bool isGDIplusOk(qint32& token, bool keepToken);
    // Shutdown: releases the wrapped pixels, ends `token` (when not 0) and
    // answers false. Start-up: a new token into `token`; answers whether it started.
    bool StartupShutdown(qint32& token, bool shutdown);
    bool hasOwnToken() const { return m_ownToken != 0; }

    bool SaveToPNG(const QString& fileName, QByteArray& stream, clsImageMMX& image, qint32 token);
    // Quality is held to 30..100.
    bool SaveToJPG(const QString& fileName, QByteArray& stream, clsImageMMX& image, int quality, qint32 token);
    bool LoadWithGdiPlus(const QString& fileName, const QByteArray& bytes, clsImageMMX& target, qint32 token);
    // Draws the source rectangle of `image` into the destination rectangle of
    // `dc` (negative sizes mirror), turned by `angle` degrees about the
    // destination centre, at `opacity` percent, in grey (grayScale != -1) and
    // lightened by `light` percent.
    bool DrawWithGdiPlus(clsImageMMX& image, qintptr dc, float angle, int opacity, int destX, int destY,
                         int destWidth, int destHeight, int srcX, int srcY, int srcWidth, int srcHeight,
                         bool highQuality, int grayScale, qint32 token, float light);

    void SetOrientation(int value);
    int orientation() const { return m_orientation; }

private:
    bool startIfNeeded(qint32 callerToken);
    void wrap(clsImageMMX& image);
    void releaseWrapped();
    // The wrapped pixels turned upright, with alpha dropped for JPEG.
    QImage uprightImage(clsImageMMX& image, bool opaque);
    bool encode(const QImage& picture, const char* format, int quality, const QString& fileName,
                QByteArray& stream);

    qint32 m_ownToken = 0;
    QImage m_wrapped; // shares the image's memory; memory row order, so upside down at orientation 0
    int m_orientation = OrientNone;
};
