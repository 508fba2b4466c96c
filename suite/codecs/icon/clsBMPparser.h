#pragma once

#include <QByteArray>

class DecodeTarget;
class clsImageMMX;
namespace zw {
class StdPicture;
}

// Bitmap decoder: BMP files, bitmap handles and pictures.
class clsBMPparser {
public:
    bool LoadStream(const QByteArray& inStream, clsImageMMX& cHost, qint64 streamOffset, qint64 streamLength);
    // Converts the picture when there is one, else the bitmap handle.
    bool ConvertstdPicTo32bpp(const zw::StdPicture* stdPic, qintptr handle, clsImageMMX& cHost, qint16 bitCount);

private:
    bool loadDirect32(const uchar* file, qint64 fileBytes, DecodeTarget& target) const;
    bool loadDirect24(const uchar* file, qint64 fileBytes, DecodeTarget& target) const;
    bool loadIndexed(const uchar* file, qint64 fileBytes, DecodeTarget& target) const;
    bool convertBitmapHandle(qintptr handle, clsImageMMX& cHost) const;
    bool convertPicture(const zw::StdPicture& picture, clsImageMMX& cHost) const;
};
