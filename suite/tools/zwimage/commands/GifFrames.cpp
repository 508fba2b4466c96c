/*
 * Loads a GIF through the library's GIF object after checking its signature, then either composes
 * every frame onto one screen-sized composite and writes each as its own RGBA file, or lists the
 * frames' delays and loop count for info. The composite must be initialised with the background
 * colour before any frame is drawn. FrameDraw updates that same composite, read through the
 * reference taken once, so each write sees the frame just drawn.
 */
#include "GifFrames.h"

#include <zeltwerk2010/clsDIB.h>
#include <zeltwerk2010/clsGIF.h>

#include <QFile>

namespace {

// Every frame is written as a whole screen; more than this is refused.
constexpr qint64 kMaxOutputBytes = qint64(1) << 30;
constexpr int kRgbaBytes = 4;

// Reads three bytes per pixel and emits them reversed, so the third byte becomes R, with alpha
// always 255; rows are taken one stride apart, which skips any padding at a scan line's end.
QByteArray compositeAsRgba(const clsDIB& composite)
{
    QByteArray rgba;
    const int width = composite.Width(), height = composite.Height();
    const qsizetype stride = composite.BytesPerScanLine();
    rgba.reserve(qsizetype(width) * height * kRgbaBytes);
    const uchar* rows = reinterpret_cast<const uchar*>(composite.lpBits());
    for (int y = 0; y < height; ++y) {
        const uchar* pixel = rows + y * stride;
        for (int x = 0; x < width; ++x, pixel += 3) {
            rgba.append(char(pixel[2]));
            rgba.append(char(pixel[1]));
            rgba.append(char(pixel[0]));
            rgba.append(char(0xFF));
        }
    }
    return rgba;
}

// A still GIF loads with LoadFromFile answering false, so the signature
// tells whether the file was a GIF at all.
bool loadGif(clsGIF& gif, const QString& input)
{
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray signature = file.read(6);
    if (signature != "GIF87a" && signature != "GIF89a")
        return false;
    gif.LoadFromFile(input);
    return true;
}

} // namespace

int writeGifFrames(const QString& input, const QString& prefix, QString& error)
{
    clsGIF gif;
    if (!loadGif(gif, input)) {
        error = QStringLiteral("%1: not a GIF file").arg(input);
        return -1;
    }
    gif.pvInitializePreviewBuffers(gif.GlobalPaletteRGBEntry(quint8(gif.ScreenBackgroundColorIndex())));
    const clsDIB& composite = *gif.FrameObject();
    if (composite.Width() == 0 || composite.Height() == 0) {
        error = QStringLiteral("%1: the frames cannot be composed on a screen of %2 x %3")
                    .arg(input)
                    .arg(gif.ScreenWidth())
                    .arg(gif.ScreenHeight());
        return -1;
    }
    // For example 10 frames of 100 x 50 need 100 * 50 * 4 * 10 = 200,000 bytes, well under the
    // limit, which the message gives as 1024 MB.
    const qint64 outputBytes = qint64(composite.Width()) * composite.Height() * kRgbaBytes * gif.FramesCount();
    if (outputBytes > kMaxOutputBytes) {
        error = QStringLiteral("%1: %2 frames of %3 x %4 would write more than %5 MB")
                    .arg(input)
                    .arg(gif.FramesCount())
                    .arg(composite.Width())
                    .arg(composite.Height())
                    .arg(kMaxOutputBytes >> 20);
        return -1;
    }
    // Frames are numbered from 1, giving names such as out.1.rgba; a write failure stops the loop
    // and leaves earlier files in place.
    for (int frame = 1; frame <= gif.FramesCount(); ++frame) {
        gif.FrameDraw(qint16(frame));
        QFile file(QStringLiteral("%1.%2.rgba").arg(prefix).arg(frame));
        if (!file.open(QIODevice::WriteOnly) || file.write(compositeAsRgba(composite)) < 0) {
            error = QStringLiteral("%1: cannot write").arg(file.fileName());
            return -1;
        }
    }
    return gif.FramesCount();
}

QStringList gifInfoLines(const QString& input)
{
    clsGIF gif;
    if (!loadGif(gif, input))
        return {};
    QStringList delays;
    for (int frame = 1; frame <= gif.FramesCount(); ++frame)
        delays << QString::number(gif.FrameDelay(qint16(frame)));
    return {QStringLiteral("gif delays: %1").arg(delays.join(QLatin1Char(' '))),
            QStringLiteral("gif loops: %1").arg(gif.AnimationLoops())};
}
