#pragma once
// The program's directory, where the database, the report script and the log
// live. Tests move it to a folder of their own.
#include <QString>

QString programDirectory();           // always ends with the separator
void setProgramDirectory(const QString& directory);  // empty = the executable's folder
