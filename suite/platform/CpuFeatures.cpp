/*
 * Picks, once per process, the widest instruction set the pixel loops may use. The ZW_CPU override
 * is checked first, then the processor's own report where the compiler offers one, else the
 * target's baseline.
 */
#include "platform/CpuFeatures.h"

#include <QByteArray>
#include <QtGlobal>

namespace zw {
namespace {

CpuLevel detectedLevel()
{
    if (qgetenv("ZW_CPU") == "portable")
        return CpuLevel::Portable;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init(); // may run before the library's constructors
    return __builtin_cpu_supports("avx2") ? CpuLevel::Avx2 : CpuLevel::Sse2;
#elif defined(__x86_64__)
    return CpuLevel::Sse2;
#else
    return CpuLevel::Portable;
#endif
}

} // namespace

CpuLevel supportedCpuLevel()
{
    // A function-local static, so detection runs on the first call only and later calls return the
    // cached level; setting ZW_CPU after that first call changes nothing.
    static const CpuLevel level = detectedLevel();
    return level;
}

} // namespace zw
