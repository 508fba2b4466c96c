/*
 * Implements the shared pixel-format helpers (row sizes, byte swapping, grey weights) and the
 * file, picture and library utilities used by the image code. Pictures are decoded from a byte
 * range after sniffing its signature with Qt's image reader, then turned into a GDI bitmap owned
 * by the returned picture.
 */
#include "image/pixels/Mod_Y.h"

#include <zeltwerk2010/ImageTypes.h>

#include "platform/files/RegularFile.h"
#include "platform/gdi/Gdi.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <dlfcn.h>

namespace Mod_Y {

qint64 AlignedScanBytes(int bitsPerPixel, int width)
{
    // Rounds the row's bits up to 32, then converts to bytes. Example: 5 pixels at 24 bits give
    // 120 bits, rounded to 128, so 16 bytes.
    return ((qint64(width) * bitsPerPixel + 31) & ~qint64(31)) / 8;
}

qint32 SwapBytes32(qint32 value)
{
    const quint32 v = quint32(value);
    // Example: 0x11223344 becomes 0x44332211.
    return qint32((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

GrayWeights GrayscaleWeights(int formula)
{
    switch (formula) {
    case -1: return {1.0f, 1.0f, 1.0f}; // no conversion
    case 1: return {0.213f, 0.715f, 0.072f};
    case 2: return {0.333f, 0.334f, 0.333f};
    case 3: return {0.8f, 0.1f, 0.1f};
    case 4: return {0.1f, 0.8f, 0.1f};
    case 5: return {0.1f, 0.1f, 0.8f};
    case 6: return {0.45f, 0.45f, 0.1f};
    case 7: return {0.1f, 0.45f, 0.45f};
    // Formula 0 and every unlisted value take these weights.
    default: return {0.299f, 0.587f, 0.114f};
    }
}

namespace {

// The Qt image format of the data, among those the picture loader reads.
QByteArray pictureFormat(const QByteArray& data)
{
    if (data.startsWith("BM"))
        return "bmp";
    if (data.startsWith("\xff\xd8\xff"))
        return "jpeg";
    // Two four-byte headers are accepted here, matching the ICO and CUR formats this loader reads.
    if (data.startsWith(QByteArray("\0\0\1\0", 4)) || data.startsWith(QByteArray("\0\0\2\0", 4)))
        return "ico";
    return QByteArray();
}

} // namespace

zw::StdPicture PictureFromBytes(const QByteArray& bytes, qint64 start, qint64 length)
{
    // A negative start counts as 0. A length of 0, a negative length or one past the end reads to
    // the end: 100 bytes, start 90, length 20 reads 10.
    start = qMax<qint64>(start, 0);
    const qint64 available = bytes.size() - start;
    if (available <= 0)
        return {};
    if (length <= 0 || length > available)
        length = available;
    // The view shares memory with bytes, which must outlive the read.
    const QByteArray data = QByteArray::fromRawData(bytes.constData() + start, qsizetype(length));
    const QByteArray format = pictureFormat(data);
    if (format.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The format is known: asking every image plugin would load them all.
    reader.setAutoDetectImageFormat(false);
    return PictureFromImage(reader.read());
}

zw::StdPicture PictureFromHandle(qintptr handle, int pictureType)
{
    return zw::StdPicture::fromHandle(handle, pictureType, true);
}

zw::StdPicture PictureFromImage(const QImage& image)
{
    const zw::gdi::HBITMAP bitmap = zw::gdi::CreateBitmapFromImage(image);
    if (!bitmap)
        return {};
    return PictureFromHandle(bitmap, zw::StdPicture::PICTYPE_BITMAP);
}

std::unique_ptr<QFile> OpenImageFile(const QString& name, bool forReading)
{
    auto file = std::make_unique<QFile>(name);
    const QIODevice::OpenMode mode = forReading ? QIODevice::ReadOnly : QIODevice::ReadWrite | QIODevice::Truncate;
    // Only regular files: a FIFO would block the open or the writes, a device never end.
    const QFileInfo info(name);
    // Writing also accepts a name that does not exist yet, since the open creates it.
    const bool regular = forReading ? info.isFile() : !info.exists() || info.isFile();
    if (!zw::files::nativePath(name) || !regular || !file->open(mode))
        return nullptr;
    return file;
}

bool ImageFileExists(const QString& name)
{
    return !name.isEmpty() && QFileInfo::exists(name);
}

bool DeleteImageFile(const QString& name)
{
    QFile file(name);
    // Owner write permission is added first; if that fails the file is left in place.
    if (!file.setPermissions(file.permissions() | QFileDevice::WriteOwner))
        return false;
    return file.remove();
}

bool LibraryExports(const QString& library, const char* function)
{
    // The library is loaded only for the lookup and closed again, whatever the result.
    void* handle = dlopen(QFile::encodeName(library).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    const bool found = dlsym(handle, function) != nullptr;
    dlclose(handle);
    return found;
}

} // namespace Mod_Y
