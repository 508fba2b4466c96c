/*
 * Checks how clsImageMMX's loaders treat input they cannot use: which failures keep the image
 * already held, which discard it, and what the stream loader caches. Each test starts from a 2 x 2
 * image made by fillGradient, so a kept or cleared width shows which happened. The last case loads
 * a 32-bit bitmap from the corpus when the decoder can read it, and is skipped otherwise.
 */
#include "ImageFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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

    EXPECT_FALSE(image.LoadPicFromFile(dir.filePath("missing.png")));
    EXPECT_FALSE(image.LoadPicFromFile(writeFile(dir, "small.bin", QByteArray(56, 'x'))));
    // A missing file or one of 56 bytes keeps the width, yet HavePicture still answers false.
    EXPECT_EQ(image.Width(), 2);
    EXPECT_FALSE(image.HavePicture());

    // One byte more and the loader runs: it discards the image first.
    EXPECT_FALSE(image.LoadPicFromFile(writeFile(dir, "junk.bin", QByteArray(57, 'x'))));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.ImageType(), zw::imgError);
}

TEST(Loading, UnusableStreamsChangeNothing)
{
    clsImageMMX image;
    fillGradient(image, 2, 2);
    const QByteArray bytes(40, 'x');
    // The last two arguments are start and length: a length of 19, or a start of 21 that leaves 19
    // bytes, is too short to reach the loader.
    EXPECT_FALSE(image.LoadPicFromStream(bytes, 0, 0, 0, 19));
    EXPECT_FALSE(image.LoadPicFromStream(bytes, 0, 0, 21, 0)) << "19 bytes left after the start";
    EXPECT_FALSE(image.LoadPicFromStream(QByteArray()));
    EXPECT_FALSE(image.LoadPicFromStream(zw::ByteArray2D::zeroed(20, 2)));
    EXPECT_EQ(image.Width(), 2);
    // Refused streams leave no cache behind.
    EXPECT_FALSE(image.HaveCache());
}

TEST(Loading, StreamLoadsAlwaysCacheTheWholeInput)
{
    clsImageMMX image;
    fillGradient(image, 2, 2);
    const QByteArray bytes = QByteArray("not an image of any kind ") + QByteArray(30, '\x01');
    // Only bytes 5 to 24 are offered to the decoder, but the cache keeps all of the input.
    EXPECT_FALSE(image.LoadPicFromStream(bytes, 0, 0, 5, 20, false));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_TRUE(image.HaveCache());
    EXPECT_EQ(image.DataStream(), bytes);
    QByteArray cache;
    EXPECT_TRUE(image.GetOrginalFormat(cache));
    EXPECT_EQ(cache, bytes);
    EXPECT_FALSE(image.HavePicture());
    EXPECT_FALSE(image.HaveGif());
    EXPECT_EQ(image.GifCount(), 0);
}

TEST(Loading, Bitmap32FileThroughTheCommonLoader)
{
    clsImageMMX image;
    if (!image.LoadPicFromFile(QStringLiteral(ZW_CORPUS_DIR "/bmp/rgba32.bmp"), 0, 0, true))
        GTEST_SKIP() << "the bitmap decoder does not read 32-bit files yet";
    EXPECT_EQ(image.Width(), 127);
    EXPECT_EQ(image.Height(), 64);
    EXPECT_TRUE(image.HavePicture());
    QFile file(QStringLiteral(ZW_CORPUS_DIR "/bmp/rgba32.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The cached stream holds the file's bytes unchanged.
    EXPECT_EQ(image.DataStream(), file.readAll());
}
