#pragma once
// ZW_INVARIANT(condition): the one check of internal invariants and of the
// preconditions of internal functions, in the library's private sources and
// in the program alike (never in an installed header). Builds configured with
// ZW_CHECKS (the test and fuzz builds) evaluate it, and a broken one prints
// file, line and condition and aborts, so a test or fuzz run stops there
// rather than going on with a read or write out of bounds. Builds without it
// (what `make run` and the packages ship) compile it to nothing.
#include <cstdio>
#include <cstdlib>

#if defined(ZW_CHECKS)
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
