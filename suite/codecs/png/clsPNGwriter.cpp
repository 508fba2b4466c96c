/*
 * Encodes an image object to PNG bytes, using a zlib binding for compression, then writes them to
 * the named file or hands them back in the caller's buffer.
 */
#include "codecs/png/clsPNGwriter.h"

#include "codecs/png/PngEncoder.h"
#include "codecs/png/ZlibBinding.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QFile>

#include <new>

namespace {

bool writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write or failed flush removes the partial file, so no truncated PNG is left.
    const bool complete = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!complete)
        file.remove();
    return complete;
}

} // namespace

bool clsPNGwriter::Save(const clsImageMMX& image, const QString& fileName, QByteArray& outStream) const
{
    const bool toFile = !fileName.isEmpty();
    // The buffer is emptied first, so every failure without a file name leaves it empty.
    if (!toFile)
        outStream.clear();
    if (!image.BitsPointer())
        return false;
    const std::optional<ZlibBinding> zlib = ZlibBinding::forEncoding();
    if (!zlib)
        return false;
    std::optional<QByteArray> png;
    try {
        png = PngEncoder(image, m_properties, *zlib).encode();
    } catch (const std::bad_alloc&) {
        png.reset();
    }
    if (!png)
        return false;
    if (toFile)
        return writeFile(fileName, *png);
    outStream = std::move(*png);
    return true;
}
