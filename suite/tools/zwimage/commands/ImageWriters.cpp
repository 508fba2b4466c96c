/*
 * Maps an output file's lower-cased extension to one of six writers, each of which asks the image
 * for encoded bytes and hands them to saveBytes. The table's order also sets the list
 * supportedExtensions gives for messages: "bmp, png, rgba, jpg, jpeg, tga".
 */
#include "ImageWriters.h"

#include "ZwImageMessages.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QFileInfo>
#include <QSaveFile>

#include <iterator>

namespace {

bool saveBytes(const QByteArray& bytes, const QString& path, QString& error)
{
    // Through QSaveFile the bytes go to a temporary file that replaces path only when commit
    // succeeds, so a failed write leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool writeBmp(clsImageMMX& image, const QString& path, QString& error)
{
    return saveBytes(image.OutputStream(), path, error);
}

// Raw straight (not premultiplied) R, G, B, A bytes, top row first.
bool writeRgba(clsImageMMX& image, const QString& path, QString& error)
{
    zw::ByteArray2D pixels;
    if (!image.GetDIBbits(pixels, false, false, true, false, false, 0, 0, 0, 0, false)) {
        error = ZwImageMessages::noPixels();
        return false;
    }
    return saveBytes(pixels.bytes, path, error);
}

// Version 2 Targa, run-length encoded where that is smaller, straight alpha.
bool writeTga(clsImageMMX& image, const QString& path, QString& error)
{
    QByteArray bytes;
    if (!image.SaveToStream_TGA(bytes, true)) {
        error = ZwImageMessages::noPixels();
        return false;
    }
    return saveBytes(bytes, path, error);
}

// PNG in the smallest exact colour type, adaptive filtering.
bool writePng(clsImageMMX& image, const QString& path, QString& error)
{
    QByteArray bytes;
    if (!image.SaveToStream_PNG(bytes)) {
        error = QStringLiteral("cannot encode PNG (no pixels, or zlib unavailable)");
        return false;
    }
    return saveBytes(bytes, path, error);
}

// JPEG through the raster bridge, quality 90 (JPEG keeps no alpha: the
// premultiplied colours are the picture over black).
bool writeJpeg(clsImageMMX& image, const QString& path, QString& error)
{
    QByteArray bytes;
    if (!image.SaveToStream_JPG(bytes, 90)) {
        // The message tells a raster bridge that is switched off apart from an encoder that failed
        // with it on.
        error = image.isGDIplusEnabled() ? QStringLiteral("the JPEG encoder failed")
                                         : QStringLiteral("JPEG needs the raster bridge");
        return false;
    }
    return saveBytes(bytes, path, error);
}

const ImageWriter writers[] = {
    {"bmp", "Windows bitmap (24-bit, or 32-bit premultiplied with alpha)", writeBmp},
    {"png", "PNG, smallest exact colour type", writePng},
    {"rgba", "raw straight R, G, B, A bytes, top row first", writeRgba},
    {"jpg", "JPEG, quality 90, through the raster bridge", writeJpeg},
    {"jpeg", "JPEG, quality 90, through the raster bridge", writeJpeg},
    {"tga", "Targa version 2 (24-bit, or 32-bit straight alpha), run-length encoded", writeTga},
};

} // namespace

const ImageWriter* writerForFile(const QString& path)
{
    // "photo.JPEG" and "photo.jpg" both reach writeJpeg; a name without a dot yields empty text
    // and so no writer.
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const ImageWriter& writer : writers)
        if (extension == QLatin1String(writer.extension))
            return &writer;
    return nullptr;
}

QString supportedExtensions()
{
    QStringList names;
    for (const ImageWriter& writer : writers)
        names << QString::fromLatin1(writer.extension);
    return names.join(QStringLiteral(", "));
}
