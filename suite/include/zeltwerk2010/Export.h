/*
 * ZW_EXPORT exports library symbols while building the library, and expands to nothing otherwise.
 */
#pragma once

#if defined(ZW_BUILDING_LIBRARY)
/* Default visibility keeps marked symbols exported even when a build hides symbols by default. */
#define ZW_EXPORT __attribute__((visibility("default")))
#else
#define ZW_EXPORT
#endif
