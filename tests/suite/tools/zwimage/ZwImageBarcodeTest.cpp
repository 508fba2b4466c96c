// Barcodes drawn by `zwimage barcode`, read back by a real barcode reader (zbarimg).
#include <zeltwerk2010/clsImageMMX.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ZwImageRun.h"

namespace {

struct Reading {
    int exitCode;
    QString text;
};

// Code 39 only, empty symbols allowed; one line per symbol found.
Reading zbarRead(const QString& path)
{
    // Only Code 39 is enabled, with a minimum length of 0 so the empty text still decodes. --raw
    // prints just the decoded text, one line per symbol.
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                QStringLiteral("-Scode39.enable"), QStringLiteral("-Scode39.min-length=0"), path});
    zbar.waitForFinished(60000);
    return {zbar.exitStatus() == QProcess::NormalExit ? zbar.exitCode() : -1,
            QString::fromUtf8(zbar.readAllStandardOutput())};
}

} // namespace

TEST(ZwImageBarcode, ReadBackAsTheUpperCasedText)
{
    QTemporaryDir dir;
    struct Case {
        const char* text;
        QStringList options;
    };
    // Code 39 has no lower case, so lower-case text is drawn upper-cased and read back that way.
    // The label and height options vary the drawing without changing the decoded text.
    const Case cases[] = {
        {"0123456789", {}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", {}},
        {"lower case", {"--label", "0"}},
        {"-. $/+%", {"--label", "2", "--height", "40"}},
        {"Mixed 42", {"--label", "6"}},
        {"", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case is written as both PNG and BMP, and the running counter n gives every output
        // its own file name.
        for (const char* extension : {"png", "bmp"}) {
            const QString path = dir.filePath(QStringLiteral("code%1.%2").arg(n++).arg(QLatin1String(extension)));
            const QString text = QString::fromLatin1(c.text);
            const ToolRun run = zwimage(QStringList{QStringLiteral("barcode"), text, path} + c.options);
            ASSERT_EQ(run.exitCode, 0) << c.text << run.err.toStdString();
            const Reading reading = zbarRead(path);
            EXPECT_EQ(reading.exitCode, 0) << c.text;
            EXPECT_EQ(reading.text, text.toUpper() + QLatin1Char('\n')) << c.text;
        }
    }
}

TEST(ZwImageBarcode, SurfaceIsJustLargeEnough)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("12.png"));
    ASSERT_EQ(zwimage({QStringLiteral("barcode"), QStringLiteral("12"), path, QStringLiteral("--label"),
                       QStringLiteral("0"), QStringLiteral("--height"), QStringLiteral("30")})
                  .exitCode,
              0);
    // clsImageMMX loads the drawn file itself, so its size is checked apart from zbarimg.
    clsImageMMX image;
    ASSERT_TRUE(image.LoadPicFromFile(path));
    // 53 units of code and a quiet zone of ten each side; bars of 31 rows and a margin of two above and below.
    EXPECT_EQ(image.Width(), 53 + 2 * 10);
    EXPECT_EQ(image.Height(), 31 + 2 * 2);
}

TEST(ZwImageBarcode, UnencodableOrTooWideTextsDrawNothing)
{
    QTemporaryDir dir;
    // Each text holds a character Code 39 cannot encode, so the tool must exit 1 with a message
    // and write no file.
    for (const QString& text : {QStringLiteral("a#b"), QStringLiteral("caf\u00E9")}) {
        const QString path = dir.filePath(QStringLiteral("refused.png"));
        const ToolRun run = zwimage({QStringLiteral("barcode"), text, path});
        EXPECT_EQ(run.exitCode, 1) << text.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("cannot encode"))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    // 3000 symbols are wider than the 16-bit drawing coordinates.
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    EXPECT_EQ(zwimage({QStringLiteral("barcode"), QString(3000, QLatin1Char('A')), wide}).exitCode, 1);
    EXPECT_FALSE(QFile::exists(wide));
    // Exit 2 marks usage errors: an unknown output extension, and a label value of 7, which the
    // tool refuses where 0, 2 and 6 were accepted.
    EXPECT_EQ(zwimage({QStringLiteral("barcode"), QStringLiteral("1"), dir.filePath("x.xyz")}).exitCode, 2);
    EXPECT_EQ(zwimage({QStringLiteral("barcode"), QStringLiteral("1"), dir.filePath("x.png"), QStringLiteral("--label"),
                       QStringLiteral("7")})
                  .exitCode,
              2);
}
