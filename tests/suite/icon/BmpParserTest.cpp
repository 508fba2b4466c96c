/*
 * Tests the BMP parser. It checks that 32-bit files load upright from either row order, with their
 * alpha judged straight, premultiplied or absent, and that a file can sit inside a larger stream.
 * It also checks that bad sizes fail without touching the target, that other bitmaps and JPEG
 * arrive opaque through the picture loader, and that data that loader cannot read, including PNG,
 * GIF and absurd sizes, leaves the image empty.
 */
#include "IconFixtures.h"

#include "codecs/icon/clsBMPparser.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

QByteArray rows(std::initializer_list<int> bgra)
{
    QByteArray bytes;
    // Each value is truncated to one byte, so the lists stay within 0..255.
    for (int v : bgra)
        bytes += char(v);
    return bytes;
}

// Image rows from the top, as B, G, R, A bytes.
QByteArray topDownPixels(const clsImageMMX& image)
{
    QByteArray bytes;
    const qint64 rowBytes = qint64(image.Width()) * 4;
    // The buffer is bottom-up, so walking from the last buffer row yields rows from the top.
    for (int y = image.Height() - 1; y >= 0; --y)
        bytes += QByteArray(reinterpret_cast<const char*>(image.bits()) + y * rowBytes, rowBytes);
    return bytes;
}

} // namespace

TEST(BmpParser, ThirtyTwoBitFilesLoadUprightWithTheirAlphaClassified)
{
    struct Case {
        const char* name;
        QByteArray topDown; // 2 x 2
        QByteArray expected;
        int imageType;
        bool alpha;
    };
    // Straight alpha is premultiplied on load: 10, 20, 200 at alpha 100 become 3, 7, 78, and 1, 2,
    // 3 at alpha 4 drop to 0. In the premultiplied case no channel exceeds its alpha and the bytes
    // pass unchanged. An alpha channel that is zero everywhere is filled with 255 and flagged as
    // absent.
    const Case cases[] = {
        {"straight alpha", rows({10, 20, 200, 100, 0, 0, 0, 255, 5, 5, 5, 0, 1, 2, 3, 4}),
         rows({3, 7, 78, 100, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 4}), zw::imgBmpARGB, true},
        {"premultiplied", rows({10, 20, 30, 100, 0, 0, 0, 255, 0, 0, 0, 0, 1, 2, 3, 4}),
         rows({10, 20, 30, 100, 0, 0, 0, 255, 0, 0, 0, 0, 1, 2, 3, 4}), zw::imgBmpPARGB, true},
        {"alpha all zero", rows({10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 0}),
         rows({10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255}), zw::imgBitmap, false},
    };
    // Each case is written both bottom-up and top-down and must load to the same upright rows.
    for (const Case& c : cases)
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
    // Offset 3 skips the leading text, and the length stops the parser before the trailing bytes.
    ASSERT_TRUE(parser.LoadStream(stream, image, 3, file.size()));
    EXPECT_EQ(topDownPixels(image), rows({1, 2, 3, 255}));
}

TEST(BmpParser, BadSizeIsRefusedWithoutTouchingTheImage)
{
    QByteArray zeroWidth = bmp32(1, 1, rows({1, 2, 3, 255}), false);
    // Offsets 18 and 22 are the width and height fields of the info header that follows the
    // 14-byte file header.
    putU32(zeroWidth, 18, 0);
    QByteArray zeroHeight = bmp32(1, 1, rows({1, 2, 3, 255}), false);
    putU32(zeroHeight, 22, 0);
    QByteArray negativeWidth = bmp32(1, 1, rows({1, 2, 3, 255}), false);
    putU32(negativeWidth, 18, -4);
    for (const QByteArray& file : {zeroWidth, zeroHeight, negativeWidth}) {
        clsBMPparser parser;
        clsImageMMX image;
        image.InitializeDIB(3, 3);
        EXPECT_FALSE(parser.LoadStream(file, image, 0, 0));
        // The earlier 3 x 3 image must survive a refused file.
        EXPECT_EQ(image.Width(), 3);
    }
}

namespace {

QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // If the format cannot be written the array stays empty, which the loop below asserts against
    // for the JPEG.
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
        ASSERT_NE(image.bits(), nullptr);
        EXPECT_EQ(image.ImageType(), zw::imgBitmap);
        EXPECT_FALSE(image.Alpha());
        // Every fourth byte from index 3 is an alpha byte, and each must be 255.
        for (qint64 i = 3; i < qint64(image.Width()) * image.Height() * 4; i += 4)
            ASSERT_EQ(image.bits()[i], 255);
    }
    clsBMPparser parser;
    clsImageMMX jpeg;
    ASSERT_TRUE(parser.LoadStream(files[1], jpeg, 0, 0));
    ASSERT_EQ(jpeg.Width(), 6);
    ASSERT_EQ(jpeg.Height(), 4);
    // Buffer row 0 is the bottom row, so byte 5 x 4 is the bottom-right pixel, away from the blue
    // top-left one. JPEG loss is allowed 12 either way.
    const uchar* bottomRight = jpeg.bits() + 5 * 4;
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
    huge[0] = 'B';
    huge[1] = 'M';
    // Fields sit at their standard offsets: data offset at 10, info header size at 14, sides at 18
    // and 22, planes at 26, bit count at 28, compression at 30.
    putU32(huge, 10, 54);
    putU32(huge, 14, 40);
    putU32(huge, 18, 100000);
    putU32(huge, 22, 100000);
    putU16(huge, 26, 1);
    putU16(huge, 28, 8);
    putU32(huge, 30, 1);
    QByteArray enormous = bmp32(1, 1, rows({1, 2, 3, 255}), false);
    // Sides of 2^31 - 1 describe far more pixels than the one-pixel body holds.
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
        EXPECT_EQ(image.bits(), nullptr) << name;
    }
}
