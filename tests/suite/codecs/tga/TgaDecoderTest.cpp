/*
 * Checks the Targa parser against ImageMagick's reading of the corpus, then against small files
 * built with TgaFile for origin bits, the 16-bit attribute bit, premultiplication, colour maps,
 * run-length packets, refused headers and reading at an offset. Two kinds of failure are told
 * apart. A refused header leaves a prepared image as it was, with its width kept and the type
 * imgNone. Damaged or overlong pixel data frees the bits and sets the type to imgError. Images are
 * read with pixelAt counting rows from the top.
 */
#include "TgaTestSupport.h"

#include "codecs/tga/clsTGAparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace tgatest;

namespace {

// Each value is cast to char, so it should lie in 0–255.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// 2 x 2, 24 bits, stored rows: blue, green / red, white.
TgaFile twoByTwoTrueColour(int descriptor)
{
    TgaFile file;
    file.width = file.height = 2;
    file.descriptor = descriptor;
    // The pixels are stored as B, G, R. With descriptor 0 the first stored row (blue, green)
    // becomes the bottom row, y = 1.
    file.pixels = bytesOf({255, 0, 0, 0, 255, 0, /**/ 0, 0, 255, 255, 255, 255});
    return file;
}

// 2 x 1, 16 bits with one attribute bit: pure red (bit 15 clear), pure blue (bit 15 set).
TgaFile sixteenBitWithAttribute()
{
    TgaFile file;
    file.width = 2;
    file.depth = 16;
    file.descriptor = 1;
    // Little-endian words 0x7C00 and 0x801F: the red field and the blue field are all ones.
    // Expanded as 31 × 8 + (31 AND 7), each field gives 255.
    file.pixels = bytesOf({0x00, 0x7C, 0x1F, 0x80});
    return file;
}

// Where our reading differs from ImageMagick's by design, and how the files are compared.
struct CorpusDeviation {
    const char* file;
    const char* magickFile;   // the file ImageMagick reads for the comparison
    bool fiveBitChannels;     // colours compared at their stored 5-bit precision
    bool invertedAttribute;   // ImageMagick's alpha turned over before comparing
    bool packetsCrossRows;    // refused; compared once its packets are split at the row ends
    const char* why;
};

// Files not listed here must match ImageMagick byte for byte.
const CorpusDeviation corpusDeviations[] = {
    {"b5-cmap.tga", "b5-cmap.tga", true, false, false,
     "5-bit channels expand as c * 8 + (c AND 7); ImageMagick scales them as c * 255 / 31"},
    {"b5-noattrib.tga", "b5-noattrib.tga", true, false, false, "5-bit channels, as above"},
    {"b5-attrib.tga", "b5-attrib.tga", true, true, false,
     "5-bit channels; a set attribute bit means transparent (Truevision's own utc16 keeps it clear on "
     "visible pixels), ImageMagick reads it as opaque"},
    {"b5-unused-cmap.tga", "b5-noattrib.tga", true, false, false,
     "ImageMagick refuses it (it checks the unused colour map against the pixels); it is b5-noattrib "
     "stored bottom-up"},
    {"bottom_left.tga", "bottom_left.tga", false, false, true,
     "run-length packets run on into the next row: refused, ImageMagick carries them over"},
    {"bottom_right.tga", "bottom_right.tga", false, false, true, "as bottom_left"},
    {"top_left.tga", "top_left.tga", false, false, true, "as bottom_left"},
    {"top_right.tga", "top_right.tga", false, false, true, "as bottom_left"},
};

const CorpusDeviation* deviationFor(const QString& name)
{
    for (const CorpusDeviation& d : corpusDeviations)
        if (name == QLatin1String(d.file))
            return &d;
    return nullptr;
}

// Drops the three low bits of B, G and R and keeps alpha, at index 3 of each pixel. For a stored
// 16, this decoder gives 16 × 8 + 0 = 128, and 16 × 255 / 31 gives about 131; both shift down to
// 16.
QByteArray withoutLowColourBits(QByteArray pixels)
{
    for (qsizetype i = 0; i < pixels.size(); ++i)
        if (i % 4 != 3)
            pixels[i] = char(uchar(pixels[i]) >> 3);
    return pixels;
}

} // namespace

TEST(TgaDecoder, EveryCorpusFileMatchesImageMagick)
{
    const QDir corpus(QStringLiteral(ZW_CORPUS_DIR "/tga"));
    const QStringList files = corpus.entryList({QStringLiteral("*.tga")}, QDir::Files, QDir::Name);
    // An empty or missing corpus folder fails the test instead of passing with nothing checked.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const CorpusDeviation* deviation = deviationFor(name);
        QByteArray bytes = file.readAll();
        clsImageMMX image;
        // The 1 × 1 image makes it visible that a refused file frees the pixels. The same image is
        // then decoded again from the bytes with their packets split at the row ends.
        if (deviation && deviation->packetsCrossRows) {
            ASSERT_TRUE(image.InitializeDIB(1, 1));
            EXPECT_FALSE(decode(bytes, image));
            EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
            bytes = packetsSplitAtRowEnds(bytes);
        }
        ASSERT_TRUE(decode(bytes, image));
        const QString magickFile = deviation ? corpus.filePath(QLatin1String(deviation->magickFile)) : file.fileName();
        // For b5-attrib, ImageMagick's alpha is turned over before the comparison, since the two
        // readers give the attribute bit opposite meanings.
        const auto reference = magickReference(magickFile, deviation && deviation->invertedAttribute);
        ASSERT_TRUE(reference.has_value());
        EXPECT_EQ(image.Width(), reference->width);
        EXPECT_EQ(image.Height(), reference->height);
        EXPECT_EQ(image.Alpha(), reference->alpha);
        EXPECT_EQ(image.ImageType(), zw::imgTGA);
        if (deviation && deviation->fiveBitChannels)
            EXPECT_TRUE(withoutLowColourBits(pixelBytes(image)) == withoutLowColourBits(reference->pixels));
        else
            EXPECT_TRUE(pixelBytes(image) == reference->pixels);
    }
}

// Descriptor bit 0x20 stores rows top to bottom, and bit 0x10 stores columns right to left.
// Without alpha in the file, every pixel is read as opaque.
TEST(TgaDecoder, OriginBitsPlaceRowsAndColumns)
{
    clsImageMMX bottomUp;
    ASSERT_TRUE(decode(twoByTwoTrueColour(0).bytes(), bottomUp));
    EXPECT_EQ(bottomUp.ImageType(), zw::imgTGA);
    EXPECT_FALSE(bottomUp.Alpha());
    EXPECT_EQ(pixelAt(bottomUp, 0, 1), (Bgra{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(bottomUp, 1, 1), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(bottomUp, 0, 0), (Bgra{0, 0, 255, 255}));

    clsImageMMX topDown;
    ASSERT_TRUE(decode(twoByTwoTrueColour(0x20).bytes(), topDown));
    EXPECT_EQ(pixelAt(topDown, 0, 0), (Bgra{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(topDown, 1, 1), (Bgra{255, 255, 255, 255}));

    clsImageMMX rightToLeft;
    ASSERT_TRUE(decode(twoByTwoTrueColour(0x10).bytes(), rightToLeft));
    // Right to left mirrors the stored columns, so the first stored row (blue, green) lands at the
    // bottom row as green, blue.
    EXPECT_EQ(pixelAt(rightToLeft, 1, 1), (Bgra{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(rightToLeft, 0, 1), (Bgra{0, 255, 0, 255}));
}

// Without a footer, a set bit 15 makes the pixel transparent and the image gets alpha. With an
// extension area carrying 0, the bit is ignored and the blue pixel is opaque. With 3, the pixel is
// transparent again.
TEST(TgaDecoder, AttributeBitOfSixteenBitPixels)
{
    clsImageMMX withoutFooter;
    ASSERT_TRUE(decode(sixteenBitWithAttribute().bytes(), withoutFooter));
    EXPECT_TRUE(withoutFooter.Alpha());
    EXPECT_EQ(pixelAt(withoutFooter, 0, 0), (Bgra{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(withoutFooter, 1, 0), (Bgra{0, 0, 0, 0}));

    TgaFile declaredUnused = sixteenBitWithAttribute();
    declaredUnused.tail = extensionAreaAndFooter(declaredUnused.bytes().size(), 0);
    clsImageMMX opaque;
    ASSERT_TRUE(decode(declaredUnused.bytes(), opaque));
    EXPECT_FALSE(opaque.Alpha());
    EXPECT_EQ(pixelAt(opaque, 1, 0), (Bgra{255, 0, 0, 255}));

    TgaFile declaredAlpha = sixteenBitWithAttribute();
    declaredAlpha.tail = extensionAreaAndFooter(declaredAlpha.bytes().size(), 3);
    clsImageMMX transparent;
    ASSERT_TRUE(decode(declaredAlpha.bytes(), transparent));
    EXPECT_EQ(pixelAt(transparent, 1, 0), (Bgra{0, 0, 0, 0}));

    TgaFile allSet = sixteenBitWithAttribute();
    // 0xFC00 is red with bit 15 set, so bit 15 is set in both pixels; the image is then read as
    // opaque with no alpha, and the colours are kept.
    allSet.pixels = bytesOf({0x00, 0xFC, 0x1F, 0x80});
    clsImageMMX allTransparent;
    ASSERT_TRUE(decode(allSet.bytes(), allTransparent));
    EXPECT_FALSE(allTransparent.Alpha());
    EXPECT_EQ(pixelAt(allTransparent, 0, 0), (Bgra{0, 0, 255, 255}));
}

TEST(TgaDecoder, StraightAlphaIsPremultiplied)
{
    TgaFile file;
    file.width = 2;
    file.depth = 32;
    file.descriptor = 8;
    // Descriptor 8 declares eight attribute bits. White at alpha 128 premultiplies to 255 × 128 /
    // 255 = 128 in each channel.
    file.pixels = bytesOf({255, 255, 255, 128, 10, 20, 30, 255});
    clsImageMMX image;
    ASSERT_TRUE(decode(file.bytes(), image));
    EXPECT_TRUE(image.Alpha());
    EXPECT_EQ(pixelAt(image, 0, 0), (Bgra{128, 128, 128, 128}));
    EXPECT_EQ(pixelAt(image, 1, 0), (Bgra{10, 20, 30, 255}));
}

TEST(TgaDecoder, ColourMaps)
{
    TgaFile twoEntries;
    twoEntries.imageType = 1;
    twoEntries.colourMapType = 1;
    twoEntries.mapLength = 2;
    twoEntries.mapEntryBits = 24;
    twoEntries.colourMap = bytesOf({1, 2, 3, 4, 5, 6});
    twoEntries.depth = 8;
    twoEntries.width = 3;
    // Index 5 lies outside the two entries and is read as opaque black rather than being refused.
    twoEntries.pixels = bytesOf({0, 1, 5});
    clsImageMMX image;
    ASSERT_TRUE(decode(twoEntries.bytes(), image));
    EXPECT_FALSE(image.Alpha());
    EXPECT_EQ(pixelAt(image, 0, 0), (Bgra{1, 2, 3, 255}));
    EXPECT_EQ(pixelAt(image, 1, 0), (Bgra{4, 5, 6, 255}));
    EXPECT_EQ(pixelAt(image, 2, 0), (Bgra{0, 0, 0, 255}));

    // The stored entries serve palette positions from the first entry index on.
    TgaFile offset = twoEntries;
    offset.firstEntry = 5;
    // With first entry 5, the stored entries stand for indices 5 and 6, so indices 0 and 1 turn
    // black and index 5 takes the first entry.
    ASSERT_TRUE(decode(offset.bytes(), image));
    EXPECT_EQ(pixelAt(image, 0, 0), (Bgra{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(image, 2, 0), (Bgra{1, 2, 3, 255}));

    // 32-bit entries carry alpha unless the extension area says it is unused.
    TgaFile withAlpha = twoEntries;
    withAlpha.mapEntryBits = 32;
    withAlpha.colourMap = bytesOf({200, 200, 200, 100, 0, 0, 0, 255});
    withAlpha.pixels = bytesOf({0, 1, 1});
    ASSERT_TRUE(decode(withAlpha.bytes(), image));
    EXPECT_TRUE(image.Alpha());
    // 200 × 100 / 255 = 78.4, stored as 78.
    EXPECT_EQ(pixelAt(image, 0, 0), (Bgra{78, 78, 78, 100}));

    // With 2 in the extension area, the entry's alpha is ignored, so the colour stays
    // unpremultiplied at 200.
    withAlpha.tail = extensionAreaAndFooter(withAlpha.bytes().size(), 2);
    ASSERT_TRUE(decode(withAlpha.bytes(), image));
    EXPECT_FALSE(image.Alpha());
    EXPECT_EQ(pixelAt(image, 0, 0), (Bgra{200, 200, 200, 255}));
}

TEST(TgaDecoder, RunLengthPackets)
{
    TgaFile grey;
    grey.imageType = 11;
    grey.depth = 8;
    grey.width = 4;
    grey.height = 2;
    grey.descriptor = 0x20;
    // Type 11 is run-length grey. 0x82 is a run of 3 (7, 7, 7) and 0x00 is one raw value (9). In
    // the next row, 0x01 gives raw 1 and 2 and 0x81 a run of two 3s. Descriptor 0x20 puts the
    // first stored row at y = 0.
    grey.pixels = bytesOf({0x82, 7, 0x00, 9, /**/ 0x01, 1, 2, 0x81, 3});
    clsImageMMX image;
    ASSERT_TRUE(decode(grey.bytes(), image));
    EXPECT_EQ(pixelAt(image, 2, 0), (Bgra{7, 7, 7, 255}));
    EXPECT_EQ(pixelAt(image, 3, 0), (Bgra{9, 9, 9, 255}));
    EXPECT_EQ(pixelAt(image, 1, 1), (Bgra{2, 2, 2, 255}));
    EXPECT_EQ(pixelAt(image, 3, 1), (Bgra{3, 3, 3, 255}));

    // Damaged run-length data empties the image.
    const QByteArray damaged[] = {
        bytesOf({0x82, 7, 0x82, 9, 0x83, 1}),   // a run of 3 from the last column
        bytesOf({0x83, 7, 0x03, 1, 2, 3}),      // a raw packet cut short
        bytesOf({0x83, 7}),                     // data ends before the last row
    };
    for (const QByteArray& pixels : damaged) {
        grey.pixels = pixels;
        // Preparing a 1 × 1 image each time makes the freed bits and the imgError type observable.
        ASSERT_TRUE(image.InitializeDIB(1, 1));
        EXPECT_FALSE(decode(grey.bytes(), image));
        EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
        EXPECT_EQ(image.ImageType(), zw::imgError);
    }
}

TEST(TgaDecoder, ImplausibleHeadersAreRefusedWithoutTouchingTheImage)
{
    const TgaFile valid = twoByTwoTrueColour(0);
    struct Case {
        const char* what;
        std::function<void(TgaFile&)> change;
    };
    const Case cases[] = {
        {"unknown image type", [](TgaFile& f) { f.imageType = 4; }},
        {"zero width", [](TgaFile& f) { f.width = 0; }},
        {"negative height", [](TgaFile& f) { f.height = 0xFFFF; }},
        {"depth 12", [](TgaFile& f) { f.depth = 12; }},
        {"colour-mapped at 16 bits", [](TgaFile& f) {
             f.imageType = 1; f.colourMapType = 1; f.mapLength = 1; f.mapEntryBits = 24; f.depth = 16;
         }},
        {"colour-mapped without a map", [](TgaFile& f) { f.imageType = 1; f.depth = 8; }},
        {"map of length 0", [](TgaFile& f) { f.colourMapType = 1; f.mapEntryBits = 24; }},
        {"negative first entry", [](TgaFile& f) {
             f.colourMapType = 1; f.mapLength = 1; f.mapEntryBits = 24; f.firstEntry = 0xFFFF;
         }},
        {"map entries of 12 bits", [](TgaFile& f) { f.colourMapType = 1; f.mapLength = 1; f.mapEntryBits = 12; }},
        {"shorter than its pixels", [](TgaFile& f) { f.pixels.chop(1); }},
        {"shorter than its map", [](TgaFile& f) { f.colourMapType = 1; f.mapLength = 5; f.mapEntryBits = 24; }},
        {"signature without room for the footer", [](TgaFile& f) {
             // Only 7 bytes precede the 18-byte signature, one short of the 8 bytes of offsets
             // that a 26-byte footer needs.
             f.tail = QByteArray(7, '\0') + QByteArray("TRUEVISION-XFILE.") + QByteArray(1, '\0');
         }},
        {"huge claim in a tiny file", [](TgaFile& f) { f.width = f.height = 0x7FFF; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TgaFile file = valid;
        c.change(file);
        clsImageMMX image;
        ASSERT_TRUE(image.InitializeDIB(3, 3));
        EXPECT_FALSE(decode(file.bytes(), image));
        EXPECT_EQ(image.Width(), 3);
        EXPECT_EQ(image.ImageType(), zw::imgNone);
    }
    clsImageMMX image;
    // An 18-byte header with no pixel data is refused.
    EXPECT_FALSE(decode(valid.bytes().left(18), image));
}

TEST(TgaDecoder, RunLengthClaimBeyondTheInputAllocatesNothing)
{
    TgaFile file;
    file.imageType = 10;
    // Type 10 is run-length true colour: 40 bytes cannot fill 32767 × 32767 pixels, and the failed
    // decode must leave no pixel buffer behind.
    file.width = file.height = 0x7FFF;
    file.pixels = QByteArray(40, char(0xFF));
    clsImageMMX image;
    ASSERT_TRUE(image.InitializeDIB(1, 1));
    EXPECT_FALSE(decode(file.bytes(), image));
    EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
}

TEST(TgaDecoder, ReadsFromAnOffsetWithinTheStream)
{
    const QByteArray file = twoByTwoTrueColour(0).bytes();
    const QByteArray stream = QByteArray(5, 'x') + file + QByteArray(3, 'y');
    clsImageMMX image;
    ASSERT_TRUE(clsTGAparser().LoadStream(stream, image, 5, file.size()));
    // Bottom-up, the second stored row (red, white) is the top row, so white sits at (1, 0).
    EXPECT_EQ(pixelAt(image, 1, 0), (Bgra{255, 255, 255, 255}));
    // An offset past the end of the stream, and a negative offset, are both refused.
    EXPECT_FALSE(clsTGAparser().LoadStream(stream, image, stream.size() + 1, 10));
    EXPECT_FALSE(clsTGAparser().LoadStream(stream, image, -1, 10));
}
