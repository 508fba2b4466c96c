#pragma once
// Files that appear whole or not at all, and never over an existing file:
// the content is written to a temporary file in the target's folder, which
// is then linked to its final name only if that name is free.
#include <QString>

#include <functional>

// Calls fill(temporaryPath) and, when it succeeds, gives the temporary file
// the target name. False when fill fails, the target exists or the folder is
// not writable; no temporary file is left behind in any case.
bool writeWithoutReplacing(const QString& targetPath, const std::function<bool(const QString& temporaryPath)>& fill);
