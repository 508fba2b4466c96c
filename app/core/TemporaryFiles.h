#pragma once
// Files handed to another program (a spreadsheet opened with the desktop's
// application) cannot be removed when we hand them over; they are kept
// track of here and removed when the program ends.
#include <QString>

void keepUntilProgramEnds(const QString& path);
// Removes every file kept so far; the program's end calls it.
void removeTemporaryFiles();
