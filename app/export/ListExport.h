#pragma once
// The export command of the list window: the chooser, the file name for
// the file targets, and the export itself.
#include <QString>

class ZeltXPListBox;

void exportList(ZeltXPListBox& grid);

// The name the user typed made into an export file name: trimmed, with
// "." + ext (small letters) appended unless it already ends so (any case).
QString exportFileName(const QString& typed, const QString& ext);
