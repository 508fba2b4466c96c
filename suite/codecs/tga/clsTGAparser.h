#pragma once

#include "codecs/tga/TgaDecoder.h"

#include <QByteArray>
#include <QString>

class clsImageMMX;

// Targa reader and writer (version 1 and 2 files).
class clsTGAparser {
public:
    clsTGAparser();

    // True when the image holds pixels afterwards; offsets are relative to streamOffset.
    bool LoadStream(const QByteArray& inStream, clsImageMMX& cHost, qint64 streamOffset, qint64 streamLength);

    // Builds the Targa bytes of the image in outStream and, when FileName is not
    // empty, writes them to that file. False for an image without pixels, a file
    // that cannot be created or a short write.
    bool SaveAsTGA(const QString& FileName, QByteArray& outStream, const clsImageMMX& cHost,
                   bool allowPreMultipliedAlpha, bool useCompression, bool useBitReduction);

private:
    tga::Expand5Table m_expand5;
};
