#pragma once

#include <QString>

// The file a save writes to, and the question asked before replacing one.
namespace ImageFileTarget {

// False when the file exists and the user, asked because promptOverwrite is
// set, declines to replace it.
bool mayReplace(const QString& fileName, bool promptOverwrite);

// mayReplace, then an existing file is removed (made writable first).
bool clear(const QString& fileName, bool promptOverwrite);

} // namespace ImageFileTarget
