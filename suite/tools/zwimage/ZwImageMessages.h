#pragma once
// The texts of zwimage's refusals that more than one command gives.
#include <QString>

namespace ZwImageMessages {

inline QString noSuchFile(const QString& path)
{
    return QStringLiteral("%1: no such file").arg(path);
}

inline QString notAnImage(const QString& path)
{
    return QStringLiteral("%1: not an image any decoder reads").arg(path);
}

inline QString unknownOutputType(const QString& path, const QString& supported)
{
    return QStringLiteral("%1: unknown output type (supported: %2)").arg(path, supported);
}

inline QString noPixels()
{
    return QStringLiteral("the image holds no pixels");
}

} // namespace ZwImageMessages
