/*
 * Checks the zwimage tool's TGA support: each TGA corpus file is converted to a TGA copy, and the
 * raw RGBA of the original and the copy are compared.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int runZwimage(const QStringList& arguments, QString* out = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(ZWIMAGE_PATH), arguments);
    process.waitForFinished(60000);
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput());
    // Returns the exit code, or -1 when the process did not exit normally.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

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
        QString info;
        ASSERT_EQ(runZwimage({"info", input}, &info), 0);
        EXPECT_TRUE(info.contains("format: TGA"));
        EXPECT_TRUE(info.contains("image type: 128 (imgTGA)"));

        const QString tga = dir.filePath("copy.tga");
        ASSERT_EQ(runZwimage({"convert", input, tga}), 0);
        ASSERT_EQ(runZwimage({"convert", input, dir.filePath("original.rgba")}), 0);
        ASSERT_EQ(runZwimage({"convert", tga, dir.filePath("copy.rgba")}), 0);
        // A round trip through the TGA writer must give byte-identical pixels; the non-empty check
        // keeps two failed reads from matching.
        EXPECT_EQ(contents(dir.filePath("original.rgba")), contents(dir.filePath("copy.rgba")));
        EXPECT_FALSE(contents(dir.filePath("copy.rgba")).isEmpty());
    }
}
