// What a client compiles against: the installed headers show no library
// internals, and the image object's layout is a QObject and one pointer.
#include <zeltwerk2010/clsImageMMX.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

// Private state can no longer change what clients allocate.
static_assert(sizeof(clsImageMMX) == sizeof(QObject) + sizeof(std::unique_ptr<clsImageMMXPrivate>));

namespace {

const QString includeDir = QStringLiteral(ZW_SOURCE_DIR "/suite/include/zeltwerk2010");

QString installedHeader(const QString& name)
{
    QFile file(includeDir + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The private section of `className`'s declaration, one trimmed line per entry.
QStringList privateSection(const QString& header, const QString& className)
{
    const qsizetype start = header.indexOf(QRegularExpression(QStringLiteral("class ZW_EXPORT %1\\b").arg(className)));
    const qsizetype section = header.indexOf(QStringLiteral("\nprivate:"), start);
    const qsizetype end = header.indexOf(QStringLiteral("\n};"), section);
    if (start < 0 || section < 0 || end < 0)
        return {QStringLiteral("no private section")};
    QStringList lines;
    for (const QString& line : header.mid(section + 9, end - section - 9).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

} // namespace

TEST(InstalledHeaders, ClassesWithAPrivatePartShowNothingElse)
{
    const struct {
        const char* header;
        const char* className;
        QStringList privateLines;
    } cases[] = {
        {"clsImageMMX.h", "clsImageMMX",
         {"friend class clsImageMMXPrivate;", "std::unique_ptr<clsImageMMXPrivate> d;"}},
        {"clsDIB.h", "clsDIB", {"struct Private;", "std::unique_ptr<Private> d;"}},
        {"clsDIBSurface.h", "clsDIBSurface", {"struct Private;", "std::unique_ptr<Private> d;"}},
        {"clsGIF.h", "clsGIF", {"struct Private;", "std::unique_ptr<Private> d;"}},
        {"clsSubClass.h", "clsSubClass", {"struct Private;", "std::unique_ptr<Private> d;"}},
        {"clsToolTip.h", "clsToolTip", {"struct Private;", "std::unique_ptr<Private> d;"}},
        {"clsDragDrop.h", "clsDragDrop", {"struct Private;", "std::unique_ptr<Private> d;"}},
        {"clsFields.h", "clsFields", {"struct Private;", "std::unique_ptr<Private> d;"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(privateSection(installedHeader(QLatin1String(c.header)), QLatin1String(c.className)), c.privateLines)
            << c.header;
}

TEST(InstalledHeaders, NameNoLibraryInternals)
{
    // Entry points of the decoders and encoders, the raster bridge, raw pixel
    // access past the premultiplied-pixel members, and test doubles.
    const QRegularExpression internal(QStringLiteral(
        "\\b(SetImageType|InitializeUnclearedDIB|SetOriginalFormat|bridgeForCall|clsGDIPlus|clsPNGwriter|"
        "OsCaps|bufferSelected|globalOpacity|currentGifFrame|ScriptedPromptService)\\b|\\bbits\\(\\)"));
    const QStringList headers = QDir(includeDir).entryList({QStringLiteral("*.h")}, QDir::Files);
    ASSERT_FALSE(headers.isEmpty());
    for (const QString& name : headers) {
        const QRegularExpressionMatch found = internal.match(installedHeader(name));
        EXPECT_FALSE(found.hasMatch()) << name.toStdString() << ": " << found.captured().toStdString();
    }
    // The 24-bit helper bitmap serves the library's form shapes only.
    EXPECT_FALSE(headers.contains(QStringLiteral("clsImage.h")));
}
