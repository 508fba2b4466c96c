/*
 * Drives the PNG parser on small hand-built streams to pin down specific decoding rules. These
 * cover CRC handling with and without zlib, damaged zlib wrappers, palette and colour-key
 * transparency, premultiplication, synthesised palettes and grey levels, filter and interlace
 * handling, structural failures, and reading from files or from a range inside a larger array.
 * Streams come from PngBuilder and are decoded through decodeStream with the raster bridge off.
 * Pixels are read back with pixelAt, which maps a top-down coordinate into the bottom-up B, G, R,
 * A buffer. The last two tests compare a large split stream with the reference decoder, and show
 * that the raster bridge, when enabled, decodes first.
 */
#include "PngTestSupport.h"

#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "codecs/png/clsPNGparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <QFile>
#include <QImage>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

using namespace pngtest;

namespace {

// Builds a byte array from small integers so test data can be written as number lists; char()
// keeps only each value's low byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// Pixel (x, y), y counted from the top, as B, G, R, A.
QByteArray pixelAt(const clsImageMMX& image, int x, int y)
{
    // Rows are stored bottom-up, so row y from the top sits at Height-1-y. For a 2 x 2 image, (1,
    // 1) lands at byte offset (0*2+1)*4 = 4.
    const uchar* p = clsImageMMXPrivate::get(image).bits + (qint64(image.Height() - 1 - y) * image.Width() + x) * 4;
    return QByteArray(reinterpret_cast<const char*>(p), 4);
}

// A 2 x 2 RGB image, 8 bits, rows filtered with None.
QByteArray rgbRows()
{
    // Row 0 holds (10,20,30) and (40,50,60), and row 1 holds (70,80,90) and (100,110,120); each
    // row is led by filter byte 0.
    return bytes({0, 10, 20, 30, 40, 50, 60, 0, 70, 80, 90, 100, 110, 120});
}

// The IDAT CRC is supplied by the caller, so tests can store a wrong one or zero.
QByteArray rgbPng(const QByteArray& idat, uint32_t idatCrc)
{
    return PngBuilder().header(2, 2, 8, 2).chunkWithCrc("IDAT", idat, idatCrc).end().bytes();
}

// A stream without the PNG signature is rejected up front, and the image's existing pixel, set to
// 7, must stay as it was.
TEST(PngDecoder, NonPngDataIsNotTouched)
{
    clsImageMMX image;
    image.InitializeDIB(1, 1);
    clsImageMMXPrivate::get(image).bits[0] = 7;
    clsPNGparser parser;
    const QByteArray gif("GIF89a........................");
    EXPECT_FALSE(parser.LoadStream(gif, image, 0, gif.size(), 0));
    EXPECT_EQ(clsImageMMXPrivate::get(image).bits[0], 7);
}

TEST(PngDecoder, CrcChecksNeedZlibAndSkipZeroCrcs)
{
    const QByteArray idat = zlibCompress(rgbRows());
    // Flipping the lowest bit makes the IDAT CRC wrong while the chunk data stays intact.
    const QByteArray damaged = rgbPng(idat, crcOf("IDAT", idat) ^ 1);
    clsImageMMX image;
    // With zlib the mismatch fails the load, though the stream still counts as recognised. Without
    // zlib the same bytes decode, and pixel (1, 1), which is (100,110,120), reads back as B, G, R,
    // A.
    EXPECT_TRUE(decodeStream(damaged, image, true));
    EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
    EXPECT_TRUE(decodeStream(damaged, image, false));
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    EXPECT_EQ(pixelAt(image, 1, 1), bytes({120, 110, 100, 255}));

    // A stored CRC of 0 is not checked, so the chunk is accepted even with zlib on.
    EXPECT_TRUE(decodeStream(rgbPng(idat, 0), image, true));
    EXPECT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
}

TEST(PngDecoder, DamagedZlibWrapperDecodesThroughOwnInflater)
{
    // Replacing the first byte breaks the zlib header. The second copy instead flips bits in the
    // last byte, which belongs to the Adler-32 trailer.
    QByteArray badHeader = zlibCompress(rgbRows());
    badHeader[0] = char(0x77);
    QByteArray badAdler = zlibCompress(rgbRows());
    badAdler[badAdler.size() - 1] = char(badAdler.back() ^ 0x55);
    // Both damaged streams carry a correct chunk CRC, so only the zlib wrapper is wrong. Pixel (0,
    // 0) must still come out as (10,20,30) in B, G, R, A order.
    for (const QByteArray& idat : {badHeader, badAdler}) {
        clsImageMMX image;
        EXPECT_TRUE(decodeStream(rgbPng(idat, crcOf("IDAT", idat)), image, true));
        ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
        EXPECT_EQ(pixelAt(image, 0, 0), bytes({30, 20, 10, 255}));
    }
}

TEST(PngDecoder, PaletteTransparency)
{
    // Five palette entries: red, green, blue, (9,9,9) and (200,100,50). The row below uses indices
    // 0 to 4 once each.
    const QByteArray palette = bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 200, 100, 50});
    const QByteArray rows = bytes({0, 0, 1, 2, 3, 4});
    const QByteArray trns = bytes({0, 64, 128});

    // A tRNS of 3 entries leaves entries 3 and up opaque.
    clsImageMMX image;
    decodeStream(PngBuilder().header(5, 1, 8, 3).chunk("PLTE", palette).chunk("tRNS", trns).imageData(rows).end().bytes(),
                 image, true);
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    EXPECT_TRUE(image.Alpha());
    // Entry 0 has alpha 0, so every channel goes to 0. Entry 1 is green with alpha 64,
    // premultiplied to 255*64/255 = 64.
    EXPECT_EQ(pixelAt(image, 0, 0), bytes({0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 1, 0), bytes({0, 64, 0, 64}));
    EXPECT_EQ(pixelAt(image, 3, 0), bytes({9, 9, 9, 255}));

    // A damaged tRNS is ignored: opaque, no alpha.
    decodeStream(PngBuilder()
                     .header(5, 1, 8, 3)
                     .chunk("PLTE", palette)
                     .chunkWithCrc("tRNS", trns, 1)
                     .imageData(rows)
                     .end()
                     .bytes(),
                 image, true);
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    EXPECT_FALSE(image.Alpha());
    // With the tRNS dropped, index 0 is plain opaque red, which reads as B, G, R, A = (0, 0, 255,
    // 255).
    EXPECT_EQ(pixelAt(image, 0, 0), bytes({0, 0, 255, 255}));

    // An index past the palette fails the load.
    decodeStream(PngBuilder().header(2, 1, 8, 3).chunk("PLTE", palette.left(6)).imageData(bytes({0, 1, 2})).end().bytes(),
                 image, true);
    // The PLTE keeps only its first two entries, so index 2 in the second pixel is out of range
    // and no pixels remain.
    EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
}

TEST(PngDecoder, HalfTransparentPixelIsPremultiplied)
{
    clsImageMMX image;
    // One RGBA pixel (200,100,50) with alpha 128. Each channel is multiplied by 128 and divided by
    // 255 with truncation, so 200 gives 100, 100 gives 50 and 50 gives 25.
    decodeStream(PngBuilder().header(1, 1, 8, 6).imageData(bytes({0, 200, 100, 50, 128})).end().bytes(), image, true);
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    EXPECT_EQ(pixelAt(image, 0, 0), bytes({25, 50, 100, 128}));
}

TEST(PngDecoder, SixteenBitColourKeyComparesHighBytes)
{
    // Key (0x1234, 0x5678, 0x9ABC); the pixel differs only in the low bytes.
    const QByteArray trns = bytes({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
    // Pixel 0 is (0x1200, 0x56FF, 0x9A01) and matches the key on every high byte. Pixel 1 is
    // (0x1200, 0x5700, 0x9A00); its green high byte 0x57 differs, so it stays opaque.
    const QByteArray rows = bytes({0, 0x12, 0, 0x56, 0xFF, 0x9A, 0x01, 0x12, 0, 0x57, 0, 0x9A, 0});
    clsImageMMX image;
    decodeStream(PngBuilder().header(2, 1, 16, 2).chunk("tRNS", trns).imageData(rows).end().bytes(), image, true);
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    EXPECT_TRUE(image.Alpha());
    EXPECT_EQ(pixelAt(image, 0, 0), bytes({0, 0, 0, 0}));
    // The opaque pixel keeps only the high byte of each sample, written in B, G, R order.
    EXPECT_EQ(pixelAt(image, 1, 0), bytes({0x9A, 0x57, 0x12, 255}));
}


// Up to 8 bits a grey key is the whole 16-bit value: one whose high byte is
// set matches no sample, so nothing turns transparent and there is no alpha.
TEST(PngDecoder, GreyKeyWithHighByteMatchesNoSample)
{
    // Each case gives a grey image two pixels wide, its tRNS key as two big-endian bytes, and
    // whether the first pixel should come out transparent.
    struct Case {
        int bitDepth;
        QByteArray key;
        QByteArray row; // filter byte, then the samples
        bool firstPixelClear;
    };
    // In the third case the key's low byte equals the first sample, yet its set high byte still
    // prevents a match. In the 16-bit case, key 0x0001 meets samples 0x0007 and 0x8000, and the
    // high bytes 0x00 match.
    const Case cases[] = {
        {8, bytes({0x00, 0x00}), bytes({0, 0x00, 0x80}), true},
        {8, bytes({0x01, 0x00}), bytes({0, 0x00, 0x80}), false},
        {8, bytes({0xFF, 0x80}), bytes({0, 0x80, 0x00}), false},
        {2, bytes({0x01, 0x00}), bytes({0, 0x0F}), false}, // samples 0 and 0, then padding
        {16, bytes({0x00, 0x01}), bytes({0, 0x00, 0x07, 0x80, 0x00}), true}, // high bytes compared
    };
    for (const Case& c : cases) {
        // Packs depth and key into one number for the trace; for example, depth 8 with key 0x0100
        // gives 0x80100.
        SCOPED_TRACE(c.bitDepth * 0x10000 + (uchar(c.key[0]) << 8) + uchar(c.key[1]));
        clsImageMMX image;
        decodeStream(PngBuilder().header(2, 1, c.bitDepth, 0).chunk("tRNS", c.key).imageData(c.row).end().bytes(),
                     image, true);
        ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
        EXPECT_EQ(image.Alpha(), c.firstPixelClear);
        EXPECT_EQ(pixelAt(image, 0, 0) == bytes({0, 0, 0, 0}), c.firstPixelClear);
        // The second pixel matches in no case, so it stays fully opaque.
        EXPECT_EQ(uchar(pixelAt(image, 1, 0)[3]), 255);
    }
}
// The decoder writes every pixel of its uncleared image: keyed and
// transparent pixels come out 0 even in memory that held opaque white.
TEST(PngDecoder, ClearPixelsAreZeroInReusedMemory)
{
    const int width = 64, height = 64;
    QByteArray white, keyed, clear;
    for (int y = 0; y < height; ++y) {
        white += '\0';
        white += QByteArray(width * 3, char(255));
        keyed += '\0';
        keyed += QByteArray(width * 3, char(7));
        clear += '\0';
        clear += QByteArray(width * 4, char(0));
    }
    // This opaque white image is decoded three times into objects that are then destroyed, so the
    // later decode may get memory that still holds opaque white.
    const QByteArray opaque = PngBuilder().header(width, height, 8, 2).imageData(white).end().bytes();
    // The first stream is RGB with every sample 7 and a tRNS key of 7 on each channel, so every
    // pixel is keyed. The second is RGBA with every byte 0.
    const std::vector<QByteArray> transparent = {
        PngBuilder().header(width, height, 8, 2).chunk("tRNS", bytes({0, 7, 0, 7, 0, 7})).imageData(keyed).end().bytes(),
        PngBuilder().header(width, height, 8, 6).imageData(clear).end().bytes()};
    for (const QByteArray& png : transparent) {
        for (int round = 0; round < 3; ++round) {
            clsImageMMX previous;
            ASSERT_TRUE(decodeStream(opaque, previous, true));
        }
        clsImageMMX image;
        ASSERT_TRUE(decodeStream(png, image, true));
        // Every byte, colour and alpha alike, must be 0 across all 64 x 64 pixels.
        EXPECT_EQ(pixelsOf(image), std::vector<uint8_t>(size_t(width) * height * 4, 0));
    }
}

TEST(PngDecoder, SynthesisedPalettesAndGreyLevels)
{
    clsImageMMX image;
    // 2-bit grey: samples 0, 1, 2, 3 in one byte.
    decodeStream(PngBuilder().header(4, 1, 2, 0).imageData(bytes({0, 0x1B})).end().bytes(), image, true);
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    // Byte 0x1B splits into the 2-bit samples 0, 1, 2 and 3, each scaled by 255/3 = 85.
    const int greys[] = {0, 85, 170, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixelAt(image, x, 0), bytes({greys[x], greys[x], greys[x], 255}));
    EXPECT_FALSE(image.Alpha());

    // Palette images without PLTE: 1 bit is black and white, 2 bits all black.
    decodeStream(PngBuilder().header(2, 1, 1, 3).imageData(bytes({0, 0x40})).end().bytes(), image, true);
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    // Byte 0x40 gives the 1-bit samples 0 and 1, so black then white.
    EXPECT_EQ(pixelAt(image, 0, 0), bytes({0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 1, 0), bytes({255, 255, 255, 255}));
    decodeStream(PngBuilder().header(2, 1, 2, 3).imageData(bytes({0, 0x70})).end().bytes(), image, true);
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    // Byte 0x70 gives the 2-bit samples 1 and 3, and both come out black.
    EXPECT_EQ(pixelAt(image, 0, 0), bytes({0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 1, 0), bytes({0, 0, 0, 255}));
}

TEST(PngDecoder, UnknownFilterTypeOnlyFailsInterlacedImages)
{
    clsImageMMX image;
    // Row 0 filter 5 stays as stored; row 1 Up still adds it.
    decodeStream(PngBuilder().header(1, 2, 8, 0).imageData(bytes({5, 40, 2, 1})).end().bytes(), image, true);
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    // Row 0 keeps 40 because filter 5 is not applied. Row 1 uses Up and gets 1 + 40 = 41.
    EXPECT_EQ(pixelAt(image, 0, 0), bytes({40, 40, 40, 255}));
    EXPECT_EQ(pixelAt(image, 0, 1), bytes({41, 41, 41, 255}));

    // The same image with interlace 1, and row 1 filtered with None, must fail and leave no
    // pixels.
    decodeStream(PngBuilder().header(1, 2, 8, 0, 1).imageData(bytes({5, 40, 0, 1})).end().bytes(), image, true);
    EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
}

TEST(PngDecoder, InterlacedOnePixelComesFromPassOne)
{
    clsImageMMX image;
    // In a 1 x 1 interlaced image only the first Adam7 pass has a pixel. The data is therefore one
    // filter byte and one RGB triple (1, 2, 3), read back as B, G, R = (3, 2, 1).
    decodeStream(PngBuilder().header(1, 1, 8, 2, 1).imageData(bytes({0, 1, 2, 3})).end().bytes(), image, true);
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    EXPECT_EQ(pixelAt(image, 0, 0), bytes({3, 2, 1, 255}));
}

TEST(PngDecoder, StructuralFailuresLeaveNoPixels)
{
    const QByteArray idat = zlibCompress(rgbRows());
    // A valid stream with a correct IDAT CRC, from which the truncated cases below are cut.
    const QByteArray good = rgbPng(idat, crcOf("IDAT", idat));
    struct Case {
        const char* name;
        QByteArray png;
    };
    // Cutting 12 bytes drops exactly the empty IEND chunk. Cutting 14 also drops two bytes of the
    // IDAT's CRC, so that chunk's declared length runs past the data.
    const Case cases[] = {
        {"ends before IEND", good.left(good.size() - 12)},
        {"chunk runs past the end", good.left(good.size() - 14)},
        {"no IDAT", PngBuilder().header(2, 2, 8, 2).end().bytes()},
        {"bit depth 3", PngBuilder().header(2, 2, 3, 2).imageData(rgbRows()).end().bytes()},
        {"interlace 2", PngBuilder().header(2, 2, 8, 2, 2).imageData(rgbRows()).end().bytes()},
        {"too large", PngBuilder().header(65536, 65536, 8, 2).imageData(rgbRows()).end().bytes()},
        {"PLTE not a multiple of 3", PngBuilder().header(2, 1, 8, 3).chunk("PLTE", bytes({1, 2, 3, 4})).imageData(bytes({0, 0, 0})).end().bytes()},
        // Far more pixels than the compressed data could ever hold.
        {"output beyond any deflate ratio", PngBuilder().header(4000, 4000, 8, 6).imageData(bytes({0, 1, 2})).end().bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsImageMMX image;
        // Every stream still starts with the PNG signature, so LoadStream reports it as recognised
        // while leaving no pixels and width 0.
        EXPECT_TRUE(decodeStream(c.png, image, true));
        EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
        EXPECT_EQ(image.Width(), 0);
    }
}

TEST(PngDecoder, FileAndOffsetStreamGiveTheSamePixels)
{
    // This corpus file, decoded from memory, is the reference for the file and offset paths below.
    const QByteArray png = readFile(QStringLiteral(ZW_CORPUS_DIR "/pngsuite/primary/basi6a08.png"));
    clsImageMMX fromStream;
    ASSERT_TRUE(decodeStream(png, fromStream, true));

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(png);
    file.flush();
    clsImageMMX fromFile;
    // The raster bridge is turned off so that the parser's own decoder produces the pixels, as
    // decodeStream does.
    fromFile.setIsGDIplusEnabled(false);
    clsPNGparser parser;
    EXPECT_TRUE(parser.LoadFile(file, file.fileName(), fromFile, 0));
    EXPECT_EQ(pixelsOf(fromFile), pixelsOf(fromStream));
    EXPECT_TRUE(fromFile.Alpha());

    const QByteArray embedded = QByteArray("prefix") + png + QByteArray("suffix");
    clsImageMMX fromOffset;
    fromOffset.setIsGDIplusEnabled(false);
    // Offset 6 skips the "prefix" bytes, and the length is exactly the PNG's size.
    EXPECT_TRUE(parser.LoadStream(embedded, fromOffset, 6, png.size(), 0));
    EXPECT_EQ(pixelsOf(fromOffset), pixelsOf(fromStream));
    EXPECT_FALSE(parser.LoadStream(embedded, fromOffset, 6, embedded.size(), 0)); // range past the array
}

// Image data far larger than the inflater's window, in rows of every
// filter type, stored or compressed, split into IDAT chunks of sizes from
// one byte up, plain and interlaced: the pixels are the reference's.
TEST(PngDecoder, LargeImageDataSplitIntoChunksDecodesLikeTheReference)
{
    // Width and height are not multiples of 8, so the Adam7 passes have ragged last rows and
    // columns.
    constexpr int width = 613, height = 509;
    constexpr int bytesPerPixel = 3;
    // A fixed seed keeps the image data the same on every run.
    std::mt19937 random(5);
    for (const int interlace : {0, 1}) {
        QByteArray rows;
        // Adam7 passes as first row, first column, row step, column step.
        const int passes[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                  {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
        for (int pass = 0; pass < (interlace ? 7 : 1); ++pass) {
            const int* p = passes[pass];
            // Rounds up the number of columns starting at p[1] with step p[3]. For the second
            // pass, (613 - 4 + 7) / 8 = 77.
            const int passColumns = interlace ? (width - p[1] + p[3] - 1) / p[3] : width;
            const int passRows = interlace ? (height - p[0] + p[2] - 1) / p[2] : height;
            for (int r = 0; r < passRows; ++r) {
                // Filter types cycle 0 to 4 by row, so every filter type is exercised.
                rows.append(char(r % 5));
                // About one byte in four is random, and the rest follow i/7, which gives runs that
                // compress.
                for (int i = 0; i < passColumns * bytesPerPixel; ++i)
                    rows.append(char(random() % 4 == 0 ? random() : uint32_t(i / 7)));
            }
        }
        // Level 0 stores the rows in uncompressed deflate blocks, while levels 1 and 9 compress
        // them.
        for (const int level : {0, 1, 9}) {
            SCOPED_TRACE(testing::Message() << "interlace " << interlace << ", level " << level);
            uLongf length = compressBound(uLong(rows.size()));
            QByteArray compressed(qsizetype(length), '\0');
            ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
                                reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()), level),
                      Z_OK);
            compressed.resize(qsizetype(length));
            PngBuilder builder;
            builder.header(width, height, 8, 2, interlace);
            const qsizetype pieceSizes[] = {1, 7, 8192, 3, 100000};
            // Cuts the compressed stream into IDAT chunks of 1, 7, 8192, 3 and 100000 bytes in
            // turn; the last piece is whatever remains.
            for (qsizetype at = 0, i = 0; at < compressed.size(); at += pieceSizes[i++ % 5])
                builder.chunk("IDAT", compressed.mid(at, pieceSizes[i % 5]));
            const QByteArray png = builder.end().bytes();
            const Reference reference = referenceDecode(png);
            ASSERT_FALSE(reference.pixels.empty());
            // Both the zlib path and the path without zlib must give the reference's pixels.
            for (const bool withZlib : {true, false}) {
                clsImageMMX image;
                ASSERT_TRUE(decodeStream(png, image, withZlib));
                EXPECT_EQ(pixelsOf(image), reference.pixels);
            }
        }
    }
}

// With the raster bridge enabled it reads the picture first. Qt rounds when
// premultiplying where the own decoder truncates, which tells the two apart.
TEST(PngDecoder, RasterBridgeIsOfferedTheDataFirst)
{
    const QByteArray png = readFile(QStringLiteral(ZW_CORPUS_DIR "/pngsuite/primary/basn6a08.png"));
    clsImageMMX own;
    ASSERT_TRUE(decodeStream(png, own, true));

    clsImageMMX bridged;
    ASSERT_TRUE(bridged.isGDIplusEnabled());
    ASSERT_TRUE(clsPNGparser().LoadStream(png, bridged, 0, png.size(), 0));
    // Qt's result is converted to premultiplied ARGB32 and mirrored vertically, because the image
    // stores rows bottom-up.
    const QImage qt = QImage::fromData(png).convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored();
    const std::vector<uint8_t> expected(qt.constBits(), qt.constBits() + qt.sizeInBytes());
    EXPECT_EQ(pixelsOf(bridged), expected);
    // The truncating own decoder must differ somewhere, otherwise the test could not tell which
    // path ran.
    EXPECT_NE(pixelsOf(bridged), pixelsOf(own));
    EXPECT_EQ(bridged.ImageType(), zw::imgPNG);
    EXPECT_TRUE(bridged.Alpha());
}

} // namespace
