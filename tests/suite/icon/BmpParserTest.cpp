#include "IconFixtures.h"

#include "codecs/icon/clsBMPparser.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

QByteArray rows(std::initializer_list<int> bgra)
{
    QByteArray bytes;
    for (int v : bgra)
        bytes += char(v);
    return bytes;
}

// Image rows from the top, as B, G, R, A bytes.
QByteArray topDownPixels(const clsImageMMX& image)
{
    QByteArray bytes;
    const qint64 rowBytes = qint64(image.Width()) * 4;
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
    const Case cases[] = {
        {"straight alpha", rows({10, 20, 200, 100, 0, 0, 0, 255, 5, 5, 5, 0, 1, 2, 3, 4}),
         rows({3, 7, 78, 100, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 4}), zw::imgBmpARGB, true},
        {"premultiplied", rows({10, 20, 30, 100, 0, 0, 0, 255, 0, 0, 0, 0, 1, 2, 3, 4}),
         rows({10, 20, 30, 100, 0, 0, 0, 255, 0, 0, 0, 0, 1, 2, 3, 4}), zw::imgBmpPARGB, true},
        {"alpha all zero", rows({10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 0}),
         rows({10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255}), zw::imgBitmap, false},
    };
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
    ASSERT_TRUE(parser.LoadStream(stream, image, 3, file.size()));
    EXPECT_EQ(topDownPixels(image), rows({1, 2, 3, 255}));
}

TEST(BmpParser, BadSizeIsRefusedWithoutTouchingTheImage)
{
    QByteArray zeroWidth = bmp32(1, 1, rows({1, 2, 3, 255}), false);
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
        EXPECT_EQ(image.Width(), 3);
    }
}
