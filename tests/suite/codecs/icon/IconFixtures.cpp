/*
 * Builds icon, cursor and BMP files byte by byte in memory for the decoder tests, and runs
 * ImageMagick's convert for reference pixels. BitmapImage keeps a bitmap entry's palette, colour
 * rows and AND-mask rows bottom-up, each row padded to 4 bytes. blank sizes these buffers, the
 * setters flip a y counted from the top, and bytes() puts a header in front. bitmapEntry pairs the
 * bytes with directory fields, and iconFile lays out header, directory and images, filling in
 * sizes and offsets. File fields are written little-endian.
 */
#include "IconFixtures.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace fixtures {

void putU16(QByteArray& bytes, int at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

// Writes the low four bytes least significant first, so a negative value lands in two's
// complement: -2 becomes FE FF FF FF.
void putU32(QByteArray& bytes, int at, qint64 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

BitmapImage BitmapImage::blank(int width, int height, int bitCount)
{
    BitmapImage image;
    image.width = width;
    image.height = height;
    image.bitCount = bitCount;
    if (bitCount <= 8)
        image.palette = QByteArray((1 << bitCount) * 4, '\0');
    image.colour = QByteArray(image.colourRowBytes() * height, '\0');
    image.mask = QByteArray(image.maskRowBytes() * height, '\0');
    return image;
}

qint64 BitmapImage::colourRowBytes() const
{
    // Rows are rounded up to whole 32-bit words: 3 pixels at 4 bits is 12 bits, so 4 bytes; 4
    // pixels at 32 bits is 16 bytes.
    return ((qint64(width) * bitCount + 31) / 32) * 4;
}

qint64 BitmapImage::maskRowBytes() const
{
    // One bit per pixel, so widths up to 32 take 4 bytes per row.
    return ((qint64(width) + 31) / 32) * 4;
}

void BitmapImage::setMaskBit(int x, int y)
{
    // Row y from the top is stored at row height-1-y; within a byte, bit 7 is the leftmost pixel.
    // A set bit marks the pixel as masked.
    const qint64 at = (height - 1 - y) * maskRowBytes() + x / 8;
    mask[at] = char(uchar(mask[at]) | (0x80 >> (x % 8)));
}

void BitmapImage::setPixel32(int x, int y, uchar b, uchar g, uchar r, uchar a)
{
    const qint64 at = (height - 1 - y) * colourRowBytes() + x * 4;
    colour[at] = char(b);
    colour[at + 1] = char(g);
    colour[at + 2] = char(r);
    colour[at + 3] = char(a);
}

void BitmapImage::setPixel4(int x, int y, int index)
{
    const qint64 at = (height - 1 - y) * colourRowBytes() + x / 2;
    // The even pixel of each pair is in the high nibble.
    const int shift = (x % 2) ? 0 : 4;
    // The nibble is cleared first so a later call overwrites it; index must fit in 4 bits.
    colour[at] = char((uchar(colour[at]) & ~(0x0F << shift)) | (index << shift));
}

void BitmapImage::setPaletteEntry(int index, uchar b, uchar g, uchar r)
{
    // The fourth byte of each entry is left zero.
    palette[index * 4] = char(b);
    palette[index * 4 + 1] = char(g);
    palette[index * 4 + 2] = char(r);
}

QByteArray BitmapImage::bytes() const
{
    QByteArray header(40, '\0');
    putU32(header, 0, 40);
    putU32(header, 4, width);
    // The header's height counts the colour rows and the mask rows together, hence the doubling;
    // fields not written stay zero.
    putU32(header, 8, height * 2);
    putU16(header, 12, 1);
    putU16(header, 14, bitCount);
    return header + palette + colour + mask;
}

DirectoryEntry bitmapEntry(const BitmapImage& image)
{
    // Only the low byte of each size goes into the directory, so 256 is stored as 0.
    return {image.width & 0xFF, image.height & 0xFF, image.bitCount, image.bytes()};
}

QByteArray iconFile(int type, const std::vector<DirectoryEntry>& entries)
{
    const int count = int(entries.size());
    // A 6-byte header plus 16 bytes per entry; the reserved fields are left zero.
    QByteArray file(6 + 16 * count, '\0');
    putU16(file, 2, type);
    putU16(file, 4, count);
    for (int i = 0; i < count; ++i) {
        const DirectoryEntry& e = entries[size_t(i)];
        const int at = 6 + 16 * i;
        file[at] = char(e.width);
        file[at + 1] = char(e.height);
        putU16(file, at + 4, 1);
        putU16(file, at + 6, e.bitCount);
        putU32(file, at + 8, e.image.size());
        // Each image is appended right after what is already written, so its offset is the current
        // size: 22 for the only entry of a one-entry file.
        putU32(file, at + 12, file.size());
        file += e.image;
    }
    return file;
}

QByteArray bmp32(int width, int height, const QByteArray& topDownRows, bool topDownFile)
{
    // A 14-byte file header plus a 40-byte info header.
    QByteArray file(54, '\0');
    file[0] = 'B';
    file[1] = 'M';
    putU32(file, 2, 54 + topDownRows.size());
    putU32(file, 10, 54);
    putU32(file, 14, 40);
    putU32(file, 18, width);
    // A negative height marks rows stored top row first.
    putU32(file, 22, topDownFile ? -height : height);
    putU16(file, 26, 1);
    putU16(file, 28, 32);
    // 32-bit rows are always a multiple of 4 bytes, so they need no padding.
    const qint64 rowBytes = qint64(width) * 4;
    if (topDownFile) {
        file += topDownRows;
    } else {
        // For a bottom-up file, the given rows are appended from last to first.
        for (int y = height - 1; y >= 0; --y)
            file += topDownRows.mid(y * rowBytes, rowBytes);
    }
    return file;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// ImageMagick's output; it still writes the image when it only warns, with a failing exit code.
QByteArray runConvert(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("convert"), arguments);
    // Waits up to 60 seconds; a timeout or a crash gives empty output, while the exit code is not
    // checked.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return process.readAllStandardOutput();
}

} // namespace

bool imageMagickAvailable()
{
    // Any output from -version counts as ImageMagick being present.
    return !runConvert({QStringLiteral("-version")}).isEmpty();
}

QByteArray imageMagickPixels(const QString& file, int frame, int& width, int& height, bool premultiply)
{
    // "file[n]" asks ImageMagick for frame n only.
    const QString source = frame < 0 ? file : QStringLiteral("%1[%2]").arg(file).arg(frame);
    // The first run prints just "width height", split on the space.
    const QList<QByteArray> size = runConvert({source, QStringLiteral("-format"), QStringLiteral("%w %h"),
                                               QStringLiteral("info:")})
                                       .split(' ');
    if (size.size() != 2)
        return {};
    width = size[0].toInt();
    height = size[1].toInt();
    const QByteArray rgba = runConvert({source, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgba:-")});
    // Output of any other length than width x height x 4 bytes counts as a failure.
    if (width < 1 || height < 1 || rgba.size() != qint64(width) * height * 4)
        return {};

    QByteArray pixels(rgba.size(), '\0');
    for (int y = 0; y < height; ++y) {
        const uchar* src = reinterpret_cast<const uchar*>(rgba.constData()) + qint64(y) * width * 4;
        // ImageMagick writes the top row first, so rows are placed in reverse to get bottom-up
        // order.
        uchar* dst = reinterpret_cast<uchar*>(pixels.data()) + qint64(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x, src += 4, dst += 4) {
            // With a = 255 the scaling by a/255 leaves colours unchanged.
            const unsigned a = premultiply ? src[3] : 255;
            // R and B swap places to give B, G, R, A; the division truncates, so 200 at alpha 128
            // becomes 100.
            dst[0] = uchar(src[2] * a / 255);
            dst[1] = uchar(src[1] * a / 255);
            dst[2] = uchar(src[0] * a / 255);
            dst[3] = src[3];
        }
    }
    return pixels;
}

} // namespace fixtures
