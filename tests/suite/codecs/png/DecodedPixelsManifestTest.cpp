// Every file of the test and fuzz corpora decodes to the pixels listed in
// decoded-pixels.manifest, with zlib and with the own inflater alike. The
// manifest was written by the decoder before its speed work; it is written
// again by running this test with ZW_RECORD_PIXEL_MANIFEST set.
#include "PngTestSupport.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>

using namespace pngtest;

namespace {

const QString kManifest = QStringLiteral(ZW_SOURCE_DIR "/tests/suite/codecs/png/decoded-pixels.manifest");

// Corpus files by their path from the source root, in a stable order.
QStringList corpusPaths()
{
    const QDir root(QStringLiteral(ZW_SOURCE_DIR));
    QStringList paths;
    for (const char* folder : {"tests/corpus", "fuzz/corpus"}) {
        QDirIterator it(root.filePath(QLatin1String(folder)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << root.relativeFilePath(it.next());
    }
    paths.sort();
    return paths;
}

// "notpng", "failed", or "ok WIDTH HEIGHT SHA256" of the premultiplied B, G, R, A rows.
QString outcome(const QByteArray& bytes, bool withZlib)
{
    clsImageMMX image;
    if (!decodeStream(bytes, image, withZlib))
        return QStringLiteral("notpng");
    const std::vector<uint8_t> pixels = pixelsOf(image);
    if (pixels.empty())
        return QStringLiteral("failed");
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(pixels.data()), qsizetype(pixels.size())),
        QCryptographicHash::Sha256);
    return QStringLiteral("ok %1 %2 %3").arg(image.Width()).arg(image.Height()).arg(QString::fromLatin1(digest.toHex()));
}

// One line per file: path, then the outcome with zlib and without, tab-separated.
QString manifestLine(const QString& path)
{
    const QByteArray bytes = readFile(QDir(QStringLiteral(ZW_SOURCE_DIR)).filePath(path));
    return path + u'\t' + outcome(bytes, true) + u'\t' + outcome(bytes, false);
}

std::map<QString, QString> readManifest()
{
    std::map<QString, QString> lines;
    QFile file(kManifest);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        lines[line.section(u'\t', 0, 0)] = line;
    }
    return lines;
}

TEST(DecodedPixels, EveryCorpusFileDecodesAsListed)
{
    const QStringList paths = corpusPaths();
    ASSERT_GT(paths.size(), 100);
    if (qEnvironmentVariableIsSet("ZW_RECORD_PIXEL_MANIFEST")) {
        QFile file(kManifest);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        QTextStream out(&file);
        for (const QString& path : paths)
            out << manifestLine(path) << '\n';
        return;
    }
    const std::map<QString, QString> expected = readManifest();
    ASSERT_FALSE(expected.empty());
    // Every listed file must still be there: a lost fixture weakens the proof.
    for (const auto& [path, line] : expected)
        EXPECT_TRUE(paths.contains(path)) << path.toStdString();
    for (const QString& path : paths) {
        const auto found = expected.find(path);
        if (found == expected.end())
            continue; // a seed added since; the fuzz replay covers it
        EXPECT_EQ(manifestLine(path).toStdString(), found->second.toStdString());
    }
}

} // namespace
