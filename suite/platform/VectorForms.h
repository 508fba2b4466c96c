#pragma once

// Which vector forms of the pixel loops this build can compile: SSE2, the
// x86-64 baseline, and AVX2 functions marked ZW_AVX2, run only where
// zw::supportedCpuLevel() says so.
#if defined(__x86_64__)
#define ZW_HAVE_SSE2_FORMS 1
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZW_HAVE_AVX2_FORMS 1
#include <immintrin.h>
// FMA stays off: a fused multiply-add would round differently from the portable form.
#define ZW_AVX2 __attribute__((target("avx2")))
#endif
