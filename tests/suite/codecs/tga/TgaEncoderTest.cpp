/*
 * Tests the Targa writer by saving small synthetic images to byte arrays and checking header
 * fields, packets and the footer at fixed offsets. A helper fills an image's bottom-up B, G, R, A
 * buffer from a per-pixel rule. Every save passes the compress, reduce and premultiplied flags, in
 * that order, to SaveToStream_TGA. The tests cover when run-length packets appear and how they
 * split, reduction to greyscale or a colour map, and straight versus stored alpha with its
 * extension area. They also round-trip each file through the Targa parser and through ImageMagick,
 * and check the overwrite prompt, which needs a scripted prompt service installed for the test's
 * duration.
 */
#include "TgaTestSupport.h"

#include "../../../support/ScriptedZeltPrompts.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/ZeltPrompt.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace tgatest;

namespace {

// The fixed header is 18 bytes. The footer is 26: a 4-byte extension offset, a 4-byte developer
// directory offset, then the 17-character signature and its NUL.
constexpr int FileHeader = 18;
constexpr int Footer = 26;

using PixelRule = std::function<Bgra(int x, int y)>;

// An image whose pixel (x, y), y from the top, is given by the rule (premultiplied B, G, R, A).
void fill(clsImageMMX& image, int width, int height, const PixelRule& rule, bool alpha)
{
    ASSERT_TRUE(image.InitializeDIB(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stored bottom-up, so row y = 0 of a 2-high image lands in buffer row 1,
            // four bytes per pixel.
            uchar* p = clsImageMMXPrivate::get(image).bits + (qint64(height - 1 - y) * width + x) * 4;
            const Bgra c = rule(x, y);
            for (int i = 0; i < 4; ++i)
                p[i] = uchar(c[i]);
        }
    // The flag is set after the bytes, so the same premultiplied bytes can be saved either as an
    // opaque image or as an alpha image.
    image.setAlpha(alpha);
}

PixelRule opaque(int b, int g, int r)
{
    return [=](int, int) { return Bgra{b, g, r, 255}; };
}

int byteAt(const QByteArray& file, qsizetype at)
{
    return uchar(file.at(at));
}

int u16At(const QByteArray& file, qsizetype at)
{
    return qFromLittleEndian<quint16>(file.constData() + at);
}

struct Options {
    bool compress = false;
    bool reduce = false;
    bool premultiplied = false;
};

QByteArray saved(const clsImageMMX& image, const Options& options)
{
    QByteArray bytes;
    // SaveToStream_TGA is not const, hence the cast; a failed save only records a test failure,
    // and whatever bytes it produced are still returned.
    EXPECT_TRUE(const_cast<clsImageMMX&>(image).SaveToStream_TGA(bytes, options.compress, options.reduce,
                                                                  options.premultiplied));
    return bytes;
}

std::shared_ptr<zw::ScriptedPromptService> scriptPrompts()
{
    auto service = std::make_shared<zw::ScriptedPromptService>();
    // The service is installed globally, so the test that calls this installs nullptr again at its
    // end.
    zw::installPromptService(service);
    return service;
}

} // namespace

TEST(TgaEncoder, SmallImagesStayUncompressed)
{
    clsImageMMX image;
    fill(image, 2, 2, opaque(1, 2, 3), false);
    const QByteArray file = saved(image, {.compress = true});
    EXPECT_EQ(byteAt(file, 2), 2);
    EXPECT_EQ(byteAt(file, 16), 24);
    EXPECT_EQ(byteAt(file, 17), 0);
    // Even with compression requested, a 2 x 2 image is written as type 2, uncompressed, at 24
    // bits: 18 + 4 x 3 + 26 = 56 bytes.
    EXPECT_EQ(file.size(), FileHeader + 4 * 3 + Footer);
    EXPECT_EQ(file.right(18), QByteArray("TRUEVISION-XFILE.") + QByteArray(1, '\0'));
    // An opaque save writes no extension area, so the footer's extension offset is zero.
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + file.size() - Footer), 0u);
}

TEST(TgaEncoder, RunPacketsHoldAtMost128Pixels)
{
    struct Case {
        int width;
        QByteArray packetHeaders;
    };
    // A run header is 0x80 | (count - 1). 100 pixels give 0x80 | 99 = 0xE3, and 200 pixels split
    // into 128 (0xFF) then 72 (0xC7).
    const Case cases[] = {
        {100, QByteArray("\xE3")},
        {200, QByteArray("\xFF\xC7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        clsImageMMX image;
        fill(image, c.width, 1, opaque(10, 20, 30), false);
        const QByteArray file = saved(image, {.compress = true});
        EXPECT_EQ(byteAt(file, 2), 10);
        const QByteArray pixelData = file.mid(FileHeader, file.size() - FileHeader - Footer);
        ASSERT_EQ(pixelData.size(), c.packetHeaders.size() * 4);
        for (qsizetype i = 0; i < c.packetHeaders.size(); ++i) {
            EXPECT_EQ(pixelData.at(i * 4), c.packetHeaders.at(i));
            EXPECT_EQ(pixelData.mid(i * 4 + 1, 3), QByteArray("\x0A\x14\x1E"));
        }
    }
}

TEST(TgaEncoder, RowsOfMixedPixelsUseRawAndRunPackets)
{
    // Row: a, b, c, c, c, d (bottom row first in the file), raw packets never cross rows.
    const int row[] = {1, 2, 3, 3, 3, 4};
    clsImageMMX image;
    fill(image, 6, 2, [&](int x, int) { return Bgra{row[x] * 10, 0, 0, 255}; }, false);
    const QByteArray file = saved(image, {.compress = true});
    ASSERT_EQ(byteAt(file, 2), 10);
    // Raw header 01 holds two pixels, run 82 holds three copies of 30, and raw 00 holds the lone
    // 40. The second row repeats this pattern instead of merging 40 with the next row's 10 and 20.
    const QByteArray oneRow = QByteArray::fromHex("01 0a0000 140000 82 1e0000 00 280000");
    EXPECT_EQ(file.mid(FileHeader, file.size() - FileHeader - Footer), oneRow + oneRow);
}

TEST(TgaEncoder, FewColoursReduceToGreyOrColourMap)
{
    clsImageMMX greys;
    fill(greys, 3, 2, [](int x, int) { return Bgra{x * 100, x * 100, x * 100, 255}; }, false);
    const QByteArray grey = saved(greys, {.reduce = true});
    // Greys 0, 100, 200 give type 3, 8-bit greyscale with no colour map and one byte per pixel.
    EXPECT_EQ(byteAt(grey, 1), 0);
    EXPECT_EQ(byteAt(grey, 2), 3);
    EXPECT_EQ(byteAt(grey, 16), 8);
    EXPECT_EQ(grey.mid(FileHeader, 3), QByteArray::fromHex("0064c8"));

    const Bgra colours[] = {{0, 0, 200, 255}, {5, 0, 0, 255}, {0, 9, 0, 255}, {0, 0, 1, 255}, {7, 7, 7, 255}};
    clsImageMMX five;
    fill(five, 5, 1, [&](int x, int) { return colours[x]; }, false);
    const QByteArray mapped = saved(five, {.reduce = true});
    // Five colours give type 1: map type 1, first entry 0, five 24-bit entries, then 8-bit
    // indices.
    EXPECT_EQ(byteAt(mapped, 1), 1);
    EXPECT_EQ(byteAt(mapped, 2), 1);
    EXPECT_EQ(u16At(mapped, 3), 0);
    EXPECT_EQ(u16At(mapped, 5), 5);
    EXPECT_EQ(byteAt(mapped, 7), 24);
    EXPECT_EQ(byteAt(mapped, 16), 8);
    // Ascending by the 32-bit B, G, R, A value: R weighs most, then G, then B.
    EXPECT_EQ(mapped.mid(FileHeader, 15), QByteArray::fromHex("050000 000900 000001 070707 0000c8"));
    // With A = 255 adding the same amount to every key, the keys rank 5, 9 x 256, 65536, 7 x 65793
    // and 200 x 65536. So the first pixel, red 200, gets index 4.
    EXPECT_EQ(mapped.mid(FileHeader + 15, 5), QByteArray::fromHex("04 00 01 02 03"));

    clsImageMMX full;
    fill(full, 256, 1, [](int x, int) { return Bgra{x, 0, 0, 255}; }, false);
    const QByteArray fullMap = saved(full, {.reduce = true});
    EXPECT_EQ(byteAt(fullMap, 2), 1);
    EXPECT_EQ(u16At(fullMap, 5), 256);

    clsImageMMX many;
    fill(many, 257, 1, [](int x, int) { return Bgra{x & 0xFF, x >> 8, 0, 255}; }, false);
    // 256 colours still fit a map, but 257 do not, so the save falls back to type 2.
    EXPECT_EQ(byteAt(saved(many, {.reduce = true}), 2), 2);

    clsImageMMX withAlpha;
    fill(withAlpha, 2, 1, [](int x, int) { return Bgra{x, x, x, x == 0 ? 0 : 255}; }, true);
    const QByteArray kept = saved(withAlpha, {.reduce = true});
    // With the alpha flag set, even two colours are not reduced: the image stays type 2 at 32
    // bits, with 8 alpha bits in the descriptor.
    EXPECT_EQ(byteAt(kept, 2), 2);
    EXPECT_EQ(byteAt(kept, 16), 32);
    EXPECT_EQ(byteAt(kept, 17), 8);
}

TEST(TgaEncoder, AlphaIsWrittenStraightOrAsStored)
{
    clsImageMMX image;
    fill(image, 3, 1, [](int x, int) {
        const Bgra pixels[] = {{128, 128, 128, 128}, {0, 0, 0, 0}, {10, 20, 51, 51}};
        return pixels[x];
    }, true);

    // Without the option, colours are divided back by alpha. 128 at alpha 128 becomes 255; 10, 20,
    // 51 at alpha 51 become 50, 100, 255; the zero pixel stays zero. No extension area is added.
    const QByteArray straight = saved(image, {});
    EXPECT_EQ(straight.size(), FileHeader + 12 + Footer);
    EXPECT_EQ(straight.mid(FileHeader, 12), QByteArray::fromHex("ffffff80 00000000 3264ff33"));

    // With the option, the stored bytes go out unchanged, followed by a 495-byte extension area
    // whose attributes type byte at 494 is 4.
    const QByteArray stored = saved(image, {.premultiplied = true});
    EXPECT_EQ(stored.mid(FileHeader, 12), QByteArray::fromHex("80808080 00000000 0a143333"));
    const qsizetype extension = FileHeader + 12;
    ASSERT_EQ(stored.size(), extension + 495 + Footer);
    EXPECT_EQ(qFromLittleEndian<quint32>(stored.constData() + stored.size() - Footer), quint32(extension));
    EXPECT_EQ(u16At(stored, extension), 495);
    EXPECT_EQ(byteAt(stored, extension + 494), 4);
    EXPECT_EQ(stored.mid(extension + 426, 26), QByteArray("Tarvick clsImageMMX Suite") + QByteArray(1, '\0'));
    EXPECT_EQ(stored.mid(extension + 467, 7), QByteArray::fromHex("030001ffffffff"));
    // Offset 371 is the year field of the date stamp, which is only bounded from below because the
    // save time varies.
    EXPECT_GE(u16At(stored, extension + 371), 2000);
}

TEST(TgaEncoder, EveryWrittenFileReadsBackIdentically)
{
    struct Sample {
        const char* name;
        int width;
        int height;
        PixelRule rule;
        bool alpha;
    };
    const Sample samples[] = {
        {"many colours", 37, 13, [](int x, int y) { return Bgra{x * 7, y * 19, (x * y) & 0xFF, 255}; }, false},
        {"ten colours in runs", 40, 6, [](int x, int y) { return Bgra{(x / 9) * 50, y & 1, 3, 255}; }, false},
        {"three greys", 9, 4, [](int x, int) { return Bgra{(x % 3) * 90, (x % 3) * 90, (x % 3) * 90, 255}; }, false},
        {"alpha", 20, 5, [](int x, int y) {
             const Bgra pixels[] = {{128, 128, 128, 128}, {0, 0, 0, 0}, {10, 20, 51, 51}, {9, 8, 7, 255}};
             return pixels[(x / 3 + y) % 4];
         }, true},
    };
    const Options optionSets[] = {
        {}, {.compress = true}, {.reduce = true}, {.compress = true, .reduce = true},
        {.premultiplied = true}, {.compress = true, .reduce = true, .premultiplied = true},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int written = 0;
    for (const Sample& sample : samples) {
        clsImageMMX image;
        fill(image, sample.width, sample.height, sample.rule, sample.alpha);
        // Each saved file must decode back to exactly these bytes. So a straight-alpha write
        // passes only if dividing and re-multiplying restores every value.
        const QByteArray original = pixelBytes(image);
        for (const Options& options : optionSets) {
            SCOPED_TRACE(testing::Message() << sample.name << " compress " << options.compress << " reduce "
                                            << options.reduce << " premultiplied " << options.premultiplied);
            const QByteArray file = saved(image, options);
            clsImageMMX ours;
            ASSERT_TRUE(decode(file, ours));
            EXPECT_EQ(ours.Alpha(), sample.alpha);
            EXPECT_TRUE(pixelBytes(ours) == original);

            // Each file needs its own name on disk because convert reads it from there.
            const QString path = folder.filePath(QStringLiteral("out%1.tga").arg(++written));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file);
            out.close();
            const auto magick = magickReference(path);
            ASSERT_TRUE(magick.has_value());
            EXPECT_EQ(magick->width, sample.width);
            EXPECT_TRUE(magick->pixels == original);
        }
    }
}

TEST(TgaEncoder, SidesBeyondSixteenBitsAreRefused)
{
    clsImageMMX image;
    // A width of 65536 does not fit the 16-bit width field, so the save is refused.
    ASSERT_TRUE(image.InitializeDIB(65536, 1));
    QByteArray bytes;
    EXPECT_FALSE(image.SaveToStream_TGA(bytes));
}

TEST(TgaEncoder, SavingToFileAsksBeforeReplacing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("picture.tga"));
    clsImageMMX image;
    fill(image, 4, 4, opaque(1, 2, 3), false);
    const auto prompts = scriptPrompts();

    // The path did not exist yet, so no prompt is shown; true as the second argument yields type
    // 10 data.
    ASSERT_TRUE(image.SaveToFile_TGA(path, true));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(byteAt(file.readAll(), 2), 10);
    file.close();
    EXPECT_TRUE(prompts->shownPrompts().isEmpty());

    // A queued answer is consumed by the next prompt. No keeps the earlier file, and the save
    // returns false.
    prompts->queueAnswer(zw::PromptResultNo);
    EXPECT_FALSE(image.SaveToFile_TGA(path));
    EXPECT_EQ(prompts->shownPrompts(), QStringList{QStringLiteral("Overwrite existing file?")});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(byteAt(file.readAll(), 2), 10);
    file.close();

    // Owner-only read permission does not stop a confirmed overwrite: after Yes, the file is
    // replaced by a type 2 file.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner));
    prompts->queueAnswer(zw::PromptResultYes);
    EXPECT_TRUE(image.SaveToFile_TGA(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(byteAt(file.readAll(), 2), 2);
    file.close();

    // With these arguments the file is replaced without another prompt, so the count stays at two.
    EXPECT_TRUE(image.SaveToFile_TGA(path, true, false, false, false));
    EXPECT_EQ(prompts->shownPrompts().size(), 2);

    // An empty path, a folder that does not exist and an image never initialised all make the save
    // fail.
    EXPECT_FALSE(image.SaveToFile_TGA(QString()));
    EXPECT_FALSE(image.SaveToFile_TGA(folder.filePath(QStringLiteral("missing/picture.tga"))));
    clsImageMMX empty;
    QByteArray bytes;
    EXPECT_FALSE(empty.SaveToStream_TGA(bytes));
    EXPECT_FALSE(empty.SaveToFile_TGA(folder.filePath(QStringLiteral("none.tga"))));
    zw::installPromptService(nullptr);
}
