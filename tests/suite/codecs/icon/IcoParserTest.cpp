/*
 * Tests the icon and cursor parser against files built in memory by the fixtures. It covers which
 * directory entry is chosen for a requested size and depth, how 32-bit alpha, AND masks and
 * palettes become premultiplied B, G, R, A pixels, what the directory reports without decoding,
 * and which broken input is refused. Each check uses a fresh parser and image, loads through
 * LoadStream, and reads pixels straight from the private bits buffer, which holds rows bottom-up.
 */
#include "IconFixtures.h"

#include "codecs/icon/clsICOparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Pixel (x, y from the top) as B, G, R, A.
std::array<int, 4> pixelAt(const clsImageMMX& image, int x, int y)
{
    // Rows are stored bottom-up at 4 bytes per pixel, so row y from the top is row Height-1-y. In
    // a 4 x 2 image, pixel (1, 0) sits at ((2-1-0)*4+1)*4 = byte 20. The qint64 keeps the product
    // from overflowing int.
    const uchar* p = clsImageMMXPrivate::get(image).bits + (qint64(image.Height() - 1 - y) * image.Width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool load(clsICOparser& parser, const QByteArray& file, clsImageMMX& image, int cx = 32, int cy = 32, int depth = 32)
{
    // The fifth argument is the start of the icon inside the stream, as the offset test shows; the
    // zero arguments are passed the same way in every test here.
    return parser.LoadStream(file, cx, cy, &image, 0, 0, depth, 0);
}

DirectoryEntry entry(int width, int height, int bitCount)
{
    // The directory keeps only the low byte of width and height, so a 256-pixel entry is stored as
    // 0.
    return bitmapEntry(BitmapImage::blank(width, height, bitCount));
}

QByteArray pngBytes(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    // Premultiplied at alpha 128, this colour decodes to B, G, R = 30*128/255, 20*128/255 and
    // 10*128/255, truncated to 15, 10 and 5.
    picture.fill(qRgba(10, 20, 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// One entry-choice case: the directory entries, the request (cx, cy, depth), and the width and
// image type expected of the chosen entry.
struct EntryChoiceCase {
    const char* name;
    std::vector<std::array<int, 3>> entries; // width, height, bit count
    int cx, cy, depth;
    int chosenWidth;
    int chosenType;
};

class IconEntryChoice : public testing::TestWithParam<EntryChoiceCase> {};

TEST_P(IconEntryChoice, PicksTheBestFittingEntry)
{
    const EntryChoiceCase& c = GetParam();
    std::vector<DirectoryEntry> entries;
    for (const auto& e : c.entries)
        entries.push_back(entry(e[0], e[1], e[2]));
    clsICOparser parser;
    clsImageMMX image;
    ASSERT_TRUE(load(parser, iconFile(1, entries), image, c.cx, c.cy, c.depth));
    EXPECT_EQ(image.Width(), c.chosenWidth);
    EXPECT_EQ(image.ImageType(), c.chosenType);
}

// The expected types show that a 32-bit entry decodes as an ARGB icon and an 8-bit entry as a
// plain icon. The last lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconEntryChoice,
    testing::Values(
        // exact size and depth is taken at once
        EntryChoiceCase{"exact", {{16, 16, 4}, {32, 32, 4}, {32, 32, 32}}, 32, 32, 32, 32, zw::imgIconARGB},
        // 32x32x32 scores 16; 16x16 scores below zero
        EntryChoiceCase{"larger_preferred", {{16, 16, 4}, {32, 32, 4}, {32, 32, 32}}, 24, 24, 32, 32, zw::imgIconARGB},
        // 48x48x8 scores 88, 32x32x8 scores 56
        EntryChoiceCase{"smallest_positive", {{48, 48, 8}, {32, 32, 8}}, 16, 16, 32, 32, zw::imgIcon},
        // every entry too small: second pass, equal scores go to the later entry
        EntryChoiceCase{"second_pass_tie", {{16, 16, 32}, {16, 16, 8}}, 48, 48, 32, 16, zw::imgIcon},
        // second pass: 16x16x8 scores 104 + 24, 8x8x32 scores 160 + 0
        EntryChoiceCase{"second_pass_closest", {{16, 16, 8}, {8, 8, 32}}, 48, 48, 32, 16, zw::imgIcon},
        // non-positive requests mean 32 x 32
        EntryChoiceCase{"default_request", {{16, 16, 32}, {32, 32, 32}, {48, 48, 32}}, 0, -5, 32, 32, zw::imgIconARGB}),
    [](const testing::TestParamInfo<EntryChoiceCase>& info) { return std::string(info.param.name); });

TEST(IconParser, ThirtyTwoBitEntryUsesItsAlphaAndIgnoresTheMask)
{
    BitmapImage bitmap = BitmapImage::blank(4, 2, 32);
    bitmap.setPixel32(0, 0, 200, 100, 50, 128); // top-left, half transparent
    bitmap.setPixel32(1, 0, 9, 8, 7, 255);
    bitmap.setPixel32(2, 0, 90, 80, 70, 0); // colour under alpha 0 is dropped
    // The mask bit covers pixel (1, 0), yet that pixel decodes opaque, because a 32-bit entry
    // takes its transparency from alpha alone.
    bitmap.setMaskBit(1, 0);

    // Type 1 is an icon and type 2 a cursor; the pixels must match and only the image type
    // differs.
    for (int type : {1, 2}) {
        clsICOparser parser;
        clsImageMMX image;
        ASSERT_TRUE(load(parser, iconFile(type, {bitmapEntry(bitmap)}), image));
        ASSERT_EQ(image.Width(), 4);
        ASSERT_EQ(image.Height(), 2);
        // Colours come out premultiplied: 200*128/255, 100*128/255 and 50*128/255 truncate to 100,
        // 50 and 25.
        EXPECT_EQ(pixelAt(image, 0, 0), (std::array<int, 4>{100, 50, 25, 128}));
        EXPECT_EQ(pixelAt(image, 1, 0), (std::array<int, 4>{9, 8, 7, 255}));
        EXPECT_EQ(pixelAt(image, 2, 0), (std::array<int, 4>{0, 0, 0, 0}));
        // Pixels left blank have alpha 0, so they decode to zero like any other fully transparent
        // pixel.
        EXPECT_EQ(pixelAt(image, 0, 1), (std::array<int, 4>{0, 0, 0, 0}));
        EXPECT_TRUE(image.Alpha());
        EXPECT_EQ(image.ImageType(), type == 1 ? zw::imgIconARGB : zw::imgCursorARGB);
    }
}

TEST(IconParser, MaskedFourBitEntryClearsTheBorder)
{
    BitmapImage bitmap = BitmapImage::blank(4, 4, 4);
    bitmap.setPaletteEntry(3, 30, 60, 90);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            bitmap.setPixel4(x, y, 3);
            if (x == 0 || y == 0 || x == 3 || y == 3)
                bitmap.setMaskBit(x, y);
        }

    for (int type : {1, 2}) {
        clsICOparser parser;
        clsImageMMX image;
        ASSERT_TRUE(load(parser, iconFile(type, {bitmapEntry(bitmap)}), image));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool border = x == 0 || y == 0 || x == 3 || y == 3;
                // Masked pixels become all zero. The rest take palette entry 3, whose stored B, G,
                // R order comes through unchanged, at alpha 255.
                EXPECT_EQ(pixelAt(image, x, y), border ? (std::array<int, 4>{0, 0, 0, 0}) : (std::array<int, 4>{30, 60, 90, 255}))
                    << x << "," << y;
            }
        EXPECT_TRUE(image.Alpha());
        // Transparency that comes from the mask sets Alpha() but keeps the non-ARGB image types.
        EXPECT_EQ(image.ImageType(), type == 1 ? zw::imgIcon : zw::imgCursor);
    }
}

TEST(IconParser, UnmaskedEntryIsOpaque)
{
    BitmapImage bitmap = BitmapImage::blank(3, 3, 1);
    // Blank pixel indices are all 0, so every pixel takes palette entry 0. No mask bits are set,
    // so no alpha is reported.
    bitmap.setPaletteEntry(0, 1, 2, 3);
    clsICOparser parser;
    clsImageMMX image;
    ASSERT_TRUE(load(parser, iconFile(1, {bitmapEntry(bitmap)}), image));
    EXPECT_EQ(pixelAt(image, 2, 2), (std::array<int, 4>{1, 2, 3, 255}));
    EXPECT_FALSE(image.Alpha());
    EXPECT_EQ(image.ImageType(), zw::imgIcon);
}

TEST(IconParser, AllZeroAlphaDecodesFullyTransparent)
{
    BitmapImage bitmap = BitmapImage::blank(2, 2, 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            bitmap.setPixel32(x, y, 255, 255, 255, 0);
    clsICOparser parser;
    clsImageMMX image;
    ASSERT_TRUE(load(parser, iconFile(1, {bitmapEntry(bitmap)}), image));
    ASSERT_EQ(image.Width(), 2);
    // The 16 bytes are 2 x 2 pixels x 4. White under alpha 0 must not be read as opaque.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(clsImageMMXPrivate::get(image).bits), 16), QByteArray(16, '\0'));
}

TEST(IconParser, DirectoryPropertiesWithoutImage)
{
    DirectoryEntry big = entry(256, 256, 8);
    DirectoryEntry headerDepth = entry(16, 16, 4);
    // Depth 0 in the directory makes the parser take the bit count from the bitmap header, which
    // is 4 here.
    headerDepth.bitCount = 0; // taken from the bitmap header
    // The PNG entry's directory fields are all zero; its size and depth must come from the PNG
    // itself.
    const QByteArray file = iconFile(1, {big, headerDepth, {0, 0, 0, pngBytes(256, 256)}});

    clsICOparser parser;
    // With a null image only the directory is read; entries are then queried by 1-based index.
    ASSERT_TRUE(parser.LoadStream(file, 0, 0, nullptr, 0, 0, 32, 0));
    ASSERT_EQ(parser.IconCount(), 3);
    EXPECT_EQ(parser.Width(1), 256);
    EXPECT_EQ(parser.Height(1), 256);
    EXPECT_EQ(parser.bitDepth(1), 8);
    EXPECT_EQ(parser.ColorCount(1), 256);
    // The colour bits start after the 6-byte file header, three 16-byte directory entries, the
    // first entry's 40-byte bitmap header and its 256 four-byte palette entries (1024 bytes).
    EXPECT_EQ(parser.ColorByteOffset(1), 6 + 3 * 16 + 40 + 1024);
    EXPECT_FALSE(parser.IsIconPNG(1));
    EXPECT_EQ(parser.bitDepth(2), 4);
    EXPECT_EQ(parser.ColorCount(2), 16);
    EXPECT_EQ(parser.Width(3), 256);
    EXPECT_EQ(parser.Height(3), 256);
    EXPECT_EQ(parser.bitDepth(3), 32); // derived from IHDR: 8-bit RGBA
    EXPECT_TRUE(parser.IsIconPNG(3));
    // Indices outside 1..IconCount report 0.
    EXPECT_EQ(parser.Width(0), 0);
    EXPECT_EQ(parser.Width(4), 0);
}

TEST(IconParser, PngEntryDecodesAsPngIcon)
{
    const QByteArray file = iconFile(1, {{0, 0, 0, pngBytes(256, 256)}});
    clsICOparser parser;
    clsImageMMX image;
    ASSERT_TRUE(load(parser, file, image));
    EXPECT_TRUE(parser.IsIconPNG(1));
    ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
    EXPECT_EQ(image.Width(), 256);
    EXPECT_EQ(image.Height(), 256);
    EXPECT_EQ(image.ImageType(), zw::imgPNGicon);
    // 30, 20, 10 at alpha 128 truncate to 15, 10, 5 once premultiplied.
    EXPECT_EQ(pixelAt(image, 0, 0), (std::array<int, 4>{15, 10, 5, 128}));
}

TEST(IconParser, IconInsideALargerStreamStartsAtTheOffset)
{
    BitmapImage bitmap = BitmapImage::blank(2, 2, 32);
    bitmap.setPixel32(1, 1, 1, 2, 3, 255);
    const QByteArray stream = QByteArray("prefix") + iconFile(1, {bitmapEntry(bitmap)}) + QByteArray("tail");
    clsICOparser parser;
    clsImageMMX image;
    // "prefix" is 6 bytes long, so the icon starts at offset 6; the directory's image offsets are
    // relative to that start, and the trailing bytes are ignored.
    ASSERT_TRUE(parser.LoadStream(stream, 2, 2, &image, 6, 0, 32, 0));
    EXPECT_EQ(pixelAt(image, 1, 1), (std::array<int, 4>{1, 2, 3, 255}));
}

TEST(IconParser, UnrecognisedDataLeavesTheImageUntouched)
{
    const QByteArray good = iconFile(1, {entry(2, 2, 32)});
    auto edited = [&](int at, char value) {
        QByteArray file = good;
        file[at] = value;
        return file;
    };
    QByteArray bothDepthsZero = good;
    // Byte 12 is the bit count in the only directory entry (6 + 6).
    putU16(bothDepthsZero, 6 + 6, 0);
    // The entry's image starts at 22, and its bitmap header keeps the bit count 14 bytes in.
    putU16(bothDepthsZero, 22 + 14, 0);
    QByteArray offsetOutside = good;
    // The image offset field sits 12 bytes into the directory entry.
    putU32(offsetOutside, 6 + 12, 0x7FFFFFF0);
    // 300 pixels passes the 256-pixel bound of an icon entry.
    QByteArray badPng = iconFile(1, {{0, 0, 0, pngBytes(300, 20)}});

    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"too short", good.left(5)},
        {"reserved", edited(0, 1)},
        {"type", edited(2, 3)},
        {"no entries", edited(4, 0)},
        {"directory cut", good.left(6 + 15)},
        {"sizes beyond data", good.left(good.size() - 1)},
        {"offset outside", offsetOutside},
        {"no bit count", bothDepthsZero},
        {"png wider than 256", badPng},
    };
    for (const auto& [name, file] : cases) {
        clsICOparser parser;
        clsImageMMX image;
        // A 3 x 3 bitmap is set up first, so that a refused file shows as an image left exactly as
        // it was.
        image.InitializeDIB(3, 3);
        clsImageMMXPrivate::get(image).SetImageType(zw::imgBitmap);
        EXPECT_FALSE(load(parser, file, image)) << name;
        EXPECT_EQ(image.Width(), 3) << name;
        EXPECT_EQ(image.ImageType(), zw::imgBitmap) << name;
    }
}

TEST(IconParser, EntryWhoseBitsLieOutsideTheDataLeavesNoImage)
{
    QByteArray file = iconFile(1, {entry(2, 2, 32)});
    file[6] = char(64); // the directory claims 64 x 64
    file[7] = char(64);
    clsICOparser parser;
    clsImageMMX image;
    image.InitializeDIB(3, 3);
    // The file is still recognised and the call returns true, but the 2 x 2 data cannot fill 64 x
    // 64, so no pixels are made and the type is set to imgError.
    EXPECT_TRUE(load(parser, file, image, 64, 64));
    EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
    EXPECT_EQ(image.ImageType(), zw::imgError);
}

namespace {

// CRC-32 of the PNG standard, bit by bit.
quint32 pngCrc(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= uchar(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    // PNG stores chunk lengths, CRCs and header fields most significant byte first.
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typeAndData = QByteArray(type) + data;
    // A chunk is its data length, then type and data, then the CRC taken over type and data only.
    return bigEndian(quint32(data.size())) + typeAndData + bigEndian(pngCrc(typeAndData));
}

QByteArray rgbaHeader(int width, int height)
{
    return bigEndian(quint32(width)) + bigEndian(quint32(height)) + QByteArray::fromHex("0806000000");
}

} // namespace

// The size checked against the 256-pixel bound is the size decoded: a second
// header cannot turn a 16 x 16 entry into a large picture.
TEST(IconParser, PngEntryWithASecondHeaderStaysWithinTheIconBound)
{
    constexpr int kClaimed = 1000;
    // Each of the 1000 rows is one filter byte and 1000 four-byte pixels.
    const QByteArray rows(qsizetype(kClaimed) * (1 + kClaimed * 4), '\0');
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", rgbaHeader(16, 16))
                           + pngChunk("IHDR", rgbaHeader(kClaimed, kClaimed))
                           + pngChunk("IDAT", qCompress(rows).mid(4)) + pngChunk("IEND", QByteArray());
    clsICOparser parser;
    clsImageMMX image;
    // Whether loading succeeds is left open; the test only bounds what comes out.
    load(parser, iconFile(1, {{16, 16, 32, png}}), image);
    EXPECT_EQ(parser.Width(1), 16);
    // If anything is decoded, it must have the size of the first header.
    if (clsImageMMXPrivate::get(image).bits) {
        EXPECT_EQ(image.Width(), 16);
        EXPECT_EQ(image.Height(), 16);
    }
}
