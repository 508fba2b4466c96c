#pragma once

#include <new>
#include <utility>

namespace zw {

// Public members answer their failure value when memory runs out: an
// allocation failure never reaches the client. `onFailure` puts the object
// back into a sound state (for a load: empty).
template <typename Result, typename Work, typename Cleanup>
Result failSafe(Result failure, Work&& work, Cleanup&& onFailure) noexcept
{
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        onFailure();
        return failure;
    }
}

template <typename Result, typename Work>
Result failSafe(Result failure, Work&& work) noexcept
{
    return failSafe(std::move(failure), std::forward<Work>(work), [] {});
}

// For members without an answer: the call does nothing more.
template <typename Work>
void failSafeVoid(Work&& work) noexcept
{
    try {
        std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
    }
}

} // namespace zw
