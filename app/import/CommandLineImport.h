#pragma once
// vantrelo --import FILE [--account IBAN-or-key] [--mapping NAME] [--dry-run]
// Imports a bank statement into the database the program opens, without
// windows or a display: one summary line on standard output and exit code
// 0, or one message on standard error, a non-zero exit code and the
// database untouched. Possible duplicates are left out and counted.
#include <QStringList>

// True when the program's arguments ask for an import (the program then
// needs no graphical session).
bool isCommandLineImport(int argc, char** argv);

// Runs the import the arguments describe (the program's name first); the
// process's exit code.
int runCommandLineImport(const QStringList& arguments);

namespace CommandLineExit {
constexpr int Imported = 0;
constexpr int Failed = 1;
constexpr int Usage = 2;
}
