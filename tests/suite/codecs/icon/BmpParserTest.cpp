/*
 * Tests clsBMPparser::LoadStream on small bitmaps built in memory with bmp32 and a local bit-field
 * writer. It checks how 32-bit alpha is classified: straight alpha becomes premultiplied ARGB,
 * premultiplied data is kept, and all-zero alpha becomes opaque. It also checks both row orders, a
 * file found at an offset inside a stream, and refusals that leave the image untouched. Other
 * formats must come through the picture loader opaque. Pixels are read back raw through
 * clsImageMMXPrivate, where the bottom row is stored first, and topDownPixels reorders them.
 */
#include "IconFixtures.h"

#include "codecs/icon/clsBMPparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Each int is truncated to one byte; 16 values make a 2 × 2 picture of B, G, R, A pixels.
QByteArray rows(std::initializer_list<int> bgra)
{
    QByteArray bytes;
    for (int v : bgra)
        bytes += char(v);
    return bytes;
}

// 32-bit data of 2 x 2 pixels, top-down, and what the image holds after
// loading it.
struct AlphaCase {
    const char* name;
    // topDown is the file's data in top-down order. expected is the image afterwards, read
    // top-down. imageType and alpha are the classification the parser must report.
    QByteArray topDown;
    QByteArray expected;
    int imageType;
    bool alpha;
};

// Premultiplying truncates: 10·100/255 gives 3, 20·100/255 gives 7, 200·100/255 gives 78. Alpha 0
// clears its colour, and 1, 2, 3 under alpha 4 become 0. Unlike the premultiplied case, this data
// has colours above their alpha, such as 200 over 100.
const AlphaCase straightAlpha{"straight alpha", rows({10, 20, 200, 100, 0, 0, 0, 255, 5, 5, 5, 0, 1, 2, 3, 4}),
                              rows({3, 7, 78, 100, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 4}), zw::imgBmpARGB, true};
// When every alpha byte is 0, the colours are kept and each alpha becomes 255, as a plain opaque
// bitmap.
const AlphaCase alphaAllZero{"alpha all zero", rows({10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 0}),
                             rows({10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255}), zw::imgBitmap,
                             false};


// Image rows from the top, as B, G, R, A bytes.
QByteArray topDownPixels(const clsImageMMX& image)
{
    QByteArray bytes;
    const qint64 rowBytes = qint64(image.Width()) * 4;
    // Buffer rows are walked from the last to the first, width × 4 bytes each, so the top image
    // row comes out first.
    for (int y = image.Height() - 1; y >= 0; --y)
        bytes +=
            QByteArray(reinterpret_cast<const char*>(clsImageMMXPrivate::get(image).bits) + y * rowBytes, rowBytes);
    return bytes;
}

} // namespace

TEST(BmpParser, ThirtyTwoBitFilesLoadUprightWithTheirAlphaClassified)
{
    const AlphaCase cases[] = {
        straightAlpha,
        {"premultiplied", rows({10, 20, 30, 100, 0, 0, 0, 255, 0, 0, 0, 0, 1, 2, 3, 4}),
         rows({10, 20, 30, 100, 0, 0, 0, 255, 0, 0, 0, 0, 1, 2, 3, 4}), zw::imgBmpPARGB, true},
        alphaAllZero,
    };
    for (const AlphaCase& c : cases)
        for (bool topDownFile : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (topDownFile ? " top-down" : " bottom-up"));
            clsBMPparser parser;
            clsImageMMX image;
            ASSERT_TRUE(parser.LoadStream(bmp32(2, 2, c.topDown, topDownFile), image, 0, 0));
            ASSERT_EQ(image.Width(), 2);
            ASSERT_EQ(image.Height(), 2);
            EXPECT_EQ(topDownPixels(image), c.expected);
            EXPECT_EQ(image.ImageType(), c.imageType);
            EXPECT_EQ(image.Alpha(), c.alpha);
        }
}

TEST(BmpParser, FileInsideALargerStream)
{
    const QByteArray file = bmp32(1, 1, rows({1, 2, 3, 255}), false);
    const QByteArray stream = QByteArray("xyz") + file + QByteArray("trailing");
    clsBMPparser parser;
    clsImageMMX image;
    // The file starts 3 bytes into the stream and is given its exact length, so the trailing bytes
    // are never read.
    ASSERT_TRUE(parser.LoadStream(stream, image, 3, file.size()));
    EXPECT_EQ(topDownPixels(image), rows({1, 2, 3, 255}));
}

TEST(BmpParser, BadSizeIsRefusedWithoutTouchingTheImage)
{
    // Offsets 18 and 22 are the width and height of the 40-byte header that follows the 14-byte
    // file header.
    QByteArray zeroWidth = bmp32(1, 1, rows({1, 2, 3, 255}), false);
    putU32(zeroWidth, 18, 0);
    QByteArray zeroHeight = bmp32(1, 1, rows({1, 2, 3, 255}), false);
    putU32(zeroHeight, 22, 0);
    QByteArray negativeWidth = bmp32(1, 1, rows({1, 2, 3, 255}), false);
    putU32(negativeWidth, 18, -4);
    for (const QByteArray& file : {zeroWidth, zeroHeight, negativeWidth}) {
        clsBMPparser parser;
        clsImageMMX image;
        // The image is set to 3 × 3 first, so a refusal that leaves it untouched still shows width
        // 3.
        image.InitializeDIB(3, 3);
        EXPECT_FALSE(parser.LoadStream(file, image, 0, 0));
        EXPECT_EQ(image.Width(), 3);
    }
}

namespace {

// The result of save is not checked; an empty encoding is caught later by
// ASSERT_FALSE(file.isEmpty()).
QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

} // namespace

TEST(BmpParser, OtherBitmapsAndJpegComeThroughThePictureLoaderOpaque)
{
    QImage source(6, 4, QImage::Format_RGB32);
    source.fill(qRgb(200, 100, 50));
    source.setPixel(0, 0, qRgb(0, 0, 255));
    const QByteArray files[] = {readFile(QStringLiteral(ZW_CORPUS_DIR "/bmp/rgb24.bmp")), encoded(source, "JPEG")};
    for (const QByteArray& file : files) {
        ASSERT_FALSE(file.isEmpty());
        clsBMPparser parser;
        clsImageMMX image;
        ASSERT_TRUE(parser.LoadStream(file, image, 0, 0));
        ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
        EXPECT_EQ(image.ImageType(), zw::imgBitmap);
        EXPECT_FALSE(image.Alpha());
        // Every fourth byte from byte 3 is an alpha and must be 255.
        for (qint64 i = 3; i < qint64(image.Width()) * image.Height() * 4; i += 4)
            ASSERT_EQ(clsImageMMXPrivate::get(image).bits[i], 255);
    }
    clsBMPparser parser;
    clsImageMMX jpeg;
    ASSERT_TRUE(parser.LoadStream(files[1], jpeg, 0, 0));
    ASSERT_EQ(jpeg.Width(), 6);
    ASSERT_EQ(jpeg.Height(), 4);
    // The first buffer row is the bottom image row, so its sixth pixel is the bottom-right one,
    // away from the blue top-left pixel. JPEG loss is allowed 12 either way.
    const uchar* bottomRight = clsImageMMXPrivate::get(jpeg).bits + 5 * 4;
    EXPECT_NEAR(bottomRight[0], 50, 12);
    EXPECT_NEAR(bottomRight[1], 100, 12);
    EXPECT_NEAR(bottomRight[2], 200, 12);
}

TEST(BmpParser, DataThePictureLoaderDoesNotReadIsRefused)
{
    QImage source(4, 4, QImage::Format_RGB32);
    source.fill(qRgb(1, 2, 3));
    // A 64-byte run-length bitmap claiming 100000 x 100000 pixels.
    QByteArray huge(64, '\0');
    // Offset 10 holds the pixel offset, 14 the header size, 26 the planes, 28 the bits per pixel,
    // and 30 the compression, where 1 is RLE8. The 64 bytes hold no pixel data for the size
    // claimed.
    huge[0] = 'B';
    huge[1] = 'M';
    putU32(huge, 10, 54);
    putU32(huge, 14, 40);
    putU32(huge, 18, 100000);
    putU32(huge, 22, 100000);
    putU16(huge, 26, 1);
    putU16(huge, 28, 8);
    putU32(huge, 30, 1);
    QByteArray enormous = bmp32(1, 1, rows({1, 2, 3, 255}), false);
    // A 32-bit file whose dimensions are the largest positive 32-bit values, with one pixel of
    // data.
    putU32(enormous, 18, 0x7FFFFFFF);
    putU32(enormous, 22, 0x7FFFFFFF);
    const std::pair<const char*, QByteArray> cases[] = {
        {"noise", QByteArray("not a picture at all, just text")},
        {"gif", QByteArray::fromHex("4749463839610100010080000000000000ffffff2c00000000010001000002024401003b")},
        {"png", encoded(source, "PNG")},
        {"huge run-length bitmap", huge},
        {"32-bit bitmap claiming 2^31 x 2^31 pixels", enormous},
    };
    for (const auto& [name, file] : cases) {
        clsBMPparser parser;
        clsImageMMX image;
        EXPECT_FALSE(parser.LoadStream(file, image, 0, 0)) << name;
        // A refusal must leave no buffer behind.
        EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr) << name;
    }
}

namespace {

// The V3, V4 and V5 headers, and a 40-byte one followed by four masks.
struct MaskedHeader {
    const char* name;
    int headerSize;
    int compression; // 3 BI_BITFIELDS, 6 BI_ALPHABITFIELDS
};
// The first three headers hold their masks inside the header. The 40-byte one needs them written
// after it.
constexpr MaskedHeader maskedHeaders[] = {
    {"V3", 56, 3}, {"V4", 108, 3}, {"V5", 124, 3}, {"info + BI_ALPHABITFIELDS", 40, 6}};

// Masks R, G, B, A of an R, G, B, A byte order in memory, so that a reader
// ignoring the masks gets every channel wrong.
constexpr quint32 kRedMask = 0x000000FF;
constexpr quint32 kGreenMask = 0x0000FF00;
constexpr quint32 kBlueMask = 0x00FF0000;
constexpr quint32 kAlphaMask = 0xFF000000;

// A 32-bit bit-field bitmap of straight B, G, R, A pixels given top-down.
QByteArray bitfieldBmp(const MaskedHeader& header, int width, int height, const QByteArray& bgraTopDown, bool topDown)
{
    // The masks always land at offsets 54 to 69. For V4 the pixels start at 14 + 108 = 122; for
    // the 40-byte header at 14 + 40 + 16 = 70.
    const int masksAfterHeader = header.headerSize == 40 ? 16 : 0;
    const int pixelOffset = 14 + header.headerSize + masksAfterHeader;
    QByteArray file(pixelOffset, '\0');
    file[0] = 'B';
    file[1] = 'M';
    putU32(file, 10, pixelOffset);
    putU32(file, 14, header.headerSize);
    putU32(file, 18, width);
    // A negative height marks a top-down file.
    putU32(file, 22, topDown ? -height : height);
    putU16(file, 26, 1);
    putU16(file, 28, 32);
    putU32(file, 30, header.compression);
    putU32(file, 54, kRedMask);
    putU32(file, 58, kGreenMask);
    putU32(file, 62, kBlueMask);
    putU32(file, 66, kAlphaMask);
    const qint64 rowBytes = qint64(width) * 4;
    for (int row = 0; row < height; ++row) {
        // A bottom-up file stores the last image row first.
        const int y = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const char* p = bgraTopDown.constData() + y * rowBytes + x * 4;
            // The source's B, G, R, A bytes are written as R, G, B, A, the order the masks
            // describe.
            file += p[2];
            file += p[1];
            file += p[0];
            file += p[3];
        }
    }
    // The file size is written only after the pixels are appended.
    putU32(file, 2, file.size());
    return file;
}

} // namespace

// Bit-field files with an alpha mask keep their alpha, classified like any
// 32-bit data; without an alpha mask they are opaque.
TEST(BmpParser, BitFieldAlphaIsKeptInEveryHeaderAndRowOrder)
{
    const AlphaCase cases[] = {
        straightAlpha,
        {"all opaque", rows({10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255}),
         rows({10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255}), zw::imgBitmap, false},
        alphaAllZero,
    };
    // Four headers, three cases and two row orders make 24 loads.
    for (const MaskedHeader& header : maskedHeaders)
        for (const AlphaCase& c : cases)
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(testing::Message() << header.name << ", " << c.name << (topDown ? ", top-down" : ""));
                clsBMPparser parser;
                clsImageMMX image;
                ASSERT_TRUE(parser.LoadStream(bitfieldBmp(header, 2, 2, c.topDown, topDown), image, 0, 0));
                ASSERT_EQ(image.Width(), 2);
                ASSERT_EQ(image.Height(), 2);
                EXPECT_EQ(topDownPixels(image), c.expected);
                EXPECT_EQ(image.ImageType(), c.imageType);
                EXPECT_EQ(image.Alpha(), c.alpha);
            }

    // A 40-byte header with BI_BITFIELDS has three masks and no alpha.
    const MaskedHeader info{"info", 40, 3};
    // Zeroing bytes 66 to 69 clears the fourth mask. The pixels still start at 70, and the
    // straight-alpha data must come out with its colours unchanged and every alpha 255.
    QByteArray noAlphaMask = bitfieldBmp(info, 2, 2, cases[0].topDown, false);
    putU32(noAlphaMask, 66, 0);
    clsBMPparser parser;
    clsImageMMX image;
    ASSERT_TRUE(parser.LoadStream(noAlphaMask, image, 0, 0));
    EXPECT_FALSE(image.Alpha());
    EXPECT_EQ(topDownPixels(image), rows({10, 20, 200, 255, 0, 0, 0, 255, 5, 5, 5, 255, 1, 2, 3, 255}));
}
