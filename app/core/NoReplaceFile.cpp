#include "core/NoReplaceFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// link() fails when the name is taken, so no existing file is ever
// replaced; file systems without hard links get the no-replace rename.
bool publish(const QString& temporaryPath, const QString& targetPath)
{
    const QByteArray from = QFile::encodeName(temporaryPath);
    const QByteArray to = QFile::encodeName(targetPath);
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
}
}  // namespace

bool writeWithoutReplacing(const QString& targetPath, const std::function<bool(const QString&)>& fill)
{
    if (QFileInfo::exists(targetPath))
        return false;
    QTemporaryFile temporary(targetPath + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return false;
    temporary.close();
    return fill(temporary.fileName()) && publish(temporary.fileName(), targetPath);
}
