// `zwimage info` of PNG files, answered by the program alone for small
// well-formed files and by the image object for the rest, against the image
// object read here in the test.
#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ZwImageRun.h"

namespace {

QStringList files(const QString& folder, const QString& pattern = QStringLiteral("*"))
{
    QStringList files;
    QDirIterator found(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        files << found.next();
    files.sort();
    return files;
}

// What the image object reads of the file, in the lines zwimage prints.
ToolRun expectedInfo(const QString& path, bool bridge)
{
    zw::setBridgeDisabled(!bridge);
    clsImageMMX image;
    const bool loaded = image.LoadPicFromFile(path);
    zw::setBridgeDisabled(false);
    if (!loaded)
        return {1, QString(), QString()};
    const QString typeName = QLatin1String(QMetaEnum::fromType<zw::eImageFormat>().valueToKey(image.ImageType()));
    const QString lines = QStringLiteral("file: %1\nformat: PNG\nsize: %2 x %3\nalpha: %4\nimage type: %5 (%6)\ngif frames: 0\n")
                              .arg(path)
                              .arg(image.Width())
                              .arg(image.Height())
                              .arg(image.Alpha() ? "yes" : "no")
                              .arg(image.ImageType())
                              .arg(typeName);
    return {0, lines, QString()};
}

void expectSameInfo(const QStringList& files, bool bridge)
{
    for (const QString& file : files) {
        const ToolRun expected = expectedInfo(file, bridge);
        const ToolRun run = zwimage(bridge ? QStringList{"info", file} : QStringList{"--no-bridge", "info", file});
        EXPECT_EQ(run.exitCode, expected.exitCode) << file.toStdString() << run.err.toStdString();
        if (expected.exitCode == 0) {
            EXPECT_EQ(run.out, expected.out) << file.toStdString();
        }
    }
}

} // namespace

// Every colour type, depth and interlacing, damaged files and fuzzer finds:
// the program's own answer, where it gives one, is the image object's.
TEST(ZwImageInfo, EveryPngReportsWhatTheImageObjectReads)
{
    const QStringList suite = files(QStringLiteral(ZW_CORPUS_DIR "/pngsuite"), QStringLiteral("*.png"));
    ASSERT_GT(suite.size(), 150);
    expectSameInfo(suite + files(QStringLiteral(ZW_SOURCE_DIR "/fuzz/corpus/png_decode")), true);
    expectSameInfo(files(QStringLiteral(ZW_CORPUS_DIR "/pngsuite/primary")), false);
}

// Without its commands module the program still answers for a small PNG,
// and says what is missing for anything else.
TEST(ZwImageInfo, SmallPngsNeedNotTheCommandsModule)
{
    QTemporaryDir dir;
    const QString alone = dir.filePath(QStringLiteral("zwimage"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZWIMAGE_PATH), alone));
    const QString png = QStringLiteral(ZW_CORPUS_DIR "/pngsuite/primary/basn6a08.png");
    QProcess process;
    process.start(alone, {"info", png});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), expectedInfo(png, true).out);

    process.start(alone, {"info", QStringLiteral(ZW_CORPUS_DIR "/gif/255-codes.gif")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("zwimage: cannot load its commands (zwimage-commands.so"));
}
