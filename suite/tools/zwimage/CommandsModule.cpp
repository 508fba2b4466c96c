/*
 * Finds the commands module at one of two paths, loads it with dlopen and hands the whole command
 * line to its zwimageRunCommand entry, whose exit code becomes the program's; when no candidate
 * yields that entry it fails with the last reason met.
 */
#include "CommandsModule.h"

#include <ToolConsole.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using CommandEntry = int (*)(int, char**);
constexpr const char* ModuleFile = "zwimage-commands.so";

// Beside the program when built, in the library folder when installed.
std::vector<std::filesystem::path> moduleCandidates()
{
    std::error_code error;
    // When /proc/self/exe cannot be read, the path and its parent are empty, so both candidates
    // become relative to the working directory.
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    return {folder / ModuleFile, folder / ZWIMAGE_MODULE_FROM_BIN / ModuleFile};
}

} // namespace

int runCommandsModule(int argc, char** argv)
{
    std::string problem = "not found";
    // Candidates are tried in order; a missing file keeps the earlier reason, so "not found"
    // remains only when neither exists.
    for (const std::filesystem::path& candidate : moduleCandidates()) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error))
            continue;
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto entry = module ? reinterpret_cast<CommandEntry>(dlsym(module, "zwimageRunCommand")) : nullptr;
        if (entry)
            return entry(argc, argv);
        const char* reason = dlerror();
        problem = reason ? reason : "no entry";
    }
    return ToolConsole::fail(QStringLiteral("cannot load its commands (%1: %2)")
                                 .arg(QLatin1String(ModuleFile), QString::fromLocal8Bit(problem)));
}
