#pragma once
// The commands of zwimage live in a module of their own, which links the
// whole image library and with it Qt's graphical half, slow to load; the
// program loads it only for what it cannot answer alone.

// The module's entry: runs a zwimage command line, returns the exit code.
extern "C" int zwimageRunCommand(int argc, char** argv);

// Loads the module and runs the command line there.
int runCommandsModule(int argc, char** argv);
