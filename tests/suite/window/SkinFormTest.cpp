/*
 * Tests clsSkinForm, which shapes a window to a picture. CreateFormPicture sets the form's mask to
 * every pixel that is not the RGB key colour, and RemoveShape or destroying the object clears
 * those masks. The form can be a QWidget, or a QObject whose "hwnd" property names a window.
 * expectMaskFollows checks the resulting mask pixel by pixel against the picture.
 */
#include "WindowTestSupport.h"

#include "window/clsSkinForm.h"

#include <zeltwerk2010/StdPicture.h>
#include <zeltwerk2010/WindowHandle.h>

#include <gtest/gtest.h>

using namespace windowtest;

namespace {

// The key colour as an opaque ARGB value, matching the RGB 255,0,255 passed to CreateFormPicture.
constexpr QRgb key = 0xFFFF00FF;

// Converting to ARGB32 first keeps the picture's pixels directly comparable with key.
zw::StdPicture pictureOf(const QImage& image)
{
    return zw::StdPicture::fromHandle(zw::gdi::CreateBitmapFromImage(image.convertToFormat(QImage::Format_ARGB32)),
                                      zw::StdPicture::PICTYPE_BITMAP);
}

// Every pixel of the picture is in the mask exactly when it is not the key colour.
void expectMaskFollows(const QImage& picture, const QRegion& mask)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(mask.contains(QPoint(x, y)), picture.pixel(x, y) != key) << x << "," << y;
    // The union equals the picture's rectangle only when the mask stays inside it.
    EXPECT_EQ(mask.boundingRect().united(QRect(0, 0, picture.width(), picture.height())),
              QRect(0, 0, picture.width(), picture.height()));
}

TEST(SkinForm, AKeyColourHoleBecomesAHoleInTheWindow)
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(0xFF3070B0);
    for (int y = 10; y < 20; ++y)
        for (int x = 15; x < 25; ++x)
            picture.setPixel(x, y, key);
    QWidget form;
    form.resize(60, 50);
    clsSkinForm skin;
    // The form (60x50) is larger than the picture (40x30), and the mask covers only the picture's
    // area.
    skin.CreateFormPicture(pictureOf(picture), &form, 255, 0, 255);
    const QRegion mask = form.mask();
    EXPECT_FALSE(mask.contains(QPoint(20, 15)));
    EXPECT_TRUE(mask.contains(QPoint(0, 0)));
    EXPECT_TRUE(mask.contains(QPoint(39, 29)));
    EXPECT_FALSE(mask.contains(QPoint(45, 40))); // beyond the picture
    expectMaskFollows(picture, mask);
    EXPECT_EQ(form.grab().toImage().pixel(2, 2), 0xFF3070B0u); // the form shows the picture

    // RemoveShape clears the mask, which leaves the widget unshaped.
    skin.RemoveShape();
    EXPECT_TRUE(form.mask().isEmpty());
}

TEST(SkinForm, ScatteredKeyPixelsAndEdgesFollowAReferenceModel)
{
    QImage picture(23, 17, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, (x * 7 + y * 3) % 5 == 0 || x == 0 || y == 16 ? key : 0xFF000000u | quint32(x * 10 + y));
    picture.setPixel(5, 5, 0xFFFE00FF); // one step off the key: kept
    QWidget form;
    clsSkinForm skin;
    skin.CreateFormPicture(pictureOf(picture), &form, 255, 0, 255);
    expectMaskFollows(picture, form.mask());
}

TEST(SkinForm, EveryShapedWindowIsRestoredWhenTheObjectEnds)
{
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(0xFFFFFFFF);
    picture.setPixel(4, 4, key);
    QWidget first;
    QWidget second;
    // a form object that names its window and shows its own picture
    QObject formObject;
    // The window handle is stored as a property. CreateFormPicture shapes that window, second, and
    // fills the empty Picture property.
    formObject.setProperty("hwnd", qlonglong(zw::windowHandle(&second)));
    formObject.setProperty("Picture", QVariant::fromValue(zw::StdPicture()));
    {
        clsSkinForm skin;
        skin.CreateFormPicture(pictureOf(picture), &first, 255, 0, 255);
        // The same widget is shaped twice. After the block, both masks are empty again.
        skin.CreateFormPicture(pictureOf(picture), &first, 255, 0, 255);
        skin.CreateFormPicture(pictureOf(picture), &formObject, 255, 0, 255);
        EXPECT_FALSE(first.mask().contains(QPoint(4, 4)));
        EXPECT_FALSE(second.mask().contains(QPoint(4, 4)));
        EXPECT_FALSE(formObject.property("Picture").value<zw::StdPicture>().isNull());
    }
    EXPECT_TRUE(first.mask().isEmpty());
    EXPECT_TRUE(second.mask().isEmpty());
}

TEST(SkinForm, EmptyPicturesAndMissingFormsDoNothing)
{
    QWidget form;
    clsSkinForm skin;
    skin.CreateFormPicture(zw::StdPicture(), &form, 255, 0, 255);
    EXPECT_TRUE(form.mask().isEmpty());
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(key);
    skin.CreateFormPicture(pictureOf(picture), nullptr, 255, 0, 255);
    QObject noWindow;
    skin.CreateFormPicture(pictureOf(picture), &noWindow, 255, 0, 255);
    // The mask is set but lies wholly outside the widget's rectangle. An empty mask would mean the
    // widget is unshaped.
    skin.CreateFormPicture(pictureOf(picture), &form, 255, 0, 255); // all keyed: nothing left to show
    EXPECT_FALSE(form.mask().isEmpty());
    EXPECT_FALSE(form.mask().intersects(form.rect()));
}

} // namespace
