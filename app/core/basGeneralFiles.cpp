// basGeneral: file tests and copies.
#include "core/basGeneral.h"

#include "core/Diagnostics.h"
#include "core/NoReplaceFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

bool esisteFile(const QString& path)
{
    const QFileInfo info(path);
    // A folder at the path counts as no file.
    return info.exists() && !info.isDir();
}

bool APIFileCopy(const QString& existingPath, const QString& newPath, bool failIfExists)
{
    return runReported(basGeneral, "APIFileCopy", [&] {
        if (!esisteFile(existingPath))
            return false;
        const auto copyInto = [&](const QString& temporaryPath) {
            // Removed first because QFile::copy does not overwrite an existing file.
            QFile::remove(temporaryPath);
            return QFile::copy(existingPath, temporaryPath);
        };
        if (failIfExists)
            return writeWithoutReplacing(newPath, copyInto);
        // Without failIfExists the copy goes to newPath.copy and is renamed to newPath only once
        // complete; a failed copy removes that staging file.
        const QString staging = newPath + QStringLiteral(".copy");
        if (!copyInto(staging)) {
            QFile::remove(staging);
            return false;
        }
        return std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(newPath).constData()) == 0;
    });
}
