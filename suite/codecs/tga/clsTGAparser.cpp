#include "codecs/tga/clsTGAparser.h"

bool clsTGAparser::LoadStream(const QByteArray&, clsImageMMX&, qint64, qint64)
{
    return false;
}
