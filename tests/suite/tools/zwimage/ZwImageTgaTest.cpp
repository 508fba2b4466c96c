/*
 * For three corpus Targa files, info must report the TGA format and image type 128. Converting
 * each file to Targa and then to raw RGBA must give the same non-empty bytes as converting the
 * original straight to RGBA.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../../../support/FileBytes.h"
#include "ZwImageRun.h"

TEST(ZwImageTga, ConvertWritesTargaThatReadsBackTheSame)
{
    QTemporaryDir dir;
    for (const char* name : {"utc32.tga", "ctc24.tga", "cbw8.tga"}) {
        SCOPED_TRACE(name);
        const QString input = QStringLiteral(ZW_CORPUS_DIR "/tga/") + QLatin1String(name);
        const ToolRun run = zwimage({"info", input});
        ASSERT_EQ(run.exitCode, 0);
        const QString& info = run.out;
        EXPECT_TRUE(info.contains("format: TGA"));
        EXPECT_TRUE(info.contains("image type: 128 (imgTGA)"));

        const QString tga = dir.filePath("copy.tga");
        ASSERT_EQ(zwimage({"convert", input, tga}).exitCode, 0);
        ASSERT_EQ(zwimage({"convert", input, dir.filePath("original.rgba")}).exitCode, 0);
        ASSERT_EQ(zwimage({"convert", tga, dir.filePath("copy.rgba")}).exitCode, 0);
        EXPECT_EQ(readFile(dir.filePath("original.rgba")), readFile(dir.filePath("copy.rgba")));
        // Two empty dumps would pass the comparison above, so emptiness is checked on its own.
        EXPECT_FALSE(readFile(dir.filePath("copy.rgba")).isEmpty());
    }
}
