/*
 * Paths are gathered in a function-local static list. removeTemporaryFiles tries to delete each
 * one, ignores failures and empties the list.
 */
#include "core/TemporaryFiles.h"

#include <QFile>
#include <QStringList>

namespace {
QStringList& keptFiles()
{
    static QStringList files;
    return files;
}
}  // namespace

void keepUntilProgramEnds(const QString& path) { keptFiles() << path; }

void removeTemporaryFiles()
{
    for (const QString& path : std::as_const(keptFiles()))
        QFile::remove(path);
    keptFiles().clear();
}
