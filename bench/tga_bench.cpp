// Targa decoding against stb_image and against copying the decoded image's
// bytes once (the floor of any decoder), and run-length encoding against
// ImageMagick's convert program writing the same file (its process start-up
// is part of the reference time).
#include "BenchRatio.h"
#include "ImageCopyReference.h"

#include "codecs/tga/clsTGAparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb/stb_image.h>

namespace {

// Compares Targa decoding and run-length encoding of one generated 2048 x 2048 picture. paint
// fills a library image, encoded turns it into Targa bytes kept in lazily built statics, and the
// decoders read those bytes back through clsTGAparser or stb_image. For encoding, a shared
// EncodeInput writes the same picture as raw RGB into a temporary folder, so ImageMagick's convert
// can produce its own run-length file, whose size is compared as well. main pairs each benchmark
// with its reference and a limit before running them.
constexpr int Side = 2048;

// A photo-like opaque picture: smooth gradients with flat areas that give runs.
void paint(clsImageMMX& image, bool withAlpha)
{
    image.InitializeDIB(Side, Side);
    uchar* p = clsImageMMXPrivate::get(image).bits;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x, p += 4) {
            // A 64-pixel tile is flat when its column and row tile numbers add up to a multiple of
            // 3, a third of the tiles in diagonal bands; x = 192, y = 0 gives 3, so it is flat.
            const bool flat = ((x / 64) + (y / 64)) % 3 == 0;
            // With alpha, flat tiles stay opaque and the others take (x + y) % 256.
            const int a = withAlpha ? (flat ? 255 : (x + y) % 256) : 255;
            // Colours are premultiplied by a/255; at a = 255 they stay as drawn.
            p[0] = uchar((flat ? 40 : x * 255 / Side) * a / 255);
            p[1] = uchar((flat ? 90 : y * 255 / Side) * a / 255);
            p[2] = uchar((flat ? 200 : (x ^ y) & 0xFF) * a / 255);
            p[3] = uchar(a);
        }
    image.setAlpha(withAlpha);
}

QByteArray encoded(bool withAlpha, bool compress)
{
    clsImageMMX image;
    paint(image, withAlpha);
    QByteArray bytes;
    image.SaveToStream_TGA(bytes, compress);
    return bytes;
}

const QByteArray& file24Raw()
{
    // Built on first use and kept, so the decoding benchmarks time only the decoding.
    static const QByteArray bytes = encoded(false, false);
    return bytes;
}

const QByteArray& file32Rle()
{
    // With alpha and run-length compression; the flat tiles give the encoder runs.
    static const QByteArray bytes = encoded(true, true);
    return bytes;
}

bool decodeOnceOurs(const QByteArray& file)
{
    clsTGAparser parser;
    clsImageMMX image;
    const bool decoded = parser.LoadStream(file, image, 0, file.size());
    benchmark::DoNotOptimize(clsImageMMXPrivate::get(image).bits);
    return decoded;
}

bool decodeOnceStb(const QByteArray& file)
{
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb output four bytes per pixel whatever the file holds, as the
    // library image does.
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.constData()), int(file.size()), &w, &h, &n, 4);
    benchmark::DoNotOptimize(pixels);
    // Freed each pass; the returned flag only compares the pointer with null.
    stbi_image_free(pixels);
    return pixels != nullptr;
}

void decodeOurs(benchmark::State& state, const QByteArray& file)
{
    // A failed decode marks the benchmark as errored rather than timing a decoder that stopped
    // early.
    for (auto _ : state)
        if (!decodeOnceOurs(file))
            state.SkipWithError("decode failed");
}

void decodeStb(benchmark::State& state, const QByteArray& file)
{
    for (auto _ : state)
        if (!decodeOnceStb(file))
            state.SkipWithError("stb_image failed");
}

void BM_DecodeTga24Raw_Ours(benchmark::State& s) { decodeOurs(s, file24Raw()); }
void BM_DecodeTga24Raw_Stb(benchmark::State& s) { decodeStb(s, file24Raw()); }
void BM_DecodeTga32Rle_Ours(benchmark::State& s) { decodeOurs(s, file32Rle()); }
void BM_DecodeTga32Rle_Stb(benchmark::State& s) { decodeStb(s, file32Rle()); }
// The floor: 2048*2048*4 = 16,777,216 bytes, the size of the decoded image.
void BM_CopyImageBytes(benchmark::State& s) { bench::copyImageBytes(s, std::size_t(Side) * Side * 4); }

// The same opaque picture for both encoders; ImageMagick reads it as raw RGB.
struct EncodeInput {
    clsImageMMX image;
    QTemporaryDir folder;
    QString rawPath;
    QString outPath;

    EncodeInput()
    {
        paint(image, false);
        // Both paths lie in the temporary folder, which is removed when the static EncodeInput is
        // destroyed at exit.
        rawPath = folder.filePath(QStringLiteral("picture.rgb"));
        outPath = folder.filePath(QStringLiteral("magick.tga"));
        QByteArray rgb;
        rgb.reserve(qsizetype(Side) * Side * 3);
        // Rows go from the buffer's last to its first, and each pixel's bytes 2, 1, 0 become R, G,
        // B, 12,582,912 bytes in all.
        for (int y = Side - 1; y >= 0; --y) {
            const uchar* p = clsImageMMXPrivate::get(image).bits + qint64(y) * Side * 4;
            for (int x = 0; x < Side; ++x, p += 4)
                rgb.append(char(p[2])).append(char(p[1])).append(char(p[0]));
        }
        QFile out(rawPath);
        // If the file cannot be opened nothing is written; convert then fails, which the Magick
        // benchmark reports as an error and encodedSizeRatio as 0.
        if (out.open(QIODevice::WriteOnly))
            out.write(rgb);
    }
};

EncodeInput& encodeInput()
{
    static EncodeInput input;
    return input;
}

void BM_EncodeTgaRle_Ours(benchmark::State& state)
{
    clsImageMMX& image = encodeInput().image;
    for (auto _ : state) {
        QByteArray bytes;
        // Only encoding into memory is timed here, while the convert side also reads and writes
        // files.
        image.SaveToStream_TGA(bytes, true);
        benchmark::DoNotOptimize(bytes.data());
    }
}

bool encodeWithMagick()
{
    const EncodeInput& input = encodeInput();
    // Exit code 0 means success; %1x%1 puts 2048 on both sides, and the rgb: and tga: prefixes
    // name the formats. Process start-up, reading the raw file and writing the Targa all fall
    // inside the time.
    return QProcess::execute(QStringLiteral("convert"),
               {QStringLiteral("-size"), QStringLiteral("%1x%1").arg(Side), QStringLiteral("-depth"),
                QStringLiteral("8"), QStringLiteral("rgb:") + input.rawPath, QStringLiteral("-compress"),
                QStringLiteral("RLE"), QStringLiteral("tga:") + input.outPath})
        == 0;
}

void BM_EncodeTgaRle_Magick(benchmark::State& state)
{
    for (auto _ : state)
        if (!encodeWithMagick())
            state.SkipWithError("convert failed");
}

// Our run-length file size over ImageMagick's for the same picture.
double encodedSizeRatio()
{
    QByteArray ours;
    encodeInput().image.SaveToStream_TGA(ours, true);
    // Runs convert once more so that its file exists at outPath; a failure gives 0.
    if (!encodeWithMagick())
        return 0;
    const qint64 theirs = QFile(encodeInput().outPath).size();
    std::printf("run-length Targa of %dx%d: ours %lld bytes, ImageMagick %lld bytes\n", Side, Side,
                qint64(ours.size()), theirs);
    // Below 1 means our file is smaller; 3,000,000 over 4,000,000 bytes gives 0.75.
    return double(ours.size()) / double(theirs);
}

BENCHMARK(BM_DecodeTga24Raw_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTga24Raw_Stb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTga32Rle_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTga32Rle_Stb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyImageBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTgaRle_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTgaRle_Magick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::compare("tga_decode_24_raw_vs_stb", "BM_DecodeTga24Raw_Ours", "BM_DecodeTga24Raw_Stb", 1.0);
    bench::compare("tga_decode_32_rle_vs_stb", "BM_DecodeTga32Rle_Ours", "BM_DecodeTga32Rle_Stb", 1.0);
    bench::compare("tga_decode_24_raw_vs_memcpy", "BM_DecodeTga24Raw_Ours", "BM_CopyImageBytes", 1.5);
    bench::compare("tga_decode_32_rle_vs_memcpy", "BM_DecodeTga32Rle_Ours", "BM_CopyImageBytes", 2.0);
    // makeFile only builds the cached file, so the decode paired with it finds the bytes ready
    // instead of painting and encoding them.
    const auto makeFile = [] { file24Raw(); };
    bench::registerFirstRun("tga_ours", {makeFile, [] { decodeOnceOurs(file24Raw()); }});
    bench::registerFirstRun("tga_stb", {makeFile, [] { decodeOnceStb(file24Raw()); }});
    bench::compareFirst("tga_decode_24_raw_vs_stb_first", "tga_ours", "tga_stb", 1.0);
    bench::compare("tga_encode_rle_vs_magick", "BM_EncodeTgaRle_Ours", "BM_EncodeTgaRle_Magick", 1.0);
    // encodedSizeRatio is passed as a function, not called here.
    bench::reportRatio("tga_encode_rle_size_vs_magick", encodedSizeRatio, 1.0);
    return bench::runBenchmarksWithRatios(argc, argv);
}
