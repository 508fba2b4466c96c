/*
 * Checks the files and byte streams that clsImageMMX writes: the BMP header and pixel layout for
 * opaque and alpha images, the overwrite question asked through the installed prompt service, and
 * the JPEG quality clamp, compared byte for byte with Qt's own JPEG writer. ScriptedPrompts
 * installs a scripted prompt service before each test and removes it afterwards, so queued answers
 * decide each question and the shown texts can be checked.
 */
#include "../../../support/FileBytes.h"

#include "RenderTestSupport.h"
#include "../../../support/ScriptedZeltPrompts.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/ZeltPrompt.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace rendertest;

namespace {

// Reads the four bytes at offset as one unsigned little-endian number, the byte order used by BMP
// headers.
quint32 le32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

class ScriptedPrompts : public ::testing::Test {
protected:
    void SetUp() override { zw::installPromptService(prompts); }
    // The service is removed after each test so later tests do not meet its queued answers.
    void TearDown() override { zw::installPromptService(nullptr); }
    std::shared_ptr<zw::ScriptedPromptService> prompts = std::make_shared<zw::ScriptedPromptService>();
    QTemporaryDir dir;
};

} // namespace

TEST(SaveToFile, BmpLayoutWithAndWithoutAlpha)
{
    QTemporaryDir dir;
    clsImageMMX image;
    image.InitializeDIB(3, 2);
    fill(image, {1, 2, 3, 255});
    image.setAlpha(false);
    const QString path = dir.filePath(QStringLiteral("opaque.bmp"));
    ASSERT_TRUE(image.SaveToFile(path));
    const QByteArray bytes = readFile(path);
    // 3 pixels of 3 bytes make 9, padded to 12 per row; 2 rows make 24, plus the 54-byte header
    // gives 78.
    ASSERT_EQ(bytes.size(), 78);
    EXPECT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(le32(bytes, 2), 78u);
    // These are the standard BMP offsets: pixel data at 10, bit count at 28, image size at 34.
    EXPECT_EQ(le32(bytes, 10), 54u);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);
    EXPECT_EQ(le32(bytes, 34), 24u);
    EXPECT_EQ(bytes.mid(54, 12), QByteArray("\1\2\3\1\2\3\1\2\3\0\0\0", 12)) << "B, G, R rows padded to 4";

    QByteArray stream;
    ASSERT_TRUE(image.SaveToStream(stream));
    // The stream form must write the same bytes as the file form.
    EXPECT_EQ(stream, bytes);

    image.setAlpha(true);
    const QString alphaPath = dir.filePath(QStringLiteral("alpha.bmp"));
    ASSERT_TRUE(image.SaveToFile(alphaPath));
    const QByteArray alpha = readFile(alphaPath);
    // At 32 bits per pixel, 3 * 4 = 12 bytes per row need no padding, so the total stays 54 + 24.
    ASSERT_EQ(alpha.size(), 54 + 24);
    EXPECT_EQ(qFromLittleEndian<quint16>(alpha.constData() + 28), 32);
    // The alpha file holds the buffer's bytes exactly as stored, with no reordering.
    EXPECT_EQ(alpha.mid(54), QByteArray(reinterpret_cast<const char*>(clsImageMMXPrivate::get(image).bits), 24));

    clsImageMMX empty;
    EXPECT_FALSE(empty.SaveToFile(path));
    EXPECT_FALSE(empty.SaveToStream(stream));
    // A refused stream save leaves the output array empty.
    EXPECT_TRUE(stream.isEmpty());
    EXPECT_FALSE(image.SaveToFile(QString()));
}

TEST_F(ScriptedPrompts, OverwriteQuestionBeforeReplacing)
{
    clsImageMMX image;
    image.InitializeDIB(3, 2);
    const QString path = dir.filePath(QStringLiteral("existing.bmp"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Answering No to the overwrite question leaves the old file and makes the save fail.
    prompts->queueAnswer(zw::PromptResultNo);
    EXPECT_FALSE(image.SaveToFile(path));
    EXPECT_EQ(readFile(path), QByteArray("old"));
    ASSERT_EQ(prompts->shownPrompts().size(), 1);
    EXPECT_TRUE(prompts->shownPrompts()[0].contains(QStringLiteral("Overwrite existing file?")));

    // With the second argument false the file is replaced without a question, so the prompt count
    // stays at 1.
    EXPECT_TRUE(image.SaveToFile(path, false));
    EXPECT_EQ(readFile(path).size(), 78);
    EXPECT_EQ(prompts->shownPrompts().size(), 1) << "not asked";

    prompts->queueAnswer(zw::PromptResultYes);
    EXPECT_TRUE(image.SaveToFile_JPG(path));
    // FF D8 FF is the start of a JPEG file.
    EXPECT_TRUE(readFile(path).startsWith("\xff\xd8\xff"));
}

TEST(SaveJpeg, QualityIsHeldBetween30And100)
{
    clsImageMMX image;
    // GDI+ is enabled on a new object, and JPEG saving depends on it (see the refusal at the end).
    ASSERT_TRUE(image.isGDIplusEnabled());
    image.InitializeDIB(16, 16);
    std::mt19937 random(2);
    fillRandom(image, random);
    // The reference image is built from the same pixels, with red taken from byte 2 and blue from
    // byte 0 because the buffer is BGRA.
    QImage upright(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uchar* p = pixelAt(image, x, y);
            upright.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    const auto qtJpeg = [&](int quality) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        writer.write(upright);
        return bytes;
    };
    // Asked quality 5 is raised to 30, 60 is kept, and 150 is lowered to 100.
    for (const auto& [asked, written] : {std::pair{5, 30}, {60, 60}, {150, 100}}) {
        QByteArray ours;
        ASSERT_TRUE(image.SaveToStream_JPG(ours, asked));
        EXPECT_EQ(ours, qtJpeg(written)) << "quality " << asked;
    }
    image.setIsGDIplusEnabled(false);
    QByteArray none;
    EXPECT_FALSE(image.SaveToStream_JPG(none));
}
