/*
 * Exercises the loaders of clsImageMMX: from a file, from a byte stream with a start and length,
 * and back from the cached original bytes. Most tests prefill the image with fillGradient, so a
 * refused load that keeps the image can be told apart from a load that discards it. Each test then
 * checks width, type, cache and GIF state after the call. Tests on corpus files first set
 * BridgeOff, and the ICO test also reads the list of icon sizes held in the cached file.
 */
#include "ImageFixtures.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsGIF.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the bytes under the temporary directory and returns the path, so the call can sit inline
// as a loader argument; the QFile closes when it leaves scope, so the data is on disk before the
// loader opens it.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

TEST(Loading, FilesOf56BytesOrLessKeepThePreviousImage)
{
    QTemporaryDir dir;
    clsImageMMX image;
    fillGradient(image, 2, 2);

    // A missing file and a 56-byte file are both refused before the image is touched, so the 2 x 2
    // gradient stays.
    EXPECT_FALSE(image.LoadPicFromFile(dir.filePath("missing.png")));
    EXPECT_FALSE(image.LoadPicFromFile(writeFile(dir, "small.bin", QByteArray(56, 'x'))));
    EXPECT_EQ(image.Width(), 2);
    // fillGradient fills pixels directly, so there is no picture even with a width of 2.
    EXPECT_FALSE(image.HavePicture());

    // One byte more and the loader runs: it discards the image first.
    EXPECT_FALSE(image.LoadPicFromFile(writeFile(dir, "junk.bin", QByteArray(57, 'x'))));
    // The 57-byte attempt fails after the discard, leaving width 0 and the error type.
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.ImageType(), zw::imgError);
}

TEST(Loading, UnusableStreamsChangeNothing)
{
    clsImageMMX image;
    fillGradient(image, 2, 2);
    const QByteArray bytes(40, 'x');
    // Short ranges, an empty array and a zeroed one are all refused before the image changes, so
    // the width stays 2 and nothing is cached.
    EXPECT_FALSE(image.LoadPicFromStream(bytes, 0, 0, 0, 19));
    EXPECT_FALSE(image.LoadPicFromStream(bytes, 0, 0, 21, 0)) << "19 bytes left after the start";
    EXPECT_FALSE(image.LoadPicFromStream(QByteArray()));
    EXPECT_FALSE(image.LoadPicFromStream(zw::ByteArray2D::zeroed(20, 2)));
    EXPECT_EQ(image.Width(), 2);
    EXPECT_FALSE(image.HaveCache());
}

TEST(Loading, StreamLoadsAlwaysCacheTheWholeInput)
{
    clsImageMMX image;
    fillGradient(image, 2, 2);
    // 25 bytes of text and 30 bytes of 0x01, 55 in all; the load reads only 20 of them from offset
    // 5.
    const QByteArray bytes = QByteArray("not an image of any kind ") + QByteArray(30, '\x01');
    EXPECT_FALSE(image.LoadPicFromStream(bytes, 0, 0, 5, 20, false));
    EXPECT_EQ(image.Width(), 0);
    // Decoding fails and drops the image, yet the cache holds all 55 bytes, not just the range.
    EXPECT_TRUE(image.HaveCache());
    EXPECT_EQ(image.DataStream(), bytes);
    QByteArray cache;
    // GetOrginalFormat copies out the same cached bytes.
    EXPECT_TRUE(image.GetOrginalFormat(cache));
    EXPECT_EQ(cache, bytes);
    EXPECT_FALSE(image.HavePicture());
    EXPECT_FALSE(image.HaveGif());
    EXPECT_EQ(image.GifCount(), 0);
}

TEST(Loading, Bitmap32FileThroughTheCommonLoader)
{
    const BridgeOff bridgeOff;
    clsImageMMX image;
    // The last argument true asks for the file's bytes to be cached, which the comparison with the
    // file at the end checks.
    ASSERT_TRUE(image.LoadPicFromFile(QStringLiteral(ZW_CORPUS_DIR "/bmp/rgb32.bmp"), 0, 0, true));
    EXPECT_EQ(image.Width(), 127);
    EXPECT_EQ(image.Height(), 64);
    EXPECT_TRUE(image.HavePicture());
    EXPECT_FALSE(image.Alpha()) << "alpha bytes all zero";
    QFile file(QStringLiteral(ZW_CORPUS_DIR "/bmp/rgb32.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.DataStream(), file.readAll());
}

TEST(Loading, PngFromFileAndStreamAndTheCache)
{
    const BridgeOff bridgeOff;
    const QString path = QStringLiteral(ZW_CORPUS_DIR "/pngsuite/primary/basn6a08.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    clsImageMMX fromFile;
    ASSERT_TRUE(fromFile.LoadPicFromFile(path));
    EXPECT_EQ(fromFile.ImageType(), zw::imgPNG);
    EXPECT_FALSE(fromFile.HaveCache()) << "files are cached only when asked";
    // Loading again with the cache flag set keeps the file's exact bytes.
    ASSERT_TRUE(fromFile.LoadPicFromFile(path, 0, 0, true));
    EXPECT_EQ(fromFile.DataStream(), bytes);

    // A stream is cached whole, whatever SaveFormat says, and decodes alike.
    const QByteArray padded = QByteArray(7, 'p') + bytes;
    clsImageMMX fromStream;
    // The start offset skips the 7 padding bytes for decoding, but they stay in the cache.
    ASSERT_TRUE(fromStream.LoadPicFromStream(padded, 0, 0, 7));
    EXPECT_EQ(fromStream.DataStream(), padded);
    zw::ByteArray2D a, b;
    fromFile.GetDIBbits(a);
    fromStream.GetDIBbits(b);
    // Both routes give the same pixel buffer.
    EXPECT_EQ(a.bytes, b.bytes);

    // Reloading from the cache gives the image back.
    ASSERT_TRUE(fromFile.LoadPicFromOrignalFormat());
    fromFile.GetDIBbits(b);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(fromFile.DataStream(), bytes);
    QList<QList<qint32>> sizes;
    EXPECT_EQ(fromFile.SourceIconSizes(sizes), 0) << "a PNG lists no icon sizes";
}

TEST(Loading, AnimatedGifWithoutTheBridgeGivesFramesButNoPixels)
{
    const BridgeOff bridgeOff;
    QFile file(QStringLiteral(ZW_CORPUS_DIR "/gif/animation-multi-image.gif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    clsImageMMX image;
    // Fails because no pixels are decoded, yet the frames are still counted.
    EXPECT_FALSE(image.LoadPicFromStream(file.readAll()));
    // Every image descriptor is a frame: the file holds seven.
    EXPECT_EQ(image.GifCount(), 7);
    EXPECT_TRUE(image.HaveGif());
    // The current frame index reads 1 after the load.
    EXPECT_EQ(clsImageMMXPrivate::get(image).currentGifFrame, 1);
    EXPECT_EQ(image.CurrentGif()->FramesCount(), 7);
    EXPECT_EQ(image.Width(), 0);
}

TEST(Loading, SourceIconSizesListsEveryIconOfTheCachedFile)
{
    const BridgeOff bridgeOff;
    const QString path = QStringLiteral(ZW_CORPUS_DIR "/ico/multiple_entries_with_different_bit_depth.ico");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    clsImageMMX image;
    // Requests 16 x 16 from the stream, and the decoded width confirms that entry was taken.
    ASSERT_TRUE(image.LoadPicFromStream(file.readAll(), 16, 16, 0, 0, false, 32));
    ASSERT_EQ(image.Width(), 16);

    QList<QList<qint32>> sizes;
    ASSERT_EQ(image.SourceIconSizes(sizes), 9);
    // Each entry is width, height, bit depth and a fourth value that is 16 for the 4-bit entries,
    // 256 for the 8-bit ones and -1 for the 32-bit ones, in the order listed.
    const QList<QList<qint32>> expected = {{32, 32, 4, 16},  {16, 16, 4, 16},  {48, 48, 8, 256},
                                           {32, 32, 8, 256}, {16, 16, 8, 256}, {48, 48, 32, -1},
                                           {32, 32, 32, -1}, {24, 24, 32, -1}, {16, 16, 32, -1}};
    EXPECT_EQ(sizes, expected);

    // Another size of the same file, decoded again from the cache.
    ASSERT_TRUE(image.LoadPicFromOrignalFormat(48, 48));
    EXPECT_EQ(image.Width(), 48);

    // Without a cache the image itself is the one entry.
    clsImageMMX uncached;
    // A file load without the cache flag keeps only the decoded 24 x 24 image.
    ASSERT_TRUE(uncached.LoadPicFromFile(path, 24, 24));
    EXPECT_EQ(uncached.SourceIconSizes(sizes), 1);
    EXPECT_EQ(sizes, (QList<QList<qint32>>{{24, 24, 32, -1}}));
}
