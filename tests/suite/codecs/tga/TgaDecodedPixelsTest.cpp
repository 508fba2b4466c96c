// Every corpus file decodes as a Targa image to the same pixels as recorded.
#include "../../../support/DecodedPixelsManifest.h"

#include "codecs/tga/clsTGAparser.h"

TEST(TgaDecodedPixels, EveryCorpusFileDecodesAsRecorded)
{
    decoded_pixels::check(QStringLiteral("tests/suite/codecs/tga/decoded-pixels.manifest"), [](const QByteArray& bytes) {
        clsTGAparser parser;
        clsImageMMX image;
        const bool result = parser.LoadStream(bytes, image, 0, bytes.size());
        return decoded_pixels::describeImage(result, image);
    });
}
