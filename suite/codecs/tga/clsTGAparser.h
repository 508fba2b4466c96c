#pragma once

#include <QByteArray>

class clsImageMMX;

// Targa decoder.
class clsTGAparser {
public:
    // True when the image holds pixels afterwards; offsets are relative to streamOffset.
    bool LoadStream(const QByteArray& inStream, clsImageMMX& cHost, qint64 streamOffset, qint64 streamLength);
};
