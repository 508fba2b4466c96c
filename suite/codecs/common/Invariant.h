#pragma once

#include <cstdio>
#include <cstdlib>

// Internal invariants the codecs and the drawing pipeline rely on. Checked in
// debug and fuzzing builds, where a broken one stops the run at once (before
// it can turn into a read or write out of bounds); free in release builds.
#if defined(ZW_CHECK_INVARIANTS) || !defined(NDEBUG)
#define ZW_INVARIANT(condition) \
    ((condition) ? void(0) : zw::invariantBroken(#condition, __FILE__, __LINE__))
#else
// Not evaluated, but its names count as used.
#define ZW_INVARIANT(condition) static_cast<void>(sizeof(!(condition)))
#endif

namespace zw {

[[noreturn]] inline void invariantBroken(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

} // namespace zw
