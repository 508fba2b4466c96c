#pragma once

#include <QString>

#include <chrono>

// Runs a library's self-registration entry point ("DllRegisterServer" or
// "DllUnregisterServer") on a thread of its own and waits for it a limited
// time. A thread still running when the wait ends is left to finish; the
// library stays loaded until it has.
namespace zw::util {

enum class RegistrationResult {
    Success = 0,
    LibraryNotLoaded = 1,
    ThreadNotCreated = 2,
    ThreadTimedOut = 3,
    EntryPointFailed = 4, // no such entry point, or it reported a failure
};

RegistrationResult runSelfRegistration(const QString& libraryPath, bool registerLibrary,
                                       std::chrono::milliseconds timeout);

} // namespace zw::util
