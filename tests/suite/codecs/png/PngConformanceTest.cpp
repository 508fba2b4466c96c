/*
 * Runs the decoder over the PNG suite corpus folders and compares its output with the reference
 * decoder from the support code. Valid files are decoded both with and without zlib. Each must
 * match the reference in width, height, image type and premultiplied pixels. Corrupt files must
 * leave the image without pixels, except that without zlib the two files whose only damage is a
 * bad CRC still decode.
 */
#include "PngTestSupport.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pngtest;

namespace {

// One parameter set: the corpus subfolder under pngsuite, and whether zlib is enabled while
// decoding.
struct Mode {
    const char* folder;
    bool withZlib;
};

class PngSuiteValid : public ::testing::TestWithParam<Mode> {};

TEST_P(PngSuiteValid, DecodesLikeTheReference)
{
    // An empty or missing folder fails this assertion, so an absent corpus cannot pass silently.
    const QStringList files = corpusFiles(QString::fromLatin1(GetParam().folder));
    ASSERT_FALSE(files.isEmpty());
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = readFile(path);
        const Reference ref = referenceDecode(bytes);
        ASSERT_FALSE(ref.pixels.empty());
        clsImageMMX image;
        ASSERT_TRUE(decodeStream(bytes, image, GetParam().withZlib));
        ASSERT_EQ(image.Width(), ref.width);
        ASSERT_EQ(image.Height(), ref.height);
        EXPECT_EQ(image.ImageType(), zw::imgPNG);
        EXPECT_EQ(pixelsOf(image), ref.pixels);
    }
}

// Each folder runs twice, once through zlib and once with zlib disabled.
INSTANTIATE_TEST_SUITE_P(Folders, PngSuiteValid,
                         ::testing::Values(Mode{"primary", true}, Mode{"primary", false}, Mode{"16bit", true},
                                           Mode{"16bit", false}, Mode{"unused", true}, Mode{"unused", false}));

TEST(PngSuiteCorrupt, FailsCleanlyWithoutPixels)
{
    for (const QString& path : corpusFiles(QStringLiteral("corrupt"))) {
        SCOPED_TRACE(path.toStdString());
        clsImageMMX image;
        // The return value is ignored because it only reports that the stream was recognised as
        // PNG. The real checks are the null pixel buffer and the zero width.
        decodeStream(readFile(path), image, true);
        EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
        EXPECT_EQ(image.Width(), 0);
    }
}

// Without zlib no CRC is checked, so only damage to a CRC goes unnoticed.
TEST(PngSuiteCorrupt, WithoutZlibOnlyCrcDamageDecodes)
{
    for (const QString& path : corpusFiles(QStringLiteral("corrupt"))) {
        SCOPED_TRACE(path.toStdString());
        clsImageMMX image;
        decodeStream(readFile(path), image, false);
        const QString name = QFileInfo(path).fileName();
        const bool crcOnlyDamage = name == QLatin1String("xcsn0g01.png") || name == QLatin1String("xhdn0g08.png");
        EXPECT_EQ(clsImageMMXPrivate::get(image).bits != nullptr, crcOnlyDamage);
    }
}

} // namespace
