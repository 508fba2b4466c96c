// Icon and cursor files: directory checks, entry choice and entry decoding.
#include "codecs/icon/clsICOparser.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The image object and the graphics layer behind it want an application object.
    static int argc = 1;
    static char name[] = "ico_fuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    clsICOparser directory;
    if (!directory.LoadStream(bytes, 0, 0, nullptr, 0, 0, 32, 0))
        return 0;
    // Read every property, then ask for each entry by its own size and depth.
    for (int entry = 1; entry <= directory.IconCount(); ++entry) {
        (void)directory.ColorCount(entry);
        (void)directory.ColorByteOffset(entry);
        (void)directory.IsIconPNG(entry);
        clsICOparser parser;
        clsImageMMX image;
        image.setIsGDIplusEnabled(false); // PNG entries through the own decoder
        parser.LoadStream(bytes, directory.Width(entry), directory.Height(entry), &image, 0, 0,
                          directory.bitDepth(entry), 0);
    }
    return 0;
}
