#include <zeltwerk2010/clsImageMMX.h>

#include <zeltwerk2010/ZeltPrompt.h>

#include "codecs/tga/clsTGAparser.h"
#include "image/object/Mod_Y.h"

namespace {

constexpr int PromptDefaultSecondButton = 256;

// True when the file may be written: it did not exist, or the user agreed to
// replace it (or was not asked) and it could be removed.
bool clearTarget(const QString& fileName, bool promptOverwrite)
{
    if (!Mod_Y::ImageFileExists(fileName))
        return true;
    if (promptOverwrite
        && zw::prompts().messageBox(QStringLiteral("Overwrite existing file?"),
                                    zw::PromptYesNo | zw::PromptQuestion | PromptDefaultSecondButton,
                                    QStringLiteral("Overwrite Confirmation"))
            != zw::PromptResultYes)
        return false;
    return Mod_Y::DeleteImageFile(fileName);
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
