#include "platform/LargePages.h"

#include <QtGlobal>

#include <sys/mman.h>

namespace zw {
namespace {

// The large page of x86-64 and of 64-bit ARM with 4 KB pages.
constexpr quintptr LargePageBytes = quintptr(2) << 20;

} // namespace

void adviseLargePages(void* data, size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    const auto start = reinterpret_cast<quintptr>(data);
    const quintptr first = (start + LargePageBytes - 1) & ~(LargePageBytes - 1);
    const quintptr end = (start + bytes) & ~(LargePageBytes - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), size_t(end - first), MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace zw
