/*
 * Helpers for the PNG tests: reading corpus files, a reference decoder built on libspng, and a
 * wrapper that runs the parser with zlib switched on or off. There are also zlib and CRC helpers,
 * a pngcheck run, a builder that writes PNG chunks byte by byte, and a parser that splits a stream
 * back into chunks. The reference decoder and pixelsOf both yield bottom-up rows of premultiplied
 * B, G, R, A bytes, so their vectors can be compared directly.
 */
#include "PngTestSupport.h"

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "codecs/png/clsPNGparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <spng.h>
#include <zlib.h>

namespace pngtest {

namespace {

// Writes v most significant byte first, which is how PNG stores lengths and CRCs.
void appendBE32(QByteArray& out, uint32_t v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

uint32_t readBE32(const char* p)
{
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | u[3];
}

} // namespace

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList corpusFiles(const QString& folder)
{
    // Takes only *.png files, sorted by name, so the test order is stable.
    QDir dir(QStringLiteral(ZW_CORPUS_DIR "/pngsuite/") + folder);
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// Decodes with libspng to 8-bit RGBA with tRNS applied, then rewrites the pixels into the layout
// clsImageMMX uses. On any failure it returns an empty Reference, which callers assert against.
Reference referenceDecode(const QByteArray& png)
{
    Reference ref;
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.constData(), size_t(png.size()));
    spng_ihdr ihdr{};
    size_t size = 0;
    if (spng_get_ihdr(ctx, &ihdr) == 0 && spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        std::vector<uint8_t> rgba(size);
        if (spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0) {
            ref.width = int(ihdr.width);
            ref.height = int(ihdr.height);
            ref.pixels.resize(size);
            // Rows are flipped so that row 0 is the bottom, and channels become premultiplied B,
            // G, R, A with truncation; colour 200 at alpha 128 gives 200*128/255 = 100.
            for (int y = 0; y < ref.height; ++y) {
                const uint8_t* src = rgba.data() + size_t(y) * ref.width * 4;
                uint8_t* dst = ref.pixels.data() + size_t(ref.height - 1 - y) * ref.width * 4;
                for (int x = 0; x < ref.width; ++x, src += 4, dst += 4) {
                    const unsigned a = src[3];
                    dst[0] = uint8_t(src[2] * a / 255);
                    dst[1] = uint8_t(src[1] * a / 255);
                    dst[2] = uint8_t(src[0] * a / 255);
                    dst[3] = uint8_t(a);
                }
            }
        }
    }
    spng_ctx_free(ctx);
    return ref;
}

bool decodeStream(const QByteArray& png, clsImageMMX& image, bool withZlib)
{
    // The zlib switch is global, so its previous state is saved here and restored after the load.
    const bool wasDisabled = zw::zlibDisabled();
    zw::setZlibDisabled(!withZlib);
    // Turns the raster bridge off so that the parser's own decoder produces the pixels.
    image.setIsGDIplusEnabled(false);
    clsPNGparser parser;
    // The result says only whether the stream was taken as PNG; a failed decode still returns true
    // and leaves no pixels, as the tests show.
    const bool recognised = parser.LoadStream(png, image, 0, png.size(), 0);
    zw::setZlibDisabled(wasDisabled);
    return recognised;
}

std::vector<uint8_t> pixelsOf(const clsImageMMX& image)
{
    if (!clsImageMMXPrivate::get(image).bits)
        return {};
    // Copies Width * Height * 4 bytes, four per pixel.
    return std::vector<uint8_t>(clsImageMMXPrivate::get(image).bits,
                                clsImageMMXPrivate::get(image).bits + size_t(image.Width()) * image.Height() * 4);
}

uint32_t crcOf(const char* type, const QByteArray& data)
{
    // The chunk CRC covers the four type bytes and then the data, but not the length.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    return uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

QByteArray zlibCompress(const QByteArray& data)
{
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(int(length), '\0');
    // Uses level 9, the maximum compression.
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 9);
    out.resize(int(length));
    return out;
}

QByteArray zlibUncompress(const QByteArray& data, size_t expectedSize)
{
    // expectedSize is the buffer's capacity. The result is shortened to what uncompress produced,
    // or is empty on any error.
    QByteArray out(qsizetype(expectedSize), '\0');
    uLongf length = uLongf(expectedSize);
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.constData()),
                   uLong(data.size()))
        != Z_OK)
        return {};
    out.resize(qsizetype(length));
    return out;
}

bool passesPngcheck(const QByteArray& png)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zwpngXXXXXX.png"));
    if (!file.open())
        return false;
    file.write(png);
    file.flush();
    QProcess check;
    // Runs pngcheck quietly on a temporary copy; only a normal exit with code 0 counts as passing.
    check.start(QStringLiteral("pngcheck"), {QStringLiteral("-q"), file.fileName()});
    check.waitForFinished();
    return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

PngBuilder::PngBuilder()
{
    // Every stream starts with the eight-byte PNG signature.
    m_bytes = QByteArray("\x89PNG\r\n\x1a\n", 8);
}

PngBuilder& PngBuilder::chunkWithCrc(const char* type, const QByteArray& data, uint32_t crc)
{
    // Writes the length, type and data, then the caller's CRC, which may be wrong on purpose.
    appendBE32(m_bytes, uint32_t(data.size()));
    m_bytes.append(type, 4).append(data);
    appendBE32(m_bytes, crc);
    return *this;
}

PngBuilder& PngBuilder::chunk(const char* type, const QByteArray& data)
{
    return chunkWithCrc(type, data, crcOf(type, data));
}

PngBuilder& PngBuilder::header(int width, int height, int bitDepth, int colorType, int interlace)
{
    QByteArray d;
    appendBE32(d, uint32_t(width));
    appendBE32(d, uint32_t(height));
    // The compression and filter method bytes are written as 0, followed by the interlace byte.
    d.append(char(bitDepth)).append(char(colorType)).append('\0').append('\0').append(char(interlace));
    return chunk("IHDR", d);
}

PngBuilder& PngBuilder::imageData(const QByteArray& filteredRows)
{
    // All rows go into a single IDAT chunk.
    return chunk("IDAT", zlibCompress(filteredRows));
}

PngBuilder& PngBuilder::end()
{
    return chunk("IEND", {});
}

std::vector<Chunk> chunksOf(const QByteArray& png)
{
    std::vector<Chunk> chunks;
    // Starts after the 8-byte signature. Each chunk adds 12 bytes of length, type and CRC to its
    // data, and the walk stops once fewer than 12 bytes remain; CRCs are not checked.
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const uint32_t length = readBE32(png.constData() + pos);
        chunks.push_back({png.mid(pos + 4, 4), png.mid(pos + 8, qsizetype(length))});
        pos += 12 + qsizetype(length);
    }
    return chunks;
}

} // namespace pngtest
