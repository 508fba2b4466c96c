#pragma once
// The folder the program keeps its database, log and report script in.
// Portable layout: the program's own folder, when it is writable and holds
// the database. Installed layout (the program's folder read-only, or the
// database delivered under share/vantrelo): the user's data folder, where
// the delivered database is copied at the first start. Tests name a folder
// of their own.
#include <QString>

QString programDirectory();                          // always ends with the separator
void setProgramDirectory(const QString& directory);  // empty = chosen as above

// The choice itself, for a program in programFolder and a user whose data
// folder is userDataFolder; copies the delivered database when the user's
// folder is chosen and holds none. Both folders end with the separator.
QString chooseDataDirectory(const QString& programFolder, const QString& userDataFolder);
