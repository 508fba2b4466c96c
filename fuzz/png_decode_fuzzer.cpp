// Decodes arbitrary bytes as PNG; the first byte chooses zlib or the own inflater.
#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/clsImageMMX.h>

#include "codecs/png/clsPNGparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    zw::setZlibDisabled(data[0] & 1);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    clsImageMMX image;
    image.setIsGDIplusEnabled(false); // the own decoder, not the raster bridge
    clsPNGparser parser;
    parser.LoadStream(bytes, image, 0, bytes.size(), 0);
    // A decoded image is complete; a failed one holds nothing.
    if (clsImageMMXPrivate::get(image).bits && qint64(image.Width()) * image.Height() <= 0)
        std::abort();
    if (!clsImageMMXPrivate::get(image).bits && (image.Width() || image.Height()))
        std::abort();
    return 0;
}
