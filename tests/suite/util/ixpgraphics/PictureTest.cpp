/*
 * Tests the layer's picture and skin helpers against a 6 x 4 red picture with a 2 x 2 magenta
 * hole. Painting with and without opacity must leave the magenta key colour unpainted. JPEG export
 * must write a new file without asking and replace an existing one only after a scripted "yes".
 * Form skins must mask widgets until they are unloaded or the IXP object ends. The ScriptedPrompts
 * fixture installs a scripted prompt service before each test and removes it afterwards, so
 * prompts can be counted and answered without a user.
 */
#include "DcFixture.h"

#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/StdPicture.h>
#include "../../../support/ScriptedZeltPrompts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QWidget>

namespace {

namespace gdi = zw::gdi;

// Both colours have full alpha, so only the RGB part tells the key colour from the picture colour.
constexpr QRgb Magenta = 0xFFFF00FF;
constexpr QRgb Red = 0xFFFF0000;

// A 6 x 4 red picture with a magenta hole at (2, 1)-(3, 2).
zw::StdPicture holedPicture()
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Red);
    for (int y = 1; y <= 2; ++y)
        for (int x = 2; x <= 3; ++x)
            image.setPixel(x, y, Magenta);
    // The image is turned into a bitmap handle, and that handle is wrapped as a bitmap-type
    // picture.
    return zw::StdPicture::fromHandle(gdi::CreateBitmapFromImage(image), zw::StdPicture::PICTYPE_BITMAP);
}

class ScriptedPrompts : public ::testing::Test {
protected:
    void SetUp() override { zw::installPromptService(script); }
    // Installing nullptr removes the script, so tests that follow do not see this fixture's
    // answers.
    void TearDown() override { zw::installPromptService(nullptr); }
    std::shared_ptr<zw::ScriptedPromptService> script = std::make_shared<zw::ScriptedPromptService>();
};

TEST(Pictures, PaintPictureLeavesTheKeyColourTransparent)
{
    TestDc surface(10, 8);
    IXP ixp;
    // The picture covers surface columns 1–6 and rows 2–5. The hole at picture (2, 1)–(3, 2) maps
    // to (3, 3)–(4, 4), and (7, 2) lies just right of the picture.
    ixp.zPaintPicture(surface.dc(), holedPicture(), 1, 2, 6, 4);
    EXPECT_EQ(surface.pixel(1, 2), gdi::RGB(255, 0, 0));
    EXPECT_EQ(surface.pixel(6, 5), gdi::RGB(255, 0, 0));
    EXPECT_EQ(surface.pixel(3, 3), TestDc::Background); // the hole
    EXPECT_EQ(surface.pixel(0, 0), TestDc::Background);
    EXPECT_EQ(surface.pixel(7, 2), TestDc::Background);
}

TEST(Pictures, TransBitmapPaintsAtItsOpacity)
{
    TestDc surface(8, 6);
    IXP ixp;
    // At opacity 255 the red is drawn unchanged and the hole at (2, 1) stays background. At 128
    // the pixel must be neither pure red nor background.
    ixp.MyTransBitmap(surface.dc(), holedPicture(), 0, 0, 6, 4, 0xFF00FF, 255);
    EXPECT_EQ(surface.pixel(0, 0), gdi::RGB(255, 0, 0));
    EXPECT_EQ(surface.pixel(2, 1), TestDc::Background);
    TestDc faint(8, 6);
    ixp.MyTransBitmap(faint.dc(), holedPicture(), 0, 0, 6, 4, 0xFF00FF, 128);
    const gdi::COLORREF blended = faint.pixel(0, 0);
    EXPECT_NE(blended, gdi::RGB(255, 0, 0));
    EXPECT_NE(blended, TestDc::Background);
}

TEST(Pictures, AbsentPicturesAndBadDcsDoNothing)
{
    TestDc surface(8, 6);
    const QImage before = surface.image();
    IXP ixp;
    // A default-constructed StdPicture has no image, DC 0 is null, and 0x7FFF1234 is an arbitrary
    // number. None of these calls may change the surface.
    ixp.zPaintPicture(surface.dc(), zw::StdPicture(), 0, 0, 8, 6);
    ixp.MyTransBitmap(surface.dc(), zw::StdPicture(), 0, 0, 8, 6);
    ixp.zPaintPicture(0, holedPicture(), 0, 0, 8, 6);
    ixp.MyTransBitmap(0x7FFF1234, holedPicture(), 0, 0, 8, 6);
    ixp.zBMP2JPG(zw::StdPicture(), QStringLiteral("/nonexistent/folder/x.jpg"));
    ixp.zCreateFormSkin(nullptr, holedPicture());
    ixp.zUnloadSkin();
    EXPECT_EQ(surface.image(), before);
}

TEST_F(ScriptedPrompts, JpegIsWrittenAndAnExistingFileOnlyReplacedWhenTheUserAgrees)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.jpg"));
    IXP ixp;
    // A file that does not exist yet is written as JPEG without any prompt.
    ixp.zBMP2JPG(holedPicture(), path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QImageReader(path).format(), "jpeg");
    EXPECT_TRUE(script->shownPrompts().isEmpty());

    // Cutting the file to 3 bytes marks it, so the size shows whether a later call replaced it.
    QFile::resize(path, 3);
    script->queueAnswer(zw::PromptResultNo);
    ixp.zBMP2JPG(holedPicture(), path);
    EXPECT_EQ(script->shownPrompts().size(), 1);
    EXPECT_EQ(QFileInfo(path).size(), 3);

    script->queueAnswer(zw::PromptResultYes);
    ixp.zBMP2JPG(holedPicture(), path);
    EXPECT_EQ(script->shownPrompts().size(), 2);
    EXPECT_GT(QFileInfo(path).size(), 3);
}

TEST(Skins, FormsAreShapedUntilTheSkinsAreUnloaded)
{
    QWidget first, second;
    first.resize(6, 4);
    second.resize(6, 4);
    IXP ixp;
    ixp.zCreateFormSkin(&first, holedPicture());
    // One form uses the default key colour and the other passes magenta explicitly. Both masks
    // must exclude the hole and keep the corner.
    ixp.zCreateFormSkin(&second, holedPicture(), 0xFF00FF);
    for (QWidget* form : {&first, &second}) {
        EXPECT_FALSE(form->mask().contains(QPoint(2, 1)));
        EXPECT_TRUE(form->mask().contains(QPoint(0, 0)));
    }
    ixp.zUnloadSkin();
    EXPECT_TRUE(first.mask().isEmpty());
    EXPECT_TRUE(second.mask().isEmpty());
}

TEST(Skins, EndingTheObjectReleasesTheThreadsSkins)
{
    QWidget form;
    form.resize(6, 4);
    {
        IXP ixp;
        ixp.zCreateFormSkin(&form, holedPicture());
        EXPECT_FALSE(form.mask().isEmpty());
    }
    // The mask is cleared when the IXP object goes out of scope, without calling zUnloadSkin.
    EXPECT_TRUE(form.mask().isEmpty());
}

} // namespace
