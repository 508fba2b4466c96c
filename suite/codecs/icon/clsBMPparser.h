#pragma once

#include <QByteArray>

class clsImageMMX;

// Bitmap decoder: BMP files, bitmap handles and pictures.
class clsBMPparser {
public:
    bool LoadStream(const QByteArray& inStream, clsImageMMX& cHost, qint64 streamOffset, qint64 streamLength);

private:
    bool loadUncompressed32(const uchar* file, qint64 fileBytes, clsImageMMX& cHost) const;
    bool convertBitmapHandle(qintptr handle, clsImageMMX& cHost) const;
};
