// Bitmap and icon decoding against copying the decoded image's bytes once
// (the floor of any decoder): 24-bit and 32-bit bitmaps, an 8-bit run-length
// bitmap, and a 256 x 256 32-bit icon entry.
#include "BenchRatio.h"
#include "ImageCopyReference.h"

#include "codecs/icon/clsBMPparser.h"
#include "codecs/icon/clsICOparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

namespace {

// 2048 x 2048 pixels; decoded at 4 bytes a pixel, that is 16,777,216 bytes, the amount
// BM_CopyImageBytes copies.
constexpr int Side = 2048;
constexpr int IconSide = 256;
// A 14-byte file header followed by a 40-byte info header.
constexpr int BitmapHeaderBytes = 54;
constexpr int RunPixels = 37; // runs of this length, then a change of colour

void putU16(QByteArray& out, int offset, quint16 value) { qToLittleEndian(value, out.data() + offset); }
void putU32(QByteArray& out, int offset, quint32 value) { qToLittleEndian(value, out.data() + offset); }

// A file header and a 40-byte info header for a bottom-up bitmap.
QByteArray bitmapHeaders(int width, int height, int bitCount, quint32 compression, int paletteEntries,
                         qint64 pixelBytes)
{
    // Palette entries take 4 bytes each, so 256 entries put the pixels at 54 + 1024 = 1078.
    const int pixelOffset = BitmapHeaderBytes + paletteEntries * 4;
    QByteArray out(pixelOffset, '\0');
    out[0] = 'B';
    out[1] = 'M';
    // These are the standard bitmap fields: total file size at 2, pixel offset at 10, info header
    // size at 14, width at 18, height at 22 (positive for bottom-up rows), one plane at 26, bits
    // per pixel at 28, compression at 30 and colours used at 46.
    putU32(out, 2, quint32(pixelOffset + pixelBytes));
    putU32(out, 10, quint32(pixelOffset));
    putU32(out, 14, 40);
    putU32(out, 18, quint32(width));
    putU32(out, 22, quint32(height));
    putU16(out, 26, 1);
    putU16(out, 28, quint16(bitCount));
    putU32(out, 30, compression);
    putU32(out, 46, quint32(paletteEntries));
    for (int i = 0; i < paletteEntries; ++i)
        putU32(out, BitmapHeaderBytes + i * 4, quint32(i * 0x010203));
    return out;
}

// Photo-like smooth colours, 3 or 4 bytes a pixel, rows padded to 4 bytes.
QByteArray smoothPixels(int width, int height, int bytesPerPixel, bool alpha)
{
    // Each row is rounded up to a multiple of 4 bytes: 5 pixels of 3 bytes are 15 bytes, padded to
    // 16, while 2048 × 3 = 6144 needs no padding.
    const int rowBytes = (width * bytesPerPixel + 3) / 4 * 4;
    QByteArray out(qsizetype(rowBytes) * height, '\0');
    for (int y = 0; y < height; ++y) {
        uchar* p = reinterpret_cast<uchar*>(out.data()) + qsizetype(y) * rowBytes;
        for (int x = 0; x < width; ++x, p += bytesPerPixel) {
            // Without alpha, a is 255 and the channels are plain gradients; at x = 1024 of 2048,
            // the first channel is 1024 × 255 / 2048 = 127. With alpha, a cycles from 0 to 255
            // along the diagonals and scales each colour channel by a / 255.
            const int a = alpha ? (x + y) % 256 : 255;
            p[0] = uchar((x * 255 / width) * a / 255);
            p[1] = uchar((y * 255 / height) * a / 255);
            p[2] = uchar(((x ^ y) & 0xFF) * a / 255);
            if (bytesPerPixel == 4)
                p[3] = uchar(a);
        }
    }
    return out;
}

QByteArray plainBitmap(int bitCount)
{
    const QByteArray pixels = smoothPixels(Side, Side, bitCount / 8, false);
    // Compression 0 and no palette, so the pixels follow the 54 header bytes directly.
    return bitmapHeaders(Side, Side, bitCount, 0, 0, pixels.size()) + pixels;
}

// 8-bit runs of RunPixels pixels, each row ended by an end-of-line escape.
QByteArray runLengthBitmap()
{
    QByteArray runs;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; x += RunPixels) {
            // Each run is a count byte followed by a palette index. A row of 2048 pixels holds 55
            // full runs of 37 and a last run of 13, so 56 runs in all. The index moves on with
            // each run and every 16 rows.
            runs.append(char(std::min(RunPixels, Side - x)));
            runs.append(char((x / RunPixels + y / 16) & 0xFF));
        }
        // The escape 0, 0 ends a row; the escape 0, 1 after the last row ends the bitmap.
        runs.append('\0').append('\0');
    }
    runs.append('\0').append('\1');
    // Compression 1 is 8-bit run-length encoding, used with a 256-entry palette.
    return bitmapHeaders(Side, Side, 8, 1, 256, runs.size()) + runs;
}

// One 256 x 256 32-bit entry with straight alpha and its AND mask.
QByteArray icon32()
{
    const QByteArray pixels = smoothPixels(IconSide, IconSide, 4, true);
    // The AND mask has 1 bit per pixel: 32 bytes a row × 256 rows = 8192 zero bytes.
    const QByteArray mask(IconSide / 8 * IconSide, '\0');
    QByteArray info(40, '\0');
    putU32(info, 0, 40);
    putU32(info, 4, IconSide);
    // An icon entry's height counts the colour image and the mask together, so it is 512 here.
    putU32(info, 8, IconSide * 2);
    putU16(info, 12, 1);
    putU16(info, 14, 32);
    const QByteArray image = info + pixels + mask;
    // A 6-byte header (type 1 at offset 2, one image at offset 4) followed by one 16-byte entry at
    // offset 6. The entry's width and height bytes stay 0, which means 256, and the image starts
    // at offset 22, right after this directory.
    QByteArray directory(22, '\0');
    putU16(directory, 2, 1);
    putU16(directory, 4, 1);
    putU16(directory, 6 + 4, 1);
    putU16(directory, 6 + 6, 32);
    putU32(directory, 6 + 8, quint32(image.size()));
    putU32(directory, 6 + 12, 22);
    return directory + image;
}

// Each file is built on its first call and reused by every later iteration.
const QByteArray& file24() { static const QByteArray bytes = plainBitmap(24); return bytes; }
const QByteArray& file32() { static const QByteArray bytes = plainBitmap(32); return bytes; }
const QByteArray& fileRle8() { static const QByteArray bytes = runLengthBitmap(); return bytes; }
const QByteArray& fileIcon() { static const QByteArray bytes = icon32(); return bytes; }

void decodeBitmap(const QByteArray& file)
{
    clsBMPparser parser;
    clsImageMMX image;
    parser.LoadStream(file, image, 0, 0);
    benchmark::DoNotOptimize(clsImageMMXPrivate::get(image).bits);
}

void decodeIcon()
{
    clsICOparser parser;
    clsImageMMX image;
    parser.LoadStream(fileIcon(), IconSide, IconSide, &image, 0, 0, 32, 0);
    benchmark::DoNotOptimize(clsImageMMXPrivate::get(image).bits);
}

void BM_DecodeBmp24_Ours(benchmark::State& s) { for (auto _ : s) decodeBitmap(file24()); }
void BM_DecodeBmp32_Ours(benchmark::State& s) { for (auto _ : s) decodeBitmap(file32()); }
void BM_DecodeBmpRle8_Ours(benchmark::State& s) { for (auto _ : s) decodeBitmap(fileRle8()); }
void BM_DecodeIcon32_Ours(benchmark::State& s) { for (auto _ : s) decodeIcon(); }
void BM_CopyImageBytes(benchmark::State& s) { bench::copyImageBytes(s, std::size_t(Side) * Side * 4); }
void BM_CopyIconBytes(benchmark::State& s) { bench::copyImageBytes(s, std::size_t(IconSide) * IconSide * 4); }

BENCHMARK(BM_DecodeBmp24_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBmp32_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBmpRle8_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyImageBytes)->Unit(benchmark::kMillisecond);
// The icon image is 256 × 256 × 4 = 262,144 bytes, so its pair is shown in microseconds.
BENCHMARK(BM_DecodeIcon32_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyIconBytes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Bitmaps the decoder does not read itself go through the picture loader, which wants a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    bench::compare("bmp_decode_24_vs_memcpy", "BM_DecodeBmp24_Ours", "BM_CopyImageBytes", 1.5);
    bench::compare("bmp_decode_32_vs_memcpy", "BM_DecodeBmp32_Ours", "BM_CopyImageBytes", 1.5);
    bench::compare("bmp_decode_rle8_vs_memcpy", "BM_DecodeBmpRle8_Ours", "BM_CopyImageBytes", 2.0);
    bench::compare("ico_decode_256_32_vs_memcpy", "BM_DecodeIcon32_Ours", "BM_CopyIconBytes", 1.5);
    return bench::runBenchmarksWithRatios(argc, argv);
}
