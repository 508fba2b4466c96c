#pragma once

#include <QByteArray>
#include <QString>

class QFile;
class clsImageMMX;

// PNG decoder: fills an image object through the decoder contract.
class clsPNGparser {
public:
    // Decodes inStream[streamOffset, streamOffset + streamLength) in place.
    bool LoadStream(const QByteArray& inStream, clsImageMMX& cHost, qint64 streamOffset, qint64 streamLength, qint32 gdiToken);
    // Decodes from an open file, reading chunk by chunk.
    bool LoadFile(QFile& file, const QString& fileName, clsImageMMX& cHost, qint32 gdiToken);
    // Description of an error left pending by the last call; empty when none.
    QString pendingError() const { return m_pendingError; }

private:
    QString m_pendingError;
};
