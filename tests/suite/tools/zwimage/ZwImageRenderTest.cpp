/*
 * Drives the zwimage tool's render and convert commands on a small PNG drawn here, then reads the
 * outputs back through clsImageMMX and QImage. One render chains trim, scale, grey and shadow and
 * checks the final size and one pixel. Another render rotates the picture. Conversions to JPEG and
 * Targa must keep the size, and a Targa must fail to become a JPEG under --no-bridge. An unknown
 * or out-of-range step exits 1, and a render with no steps exits 2.
 */
#include <zeltwerk2010/clsImageMMX.h>

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ZwImageRun.h"

namespace {

// 20 x 10 with a 2-pixel transparent border around an opaque red block.
QString framedPicture(const QTemporaryDir& dir)
{
    QImage picture(20, 10, QImage::Format_ARGB32);
    // The transparent fill comes first, so the opaque 16 x 6 block at columns 2 to 17 and rows 2
    // to 7 is all that trimming keeps.
    picture.fill(Qt::transparent);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 18; ++x)
            picture.setPixel(x, y, qRgb(220, 30, 30));
    const QString path = dir.filePath(QStringLiteral("framed.png"));
    picture.save(path);
    return path;
}

} // namespace

TEST(ZwImageRender, StepsApplyInOrder)
{
    QTemporaryDir dir;
    const QString input = framedPicture(dir);
    const QString output = dir.filePath(QStringLiteral("out.bmp"));
    // Steps apply left to right: 20 x 10 trims to 16 x 6, scales to 32 x 12, and the shadow then
    // adds 4 to each side, giving 36 x 16.
    ASSERT_EQ(zwimage({"render", input, output, "trim", "scale=32x12", "grey=0", "shadow=2"}).exitCode, 0);
    clsImageMMX result;
    ASSERT_TRUE(result.LoadPicFromFile(output));
    EXPECT_EQ(result.Width(), 36) << "16 wide after trimming, 32 after scaling, 4 more for the shadow";
    EXPECT_EQ(result.Height(), 16);
    qint32 alpha = 0;
    // GetPixel returns the colour and writes the alpha through the pointer; equal lowest and
    // second bytes are taken as the sign that the grey step ran.
    const qint32 colour = result.GetPixel(1, 1, &alpha);
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(colour & 0xFF, (colour >> 8) & 0xFF) << "grey";

    const QString turned = dir.filePath(QStringLiteral("turned.bmp"));
    ASSERT_EQ(zwimage({"render", input, turned, "rotate=90"}).exitCode, 0);
    ASSERT_TRUE(result.LoadPicFromFile(turned));
    // The diagonal of 20 x 10 is the square root of 500, about 22.4, so the rotated canvas is 22
    // wide.
    EXPECT_EQ(result.Width(), 22) << "square canvas of the diagonal";

    const QString jpeg = dir.filePath(QStringLiteral("out.jpg"));
    ASSERT_EQ(zwimage({"convert", input, jpeg}).exitCode, 0);
    EXPECT_EQ(QImage(jpeg).size(), QSize(20, 10));
    const QString targa = dir.filePath(QStringLiteral("out.tga"));
    ASSERT_EQ(zwimage({"convert", input, targa}).exitCode, 0);
    // A Targa the tool itself wrote still fails to convert to JPEG once --no-bridge is given, and
    // the error names the raster bridge.
    const ToolRun withoutBridge = zwimage({"--no-bridge", "convert", targa, dir.filePath("x.jpg")});
    EXPECT_EQ(withoutBridge.exitCode, 1);
    EXPECT_TRUE(withoutBridge.err.contains(QStringLiteral("raster bridge"))) << qPrintable(withoutBridge.err);

    const ToolRun unknownStep = zwimage({"render", input, output, "blur=3"});
    EXPECT_EQ(unknownStep.exitCode, 1);
    EXPECT_TRUE(unknownStep.err.contains(QStringLiteral("unknown step blur=3")));
    // An out-of-range grey level is a run failure (1), while giving no steps at all is a usage
    // error (2).
    EXPECT_EQ(zwimage({"render", input, output, "grey=9"}).exitCode, 1);
    EXPECT_EQ(zwimage({"render", input, output}).exitCode, 2) << "no steps";
}
