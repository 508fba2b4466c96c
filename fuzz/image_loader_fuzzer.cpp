// The image object's common loader over any bytes, then the operations that
// read every pixel of whatever it produced.
#include <zeltwerk2010/ZeltPrompt.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Decoder errors would otherwise open message boxes.
class SilentPrompts : public zw::PromptService {
public:
    int messageBox(const QString&, int, const QString&) override { return zw::PromptResultOk; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The picture loader decodes through Qt's image readers, which want an application object.
    static int argc = 1;
    static char name[] = "image_loader_fuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    static const bool quiet = (zw::installPromptService(std::make_shared<SilentPrompts>()), true);
    (void)quiet;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    clsImageMMX image;
    if (!image.LoadPicFromStream(bytes, 0, 0, 0, 0, true))
        return 0;
    zw::ByteArray2D pixels;
    image.GetDIBbits(pixels, true, false, false, true, false, 0, 0, 0, 0, false);
    image.OutputStream();
    QList<QList<qint32>> sizes;
    image.SourceIconSizes(sizes);
    clsImageMMX copy;
    image.CopyImageTo(&copy, 7, -5);
    return 0;
}
