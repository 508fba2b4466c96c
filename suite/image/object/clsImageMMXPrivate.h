#pragma once

#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/StdPicture.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class QFile;
class QObject;
class clsGDIPlus;
class clsGIF;
class clsPNGwriter;

// The state of an image object and the operations the library's own classes
// (decoders, encoders, the raster bridge, the drawing layer) use on it. It
// stays out of the installed headers: clients reach the pixels only through
// members that keep them premultiplied, and the object's layout does not
// change with its internals.
class clsImageMMXPrivate {
public:
    // Capability flags (OsCaps).
    enum Capability {
        CapAlphaBlend = 1,
        CapGdiPlus = 2,
        CapNt5 = 8,
        CapWin98 = 16,
        CapNoAlphaBlendNoGdiPlus = 32,
        CapNtFamily = 64,
    };

    explicit clsImageMMXPrivate(clsImageMMX* owner);
    ~clsImageMMXPrivate();
    clsImageMMXPrivate(const clsImageMMXPrivate&) = delete;
    clsImageMMXPrivate& operator=(const clsImageMMXPrivate&) = delete;

    static clsImageMMXPrivate& get(clsImageMMX& image) { return *image.d; }
    static const clsImageMMXPrivate& get(const clsImageMMX& image) { return *image.d; }

    // Operations for the decoders and encoders inside the library.
    void SetImageType(int value) { imageType = value; }
    void SetOriginalFormat(const QByteArray& bytes) { originalFormat = bytes; }
    // InitializeDIB for a decoder that writes every pixel: the new pixels are
    // not cleared first.
    bool InitializeUnclearedDIB(int newWidth, int newHeight) { return initializePixels(newWidth, newHeight, false); }

    // The kept bridge, or a new one held by `temporary` for the call.
    clsGDIPlus& bridgeForCall(std::unique_ptr<clsGDIPlus>& temporary);
    void releaseKeptBridge();

    bool initializePixels(int newWidth, int newHeight, bool cleared);
    // Allocates pixels, zero-filled when `cleared`.
    bool allocatePixels(int newWidth, int newHeight, bool cleared);
    // What erasing sets besides the pixels.
    void markErased();
    void releasePixels();

    // Whether the buffer is selected into the object's own DC right now.
    bool bufferSelected() const { return previousBitmap != 0; }
    void createOwnDC();
    void deleteOwnDC();
    void selectBuffer();
    void deselectBuffer();

    bool loadImageData(QFile* file, const QString& fileName, QByteArray& stream, int iconCx, int iconCy,
                       qint64 streamStart, qint64 streamLength, bool saveFormat, int iconBitDepth);
    bool loadWithBridge(const QString& fileName, QByteArray& stream, bool saveFormat);
    void fillCache(QFile* file, const QByteArray& stream, qint64 streamLength);
    bool loadPictureResource(const QVariant& index, qint16 type, QObject* host);
    bool convertWithBitmapDecoder(const zw::StdPicture* picture, qintptr bitmap);
    void updateGifState();

    bool renderOwnPipeline(qintptr targetDC, clsImageMMX* host, int destX, int destY, int destWidth,
                           int destHeight, int srcX, int srcY, int srcWidth, int srcHeight, int opacityByte,
                           int grayScale, float light);
    bool renderRotated(qintptr targetDC, clsImageMMX* host, int destX, int destY, int destWidth, int destHeight,
                       int srcX, int srcY, int srcWidth, int srcHeight, int opacityPercent, int grayScale,
                       float light, float angle);
    bool drawText(qintptr font, const QString& text, int alignment, int destX, int destY, int destWidth,
                  int destHeight, qint32 foreColor, qint32 backColor, int opacity, int grayScale, float angle,
                  bool centerOnDestXY);

    clsImageMMX* const q;

    uchar* bits = nullptr;
    qintptr dibHandle = 0;
    qintptr ownDC = 0;
    qintptr previousBitmap = 0; // non-zero while the buffer is selected into the own DC

    // The PNG property store, created by the first property set.
    std::shared_ptr<clsPNGwriter> pngProperties;
    int width = 0;
    int height = 0;
    bool alpha = false;
    int imageType = zw::imgError;
    bool manageOwnDC = false;
    bool highQualityInterpolation = false;
    int osCaps = 0;
    qint32 gdiToken = 0;
    bool keepGdiPlusActive = false;
    QVariant tag;
    qint32 picHandle = 0;
    bool havePicture = false;
    bool haveGif = false;
    qint16 currentGifFrame = 0;
    quint8 globalOpacity = 0;
    std::unique_ptr<clsGIF> gif;
    std::unique_ptr<clsGDIPlus> keptBridge;
    QByteArray originalFormat;
};
