#include "codecs/png/clsPNGparser.h"

bool clsPNGparser::LoadStream(const QByteArray&, clsImageMMX&, qint64, qint64, qint32)
{
    return false;
}

bool clsPNGparser::LoadFile(QFile&, const QString&, clsImageMMX&, qint32)
{
    return false;
}
