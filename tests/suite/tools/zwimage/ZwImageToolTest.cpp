/*
 * Runs the zwimage tool as a separate process through zwimage() and checks its exit codes,
 * messages and output files. Usage errors exit 2 and failures to read or write exit 1. Converted
 * bitmaps are compared against ImageMagick's raw RGBA output and against a 24-bit rewrite. With
 * LD_DEBUG set, the dynamic loader's trace shows which Qt image-format plugins a run initialises.
 */
#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../../../support/FileBytes.h"
#include "ZwImageRun.h"

namespace {

QString corpus(const char* name)
{
    // The corpus path is built from the ZW_CORPUS_DIR macro set at build time, so every name here
    // is a file under its bmp folder.
    return QStringLiteral(ZW_CORPUS_DIR "/bmp/") + QLatin1String(name);
}

// Whether the library's own decoders read the file (the raster bridge off).
bool libraryReads(const QString& path)
{
    zw::setBridgeDisabled(true);
    clsImageMMX image;
    zw::setBridgeDisabled(false);
    return image.LoadPicFromFile(path);
}

} // namespace

TEST(ZwImageTool, BadRequestsFailWithAMessage)
{
    QTemporaryDir dir;
    // The junk file is 100 bytes of 'x', which no decoder takes for an image, so the read-failure
    // cases below fail on content rather than on a missing file.
    const QString junk = dir.filePath("junk.bin");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, 'x'));
    file.close();

    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    // Exit code 2 covers malformed requests: no command, an unknown command or option, a wrong
    // argument count, or an unknown output extension. Exit code 1 covers a missing or undecodable
    // input. Each case must also put its message on stderr.
    const Case cases[] = {
        {{}, 2, "no command given"},
        {{"resize", "a", "b"}, 2, "unknown command resize"},
        {{"info"}, 2, "wrong number of arguments for info"},
        {{"frames", junk}, 2, "wrong number of arguments for frames"},
        // barcode's own options follow it, so it must come first.
        {{"--no-bridge", "barcode", "1", dir.filePath("out.png")}, 2, "wrong number of arguments for barcode"},
        {{"info", "a", "b"}, 2, "zwimage barcode TEXT OUT"},
        {{"--fast", "info", junk}, 2, "unknown option --fast"},
        {{"info", dir.filePath("missing.png")}, 1, "no such file"},
        {{"--no-bridge", "info", junk}, 1, "not an image any decoder reads"},
        {{"convert", junk, dir.filePath("out.xyz")}, 2, "unknown output type"},
        {{"--no-zlib", "convert", junk, dir.filePath("out.bmp")}, 1, "not an image any decoder reads"},
    };
    for (const Case& c : cases) {
        const ToolRun run = zwimage(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
    // The failed --no-zlib conversion must leave no partial output file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.bmp")));
}

// 32-bit bitmaps whose alpha bytes are all zero: both readers take them as opaque.
TEST(ZwImageTool, Convert32BitBitmapMatchesImageMagick)
{
    const QString magick = QStandardPaths::findExecutable(QStringLiteral("convert"));
    // The test fails rather than being skipped when ImageMagick is absent, so a missing reference
    // decoder cannot pass silently.
    if (magick.isEmpty())
        FAIL() << "ImageMagick is needed as the reference decoder (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    for (const char* name : {"rgb32.bmp", "Info_A8_R8_G8_B8.bmp", "Info_A8_R8_G8_B8_Top_Down.bmp"}) {
        const QString input = corpus(name);
        // Each file must first load through the library, so a mismatch below points at the tool's
        // conversion, not at a file the library rejects.
        ASSERT_TRUE(libraryReads(input)) << name;
        const QString output = dir.filePath(QStringLiteral("out.rgba"));
        const ToolRun run = zwimage({"--no-bridge", "convert", input, output});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

        QProcess reference;
        // "rgba:-" makes ImageMagick write raw 8-bit RGBA to stdout, the same layout the tool
        // writes for an .rgba output path.
        reference.start(magick, {input, "-depth", "8", "rgba:-"});
        ASSERT_TRUE(reference.waitForFinished(60000));
        const QByteArray expected = reference.readAllStandardOutput();
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(readFile(output), expected) << name;
    }
}

TEST(ZwImageTool, InfoAndBitmapRoundTrip)
{
    const QString input = corpus("rgb32.bmp");
    ASSERT_TRUE(libraryReads(input));
    const ToolRun info = zwimage({"info", input});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("format: BMP"));
    EXPECT_TRUE(info.out.contains("size: 127 x 64"));
    EXPECT_TRUE(info.out.contains("alpha: no"));
    EXPECT_TRUE(info.out.contains("image type: 1 (imgBitmap)"));
    EXPECT_TRUE(info.out.contains("gif frames: 0"));

    // The 24-bit rewrite decodes to the same pixels as the original.
    QTemporaryDir dir;
    const QString bmp = dir.filePath("copy.bmp");
    // The rewrite and the original are each dumped to raw RGBA; comparing the dumps checks pixels
    // rather than the bitmap bytes, which a 24-bit rewrite of a 32-bit file changes.
    ASSERT_EQ(zwimage({"convert", input, bmp}).exitCode, 0);
    const QString first = dir.filePath("a.rgba");
    const QString second = dir.filePath("b.rgba");
    ASSERT_EQ(zwimage({"convert", input, first}).exitCode, 0);
    const ToolRun reread = zwimage({"convert", bmp, second});
    ASSERT_EQ(reread.exitCode, 0) << reread.err.toStdString();
    EXPECT_FALSE(readFile(first).isEmpty());
    EXPECT_EQ(readFile(first), readFile(second));
}

// The bridge names the format it reads from the data's first bytes, so a
// short-lived run loads the one image plugin it needs, not every installed one.
TEST(ZwImageTool, BridgeLoadsOnlyThePluginOfTheFormatRead)
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("photo.jpg");
    // The JPEG case uses a file the tool makes from a PNG in the corpus.
    ASSERT_EQ(zwimage({"convert", QStringLiteral(ZW_CORPUS_DIR "/pngsuite/primary/basn2c08.png"), jpeg}).exitCode, 0);
    struct Case {
        QString file;
        QString plugins;  // image-format plugins the run may load
    };
    // The PNG run must initialise no image-format plugin at all, and the JPEG run exactly one.
    const Case cases[] = {
        {QStringLiteral(ZW_CORPUS_DIR "/pngsuite/primary/basn6a08.png"), {}},
        {jpeg, QStringLiteral("libqjpeg.so")},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With LD_DEBUG=files, the glibc loader writes a "calling init:" line to stderr for each
    // library it initialises; the pattern keeps the file names found under an imageformats folder.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const QRegularExpression loaded(QStringLiteral("calling init: \\S*/imageformats/(\\S+)"));
    for (const Case& c : cases) {
        const ToolRun run = zwimage({"info", c.file}, environment);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList plugins;
        for (auto match = loaded.globalMatch(run.err); match.hasNext();)
            plugins << match.next().captured(1);
        // The names are joined in load order and compared as one string, so an extra or repeated
        // plugin also fails.
        EXPECT_EQ(plugins.join(QLatin1Char(' ')).toStdString(), c.plugins.toStdString()) << c.file.toStdString();
    }
}
