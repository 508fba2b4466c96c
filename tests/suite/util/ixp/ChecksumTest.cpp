// CRC-32 against zlib's crc32 and MD5 against the md5sum program, on the same bytes.
#include <zeltwerk2010/IXP.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zlib.h>

namespace {

QString zlibCrc(const QByteArray& bytes)
{
    // The CRC starts from zlib's initial value of 0 and covers the whole array in a single call.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    // Upper-case hex with no padding, so a CRC below 0x10000000 prints fewer than 8 digits.
    return QString::number(crc, 16).toUpper();
}

QString md5sumOf(const QString& path)
{
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), {path});
    md5sum.waitForFinished(60000);
    // md5sum prints the 32-digit digest before the file name; it is upper-cased to match zMD5.
    return QString::fromLatin1(md5sum.readAllStandardOutput().left(32)).toUpper();
}

// Printable ASCII and Latin-1 letters: the same byte in Windows-1252 and as the code point.
QString randomText(QRandomGenerator& random, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(char16_t(random.bounded(2) ? random.bounded(0x20, 0x7F) : random.bounded(0xA0, 0x100)));
    return text;
}

} // namespace

TEST(IxpChecksum, TextsMatchZlibAndMd5sum)
{
    QTemporaryDir dir;
    IXP ixp;
    // A fixed seed makes the texts, and any failure, the same on every run.
    QRandomGenerator random(7);
    for (const int length : {1, 2, 17, 100, 4096}) {
        const QString text = randomText(random, length);
        const QByteArray bytes = text.toLatin1();
        EXPECT_EQ(ixp.StringChecksum(text), zlibCrc(bytes));
        EXPECT_EQ(ixp.My_crc32(text), zlibCrc(bytes));
        // The same Latin-1 bytes go to a file for md5sum, since zMD5 of text is compared with
        // md5sum's digest of the file.
        const QString path = dir.filePath(QStringLiteral("text%1").arg(length));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(ixp.zMD5(text), md5sumOf(path));
    }
    // Empty text gives an empty CRC string, yet zMD5 still returns a 32-digit digest for it.
    EXPECT_EQ(ixp.StringChecksum(QString()), QString());
    EXPECT_EQ(ixp.zMD5(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
}

TEST(IxpChecksum, LeadingZeroDigitsAreDropped)
{
    IXP ixp;
    // Find a short text whose CRC-32 is below 0x10000000.
    for (int n = 0;; ++n) {
        const QString text = QString::number(n);
        const QString expected = zlibCrc(text.toLatin1());
        if (expected.size() < 8) {
            EXPECT_EQ(ixp.StringChecksum(text), expected);
            EXPECT_LT(ixp.StringChecksum(text).size(), 8);
            break;
        }
    }
}

TEST(IxpChecksum, FilesOfZeroOneAndTenMegabytes)
{
    QTemporaryDir dir;
    IXP ixp;
    QRandomGenerator random(11);
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(10 * 1024 * 1024)}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // fillRange writes whole 32-bit words, size / 4 of them, and the loop after it fills the 0
        // to 3 bytes left over one at a time.
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        for (qsizetype i = size / 4 * 4; i < size; ++i)
            bytes[i] = char(random.bounded(256));
        const QString path = dir.filePath(QStringLiteral("file%1").arg(size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // With the second argument true, My_crc32 and zMD5 take the text as a file path and
        // checksum the file's bytes.
        EXPECT_EQ(ixp.My_crc32(path, true), zlibCrc(bytes)) << size;
        EXPECT_EQ(ixp.FileChecksum(path), zlibCrc(bytes)) << size;
        EXPECT_EQ(ixp.zMD5(path, true), md5sumOf(path)) << size;
    }
    const QString missing = dir.filePath(QStringLiteral("missing"));
    // A missing file gives an empty string from both calls.
    EXPECT_EQ(ixp.My_crc32(missing, true), QString());
    EXPECT_EQ(ixp.zMD5(missing, true), QString());
}
