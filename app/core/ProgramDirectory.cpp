#include "core/ProgramDirectory.h"

#include <QCoreApplication>

namespace {
QString& overrideDirectory()
{
    static QString directory;
    return directory;
}
}  // namespace

QString programDirectory()
{
    QString directory = overrideDirectory().isEmpty() ? QCoreApplication::applicationDirPath() : overrideDirectory();
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory;
}

void setProgramDirectory(const QString& directory) { overrideDirectory() = directory; }
