/*
 * Tests the PNG property store on clsImageMMX and how saving writes it out. Properties are set and
 * read through PngPropertySet and PngPropertyGet, keyed by a property id and, for custom text, by
 * a keyword. Saving to a stream then places each property in a given chunk and order, which
 * chunksOf lets the tests inspect. The fixture tests install a scripted prompt service to answer
 * the overwrite question, and check what happens to an existing file on each answer and on
 * failure.
 */
#include "PngTestSupport.h"
#include "../../../support/ScriptedZeltPrompts.h"

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/ZeltPrompt.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace pngtest;

namespace {

clsImageMMX& smallImage(clsImageMMX& image)
{
    // Builds a 3 x 2 opaque image whose colours vary by x in the low byte and by y in the next
    // byte. For example, (2, 1) gives 0xFF000150, so all six pixels differ.
    fillImage(image, 3, 2, false, [](int x, int y) { return uint32_t(0xFF000000u | (x * 40) | (y << 8)); });
    return image;
}

QByteArray savedPng(clsImageMMX& image)
{
    QByteArray png;
    EXPECT_TRUE(image.SaveToStream_PNG(png));
    EXPECT_TRUE(passesPngcheck(png));
    return png;
}

std::vector<QByteArray> chunkTypes(const QByteArray& png)
{
    std::vector<QByteArray> types;
    for (const Chunk& c : chunksOf(png))
        types.push_back(c.type);
    return types;
}

QByteArray dataOf(const QByteArray& png, const char* type)
{
    for (const Chunk& c : chunksOf(png))
        if (c.type == type)
            return c.data;
    return {};
}

TEST(PngProperties, FreshObjectAnswersDefaults)
{
    clsImageMMX image;
    // A fresh object has no background colour (-1), a modified date of 1899-12-30 00:00, and empty
    // text.
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_DefaultBkgColor), QVariant(qint32(-1)));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_DateTimeModified).toDateTime(),
              QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_Title), QVariant(QString()));
    EXPECT_FALSE(image.PngPropertySet(zw::pngProp_Author)); // removing from no store

    // Only the low 24 bits are kept, so 0x12345678 reads back as 0x345678.
    EXPECT_TRUE(image.PngPropertySet(zw::pngProp_DefaultBkgColor, 0x12345678));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_DefaultBkgColor), QVariant(qint32(0x345678)));
    // ClearProps resets everything, so the background reads -1 again.
    EXPECT_TRUE(image.PngPropertySet(zw::pngProp_ClearProps));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_DefaultBkgColor), QVariant(qint32(-1)));
}

TEST(PngProperties, ValuesAndKeywordsAreCleaned)
{
    clsImageMMX image;
    // Carriage returns, whether alone or before a line feed, become line feeds.
    EXPECT_TRUE(image.PngPropertySet(zw::pngProp_Title, QStringLiteral("a\r\nb\rc")));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_Title).toString(), QStringLiteral("a\nb\nc"));
    // The bell character makes the stored value empty, even though the set still reports success.
    EXPECT_TRUE(image.PngPropertySet(zw::pngProp_Comment, QStringLiteral("bell\x07")));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_Comment).toString(), QString());
    // Values are cut to 32700 characters.
    EXPECT_TRUE(image.PngPropertySet(zw::pngProp_Author, QString(40000, QLatin1Char('x'))));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_Author).toString().size(), 32700);

    // Standard keywords given as custom ones set the standard property.
    EXPECT_TRUE(image.PngPropertySet(zw::pngProp_Miscellaneous, QStringLiteral("T"), QStringLiteral("title")));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_Title).toString(), QStringLiteral("T"));
    EXPECT_TRUE(image.PngPropertySet(zw::pngProp_Miscellaneous, QStringLiteral("S"), QStringLiteral("Source")));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_Source).toString(), QStringLiteral("S"));

    // Surrounding spaces, repeated spaces and letter case do not matter: the key is found again as
    // "my key".
    EXPECT_TRUE(image.PngPropertySet(zw::pngProp_Miscellaneous, QStringLiteral("v"), QStringLiteral("  My   Key ")));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_Miscellaneous, QStringLiteral("my key")).toString(), QStringLiteral("v"));
    // A tab in a keyword, or a keyword made only of spaces, is refused.
    EXPECT_FALSE(image.PngPropertySet(zw::pngProp_Miscellaneous, QStringLiteral("v"), QStringLiteral("bad\tkey")));
    EXPECT_FALSE(image.PngPropertySet(zw::pngProp_Miscellaneous, QStringLiteral("v"), QStringLiteral("   ")));

    // 3 is not a property id, so both set and get fail for it.
    EXPECT_FALSE(image.PngPropertySet(3, QStringLiteral("x")));  // not a property
    // A null value, an object value, or a date given as text that does not parse are all refused.
    EXPECT_FALSE(image.PngPropertySet(zw::pngProp_Title, QVariant::fromValue(nullptr)));
    EXPECT_FALSE(image.PngPropertySet(zw::pngProp_Title, QVariant::fromValue<QObject*>(&image)));
    EXPECT_FALSE(image.PngPropertySet(zw::pngProp_DateTimeModified, QStringLiteral("yesterday")));
    EXPECT_FALSE(image.PngPropertyGet(3).isValid());
}

TEST(PngProperties, ClearRemovesOneProperty)
{
    clsImageMMX image;
    image.PngPropertySet(zw::pngProp_Miscellaneous, QStringLiteral("1"), QStringLiteral("one"));
    image.PngPropertySet(zw::pngProp_Miscellaneous, QStringLiteral("2"), QStringLiteral("two"));
    image.PngPropertySet(zw::pngProp_FilterMethod, zw::filterAdaptive);
    // An invalid value removes the custom key, matched regardless of case, and leaves the other
    // key in place.
    EXPECT_TRUE(image.PngPropertySet(zw::pngProp_Miscellaneous, QVariant(), QStringLiteral("ONE")));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_Miscellaneous, QStringLiteral("one")).toString(), QString());
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_Miscellaneous, QStringLiteral("two")).toString(), QStringLiteral("2"));
    // Setting FilterMethod with no value returns it to 0.
    EXPECT_TRUE(image.PngPropertySet(zw::pngProp_FilterMethod));
    EXPECT_EQ(image.PngPropertyGet(zw::pngProp_FilterMethod).toInt(), 0);
}

TEST(PngProperties, AreWrittenInChunkOrder)
{
    clsImageMMX image;
    smallImage(image);
    image.PngPropertySet(zw::pngProp_Comment, QStringLiteral("c"));
    image.PngPropertySet(zw::pngProp_Title, QStringLiteral("a\r\nb"));
    image.PngPropertySet(zw::pngProp_Author, QStringLiteral("Caff\u00e8"));
    // The 1000-character value is written as tEXt and the 2000-character one as zTXt, as the
    // expected chunk list shows.
    image.PngPropertySet(zw::pngProp_Miscellaneous, QString(1000, QLatin1Char('s')), QStringLiteral("Short"));
    image.PngPropertySet(zw::pngProp_Miscellaneous, QString(2000, QLatin1Char('l')), QStringLiteral("Long"));
    image.PngPropertySet(zw::pngProp_DateTimeModified, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)));
    // Red is not among the six pixel colours, so it has to be added to the palette.
    image.PngPropertySet(zw::pngProp_DefaultBkgColor, 0x0000FF); // red, not in the palette
    const QByteArray png = savedPng(image);

    // Title and Author come before PLTE; tIME and the remaining text chunks come after IDAT.
    const std::vector<QByteArray> expected = {"IHDR", "tEXt", "tEXt", "PLTE", "bKGD", "IDAT",
                                              "tIME", "tEXt", "tEXt", "zTXt", "IEND"};
    EXPECT_EQ(chunkTypes(png), expected);
    const std::vector<Chunk> chunks = chunksOf(png);
    EXPECT_EQ(chunks[1].data, QByteArray("Title\0a\nb", 9));
    EXPECT_EQ(chunks[2].data, QByteArray("Author\0Caff\xe8", 12)); // Windows-1252
    EXPECT_EQ(chunks[6].data, QByteArray("\x07\xe8\x02\x1d\x0d\x2d\x07", 7));
    EXPECT_EQ(chunks[7].data, QByteArray("Comment\0c", 9));
    EXPECT_EQ(chunks[8].data.left(6), QByteArray("Short\0", 6));
    // zTXt data holds the keyword, a null separator and compression method 0, followed by the zlib
    // stream.
    EXPECT_EQ(chunks[9].data.left(6), QByteArray("Long\0\0", 6));
    EXPECT_EQ(zlibUncompress(chunks[9].data.mid(6), 2000), QByteArray(2000, 'l'));

    // The background colour joined the palette as its seventh entry.
    EXPECT_EQ(dataOf(png, "PLTE").size(), 7 * 3);
    EXPECT_EQ(dataOf(png, "PLTE").right(3), QByteArray("\xff\0\0", 3));
    // The six pixel colours fill entries 0 to 5, so bKGD stores index 6.
    EXPECT_EQ(dataOf(png, "bKGD"), QByteArray("\6", 1));
}

class PngSaveToFile : public ::testing::Test {
protected:
    // Installs the scripted prompt service before each test so the overwrite question is answered
    // from a queue, then builds the small image and an output path inside the temporary directory.
    void SetUp() override
    {
        m_prompts = std::make_shared<zw::ScriptedPromptService>();
        zw::installPromptService(m_prompts);
        smallImage(m_image);
        m_path = m_dir.filePath(QStringLiteral("out.png"));
    }
    // Removes the service so that later tests do not see this fixture's queued answers.
    void TearDown() override { zw::installPromptService(nullptr); }

    // Creates the target file with the content "old" and the given permissions, so a save has
    // something to replace.
    void writeExisting(QFile::Permissions permissions)
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        file.setPermissions(permissions);
    }

    std::shared_ptr<zw::ScriptedPromptService> m_prompts;
    clsImageMMX m_image;
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(PngSaveToFile, AsksBeforeReplacingAndKeepsTheFileOnNo)
{
    writeExisting(QFile::ReadOwner | QFile::WriteOwner);
    // The queued No answers the overwrite prompt, so the save fails and the old content stays.
    m_prompts->queueAnswer(zw::PromptResultNo);
    EXPECT_FALSE(m_image.SaveToFile_PNG(m_path));
    EXPECT_EQ(m_prompts->shownPrompts(), QStringList{QStringLiteral("Overwrite existing file?")});
    EXPECT_EQ(readFile(m_path), QByteArray("old"));

    // Answering Yes to the same question lets the save replace the file.
    m_prompts->queueAnswer(zw::PromptResultYes);
    EXPECT_TRUE(m_image.SaveToFile_PNG(m_path));
    EXPECT_TRUE(passesPngcheck(readFile(m_path)));
}

TEST_F(PngSaveToFile, ReplacesAReadOnlyFileWithoutAsking)
{
    writeExisting(QFile::ReadOwner);
    // With false as the second argument, no prompt is shown and even a read-only file is replaced;
    // decoding it gives back the same pixels.
    EXPECT_TRUE(m_image.SaveToFile_PNG(m_path, false));
    EXPECT_TRUE(m_prompts->shownPrompts().isEmpty());
    clsImageMMX back;
    ASSERT_TRUE(decodeStream(readFile(m_path), back, true));
    EXPECT_EQ(pixelsOf(back), pixelsOf(m_image));
}

TEST_F(PngSaveToFile, FailureLeavesNoFile)
{
    m_image.setIsGDIplusEnabled(false); // the bridge would write where the own encoder cannot
    // An empty path fails.
    EXPECT_FALSE(m_image.SaveToFile_PNG(QString()));
    // With zlib disabled the own encoder fails, and no file may be left at the path; zlib is
    // re-enabled straight after.
    zw::setZlibDisabled(true);
    EXPECT_FALSE(m_image.SaveToFile_PNG(m_path));
    zw::setZlibDisabled(false);
    EXPECT_FALSE(QFile::exists(m_path));
    // A path inside a missing directory also fails.
    EXPECT_FALSE(m_image.SaveToFile_PNG(m_dir.filePath(QStringLiteral("missing/out.png"))));
}

} // namespace
