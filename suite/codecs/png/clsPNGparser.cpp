#include "codecs/png/clsPNGparser.h"

#include "codecs/png/PngChunkReader.h"
#include "codecs/png/PngDecoder.h"
#include "codecs/png/PngFormat.h"
#include "image/bridge/clsGDIPlus.h"
#include "image/object/ImageDecodeTarget.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QFile>

#include <new>

namespace {

// Bytes the file loader reads up front for recognition.
constexpr qint64 kProbeBytes = 58;

// The raster bridge, when the image may use it, is offered the data first;
// it fills the image itself when it reads the picture.
bool loadedByBridge(const QString& fileName, const QByteArray& bytes, clsImageMMX& host, qint32 gdiToken)
{
    if (!host.isGDIplusEnabled())
        return false;
    clsGDIPlus bridge;
    return bridge.LoadWithGdiPlus(fileName, bytes, host, gdiToken);
}

// Runs the own decoder. Allocation failures are left pending for the image
// object to report.
void decodeInto(PngChunkReader& reader, clsImageMMX& host, QString& pendingError)
{
    try {
        PngDecoder decoder(ZlibBinding::forDecoding());
        ImageDecodeTarget target(host);
        decoder.decode(reader, target);
    } catch (const std::bad_alloc&) {
        host.DestroyDIB();
        pendingError = QStringLiteral("Out of memory");
    }
}

} // namespace

bool clsPNGparser::LoadStream(const QByteArray& inStream, clsImageMMX& cHost, qint64 streamOffset,
                              qint64 streamLength, qint32 gdiToken)
{
    m_pendingError.clear();
    if (streamOffset < 0 || streamLength < 0 || streamOffset > inStream.size()
        || streamLength > inStream.size() - streamOffset)
        return false;
    const uchar* data = reinterpret_cast<const uchar*>(inStream.constData()) + streamOffset;
    if (!png::hasSignature(data, streamLength))
        return false;
    // A view of the range, not a copy.
    const QByteArray range = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(streamLength));
    if (loadedByBridge(QString(), range, cHost, gdiToken))
        return true;
    PngStreamChunkReader reader(data, streamLength);
    decodeInto(reader, cHost, m_pendingError);
    return true;
}

bool clsPNGparser::LoadFile(QFile& file, const QString& fileName, clsImageMMX& cHost, qint32 gdiToken)
{
    m_pendingError.clear();
    if (!file.seek(0))
        return false;
    const QByteArray probe = file.read(kProbeBytes);
    if (!png::hasSignature(reinterpret_cast<const uchar*>(probe.constData()), probe.size()))
        return false;
    if (loadedByBridge(fileName.isEmpty() ? file.fileName() : fileName, QByteArray(), cHost, gdiToken))
        return true;
    PngFileChunkReader reader(file);
    decodeInto(reader, cHost, m_pendingError);
    return true;
}
