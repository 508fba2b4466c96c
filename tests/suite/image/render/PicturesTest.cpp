// Renders pictures a person looks at. With ZW_DOC_IMAGES_DIR set they are
// written there as PNG (the docs/images of the repository come from here).
#include "RenderTestSupport.h"

#include <zeltwerk2010/StdFont.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace rendertest;

namespace {

// An opaque copy of the image as Qt sees pixels (top row first).
QImage toQImage(clsImageMMX& image)
{
    QImage out(image.Width(), image.Height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.Height(); ++y)
        std::memcpy(out.scanLine(y), pixelAt(image, 0, y), size_t(image.Width()) * 4);
    return out;
}

class Pictures : public ::testing::Test {
protected:
    void save(clsImageMMX& image, const char* name)
    {
        const QString folder = qEnvironmentVariableIsSet("ZW_DOC_IMAGES_DIR")
                                   ? qEnvironmentVariable("ZW_DOC_IMAGES_DIR")
                                   : scratch.path();
        QDir().mkpath(folder);
        ASSERT_TRUE(toQImage(image).save(QDir(folder).filePath(QLatin1String(name)), "png")) << name;
    }
    static void checkerboard(clsImageMMX& canvas, int width, int height)
    {
        canvas.InitializeDIB(width, height);
        canvas.CreateCheckerBoard(12, 0xFFFFFF, 0xCCCCCC);
    }
    QTemporaryDir scratch;
};

} // namespace

TEST_F(Pictures, ScaledPictureNearestAndBilinear)
{
    // The Truevision sample picture: a corner of its colour bars eight times
    // larger, nearest neighbour on the left, bilinear on the right.
    clsImageMMX picture;
    ASSERT_TRUE(picture.LoadPicFromFile(QStringLiteral(ZW_CORPUS_DIR "/tga/utc24.tga")));
    clsImageMMX sheet;
    sheet.InitializeDIB(2 * 256 + 10, 128);
    fill(sheet, {255, 255, 255, 255});
    for (const bool smooth : {false, true}) {
        useOwnPipeline(picture, smooth);
        ASSERT_TRUE(picture.Render(0, smooth ? 266 : 0, 0, 256, 128, 8, 40, 32, 16, 100, true, true, &sheet));
    }
    save(sheet, "scaled-picture.png");
}

TEST_F(Pictures, RotatedIconWithAlphaOverACheckerboard)
{
    clsImageMMX icon;
    ASSERT_TRUE(icon.LoadPicFromFile(QStringLiteral(ZW_CORPUS_DIR "/pngsuite/primary/basn6a08.png")));
    clsImageMMX canvas;
    checkerboard(canvas, 420, 220);
    for (const int angle : {0, 30, 75}) {
        useOwnPipeline(icon, true);
        ASSERT_TRUE(icon.Render(0, 70 + angle * 4, 110, 96, 96, 0, 0, 0, 0, 100, true, true, &canvas, -1, 0,
                                float(angle), true));
    }
    save(canvas, "rotated-icon.png");
}

TEST_F(Pictures, DropShadowAndTextWithAlpha)
{
    zw::StdFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Size = 30;
    font.setBold(true);
    clsImageMMX title;
    ASSERT_TRUE(title.DrawText_stdFont(font, QStringLiteral("zeltwerk2010\r\nalpha text"), 0, 0, 0, 0, 0, 0x2050D0));
    clsImageMMX canvas;
    checkerboard(canvas, title.Width() + 60, title.Height() * 2 + 80);
    const std::unique_ptr<clsImageMMX> shadow(title.CreateDropShadow(6, 0x000000));
    ASSERT_TRUE(shadow);
    ASSERT_TRUE(shadow->Render(0, 26, 26, 0, 0, 0, 0, 0, 0, 60, true, true, &canvas));
    ASSERT_TRUE(title.Render(0, 20, 20, 0, 0, 0, 0, 0, 0, 100, true, true, &canvas));
    // Below: the same text at half opacity in grey, and lightened.
    ASSERT_TRUE(title.Render(0, 20, title.Height() + 50, 0, 0, 0, 0, 0, 0, 50, true, true, &canvas, 0));
    save(canvas, "drop-shadow-text.png");
}
