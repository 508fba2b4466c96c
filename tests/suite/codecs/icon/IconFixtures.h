#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Small icon, cursor and bitmap files built in memory for the decoder tests.
namespace fixtures {

void putU16(QByteArray& bytes, int at, int value);
void putU32(QByteArray& bytes, int at, qint64 value);

// One bitmap entry: BITMAPINFOHEADER (double height), palette, colour rows and
// AND-mask rows, both bottom-up and padded to 4 bytes.
struct BitmapImage {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    QByteArray palette;
    QByteArray colour;
    QByteArray mask;

    static BitmapImage blank(int width, int height, int bitCount);
    qint64 colourRowBytes() const;
    qint64 maskRowBytes() const;
    // y counts from the top row.
    void setMaskBit(int x, int y);
    void setPixel32(int x, int y, uchar b, uchar g, uchar r, uchar a);
    void setPixel4(int x, int y, int index);
    void setPaletteEntry(int index, uchar b, uchar g, uchar r);
    QByteArray bytes() const;
};

struct DirectoryEntry {
    int width = 0; // as stored: 0 means 256
    int height = 0;
    int bitCount = 0;
    QByteArray image;
};

// type 1 icon, 2 cursor; offsets and sizes are filled in.
QByteArray iconFile(int type, const std::vector<DirectoryEntry>& entries);
DirectoryEntry bitmapEntry(const BitmapImage& image);

// A BMP with a 40-byte header and 32-bit BI_RGB rows given top row first.
QByteArray bmp32(int width, int height, const QByteArray& topDownRows, bool topDownFile);

QByteArray readFile(const QString& path);

bool imageMagickAvailable();

// ImageMagick's decoding of `file` (frame `frame`, or the only one when -1) as
// this library's pixels: B, G, R, A bottom-up, premultiplied unless asked not to.
// Empty when ImageMagick is unavailable or fails; width and height are set on success.
QByteArray imageMagickPixels(const QString& file, int frame, int& width, int& height, bool premultiply = true);

} // namespace fixtures
