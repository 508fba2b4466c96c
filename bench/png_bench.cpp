// PNG codec against the common libraries, on the same images in one run:
// decoding against libspng (with zlib bound, and with the own inflater
// alone), the own inflater against zlib's, encoding with adaptive filters
// against libpng at level 9 with its default filters, and the peak memory
// of one decode in a fresh process against the image's bytes.
#include "BenchRatio.h"

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "codecs/inflate/Inflater.h"
#include "codecs/png/PngFormat.h"
#include "codecs/png/clsPNGparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Photographs and screenshots are made here, normalised by asHeldByImageObject to the pixels the
// image object keeps, encoded with libpng and collected into Sample sets whose files, IDAT streams
// and pixel copies feed the per-sample decode, inflate and encode benchmarks. Timed pairs are tied
// to targets by bench::compare; encoded size and decode memory go through bench::reportRatio.
// Memory is measured by starting this program again with kPeakMemoryFlag for each file. Samples
// are statics in main because registered benchmarks keep pointers to them. Rgba is straight,
// top-down RGBA with four bytes per pixel even without alpha.
struct Rgba {
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<uint8_t> pixels; // straight R, G, B, A, top-down
};

// Smooth shading with fine noise, as a camera gives.
Rgba photo(int width, int height, bool alpha)
{
    Rgba image{width, height, alpha, std::vector<uint8_t>(size_t(width) * height * 4)};
    // Seed 1, so each run and each size produce the same noise sequence.
    std::mt19937 random(1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixels.data() + (size_t(y) * width + x) * 4;
            const double u = x / double(width), v = y / double(height);
            // -4 to 4, added equally to all three channels.
            const int noise = int(random() % 9) - 4;
            p[0] = uint8_t(std::clamp(int(120 + 90 * std::sin(6 * u + 2 * v)) + noise, 0, 255));
            p[1] = uint8_t(std::clamp(int(110 + 80 * std::cos(5 * v - 3 * u)) + noise, 0, 255));
            p[2] = uint8_t(std::clamp(int(100 + 70 * std::sin(9 * u * v)) + noise, 0, 255));
            // Alpha falls from 255 at the top-left towards 0 at the bottom-right, e.g. u = v = 0.5
            // gives 255 × 0.75 = 191.
            p[3] = alpha ? uint8_t(std::clamp(int(255 * (1 - u * v)), 0, 255)) : 255;
        }
    return image;
}

// Flat panels, bars and text-like strokes with anti-aliased edges.
Rgba screenshot(int width, int height)
{
    // No randomness: the image depends only on width and height.
    Rgba image{width, height, false, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixels.data() + (size_t(y) * width + x) * 4;
            uint8_t r = 240, g = 240, b = 240;
            if (y < 32) { // title bar gradient
                r = uint8_t(30 + x * 60 / width);
                g = uint8_t(80 + x * 80 / width);
                // Blue runs from 160 to 191 across the 32 rows.
                b = uint8_t(160 + y);
            } else if (x < 260) { // side panel
                r = g = b = 225;
            }
            // Every other 18-row band, between x 280 and 40 pixels from the right edge, with a gap
            // wherever x / 7 + y / 18 is a multiple of 11, like spaces between words.
            const bool textRow = (y / 18) % 2 == 1 && x > 280 && x < width - 40 && (x / 7 + y / 18) % 11 != 0;
            if (textRow && ((x * 3 + y * 5) % 7 < 3)) {
                // Five ink levels, 20, 50, 80, 110 and 140, picked by (x + y) mod 5.
                const uint8_t ink = uint8_t(20 + (x + y) % 5 * 30); // anti-aliased strokes
                r = g = b = ink;
            }
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    return image;
}

void writeToVector(png_structp png, png_bytep data, png_size_t length)
{
    // libpng write callback: the io pointer is the output vector set in libpngEncode, and each
    // call appends to it.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng at the given level with its default filter choice.
std::vector<uint8_t> libpngEncode(const Rgba& image, int level, int interlace = PNG_INTERLACE_NONE)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back here; the structs are freed and an empty vector is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, writeToVector, nullptr);
    png_set_compression_level(png, level);
    // Always 8 bits per channel, RGB or RGBA by the alpha flag; no filter is set, so libpng uses
    // its defaults.
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 image.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!image.alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    // Adam7 gives 7 passes and no interlace gives 1; libpng takes every row once per pass and
    // picks the pixels each pass needs.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < image.height; ++y)
            png_write_row(png, image.pixels.data() + size_t(y) * image.width * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What the image object holds of a straight image, as straight pixels again
// (c × 255 \ a, as the encoder writes them): both encoders get the same pixels.
Rgba asHeldByImageObject(const Rgba& rgba)
{
    Rgba held = rgba;
    for (size_t i = 0; i < held.pixels.size(); i += 4) {
        const unsigned a = held.pixels[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            // Premultiply with truncation, then divide back: c = 200, a = 128 gives 100, then
            // 25500 / 128 = 199. Opaque pixels come back unchanged, and a = 0 gives black.
            const unsigned premultiplied = held.pixels[i + c] * a / 255;
            held.pixels[i + c] = a == 0 ? 0 : uint8_t(std::min(255u, premultiplied * 255 / a));
        }
    }
    return held;
}

void toImageObject(const Rgba& rgba, clsImageMMX& image)
{
    // The buffer must be sized before its bits are written below.
    image.InitializeDIB(rgba.width, rgba.height);
    image.setAlpha(rgba.alpha);
    for (int y = 0; y < rgba.height; ++y)
        for (int x = 0; x < rgba.width; ++x) {
            const uint8_t* s = rgba.pixels.data() + (size_t(y) * rgba.width + x) * 4;
            // Rows go bottom-up and channels as B, G, R, A, premultiplied: source row 0 lands in
            // the last row of the buffer.
            uint8_t* d = clsImageMMXPrivate::get(image).bits + (size_t(rgba.height - 1 - y) * rgba.width + x) * 4;
            const unsigned a = s[3];
            d[0] = uint8_t(s[2] * a / 255);
            d[1] = uint8_t(s[1] * a / 255);
            d[2] = uint8_t(s[0] * a / 255);
            d[3] = uint8_t(a);
        }
}

// Concatenated IDAT payloads of a PNG and the size they inflate to.
struct ZlibStream {
    QByteArray data;
    size_t inflatedSize = 0;
};

ZlibStream idatOf(const std::vector<uint8_t>& png, size_t inflatedSize)
{
    // The inflated size is the caller's, not read from the file.
    ZlibStream stream{{}, inflatedSize};
    // Skips the 8-byte signature; each chunk is length, type, data and CRC, 12 bytes plus its
    // data, so a chunk of 8192 bytes moves pos by 8204. The loop stops once fewer than 12 bytes
    // remain.
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const uint32_t length = (uint32_t(png[pos]) << 24) | (uint32_t(png[pos + 1]) << 16)
            | (uint32_t(png[pos + 2]) << 8) | png[pos + 3];
        if (std::memcmp(png.data() + pos + 4, "IDAT", 4) == 0)
            stream.data.append(reinterpret_cast<const char*>(png.data() + pos + 8), qsizetype(length));
        pos += 12 + length;
    }
    return stream;
}

QByteArray toBytes(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

struct Sample {
    std::string name;
    std::vector<QByteArray> files;       // PNG files to decode
    std::vector<ZlibStream> streams;      // their image data
    std::vector<Rgba> sources;            // straight pixels the image objects are made from
    std::vector<Rgba> images;             // what the image objects hold, as straight pixels again
};

std::vector<QByteArray> pngsuiteFiles()
{
    std::vector<QByteArray> files;
    // Both folders in name order; a missing folder or a file that cannot be opened just
    // contributes nothing, so the sample can be empty.
    for (const char* folder : {"primary", "16bit"}) {
        QDir dir(QStringLiteral(ZW_BENCH_CORPUS_DIR "/pngsuite/") + QLatin1String(folder));
        for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files.push_back(file.readAll());
        }
    }
    return files;
}

void decodeOnce(const QByteArray& file)
{
    // A new image object per call, so each decode allocates its own pixel buffer, as the spng side
    // does.
    clsImageMMX image;
    image.setIsGDIplusEnabled(false); // the own decoder, not Qt's behind the raster bridge
    clsPNGparser parser;
    parser.LoadStream(file, image, 0, file.size(), 0);
    benchmark::DoNotOptimize(clsImageMMXPrivate::get(image).bits);
}

void decodeOurs(benchmark::State& state, const Sample* sample)
{
    for (auto _ : state)
        for (const QByteArray& file : sample->files)
            decodeOnce(file);
}

// The same without zlib: the own inflater unpacks the image data.
void decodeOursWithoutZlib(benchmark::State& state, const Sample* sample)
{
    // The switch is global: it is set for the timed loop only and cleared afterwards, so the other
    // benchmarks use zlib.
    zw::setZlibDisabled(true);
    for (auto _ : state)
        for (const QByteArray& file : sample->files)
            decodeOnce(file);
    zw::setZlibDisabled(false);
}

// Like our decoder, each decode gets a fresh pixel buffer (left uninitialised).
void decodeOnceWithSpng(const QByteArray& file)
{
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, file.constData(), size_t(file.size()));
    size_t size = 0;
    // When the size cannot be computed, no buffer is made and nothing is decoded; otherwise every
    // file, 16-bit ones included, is asked for as 8-bit RGBA with tRNS applied.
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
        spng_decode_image(ctx, out.get(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
        benchmark::DoNotOptimize(out.get());
    }
    spng_ctx_free(ctx);
}

void decodeSpng(benchmark::State& state, const Sample* sample)
{
    for (auto _ : state)
        for (const QByteArray& file : sample->files)
            decodeOnceWithSpng(file);
}

void inflateOurs(benchmark::State& state, const Sample* sample)
{
    for (auto _ : state)
        for (const ZlibStream& s : sample->streams) {
            // Allocated inside the loop for each stream, as in inflateZlib, so both sides pay the
            // same allocation; the return value is not checked.
            std::vector<uchar> out(s.inflatedSize);
            Inflater inflater;
            inflater.inflate(reinterpret_cast<const uchar*>(s.data.constData()), size_t(s.data.size()), out.data(),
                             out.size());
            benchmark::DoNotOptimize(out.data());
        }
}

void inflateZlib(benchmark::State& state, const Sample* sample)
{
    for (auto _ : state)
        for (const ZlibStream& s : sample->streams) {
            std::vector<uchar> out(s.inflatedSize);
            uLongf length = uLongf(out.size());
            // IDAT data is a complete zlib stream, header and checksum included, which is what
            // uncompress expects.
            uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(s.data.constData()), uLong(s.data.size()));
            benchmark::DoNotOptimize(out.data());
        }
}

void encodeOurs(benchmark::State& state, const Sample* sample)
{
    // Conversion into image objects happens before the timed loop, so only SaveToStream_PNG is
    // timed.
    std::vector<std::unique_ptr<clsImageMMX>> images;
    for (const Rgba& rgba : sample->sources) {
        images.push_back(std::make_unique<clsImageMMX>());
        toImageObject(rgba, *images.back());
        images.back()->PngPropertySet(zw::pngProp_FilterMethod, zw::filterAdaptive);
    }
    for (auto _ : state)
        for (auto& image : images) {
            QByteArray png;
            image->SaveToStream_PNG(png);
            benchmark::DoNotOptimize(png.data());
        }
}

void encodeLibpng(benchmark::State& state, const Sample* sample)
{
    // Encodes the normalised copies at level 9, the same pixels the image objects hold.
    for (auto _ : state)
        for (const Rgba& rgba : sample->images) {
            std::vector<uint8_t> png = libpngEncode(rgba, 9);
            benchmark::DoNotOptimize(png.data());
        }
}

double encodedSizeRatio(const Sample& sample)
{
    // Total bytes of our files over total bytes of libpng's, not a mean of per-image ratios; e.g.
    // 1020000 against 1000000 gives 1.02, the target in registerSample. Every image is encoded
    // once here, during registration.
    double ours = 0, reference = 0;
    for (size_t i = 0; i < sample.sources.size(); ++i) {
        clsImageMMX image;
        toImageObject(sample.sources[i], image);
        image.PngPropertySet(zw::pngProp_FilterMethod, zw::filterAdaptive);
        QByteArray png;
        image.SaveToStream_PNG(png);
        ours += double(png.size());
        reference += double(libpngEncode(sample.images[i], 9).size());
    }
    return ours / reference;
}

void registerDecode(const Sample& sample, double target)
{
    // The sample is passed by pointer, so it must outlive the benchmark run; both of our decoders
    // are measured against the same spng run with the same target.
    const std::string& n = sample.name;
    benchmark::RegisterBenchmark(("decode_ours/" + n).c_str(), decodeOurs, &sample)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("decode_ours_without_zlib/" + n).c_str(), decodeOursWithoutZlib, &sample)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("decode_spng/" + n).c_str(), decodeSpng, &sample)->Unit(benchmark::kMillisecond);
    bench::compare("png_decode_" + n, "decode_ours/" + n, "decode_spng/" + n, target);
    bench::compare("png_decode_" + n + "_without_zlib", "decode_ours_without_zlib/" + n, "decode_spng/" + n, target);
}

struct Targets {
    double decode, inflate;
};

void registerSample(const Sample& sample, Targets targets, bool withEncode)
{
    const std::string& n = sample.name;
    registerDecode(sample, targets.decode);
    benchmark::RegisterBenchmark(("inflate_ours/" + n).c_str(), inflateOurs, &sample)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("inflate_zlib/" + n).c_str(), inflateZlib, &sample)->Unit(benchmark::kMillisecond);
    bench::compare("png_inflate_" + n, "inflate_ours/" + n, "inflate_zlib/" + n, targets.inflate);
    // Encode steps need sources and images, which only generatedSample fills, so the pngsuite
    // sample is registered with withEncode false.
    if (!withEncode)
        return;
    benchmark::RegisterBenchmark(("encode_ours/" + n).c_str(), encodeOurs, &sample)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("encode_libpng9/" + n).c_str(), encodeLibpng, &sample)->Unit(benchmark::kMillisecond);
    // Encode time target 1.2 against libpng at level 9; size target 1.02.
    bench::compare("png_encode_time_" + n, "encode_ours/" + n, "encode_libpng9/" + n, 1.2);
    bench::reportRatio("png_encode_size_" + n, encodedSizeRatio(sample), 1.02);
}

Sample generatedSample(std::string name, std::vector<Rgba> images)
{
    Sample sample{std::move(name), {}, {}, {}, {}};
    for (const Rgba& source : images) {
        sample.sources.push_back(source);
        // The files are made from the normalised copy, so decoding and both encoders start from
        // identical pixels.
        sample.images.push_back(asHeldByImageObject(source));
        const Rgba& rgba = sample.images.back();
        const std::vector<uint8_t> png = libpngEncode(rgba, 6);
        sample.files.push_back(toBytes(png));
        // One filter byte per row plus 3 or 4 bytes per pixel: 2048 × 1536 RGB gives 6145 × 1536 =
        // 9438720 bytes, and 3000 × 2000 RGBA gives 12001 × 2000 = 24002000.
        const size_t rowBytes = size_t(rgba.width) * (rgba.alpha ? 4 : 3) + 1;
        sample.streams.push_back(idatOf(png, rowBytes * size_t(rgba.height)));
    }
    return sample;
}

// Adam7 copies of a photograph and a screenshot, decoded only.
Sample interlacedSample()
{
    // Only files are filled, so main registers this sample for decoding alone.
    Sample sample{"interlaced", {}, {}, {}, {}};
    for (const Rgba& source : {photo(2048, 1536, false), screenshot(1920, 1080)})
        sample.files.push_back(toBytes(libpngEncode(asHeldByImageObject(source), 6, PNG_INTERLACE_ADAM7)));
    return sample;
}

// ---- Peak memory of one decode --------------------------------------------
// Each file is decoded once in a fresh process (this program started again
// with kPeakMemoryFlag), so what earlier decodes left in the heap counts not.

constexpr const char* kPeakMemoryFlag = "--png-peak-memory";

// A value of /proc/self/status in bytes, or -1.
qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toLongLong() * 1024;
    return -1;
}

// Child side: decodes the file once and prints the growth of the resident
// set's high-water mark over the decode.
int measurePeakMemory(const char* path, bool withZlib)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // The file is read before the high-water mark is reset, so its own buffer does not count as
    // growth.
    const QByteArray bytes = file.readAll();
    zw::setZlibDisabled(!withZlib);
    decodeOnce(bytes.left(64)); // the library's own start-up is not the decode's
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If the reset fails, the child exits with 1 and the parent reports -1.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) // resets the high-water mark
        return 1;
    clear.close();
    const qint64 before = statusBytes("VmRSS:");
    decodeOnce(bytes);
    // Peak over the decode minus resident size before it, e.g. a 90 MB peak after 40 MB resident
    // prints 50 MB in bytes.
    std::printf("%lld\n", static_cast<long long>(statusBytes("VmHWM:") - before));
    return 0;
}

// Parent side: the largest peak of the sample's files over their image bytes.
double peakMemoryRatio(const Sample& sample, const char* program, bool withZlib)
{
    // The files go into a temporary folder that is removed when dir goes out of scope.
    QTemporaryDir dir;
    double worst = 0;
    for (size_t i = 0; i < sample.files.size(); ++i) {
        const QString path = dir.filePath(QString::number(i) + QStringLiteral(".png"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(sample.files[i]) != sample.files[i].size())
            return -1;
        out.close();
        QProcess child;
        // Arguments are the flag, the path and zlib or own, matching the argc == 4 check in main.
        child.start(QString::fromLocal8Bit(program),
                    {QLatin1String(kPeakMemoryFlag), path, withZlib ? QStringLiteral("zlib") : QStringLiteral("own")});
        // Any failed write, start or non-zero exit ends the whole measurement with -1.
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return -1;
        const qint64 peak = child.readAllStandardOutput().trimmed().toLongLong();
        const QByteArray& file = sample.files[i];
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, file.constData(), size_t(file.size()));
        spng_ihdr ihdr{};
        spng_get_ihdr(ctx, &ihdr);
        spng_ctx_free(ctx);
        // Divides by width × height × 4, the image's RGBA bytes; e.g. 2048 × 1536 gives 12582912,
        // so a peak of 13841203 is 1.1. The largest ratio among the sample's files is kept.
        worst = std::max(worst, double(peak) / (double(ihdr.width) * ihdr.height * 4));
    }
    return worst;
}

void reportPeakMemory(const std::vector<const Sample*>& samples, const char* program)
{
    for (const Sample* sample : samples) {
        // Two ratios per sample, with and without zlib, both against 1.1; the children are started
        // here, before any benchmark runs.
        bench::reportRatio("png_decode_memory_" + sample->name, peakMemoryRatio(*sample, program, true), 1.1);
        bench::reportRatio("png_decode_memory_" + sample->name + "_without_zlib",
                           peakMemoryRatio(*sample, program, false), 1.1);
    }
}

Sample pngsuiteSample()
{
    Sample sample{"pngsuite", pngsuiteFiles(), {}, {}, {}};
    for (const QByteArray& file : sample.files) {
        // The inflated size comes from a reference decode of the raw rows.
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, file.constData(), size_t(file.size()));
        spng_ihdr ihdr{};
        spng_get_ihdr(ctx, &ihdr);
        spng_ctx_free(ctx);
        // A byte vector because idatOf takes one; interlace method 1 below is Adam7 in the PNG
        // standard.
        const std::vector<uint8_t> bytes(file.begin(), file.end());
        // Both sides get the exact size, as the decoder asks for it.
        sample.streams.push_back(idatOf(bytes, size_t(png::rawImageBytes(int(ihdr.width), int(ihdr.height), ihdr.color_type,
                                                                         ihdr.bit_depth, ihdr.interlace_method == 1))));
    }
    return sample;
}



// ---- First decode in a fresh process ----------------------------------------

QByteArray& firstPhoto()
{
    // Shared by the lambdas below: each registration's makePhoto fills it before its decode reads
    // it.
    static QByteArray file;
    return file;
}

void registerFirstDecodes()
{
    // Encoded the same way as the first photos image, at level 6 from the normalised copy.
    const auto makePhoto = [] { firstPhoto() = toBytes(libpngEncode(asHeldByImageObject(photo(2048, 1536, false)), 6)); };
    bench::registerFirstRun("png_ours", {makePhoto, [] { decodeOnce(firstPhoto()); }});
    bench::registerFirstRun("png_spng", {makePhoto, [] { decodeOnceWithSpng(firstPhoto()); }});
    bench::compareFirst("png_decode_photos_first", "png_ours", "png_spng", 1.0);
}

bool isFirstRunChild(int argc, char** argv)
{
    // Any argument starting with --first-run= (12 characters) counts, wherever it stands.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--first-run=", 12) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly four arguments with the flag first; this child needs no benchmark registrations and
    // only a QCoreApplication.
    if (argc == 4 && std::strcmp(argv[1], kPeakMemoryFlag) == 0) {
        QCoreApplication application(argc, argv);
        return measurePeakMemory(argv[2], std::strcmp(argv[3], "zlib") == 0);
    }
    // Registered before the first-run check, so a first-run child sees the same registrations as
    // the parent.
    registerFirstDecodes();
    // A first-run child skips building the samples and starting memory children.
    if (isFirstRunChild(argc, argv))
        return bench::runBenchmarksWithRatios(argc, argv);
    // Function statics, so the pointers held by the registered benchmarks stay valid until the
    // program ends.
    static const Sample suite = pngsuiteSample();
    static const Sample photos = generatedSample("photos", {photo(2048, 1536, false), photo(3000, 2000, true)});
    static const Sample screenshots = generatedSample("screenshots", {screenshot(1920, 1080), screenshot(2560, 1600)});
    static const Sample interlaced = interlacedSample();
    // Targets are decode then inflate; the pngsuite gets 1.0 and 1.3 and has no encode steps.
    registerSample(suite, {1.0, 1.3}, false);
    registerSample(photos, {0.7, 0.6}, true);
    registerSample(screenshots, {0.7, 0.6}, true);
    registerDecode(interlaced, 0.9);
    // The pngsuite sample is left out of the memory report.
    reportPeakMemory({&photos, &screenshots, &interlaced}, argv[0]);
    return bench::runBenchmarksWithRatios(argc, argv);
}
