// Feeds arbitrary bytes to the Targa decoder; whatever decodes is written
// again with the option set picked by the input's length and read back.
#include "codecs/tga/clsTGAparser.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    clsTGAparser parser;
    clsImageMMX image;
    if (!parser.LoadStream(bytes, image, 0, bytes.size()))
        return 0;
    QByteArray written;
    if (!parser.SaveAsTGA(QString(), written, image, size & 1, size & 2, size & 4))
        std::abort();
    clsImageMMX again;
    if (!parser.LoadStream(written, again, 0, written.size()) || again.Width() != image.Width()
        || again.Height() != image.Height())
        std::abort();
    return 0;
}
