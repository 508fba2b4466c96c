/*
 * Decides whether a save may replace an existing file, asking the user only when requested, and
 * makes way by deleting that file.
 */
#include "image/object/ImageFileTarget.h"

#include <zeltwerk2010/ZeltPrompt.h>

#include "image/pixels/Mod_Y.h"

namespace ImageFileTarget {
namespace {
constexpr int PromptDefaultSecondButton = 256;
} // namespace

bool mayReplace(const QString& fileName, bool promptOverwrite)
{
    // With nothing to replace or no question wanted, the answer is yes without a prompt.
    if (!promptOverwrite || !Mod_Y::ImageFileExists(fileName))
        return true;
    return zw::prompts().messageBox(QStringLiteral("Overwrite existing file?"),
                                    zw::PromptYesNo | zw::PromptQuestion | PromptDefaultSecondButton,
                                    QStringLiteral("Overwrite Confirmation")) == zw::PromptResultYes;
}

bool clear(const QString& fileName, bool promptOverwrite)
{
    if (!mayReplace(fileName, promptOverwrite))
        return false;
    // A file that is already gone counts as cleared; otherwise success follows the delete.
    return !Mod_Y::ImageFileExists(fileName) || Mod_Y::DeleteImageFile(fileName);
}

} // namespace ImageFileTarget
