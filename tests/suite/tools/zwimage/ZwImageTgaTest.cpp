#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ZwImageRun.h"

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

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
        EXPECT_EQ(contents(dir.filePath("original.rgba")), contents(dir.filePath("copy.rgba")));
        EXPECT_FALSE(contents(dir.filePath("copy.rgba")).isEmpty());
    }
}
