// Bitmap files and whatever else the picture loader reads.
#include "codecs/icon/clsBMPparser.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The picture loader decodes through Qt's image readers, which want an application object.
    static int argc = 1;
    static char name[] = "bmp_fuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    clsBMPparser parser;
    clsImageMMX image;
    parser.LoadStream(bytes, image, 0, 0);
    return 0;
}
