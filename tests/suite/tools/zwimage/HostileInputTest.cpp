#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "ZwImageRun.h"

namespace {

// The address space a hostile input gets to work with.
constexpr rlim_t kAddressSpaceLimit = 2000000000;
constexpr int kScreenSide = 2000;

// zwimage under an address-space limit, as `prlimit --as` would run it.
ToolRun zwimageLimited(const QStringList& arguments)
{
    QProcess process;
    process.setChildProcessModifier([] {
        const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
        setrlimit(RLIMIT_AS, &limit);
    });
    process.start(QStringLiteral(ZWIMAGE_PATH), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

void putWord(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

// A GIF of a large screen: a comment of `commentBytes`, then `frames` image
// descriptors of the whole screen that carry no image data.
QByteArray emptyFramesGif(int commentBytes, int frames)
{
    QByteArray gif("GIF89a");
    putWord(gif, kScreenSide);
    putWord(gif, kScreenSide);
    gif.append(QByteArray(3, '\0'));
    if (commentBytes > 0) {
        gif.append("\x21\xFE", 2);
        for (int left = commentBytes; left > 0; left -= 255) {
            const int size = qMin(left, 255);
            gif.append(char(size));
            gif.append(QByteArray(size, 'c'));
        }
        gif.append('\0');
    }
    for (int i = 0; i < frames; ++i) {
        gif.append(',');
        putWord(gif, 0);
        putWord(gif, 0);
        putWord(gif, kScreenSide);
        putWord(gif, kScreenSide);
        gif.append('\0');
        gif.append("\x08\x00", 2); // minimum code size, no sub-blocks
    }
    gif.append(';');
    return gif;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

// Running out of memory is an ordinary failure: a message and exit 1, never an abort.
TEST(ZwImageHostile, OutOfMemoryFailsCleanly)
{
    QTemporaryDir dir;
    const QString bigGif = writeFile(dir, "comment-and-frames.gif", emptyFramesGif(300000, 32000));
    const QString framesGif = writeFile(dir, "frames.gif", emptyFramesGif(0, 32000));
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 200, 30, 255));
    const QString png = dir.filePath("small.png");
    ASSERT_TRUE(picture.save(png));
    const QString out = dir.filePath("out.bmp");

    const QStringList cases[] = {
        {"--no-bridge", "convert", bigGif, out},
        {"convert", bigGif, out},
        {"info", framesGif},
        {"--no-bridge", "info", bigGif},
        {"--no-bridge", "render", png, out, "scale=16000x16000"},
        {"--no-bridge", "render", png, out, "scale=4000x3000", "rotate=33", "rotate=33", "rotate=33", "rotate=33",
         "rotate=33"},
    };
    for (const QStringList& arguments : cases) {
        const ToolRun run = zwimageLimited(arguments);
        const std::string what = arguments.join(' ').toStdString() + "\n" + run.err.toStdString();
        // Done, or refused with a message; an abort reads as -1.
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << what;
        if (run.exitCode == 1) {
            EXPECT_TRUE(run.err.startsWith("zwimage: ")) << what;
        }
    }
}

// Frames that carry no data get no pixels, and a screen nothing can be
// composed on, or too many screens to write, is an error, not empty files.
TEST(ZwImageHostile, FramesRefusesWhatCannotBeComposed)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath("frame");

    QByteArray zeroScreen("GIF89a");
    putWord(zeroScreen, 0);
    putWord(zeroScreen, 0);
    zeroScreen.append(QByteArray(3, '\0'));
    for (int i = 0; i < 2; ++i) {
        zeroScreen.append(',');
        putWord(zeroScreen, 0);
        putWord(zeroScreen, 0);
        putWord(zeroScreen, 2);
        putWord(zeroScreen, 2);
        zeroScreen.append('\0');
        zeroScreen.append("\x02\x02\x4C\x01\x00", 5); // clear, 0, end
    }
    zeroScreen.append(';');

    const QString inputs[] = {writeFile(dir, "zero.gif", zeroScreen),
                              writeFile(dir, "many.gif", emptyFramesGif(0, 10000))};
    for (const QString& input : inputs) {
        const ToolRun run = zwimageLimited({"frames", input, prefix});
        EXPECT_EQ(run.exitCode, 1) << input.toStdString() << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("frames")) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(prefix + ".1.rgba")) << input.toStdString();
    }
}

namespace {

// An RLE8 bitmap of 4 x 3 whose runs leave most pixels unwritten: row 0
// (bottom) gets two pixels of index 1, a delta skips to the last row, and
// the data ends early.
QByteArray sparseRle8()
{
    const QByteArray runs = QByteArray::fromHex("0201" "0000" "00020101" "0101" "0001");
    QByteArray file(14 + 40 + 8, '\0');
    file[0] = 'B';
    file[1] = 'M';
    auto put32 = [&file](int at, qint64 value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    put32(10, file.size());
    put32(14, 40);
    put32(18, 4);
    put32(22, 3);
    file[26] = 1;
    file[28] = 8;
    put32(30, 1); // BI_RLE8
    put32(46, 2); // two palette entries
    file[54] = 1; // index 0: B 1, G 2, R 3
    file[55] = 2;
    file[56] = 3;
    file[58] = char(200); // index 1: B 200, G 100, R 50
    file[59] = 100;
    file[60] = 50;
    file += runs;
    put32(2, file.size());
    return file;
}

} // namespace

// Pixels no run reaches are colour index 0, whatever the heap held before.
TEST(ZwImageHostile, RunLengthGapsAreIndexZeroEveryTime)
{
    QTemporaryDir dir;
    const QString input = writeFile(dir, "sparse.bmp", sparseRle8());
    QByteArray outputs[2];
    const char* fills[2] = {"85", "170"};
    for (int i = 0; i < 2; ++i) {
        const QString output = dir.filePath(QStringLiteral("out%1.rgba").arg(i));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MALLOC_PERTURB_", fills[i]);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZWIMAGE_PATH), {"convert", input, output});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        outputs[i] = file.readAll();
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    // R, G, B, A rows from the top: the bottom row starts with two index-1 pixels,
    // the top row holds one index-1 pixel at x 1, every other pixel is index 0.
    const QByteArray zero = QByteArray::fromHex("030201ff");
    const QByteArray one = QByteArray::fromHex("3264c8ff");
    const QByteArray expected = zero + one + zero + zero + zero + zero + zero + zero + one + one + zero + zero;
    EXPECT_EQ(outputs[0], expected);
}
