#include "RenderTestSupport.h"

#include "image/pixels/Mod_Y.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/StdPicture.h>

#include <QBuffer>
#include <QImage>
#include <QObject>

#include <gtest/gtest.h>

using namespace rendertest;

namespace {

QByteArray bmpOf(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

// A host that serves resource 7 of section "PICS" as bytes and picture
// resource 9 of type 0 (bitmap) as a picture.
class ResourceHost : public QObject {
    Q_OBJECT
public:
    explicit ResourceHost(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    Q_INVOKABLE QByteArray LoadResData(const QVariant& index, const QVariant& section) const
    {
        return index.toInt() == 7 && section.toString() == QLatin1String("PICS") ? m_bytes : QByteArray();
    }
    Q_INVOKABLE zw::StdPicture LoadResPicture(const QVariant& index, int type) const
    {
        return index.toInt() == 9 && type == 0 ? Mod_Y::PictureFromBytes(m_bytes, 0, 0) : zw::StdPicture();
    }

private:
    QByteArray m_bytes;
};

} // namespace

TEST(MemberLogic, LoadPicFromResourceReadsBytesOrPicturesFromTheHost)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(40, 80, 120));
    const QByteArray bmp = bmpOf(picture);
    ResourceHost host(QByteArray("skip") + bmp);

    clsImageMMX image;
    // A section name asks for bytes; the range picks the file out of them.
    ASSERT_TRUE(image.LoadPicFromResource(7, QStringLiteral("PICS"), &host, 0, 0, 4, bmp.size()));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.GetPixel(2, 1), 40 + 80 * 256 + 120 * 65536);

    // Unknown resources, in either form, give no image.
    clsImageMMX unknown;
    EXPECT_FALSE(unknown.LoadPicFromResource(8, QStringLiteral("PICS"), &host));
    EXPECT_FALSE(unknown.LoadPicFromResource(9, 2, &host));
    EXPECT_EQ(clsImageMMXPrivate::get(unknown).bits, nullptr);
    // Without a host the application's own resources serve, and it has none.
    EXPECT_FALSE(unknown.LoadPicFromResource(7, QStringLiteral("PICS")));

    ResourceHost pictureHost(bmp);
    ASSERT_TRUE(image.LoadPicFromResource(9, 0, &pictureHost));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.GetPixel(0, 0), 40 + 80 * 256 + 120 * 65536);
}

// The shadow of the alpha shape, drawn at its own size at (X, Y).
TEST(MemberLogic, RenderDropShadowJitDrawsTheShadowWhereAsked)
{
    clsImageMMX image;
    EXPECT_FALSE(image.RenderDropShadow_JIT(0, 0, 0)) << "no buffer";
    opaque(image, 4, 3, {1, 2, 3, 255});
    useOwnPipeline(image, false);

    // Blur 0 is the shape itself, in the colour given (COLORREF: R low).
    clsImageMMX host;
    host.InitializeDIB(10, 8);
    ASSERT_TRUE(image.RenderDropShadow_JIT(0, 2, 1, 0, 0x336699, 100, 0, &host));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            const std::array<uchar, 4> expected = inside ? std::array<uchar, 4>{0x33, 0x66, 0x99, 255}
                                                         : std::array<uchar, 4>{0, 0, 0, 0};
            ASSERT_EQ(pixelBytes(host, x, y), expected) << x << "," << y;
        }

    // Onto a black DC at 50 %: byte opacity 127, so each byte is about c x 127 / 255
    // (whichever engine draws the new shadow image rounds it).
    Dib24 target(12, 10);
    target.fill(0, 0, 0);
    ASSERT_TRUE(image.RenderDropShadow_JIT(target.dc(), 1, 1, 0, 0x336699, 50));
    const int half[3] = {0x33 * 127 / 255, 0x66 * 127 / 255, 0x99 * 127 / 255};
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{4, 3}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(target.bgr(x, y)[size_t(c)], half[c], 1) << x << "," << y;
    EXPECT_EQ(target.bgr(5, 3), (std::array<uchar, 3>{0, 0, 0}));
    EXPECT_EQ(target.bgr(0, 0), (std::array<uchar, 3>{0, 0, 0}));
}

// Without an animation, a global opacity s replaces Opacity by CLng(s / 255 x 100).
TEST(MemberLogic, AlphaPaintPictureTakesTheGlobalOpacity)
{
    struct Case {
        int global;
        int opacity;
        int red; // over black: 255 x A \ 255 with A = percent x 255 \ 100
    };
    const Case cases[] = {
        {0, 100, 255},         // no global opacity: Opacity as given
        {0, 40, 102},          // 40 % gives A 102
        {128, 100, 127},       // 50.2 % rounds to 50: A 127
        {191, 100, 191},       // 74.9 % rounds to 75: A 191
        {255, 20, 255},        // the global byte wins over Opacity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "global " << c.global << " opacity " << c.opacity);
        clsImageMMX image;
        opaque(image, 2, 1, {0, 0, 255, 255});
        useOwnPipeline(image, false);
        image.SetAlpha(quint8(c.global));
        Dib24 target(2, 1);
        target.fill(0, 0, 0);
        image.AlphaPaintPicture(target.dc(), 0, 0, 0, 0, 0, 0, 0, 0, c.opacity);
        EXPECT_EQ(target.bgr(1, 0), (std::array<uchar, 3>{0, 0, uchar(c.red)}));
        EXPECT_FALSE(image.HaveGif());
    }
}

// A kept bridge starts its own token on first use and is let go when the
// buffer, the token or the setting changes; CreateGDIplusToken answers 0
// while a kept bridge holds its own token.
TEST(MemberLogic, KeepGdiPlusActiveLifecycle)
{
    zw::setBridgeDisabled(false);
    clsImageMMX image;
    ASSERT_TRUE(image.isGDIplusEnabled());
    opaque(image, 4, 4, {10, 20, 30, 255});
    Dib24 target(4, 4);
    auto keptBridgeHoldsAToken = [&image] {
        const qint32 token = image.CreateGDIplusToken();
        if (token == 0)
            return true;
        image.DestroyGDIplusToken(token);
        return false;
    };

    EXPECT_FALSE(keptBridgeHoldsAToken()) << "nothing kept yet";
    image.setKeepGDIplusActive(true);
    ASSERT_TRUE(image.KeepGDIplusActive());
    ASSERT_TRUE(image.Render(target.dc()));
    EXPECT_TRUE(keptBridgeHoldsAToken()) << "the drawing kept its bridge";

    image.setGdiToken(0);
    EXPECT_FALSE(keptBridgeHoldsAToken()) << "setting the token lets it go";

    ASSERT_TRUE(image.Render(target.dc()));
    ASSERT_TRUE(keptBridgeHoldsAToken());
    clsImageMMX other;
    opaque(other, 2, 2, {1, 1, 1, 255});
    image.SwapDIBs(&other);
    EXPECT_FALSE(keptBridgeHoldsAToken()) << "a new buffer lets it go";

    ASSERT_TRUE(image.Render(target.dc()));
    ASSERT_TRUE(keptBridgeHoldsAToken());
    image.setKeepGDIplusActive(false);
    EXPECT_FALSE(image.KeepGDIplusActive());
    EXPECT_FALSE(keptBridgeHoldsAToken()) << "turning the setting off lets it go";

    image.setKeepGDIplusActive(true);
    ASSERT_TRUE(image.Render(target.dc()));
    image.DestroyDIB();
    EXPECT_FALSE(keptBridgeHoldsAToken()) << "destroying the buffer lets it go";
}

// Lines are laid out level: a turned font draws like its level twin, and the
// caller's font is left as it was.
TEST(MemberLogic, DrawTextWithATurnedFontDrawsItLevel)
{
    using namespace zw::gdi;
    const HFONT level = CreateFontW(-18, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 4, 0, QStringLiteral("DejaVu Sans"));
    const HFONT turned = CreateFontW(-18, 0, 900, 900, 400, 0, 0, 0, 0, 0, 0, 4, 0, QStringLiteral("DejaVu Sans"));
    ASSERT_TRUE(level && turned);

    clsImageMMX fromLevel, fromTurned;
    ASSERT_TRUE(fromLevel.DrawText_hFont(level, QStringLiteral("Turned text")));
    ASSERT_TRUE(fromTurned.DrawText_hFont(turned, QStringLiteral("Turned text")));
    ASSERT_GT(fromLevel.Width(), 2 * fromLevel.Height()) << "one level line is much wider than high";
    ASSERT_EQ(fromTurned.Width(), fromLevel.Width());
    ASSERT_EQ(fromTurned.Height(), fromLevel.Height());
    const qint64 bytes = qint64(fromLevel.Width()) * fromLevel.Height() * 4;
    const uchar* drawnLevel = clsImageMMXPrivate::get(fromLevel).bits;
    EXPECT_TRUE(std::equal(drawnLevel, drawnLevel + bytes, clsImageMMXPrivate::get(fromTurned).bits));

    LOGFONTW after;
    ASSERT_NE(GetObject(turned, sizeof after, &after), 0) << "the caller's font is not deleted";
    EXPECT_EQ(after.lfEscapement, 900);
    DeleteObject(level);
    DeleteObject(turned);
}

#include "MemberLogicTest.moc"
