/*
 * Tests the drawing and loading bridge. It counts live tokens as bridges, images and callers start
 * and end them. It draws into a device context with mirroring, opacity, a grey matrix and
 * lightening, loads formats the own decoders skip, and renders turned about the destination
 * centre. The helpers build a blue, green, red strip and encode PNG in memory.
 */
#include "../../../support/ImagePixels.h"
#include "image/bridge/clsGDIPlus.h"
#include "image/object/clsImageMMXPrivate.h"
#include "platform/gdi/Gdi.h"

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <array>

namespace {

// A 3 x 1 opaque image: blue, green, red from the left.
void primaries(clsImageMMX& image)
{
    image.InitializeDIB(3, 1);
    const std::array<uchar, 4> colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int x = 0; x < 3; ++x)
        std::copy_n(colours[x].begin(), 4, pixelAt(image, x, 0));
    image.setAlpha(false);
}

QByteArray png(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    return bytes;
}

} // namespace

TEST(Bridge, TokensAreCountedAndPureTestsLeaveNone)
{
    const int before = clsGDIPlus::liveTokens();
    {
        clsGDIPlus bridge;
        qint32 token = 0;
        // Asked with false, the check succeeds without starting a token: token stays 0 and the
        // count does not move.
        EXPECT_TRUE(bridge.isGDIplusOk(token, false));
        EXPECT_EQ(token, 0);
        EXPECT_EQ(clsGDIPlus::liveTokens(), before);

        clsImageMMX image;
        QByteArray bytes;
        primaries(image);
        // Token 0 makes the bridge start its own token and keep it for later calls.
        EXPECT_TRUE(bridge.SaveToPNG(QString(), bytes, image, 0));
        EXPECT_EQ(clsGDIPlus::liveTokens(), before + 1) << "own token kept by the bridge";
        EXPECT_TRUE(bridge.SaveToPNG(QString(), bytes, image, 77));
        EXPECT_EQ(clsGDIPlus::liveTokens(), before + 1) << "a caller token starts nothing";
    }
    // The bridge's own token ends with the bridge.
    EXPECT_EQ(clsGDIPlus::liveTokens(), before) << "destroyed with its bridge";

    clsImageMMX image;
    const qint32 token = image.CreateGDIplusToken();
    EXPECT_NE(token, 0);
    EXPECT_EQ(clsGDIPlus::liveTokens(), before + 1);
    // The test expects false here while the count still falls back to before.
    EXPECT_FALSE(image.DestroyGDIplusToken(token));
    EXPECT_EQ(clsGDIPlus::liveTokens(), before);

    // The switch is global, so it is turned off right after the failing check.
    zw::setBridgeDisabled(true);
    clsGDIPlus off;
    qint32 none = 0;
    EXPECT_FALSE(off.isGDIplusOk(none, true));
    zw::setBridgeDisabled(false);
}

TEST(Bridge, DrawingMirrorsThroughOrientationAndOpacityZeroDrawsNothing)
{
    clsImageMMX image;
    primaries(image);
    clsImageMMX host;
    host.InitializeDIB(3, 1);
    const qintptr dc = host.LoadDIBinDC(true);
    clsGDIPlus bridge;
    EXPECT_TRUE(bridge.DrawWithGdiPlus(image, dc, 0, 0, 0, 0, 3, 1, 0, 0, 3, 1, false, -1, 0, 0));
    // The fourth argument, 0 here and 100 below, is the opacity; at 0 the host pixel stays all
    // zero.
    EXPECT_EQ(pixelBytes(host, 0, 0), (std::array<uchar, 4>{0, 0, 0, 0}));

    // Width -3 mirrors the strip, so red lands in column 0 and both axes are reported flipped; the
    // plain draw reports only the vertical axis.
    ASSERT_TRUE(bridge.DrawWithGdiPlus(image, dc, 0, 100, 0, 0, -3, 1, 0, 0, 3, 1, false, -1, 0, 0));
    EXPECT_EQ(bridge.orientation(), clsGDIPlus::OrientBoth);
    EXPECT_EQ(pixelBytes(host, 0, 0), (std::array<uchar, 4>{0, 0, 255, 255})) << "red first: mirrored";
    ASSERT_TRUE(bridge.DrawWithGdiPlus(image, dc, 0, 100, 0, 0, 3, 1, 0, 0, 3, 1, false, -1, 0, 0));
    EXPECT_EQ(bridge.orientation(), clsGDIPlus::OrientVertical);
    EXPECT_EQ(pixelBytes(host, 0, 0), (std::array<uchar, 4>{255, 0, 0, 255}));
    host.LoadDIBinDC(false);
}

TEST(Bridge, ColourMatrixGreyLightAndOpacity)
{
    clsImageMMX image;
    image.InitializeDIB(1, 1);
    std::copy_n(std::array<uchar, 4>{10, 200, 100, 255}.begin(), 4, pixelAt(image, 0, 0));
    clsImageMMX host;
    host.InitializeDIB(1, 1);
    const qintptr dc = host.LoadDIBinDC(true);
    clsGDIPlus bridge;
    ASSERT_TRUE(bridge.DrawWithGdiPlus(image, dc, 0, 100, 0, 0, 1, 1, 0, 0, 1, 1, false, 0, 0, 0));
    // This agrees with 0.299 x 100 + 0.587 x 200 + 0.114 x 10 = 148.44, written as 148 in all
    // three channels.
    EXPECT_EQ(pixelBytes(host, 0, 0), (std::array<uchar, 4>{148, 148, 148, 255}));
    // The host is cleared between draws so each check sees only the new result.
    std::fill_n(clsImageMMXPrivate::get(host).bits, 4, 0);
    ASSERT_TRUE(bridge.DrawWithGdiPlus(image, dc, 0, 100, 0, 0, 1, 1, 0, 0, 1, 1, false, -1, 0, 20));
    // 0.2 x 255 = 51 added to each channel turns 10, 200, 100 into 61, 251, 151.
    EXPECT_EQ(pixelBytes(host, 0, 0), (std::array<uchar, 4>{61, 251, 151, 255})) << "+ 0.2 * 255 each";
    std::fill_n(clsImageMMXPrivate::get(host).bits, 4, 0);
    ASSERT_TRUE(bridge.DrawWithGdiPlus(image, dc, 0, 50, 0, 0, 1, 1, 0, 0, 1, 1, false, -1, 0, 0));
    EXPECT_EQ(pixelBytes(host, 0, 0)[3], 128) << "alpha * 0.5, rounded";
    host.LoadDIBinDC(false);
}

TEST(Bridge, LoadsWhatOwnDecodersDoNotRead)
{
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(qRgb(1, 2, 3));
    clsImageMMX image;
    clsGDIPlus bridge;
    ASSERT_TRUE(bridge.LoadWithGdiPlus(QString(), png(one), image, 0));
    EXPECT_FALSE(image.Alpha());
    EXPECT_EQ(image.ImageType(), zw::imgPNG);
    // An opaque PNG loads without alpha and is typed imgPNG; RGB 1, 2, 3 is stored as B, G, R 3,
    // 2, 1.
    EXPECT_EQ(pixelBytes(image, 0, 0), (std::array<uchar, 4>{3, 2, 1, 255}));

    // A TIFF reaches the bridge through the common loader: none of the own
    // decoders nor the picture loader reads it.
    QByteArray tiff;
    {
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(qRgb(200, 10, 10));
        ASSERT_TRUE(picture.save(&buffer, "tiff"));
    }
    clsImageMMX loaded;
    ASSERT_TRUE(loaded.LoadPicFromStream(tiff));
    EXPECT_EQ(loaded.Width(), 8);
    // The TIFF loaded through the common loader is reported as imgPNG too.
    EXPECT_EQ(loaded.ImageType(), zw::imgPNG);
    EXPECT_FALSE(bridge.LoadWithGdiPlus(QString(), QByteArray("not an image at all"), image, 0));
    // A failed load leaves the image without a buffer.
    EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
}

TEST(Bridge, RenderTurnsAboutTheDestinationCentre)
{
    clsImageMMX image;
    image.InitializeDIB(4, 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            std::copy_n(std::array<uchar, 4>{0, 0, 255, 255}.begin(), 4, pixelAt(image, x, y));
    image.setAlpha(false);
    // With high-quality interpolation off, the test can demand exactly 0 or 255 alpha at every
    // host pixel.
    image.setHighQualityInterpolation(false);
    clsImageMMX host;
    host.InitializeDIB(8, 8);
    // Placed at 2, 3 with size 4 x 2, the destination's centre is (2 + 2, 3 + 1) = (4, 4), and the
    // last argument turns it by 90.
    ASSERT_TRUE(image.Render(0, 2, 3, 4, 2, 0, 0, 0, 0, 100, true, true, &host, -1, 0, 90));
    // 4 x 2 about (4, 4) turned a quarter: columns 3..4, rows 2..5.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixelBytes(host, x, y)[3], (x >= 3 && x <= 4 && y >= 2 && y <= 5) ? 255 : 0) << x << "," << y;
}
