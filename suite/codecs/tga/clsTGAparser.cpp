/*
 * Connects the Targa reader and writer to image objects. LoadStream clips the requested slice of a
 * byte stream and passes it, with the parser's shared 5-bit expansion table, to a decoder that
 * writes into the image. SaveAsTGA checks the image, opens any output file first, runs the
 * encoder, then writes the bytes.
 */
#include "codecs/tga/clsTGAparser.h"

#include "codecs/tga/TgaEncoder.h"
#include "image/object/ImageDecodeTarget.h"
#include "image/pixels/Mod_Y.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QFile>

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Width and height are stored as 16-bit values.
constexpr int LargestSide = 0xFFFF;

} // namespace

// The expansion table is built once per parser and handed to every decoder that LoadStream
// creates.
clsTGAparser::clsTGAparser() : m_expand5(tga::makeExpand5Table()) {}

bool clsTGAparser::LoadStream(const QByteArray& inStream, clsImageMMX& cHost, qint64 streamOffset,
                              qint64 streamLength)
{
    if (streamOffset < 0 || streamOffset > inStream.size() || streamLength <= 0)
        return false;
    // The length is clipped to the bytes after the offset, so a length past the end reads only
    // what is there; an offset equal to the size passes a length of 0.
    const qint64 length = std::min<qint64>(streamLength, inStream.size() - streamOffset);
    const auto* data = reinterpret_cast<const uchar*>(inStream.constData()) + streamOffset;
    ImageDecodeTarget target(cHost);
    return tga::TgaDecoder(data, length, m_expand5).decodeInto(target);
}

bool clsTGAparser::SaveAsTGA(const QString& FileName, QByteArray& outStream, const clsImageMMX& cHost,
                             bool allowPreMultipliedAlpha, bool useCompression, bool useBitReduction)
{
    if (!cHost.BitsPointer() || cHost.Width() > LargestSide || cHost.Height() > LargestSide)
        return false;
    std::unique_ptr<QFile> file;
    // The file is opened before encoding, so an uncreatable file fails without doing the work. An
    // empty name means the bytes go only to outStream.
    if (!FileName.isEmpty() && !(file = Mod_Y::OpenImageFile(FileName, false)))
        return false;
    try {
        const tga::EncodeOptions options{allowPreMultipliedAlpha, useCompression, useBitReduction};
        outStream = tga::TgaEncoder(cHost, options).encode();
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!file)
        return true;
    return file->write(outStream) == outStream.size() && file->flush();
}
