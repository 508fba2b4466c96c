#include "codecs/icon/clsICOparser.h"

bool clsICOparser::LoadStream(const QByteArray&, int, int, clsImageMMX*, qint64, qint64, int, qint32)
{
    return false;
}

bool clsICOparser::ConvertstdPicTo32bpp(qintptr, clsImageMMX&)
{
    return false;
}
