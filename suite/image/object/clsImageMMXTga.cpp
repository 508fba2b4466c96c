#include <zeltwerk2010/clsImageMMX.h>

#include <zeltwerk2010/ZeltPrompt.h>

#include "codecs/tga/clsTGAparser.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int PromptDefaultSecondButton = 256;

// True when the file may be written: it did not exist, or the user agreed to
// replace it (or was not asked) and it could be removed.
bool clearTarget(const QString& fileName, bool promptOverwrite)
{
    if (!QFileInfo::exists(fileName))
        return true;
    if (promptOverwrite
        && zw::prompts().messageBox(QStringLiteral("Overwrite existing file?"),
                                    zw::PromptYesNo | zw::PromptQuestion | PromptDefaultSecondButton,
                                    QStringLiteral("Overwrite Confirmation"))
            != zw::PromptResultYes)
        return false;
    QFile existing(fileName);
    if (!existing.setPermissions(existing.permissions() | QFileDevice::WriteOwner))
        return false;
    return existing.remove();
}

} // namespace

bool clsImageMMX::SaveToFile_TGA(const QString& FileName, bool Compress, bool ReduceBitDepth,
                                 bool AllowPreMultipliedPixels, bool PromptOverwrite)
{
    if (FileName.isEmpty() || !bits() || !clearTarget(FileName, PromptOverwrite))
        return false;
    QByteArray bytes;
    return clsTGAparser().SaveAsTGA(FileName, bytes, *this, AllowPreMultipliedPixels, Compress, ReduceBitDepth);
}

bool clsImageMMX::SaveToStream_TGA(QByteArray& outStream, bool Compress, bool ReduceBitDepth,
                                   bool AllowPreMultipliedPixels, bool)
{
    return clsTGAparser().SaveAsTGA(QString(), outStream, *this, AllowPreMultipliedPixels, Compress, ReduceBitDepth);
}
