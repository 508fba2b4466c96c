/*
 * Picks an output writer by the file's lower-cased extension from a two-entry table, bmp and rgba,
 * each of which turns the image into bytes that saveBytes stores.
 */
#include "ImageWriters.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QFileInfo>
#include <QSaveFile>

#include <iterator>

namespace {

bool saveBytes(const QByteArray& bytes, const QString& path, QString& error)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed or short
    // write leaves any earlier file untouched.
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
        error = QStringLiteral("the image holds no pixels");
        return false;
    }
    return saveBytes(pixels.bytes, path, error);
}

const ImageWriter writers[] = {
    {"bmp", "Windows bitmap (24-bit, or 32-bit premultiplied with alpha)", writeBmp},
    {"rgba", "raw straight R, G, B, A bytes, top row first", writeRgba},
};

} // namespace

const ImageWriter* writerForFile(const QString& path)
{
    // suffix() is the text after the last dot: "Out.BMP" gives "bmp", "a.tar.rgba" gives "rgba",
    // and a name without a dot gives empty text, which matches no writer.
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
