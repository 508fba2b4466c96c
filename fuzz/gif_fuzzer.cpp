// Loads arbitrary bytes as a GIF and plays every frame, at several scales
// and with screen cropping, so the parser, the LZW decoder, the masks and the
// composition all see hostile input.
#include <zeltwerk2010/clsGIF.h>

#include <QByteArray>
#include <QGuiApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Device contexts carry a font, and fonts need a GUI application.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "gif_fuzzer";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    clsGIF gif;
    gif.LoadFromStream(bytes);
    gif.pvInitializePreviewBuffers(0x00C0FFEE);
    const int frames = std::min(gif.FramesCount(), 64);
    for (int frame = 1; frame <= frames; ++frame) {
        const float scale = frame % 3 == 0 ? 0.5f : frame % 3 == 1 ? 1.0f : 2.5f;
        gif.FrameDraw(qint16(frame), qint16(frame % 5 - 2), qint16(frame % 7 - 3), scale, frame % 2 == 0);
        (void)gif.FrameDelay(qint16(frame));
        (void)gif.LocalPaletteRGBEntry(qint16(frame), uint8_t(frame));
    }
    gif.FrameDraw(qint16(frames + 1));
    return 0;
}
