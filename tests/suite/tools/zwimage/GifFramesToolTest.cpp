/*
 * Runs the zwimage tool on GIF samples from the corpus. The frames command writes each composed
 * frame to prefix.N.rgba and prints the count. The info command reports the frame count, each
 * frame's delay and the loop count. A BMP given to frames exits with 1.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../../../support/FileBytes.h"
#include "ZwImageRun.h"

TEST(ZwImageGif, FramesWritesEveryComposedFrame)
{
    // Five image descriptors; from the second on, each restores to the
    // picture before it, so frames 2 to 5 are the suite's four pictures.
    QTemporaryDir dir;
    const QString prefix = dir.filePath("frame");
    const ToolRun run = zwimage({"frames", QStringLiteral(ZW_CORPUS_DIR "/gif/dispose-restore-previous.gif"), prefix});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.trimmed(), "5");
    for (int frame = 2; frame <= 5; ++frame)
        EXPECT_EQ(readFile(QStringLiteral("%1.%2.rgba").arg(prefix).arg(frame)),
                  readFile(QStringLiteral(ZW_CORPUS_DIR "/gif/animation.%1.rgba").arg(frame - 2)))
            << "frame " << frame;
    // Exactly five frames are written, so no sixth file may exist.
    EXPECT_FALSE(QFile::exists(prefix + ".6.rgba"));

    // A BMP is not a GIF, so frames must fail with exit code 1.
    EXPECT_EQ(zwimage({"frames", QStringLiteral(ZW_CORPUS_DIR "/bmp/rgb24.bmp"), prefix}).exitCode, 1);
}

TEST(ZwImageGif, InfoListsDelaysAndLoops)
{
    const ToolRun run = zwimage({"info", QStringLiteral(ZW_CORPUS_DIR "/gif/animation-speed.gif")});
    EXPECT_EQ(run.exitCode, 0);
    const QString& out = run.out;
    EXPECT_TRUE(out.contains("gif frames: 4\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("gif delays: 250 500 1000 2000\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("gif loops: 0\n")) << out.toStdString();
}
