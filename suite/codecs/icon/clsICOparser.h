#pragma once

#include <QByteArray>

class clsImageMMX;

// Icon and cursor decoder (ICO/CUR files, icon handles).
class clsICOparser {
public:
    // cHost may be null: then the data is only validated and the directory filled.
    bool LoadStream(const QByteArray& inStream, int desiredWidth, int desiredHeight, clsImageMMX* cHost,
                    qint64 streamOffset, qint64 streamLength, int icoBitDepth, qint32 gdiToken);
    bool ConvertstdPicTo32bpp(qintptr handle, clsImageMMX& cHost);
};
