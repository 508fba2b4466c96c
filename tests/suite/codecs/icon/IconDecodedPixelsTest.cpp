// Every corpus file decodes as a bitmap, and as an icon (each entry asked
// for by its own size and depth), to the same pixels as recorded.
#include "../../../support/DecodedPixelsManifest.h"

#include "codecs/icon/clsBMPparser.h"
#include "codecs/icon/clsICOparser.h"

namespace {

QString describeBitmap(const QByteArray& bytes)
{
    clsBMPparser parser;
    clsImageMMX image;
    const bool result = parser.LoadStream(bytes, image, 0, 0);
    return decoded_pixels::describeImage(result, image);
}

QString describeIcon(const QByteArray& bytes)
{
    clsICOparser directory;
    if (!directory.LoadStream(bytes, 0, 0, nullptr, 0, 0, 32, 0))
        return QStringLiteral("failed");
    QString description = QStringLiteral("ok entries=%1").arg(directory.IconCount());
    for (int entry = 1; entry <= directory.IconCount(); ++entry) {
        clsICOparser parser;
        clsImageMMX image;
        image.setIsGDIplusEnabled(false); // PNG entries through the own decoder
        const bool result = parser.LoadStream(bytes, directory.Width(entry), directory.Height(entry), &image, 0, 0,
                                              directory.bitDepth(entry), 0);
        description += QStringLiteral(" | ") + decoded_pixels::describeImage(result, image);
    }
    return description;
}

} // namespace

TEST(BmpDecodedPixels, EveryCorpusFileDecodesAsRecorded)
{
    decoded_pixels::check(QStringLiteral("tests/suite/codecs/icon/bmp-decoded-pixels.manifest"), describeBitmap);
}

TEST(IconDecodedPixels, EveryCorpusFileDecodesAsRecorded)
{
    decoded_pixels::check(QStringLiteral("tests/suite/codecs/icon/ico-decoded-pixels.manifest"), describeIcon);
}
