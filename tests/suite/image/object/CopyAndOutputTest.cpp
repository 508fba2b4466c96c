/*
 * Exercises the two ways clsImageMMX gets pixels out. OutputStream serialises the image as a BMP
 * file image, while CopyImageTo and SwapDIBs move pixels and state into another object. Fixtures
 * from ImageFixtures.h build known gradients, and clsImageMMXPrivate::get exposes the raw 32-bit
 * buffer so results can be compared byte for byte. Scaling is tested both with the library's own
 * scaler under BridgeOff and through the raster bridge, which its test enables explicitly.
 */
#include "ImageFixtures.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/Environment.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Reads a little-endian 32-bit header field at a byte offset, the way BMP headers store them.
quint32 le32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Same for 16-bit fields such as planes and bits per pixel.
quint16 le16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

} // namespace

TEST(OutputStream, OpaqueImageIs24BitWithAlignedRows)
{
    clsImageMMX image;
    fillGradient(image, 3, 2);
    const QByteArray bmp = image.OutputStream();
    // 3 pixels at 3 bytes is 9, padded to 12 per row; times 2 rows that is 24 bytes after the
    // 54-byte header, 78 in all.
    ASSERT_EQ(bmp.size(), 78);
    EXPECT_EQ(bmp.left(2), "BM");
    // Header fields by offset: file size at 2, pixel-data offset at 10, info-header size at 14,
    // width and height at 18 and 22, planes at 26, bits per pixel at 28 and image size at 34; the
    // positive height means rows are stored bottom-up.
    EXPECT_EQ(le32(bmp, 2), 78u);
    EXPECT_EQ(le32(bmp, 10), 54u);
    EXPECT_EQ(le32(bmp, 14), 40u);
    EXPECT_EQ(le32(bmp, 18), 3u);
    EXPECT_EQ(le32(bmp, 22), 2u);
    EXPECT_EQ(le16(bmp, 26), 1);
    EXPECT_EQ(le16(bmp, 28), 24);
    EXPECT_EQ(le32(bmp, 34), 24u);
    // First stored row is the bottom image row (y = 1): pixel (0, 1) then (1, 1).
    EXPECT_EQ(bmp.mid(54, 6), QByteArray("\x00\x01\x01\x01\x01\x0b", 6));
}

// Every row of every width: B, G, R of each pixel, bottom row first, then
// zeros up to a whole number of 4-byte words.
TEST(OutputStream, OpaqueRowsArePackedBgrWithZeroPadding)
{
    constexpr int Height = 3, HeaderSize = 54;
    for (int width = 1; width <= 6; ++width) {
        clsImageMMX image;
        fillGradient(image, width, Height);
        // Rounds 3 bytes per pixel up to whole 4-byte words: width 5 gives 15 bytes, and (15 + 3)
        // / 4 * 4 = 16.
        const int rowBytes = (width * 3 + 3) / 4 * 4;
        QByteArray expected;
        for (int y = Height - 1; y >= 0; --y) {
            QByteArray row(rowBytes, '\0');
            for (int x = 0; x < width; ++x) {
                // GetPixel returns red in the low byte, so blue is taken from bits 16 to 23 and
                // written first.
                const qint32 rgb = image.GetPixel(x, y);
                row[x * 3] = char((rgb >> 16) & 0xFF);
                row[x * 3 + 1] = char((rgb >> 8) & 0xFF);
                row[x * 3 + 2] = char(rgb & 0xFF);
            }
            expected += row;
        }
        // Comparing everything after the 54-byte header also checks that no bytes trail the last
        // row.
        EXPECT_EQ(image.OutputStream().mid(HeaderSize), expected) << "width " << width;
    }
}

TEST(OutputStream, AlphaImageIsTheBufferAndCanBeWritten)
{
    clsImageMMX image;
    // A freshly initialised buffer has Alpha set, so OutputStream writes 32 bits per pixel instead
    // of the packed 24-bit form.
    ASSERT_TRUE(image.InitializeDIB(2, 1));
    image.SetPixel(1, 0, 0xFF, 128);
    QTemporaryDir dir;
    const QString name = dir.filePath("out.bmp");
    const QByteArray bmp = image.OutputStream(name);
    // 2 pixels at 4 bytes need no padding, so the pixel data is the 8-byte buffer as it is.
    ASSERT_EQ(bmp.size(), 54 + 8);
    EXPECT_EQ(le16(bmp, 28), 32);
    EXPECT_EQ(std::memcmp(bmp.constData() + 54, clsImageMMXPrivate::get(image).bits, 8), 0);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Given a file name, OutputStream also writes the same bytes to that file.
    EXPECT_EQ(file.readAll(), bmp);

    clsImageMMX empty;
    // An image without a buffer yields an empty array.
    EXPECT_TRUE(empty.OutputStream().isEmpty());
}

TEST(CopyImageTo, EqualSizeCopiesBytesStateAndOptionallyTheCache)
{
    clsImageMMX source;
    fillGradient(source, 3, 2);
    clsImageMMXPrivate::get(source).SetImageType(zw::imgPNG);
    clsImageMMXPrivate::get(source).SetOriginalFormat("original");
    source.setGdiToken(42);

    clsImageMMX target;
    ASSERT_TRUE(target.InitializeDIB(3, 2));
    // The sizes match, so the copy is a straight byte copy, and the call returns the target it was
    // given.
    EXPECT_EQ(source.CopyImageTo(&target), &target);
    EXPECT_EQ(std::memcmp(clsImageMMXPrivate::get(target).bits, clsImageMMXPrivate::get(source).bits, 24), 0);
    EXPECT_FALSE(target.Alpha());
    EXPECT_EQ(target.ImageType(), zw::imgPNG);
    EXPECT_EQ(target.gdiToken(), 42);
    // Without the fourth argument, the cached original-format bytes are not passed on.
    EXPECT_FALSE(target.HaveCache());

    // Passing true as the fourth argument also copies the cache, so the target's DataStream
    // returns the source's original bytes.
    source.CopyImageTo(&target, 0, 0, true);
    EXPECT_EQ(target.DataStream(), "original");

    // A null target makes CopyImageTo create a new object, which the caller then owns.
    const std::unique_ptr<clsImageMMX> created(source.CopyImageTo(nullptr));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Width(), 3);
    EXPECT_EQ(created->gdiToken(), 42);
    EXPECT_EQ(std::memcmp(clsImageMMXPrivate::get(*created).bits, clsImageMMXPrivate::get(source).bits, 24), 0);

    clsImageMMX empty;
    // A source with no buffer returns null.
    EXPECT_EQ(empty.CopyImageTo(&target), nullptr);
    EXPECT_EQ(target.Width(), 3) << "an empty source leaves the target alone";
}

TEST(CopyImageTo, ScaledAndMirroredCopies)
{
    const BridgeOff bridgeOff;
    clsImageMMX source;
    fillGradient(source, 2, 2);
    clsImageMMX target;

    source.CopyImageTo(&target, 4, 6);
    ASSERT_EQ(target.Width(), 4);
    ASSERT_EQ(target.Height(), 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(pixelBytes(target, x, y), pixelBytes(source, x / 2, y / 3)) << x << "," << y;

    // Rows are sampled from the bottom, as they are stored.
    source.CopyImageTo(&target, 1, 1);
    // Shrunk to 1 x 1, the single sample is the source's bottom-left pixel (0, 1).
    EXPECT_EQ(pixelBytes(target, 0, 0), pixelBytes(source, 0, 1));

    // A negative width mirrors left to right: target (0, 0) takes source (1, 0).
    source.CopyImageTo(&target, -2, 2);
    EXPECT_EQ(pixelBytes(target, 0, 0), pixelBytes(source, 1, 0));
    EXPECT_EQ(pixelBytes(target, 1, 1), pixelBytes(source, 0, 1));
    // A negative height flips top to bottom: target (0, 0) takes source (0, 1).
    source.CopyImageTo(&target, 2, -2);
    EXPECT_EQ(pixelBytes(target, 0, 0), pixelBytes(source, 0, 1));
}

TEST(CopyImageTo, BilinearBlendsNeighbours)
{
    const BridgeOff bridgeOff;
    clsImageMMX source;
    ASSERT_TRUE(source.InitializeDIB(2, 1));
    putPixel(source, 0, 0, {0, 0, 0, 255});
    putPixel(source, 1, 0, {200, 100, 0, 255});
    // With the bridge off, this switch selects bilinear sampling in the library's own scaler.
    source.setHighQualityInterpolation(true);
    clsImageMMX target;
    source.CopyImageTo(&target, 4, 1);
    EXPECT_EQ(pixelBytes(target, 0, 0), (std::array<uchar, 4>{0, 0, 0, 255}));
    // Doubling 2 pixels to 4 puts target pixel 1 halfway between the sources, 200 / 2 = 100 and
    // 100 / 2 = 50, while the ends keep the source colours exactly.
    EXPECT_EQ(pixelBytes(target, 1, 0), (std::array<uchar, 4>{100, 50, 0, 255}));
    EXPECT_EQ(pixelBytes(target, 3, 0), (std::array<uchar, 4>{200, 100, 0, 255}));
}

// With the raster bridge the copy is drawn smoothly, whatever
// HighQualityInterpolation says, and mirrored by the bridge.
TEST(CopyImageTo, ScaledCopyGoesThroughTheBridge)
{
    // Makes sure the bridge is enabled, so the scaled copies below go through it.
    zw::setBridgeDisabled(false);
    clsImageMMX source;
    ASSERT_TRUE(source.isGDIplusEnabled());
    ASSERT_TRUE(source.InitializeDIB(2, 1));
    putPixel(source, 0, 0, {0, 0, 0, 255});
    putPixel(source, 1, 0, {200, 200, 200, 255});
    source.setHighQualityInterpolation(false);

    clsImageMMX target;
    source.CopyImageTo(&target, 8, 1);
    ASSERT_EQ(target.Width(), 8);
    bool between = false;
    for (int x = 0; x < 8; ++x) {
        const uchar blue = pixelBytes(target, x, 0)[0];
        between = between || (blue > 0 && blue < 200);
    }
    // A blue value strictly between 0 and 200 can only come from blending.
    EXPECT_TRUE(between) << "nearest-neighbour copies hold only the two source colours";
    EXPECT_LT(pixelBytes(target, 0, 0)[0], pixelBytes(target, 7, 0)[0]);

    source.CopyImageTo(&target, -8, 1);
    // Mirroring reverses the ramp, so the left end is now the brighter one.
    EXPECT_GT(pixelBytes(target, 0, 0)[0], pixelBytes(target, 7, 0)[0]) << "mirrored";
}

TEST(SwapDIBs, ExchangesBuffersAndCachesOnly)
{
    clsImageMMX a;
    fillGradient(a, 3, 2);
    clsImageMMXPrivate::get(a).SetOriginalFormat("a");
    a.setTag(1);
    clsImageMMX b;
    ASSERT_TRUE(b.InitializeDIB(5, 1));
    b.setTag(2);
    const qint64 aBits = a.BitsPointer();

    // Buffers, sizes, Alpha flags and cached bytes change places, while each object keeps its own
    // tag.
    a.SwapDIBs(&b);
    EXPECT_EQ(b.BitsPointer(), aBits);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_FALSE(b.Alpha());
    EXPECT_EQ(b.DataStream(), "a");
    EXPECT_EQ(a.Width(), 5);
    EXPECT_TRUE(a.Alpha());
    EXPECT_FALSE(a.HaveCache());
    EXPECT_EQ(a.Tag().toInt(), 1);
    // A null partner leaves the object unchanged.
    a.SwapDIBs(nullptr);
    EXPECT_EQ(a.Width(), 5);
}
