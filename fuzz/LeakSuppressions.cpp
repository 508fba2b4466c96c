// Qt's GUI and font libraries keep caches they never free before exit; only
// leaks from our own code should fail a fuzzing run.
// Linked into every fuzz target.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Gui\nleak:libQt6Core\nleak:libfreetype\nleak:libfontconfig\n";
}
