/*
 * Tests how encoded bytes and clsImageMMX images become GDI picture objects, and how pictures load
 * back into an image. Mod_Y::PictureFromBytes is fed BMP, JPEG, ICO, PNG, GIF and broken input,
 * and the resulting bitmap handles are measured through the gdi layer. Further tests build a
 * picture from an image, load from null or foreign handles and read the system clipboard through
 * Qt.
 */
#include "../../../support/FileBytes.h"

#include "ImageFixtures.h"

#include "image/pixels/Mod_Y.h"
#include "image/object/clsImageMMXPrivate.h"
#include "platform/gdi/Gdi.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace gdi = zw::gdi;

namespace {

// Asks GDI for the bitmap's header; the height is made positive because a negative bmHeight marks
// a top-down bitmap, and a failed query gives an empty size.
QSize bitmapSize(qintptr bitmap)
{
    gdi::BITMAP info;
    if (gdi::GetObject(bitmap, sizeof info, &info) == 0)
        return {};
    return {info.bmWidth, std::abs(info.bmHeight)};
}

// Encodes the image in memory with Qt's writer for the named format, so JPEG, ICO and PNG input
// needs no corpus files.
QByteArray encoded(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return buffer.data();
}

} // namespace

TEST(Pictures, FromBytesReadsWhatThePictureLoaderReads)
{
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size; // empty: no picture
    };
    // An empty size marks input that must give a null picture: PNG and GIF are refused here
    // although the image loader reads them, and 30 bytes of a BMP are too few to decode.
    const Case cases[] = {
        {"24-bit BMP", readFile(ZW_CORPUS_DIR "/bmp/rgb24.bmp"), {127, 64}},
        {"bit-field BMP", readFile(ZW_CORPUS_DIR "/bmp/rgba32.bmp"), {127, 64}},
        {"JPEG", encoded(red, "jpeg"), {4, 3}},
        {"ICO", encoded(red, "ico"), {4, 3}},
        {"PNG is left to its own decoder", encoded(red, "png"), {}},
        {"GIF is left to its own decoder", readFile(ZW_CORPUS_DIR "/gif/all-reds.gif"), {}},
        {"truncated BMP", readFile(ZW_CORPUS_DIR "/bmp/rgb24.bmp").left(30), {}},
        {"nothing", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        // Start and length 0 select the whole array, in contrast to the range test below.
        const zw::StdPicture picture = Mod_Y::PictureFromBytes(c.bytes, 0, 0);
        if (c.size.isEmpty()) {
            EXPECT_TRUE(picture.isNull()) << c.name;
            continue;
        }
        ASSERT_FALSE(picture.isNull()) << c.name;
        EXPECT_EQ(picture.Type(), zw::StdPicture::PICTYPE_BITMAP) << c.name;
        EXPECT_EQ(bitmapSize(picture.Handle()), c.size) << c.name;
    }
}

TEST(Pictures, FromBytesTakesARangeAndKeeps32BitDataAsStored)
{
    const QByteArray bmp = readFile(ZW_CORPUS_DIR "/bmp/rgba32.bmp");
    const QByteArray padded = QByteArray(5, 'x') + bmp + QByteArray(3, 'y');
    const zw::StdPicture picture = Mod_Y::PictureFromBytes(padded, 5, bmp.size());
    ASSERT_FALSE(picture.isNull());
    const QImage pixels = gdi::ImageFromBitmap(picture.Handle());
    // The reference is converted to straight ARGB, so equality shows the bitmap holds the stored
    // values, not premultiplied ones.
    const QImage reference = QImage::fromData(bmp, "bmp").convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(pixels, reference) << "straight alpha, not premultiplied";
    // A start at the end of the array leaves nothing to read.
    EXPECT_TRUE(Mod_Y::PictureFromBytes(padded, padded.size(), 0).isNull());
}

TEST(Pictures, PictureOfTheImageRefreshesTheCache)
{
    clsImageMMX image;
    fillGradient(image, 3, 2);
    // Puts a stale cache in place so the test can see Picture() replace it.
    clsImageMMXPrivate::get(image).SetOriginalFormat("old");
    const zw::StdPicture picture = image.Picture();
    // After Picture() the cached original bytes equal the output stream, so the stale bytes are
    // gone.
    EXPECT_EQ(image.DataStream(), image.OutputStream());
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(bitmapSize(picture.Handle()), QSize(3, 2));
    const QImage pixels = gdi::ImageFromBitmap(picture.Handle());
    EXPECT_EQ(pixels.pixel(1, 0), qRgb(10, 0, 1));

    clsImageMMX empty;
    // An image without pixels gives a null picture.
    EXPECT_TRUE(empty.Picture().isNull());
}

TEST(Pictures, LoadingNothingFails)
{
    clsImageMMX image;
    fillGradient(image, 2, 2);
    // A null picture or handle 0 fails and still clears the image, which is why the gradient is
    // refilled between the calls.
    EXPECT_FALSE(image.LoadStdPicture(zw::StdPicture()));
    EXPECT_EQ(image.Width(), 0);
    fillGradient(image, 2, 2);
    EXPECT_FALSE(image.LoadPicByHandle(0));
    EXPECT_EQ(image.Width(), 0);
    // A brush is a GDI object but not a bitmap, so the load is refused; it is deleted afterwards
    // to release it.
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(0);
    EXPECT_FALSE(image.LoadPicByHandle(brush));
    gdi::DeleteObject(brush);
}

TEST(Pictures, ClipboardImage)
{
    clsImageMMX image;
    QGuiApplication::clipboard()->setText("no picture");
    // Text on the clipboard is not an image.
    EXPECT_FALSE(image.LoadPicFromClipBoard());

    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(1, 2, 3));
    picture.setPixel(1, 0, qRgb(4, 5, 6));
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(image.LoadPicFromClipBoard());
    // GetPixel packs red in the low byte: 4 + 5 x 256 + 6 x 65536.
    EXPECT_EQ(image.GetPixel(1, 0), 4 + 5 * 256 + 6 * 65536);
    // Format_RGB32 carries no alpha, so the loaded image has none.
    EXPECT_FALSE(image.Alpha());
}
