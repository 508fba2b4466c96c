// Every corpus file decodes and plays to the same frames as recorded.
#include "../../../support/DecodedPixelsManifest.h"

#include <zeltwerk2010/clsDIB.h>
#include <zeltwerk2010/clsGIF.h>

#include <algorithm>

namespace {

// Enough frames to reach every disposal case the corpus holds.
constexpr int MaxFramesPlayed = 300;
constexpr qint32 Background = 0x00C0FFEE;

QString compositeHash(const clsGIF& gif)
{
    const clsDIB* composite = gif.FrameObject();
    if (!composite->lpBits())
        return QStringLiteral("-");
    return decoded_pixels::sha256(reinterpret_cast<const void*>(composite->lpBits()),
                                  qint64(composite->BytesPerScanLine()) * composite->Height());
}

// The result, the frames' sizes, and the composite after each frame, played
// once in place and once shifted and cropped to the screen.
QString describeGif(const QByteArray& bytes)
{
    QByteArray stream = bytes;
    clsGIF gif;
    const bool result = gif.LoadFromStream(stream);
    QString description = QStringLiteral("%1 frames=%2").arg(result ? "ok" : "failed").arg(gif.FramesCount());
    const int frames = std::min(gif.FramesCount(), MaxFramesPlayed);
    gif.pvInitializePreviewBuffers(Background);
    for (int frame = 1; frame <= frames; ++frame) {
        gif.FrameDraw(qint16(frame));
        description += QStringLiteral(" %1x%2:%3").arg(gif.FrameWidth(qint16(frame))).arg(gif.FrameHeight(qint16(frame)))
                           .arg(compositeHash(gif));
    }
    for (int frame = 1; frame <= frames; ++frame) {
        gif.FrameDraw(qint16(frame), -3, 2, 1.0f, true);
        description += QStringLiteral(" c:") + compositeHash(gif);
    }
    return description;
}

} // namespace

TEST(GifDecodedPixels, EveryCorpusFileDecodesAsRecorded)
{
    decoded_pixels::check(QStringLiteral("tests/suite/codecs/gif/decoded-pixels.manifest"), describeGif);
}
