/*
 * Runs the zwimage command-line tool on GIF files from the corpus and checks what it prints and
 * writes. The frames command writes one raw RGBA file per composed frame and prints the count. The
 * info command reports the frame count, the delays and the loop count.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString runTool(const QStringList& arguments, int& exitCode)
{
    QProcess process;
    process.start(QStringLiteral(ZWIMAGE_PATH), arguments);
    process.waitForFinished(60000);
    // An abnormal exit counts as exit code -1, so a crash never passes as success.
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ZwImageGif, FramesWritesEveryComposedFrame)
{
    // Five image descriptors; from the second on, each restores to the
    // picture before it, so frames 2 to 5 are the suite's four pictures.
    QTemporaryDir dir;
    const QString prefix = dir.filePath("frame");
    int exitCode = 0;
    const QString out =
        runTool({"frames", QStringLiteral(ZW_CORPUS_DIR "/gif/dispose-restore-previous.gif"), prefix}, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(out.trimmed(), "5");
    // Frame files are numbered from 1 as prefix.N.rgba; frames 2 to 5 must match corpus pictures 0
    // to 3 byte for byte.
    for (int frame = 2; frame <= 5; ++frame)
        EXPECT_EQ(readAll(QStringLiteral("%1.%2.rgba").arg(prefix).arg(frame)),
                  readAll(QStringLiteral(ZW_CORPUS_DIR "/gif/animation.%1.rgba").arg(frame - 2)))
            << "frame " << frame;
    // No file is written past the printed count.
    EXPECT_FALSE(QFile::exists(prefix + ".6.rgba"));

    runTool({"frames", QStringLiteral(ZW_CORPUS_DIR "/bmp/rgb24.bmp"), prefix}, exitCode);
    // frames does not accept a BMP and exits with 1.
    EXPECT_EQ(exitCode, 1);
}

TEST(ZwImageGif, InfoListsDelaysAndLoops)
{
    int exitCode = 0;
    const QString out = runTool({"info", QStringLiteral(ZW_CORPUS_DIR "/gif/animation-speed.gif")}, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(out.contains("gif frames: 4\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("gif delays: 250 500 1000 2000\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("gif loops: 0\n")) << out.toStdString();
}
