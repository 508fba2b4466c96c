#pragma once

// What a decoder made of every file of the test and fuzz corpora, recorded
// once in a manifest beside the decoder's tests. The check decodes each listed
// file again and wants the same description: result, size, alpha, image type
// and the SHA-256 of the pixels, byte for byte. With ZW_WRITE_DECODED_PIXELS
// set in the environment the check writes the manifest instead.
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace decoded_pixels {

// One line describing what the decoder made of the bytes.
using Describe = std::function<QString(const QByteArray& bytes)>;

inline QString sha256(const void* data, qint64 size)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(static_cast<const char*>(data), size), QCryptographicHash::Sha256)
            .toHex());
}

// A decoder's answer and the image it left.
inline QString describeImage(bool result, const clsImageMMX& image)
{
    const uchar* bits = clsImageMMXPrivate::get(image).bits;
    return QStringLiteral("%1 %2x%3 alpha=%4 type=%5 %6")
        .arg(result ? "ok" : "failed")
        .arg(image.Width())
        .arg(image.Height())
        .arg(int(image.Alpha()))
        .arg(image.ImageType())
        .arg(bits ? sha256(bits, qint64(image.Width()) * image.Height() * 4) : QStringLiteral("-"));
}

// Every file of both corpora, relative to the source folder, in a fixed order.
inline QStringList corpusFiles()
{
    const QDir source(QStringLiteral(ZW_SOURCE_DIR));
    QStringList files;
    for (const char* root : {"tests/corpus", "fuzz/corpus"}) {
        QDirIterator it(source.filePath(QString::fromLatin1(root)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << source.relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

inline QByteArray readFile(const QString& relativePath)
{
    QFile file(QDir(QStringLiteral(ZW_SOURCE_DIR)).filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void write(const QString& manifestPath, const Describe& describe)
{
    QFile manifest(manifestPath);
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    QTextStream out(&manifest);
    for (const QString& path : corpusFiles())
        out << path << '\t' << describe(readFile(path)) << '\n';
}

// Decodes every file the manifest lists and compares with what it recorded.
inline void check(const QString& manifestName, const Describe& describe)
{
    const QString manifestPath = QDir(QStringLiteral(ZW_SOURCE_DIR)).filePath(manifestName);
    if (!qEnvironmentVariableIsEmpty("ZW_WRITE_DECODED_PIXELS"))
        return write(manifestPath, describe);
    QFile manifest(manifestPath);
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly | QIODevice::Text)) << manifestPath.toStdString();
    int files = 0;
    while (!manifest.atEnd()) {
        const QString line = QString::fromUtf8(manifest.readLine()).trimmed();
        const qsizetype tab = line.indexOf('\t');
        ASSERT_GT(tab, 0) << line.toStdString();
        const QString path = line.left(tab);
        ASSERT_TRUE(QFile::exists(QDir(QStringLiteral(ZW_SOURCE_DIR)).filePath(path))) << path.toStdString();
        EXPECT_EQ(describe(readFile(path)).toStdString(), line.mid(tab + 1).toStdString()) << path.toStdString();
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace decoded_pixels
