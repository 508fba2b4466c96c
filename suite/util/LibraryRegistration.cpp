/*
 * Loads the library, looks up the chosen entry point and runs it on a worker thread, while the
 * caller waits on a condition variable for at most the timeout. The Registration block is shared,
 * so when time runs out the abandoned flag hands closing the library to the worker; otherwise the
 * caller joins the worker and closes the library itself.
 */
#include "util/LibraryRegistration.h"

#include "platform/files/RegularFile.h"


#include <condition_variable>
#include <cstdint>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace zw::util {
namespace {

using EntryPoint = int32_t (*)();

// Shared by the waiting caller and the registration thread; whoever is last
// to need the library closes it.
struct Registration {
    void* library = nullptr;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    int32_t result = 0;
};

void runEntryPoint(const std::shared_ptr<Registration>& registration, EntryPoint entry)
{
    const int32_t result = entry();
    bool abandoned = false;
    {
        const std::lock_guard lock(registration->mutex);
        registration->result = result;
        registration->done = true;
        // Reading abandoned under the lock that sets done means exactly one side closes the
        // library: either the caller sees done, or the worker sees abandoned.
        abandoned = registration->abandoned;
    }
    registration->finished.notify_all();
    if (abandoned)
        ::dlclose(registration->library);
}

} // namespace

RegistrationResult runSelfRegistration(const QString& libraryPath, bool registerLibrary,
                                       std::chrono::milliseconds timeout)
{
    const std::optional<QByteArray> native = zw::files::nativePath(libraryPath);
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency already fails here as
    // LibraryNotLoaded.
    void* library = native ? ::dlopen(native->constData(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!library)
        return RegistrationResult::LibraryNotLoaded;
    const auto entry = reinterpret_cast<EntryPoint>(
        ::dlsym(library, registerLibrary ? "DllRegisterServer" : "DllUnregisterServer"));
    if (!entry) {
        ::dlclose(library);
        return RegistrationResult::EntryPointFailed;
    }

    auto registration = std::make_shared<Registration>();
    registration->library = library;
    std::thread worker;
    try {
        worker = std::thread(runEntryPoint, registration, entry);
    } catch (const std::system_error&) {
        ::dlclose(library);
        return RegistrationResult::ThreadNotCreated;
    }

    std::unique_lock lock(registration->mutex);
    if (!registration->finished.wait_for(lock, timeout, [&] { return registration->done; })) {
        registration->abandoned = true;
        lock.unlock();
        worker.detach();
        return RegistrationResult::ThreadTimedOut;
    }
    lock.unlock();
    worker.join();
    ::dlclose(library);
    // Only a negative result counts as failure; 0 and positive values are success.
    return registration->result < 0 ? RegistrationResult::EntryPointFailed : RegistrationResult::Success;
}

} // namespace zw::util
