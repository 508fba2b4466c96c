#include "codecs/icon/clsBMPparser.h"

bool clsBMPparser::LoadStream(const QByteArray&, clsImageMMX&, qint64, qint64)
{
    return false;
}
