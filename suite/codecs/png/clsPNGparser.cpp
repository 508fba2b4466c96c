#include "codecs/png/clsPNGparser.h"

#include "codecs/png/PngChunkReader.h"
#include "codecs/png/PngDecoder.h"
#include "codecs/png/PngFormat.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QFile>

#include <new>

namespace {

// Bytes the file loader reads up front for recognition.
constexpr qint64 kProbeBytes = 58;

// Runs the decoder; the raster bridge that would be offered the data first
// is not available, so the own decoder always runs. Allocation failures are
// left pending for the image object to report.
void decodeInto(PngChunkReader& reader, clsImageMMX& host, QString& pendingError)
{
    try {
        PngDecoder decoder(ZlibBinding::forDecoding());
        decoder.decode(reader, host);
    } catch (const std::bad_alloc&) {
        host.DestroyDIB();
        pendingError = QStringLiteral("Out of memory");
    }
}

} // namespace

bool clsPNGparser::LoadStream(const QByteArray& inStream, clsImageMMX& cHost, qint64 streamOffset,
                              qint64 streamLength, qint32)
{
    m_pendingError.clear();
    if (streamOffset < 0 || streamLength < 0 || streamOffset > inStream.size()
        || streamLength > inStream.size() - streamOffset)
        return false;
    const uchar* data = reinterpret_cast<const uchar*>(inStream.constData()) + streamOffset;
    if (!png::hasSignature(data, streamLength))
        return false;
    PngStreamChunkReader reader(data, streamLength);
    decodeInto(reader, cHost, m_pendingError);
    return true;
}

bool clsPNGparser::LoadFile(QFile& file, const QString&, clsImageMMX& cHost, qint32)
{
    m_pendingError.clear();
    if (!file.seek(0))
        return false;
    const QByteArray probe = file.read(kProbeBytes);
    if (!png::hasSignature(reinterpret_cast<const uchar*>(probe.constData()), probe.size()))
        return false;
    PngFileChunkReader reader(file);
    decodeInto(reader, cHost, m_pendingError);
    return true;
}
