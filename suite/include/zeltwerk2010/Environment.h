#pragma once

#include <zeltwerk2010/Export.h>

// Process-wide switches that make optional run-time services count as absent,
// so the library's own code paths can be chosen (tests, zwimage --no-zlib/--no-bridge).
namespace zw {

ZW_EXPORT void setZlibDisabled(bool disabled);
ZW_EXPORT bool zlibDisabled();
ZW_EXPORT void setBridgeDisabled(bool disabled);
ZW_EXPORT bool bridgeDisabled();

} // namespace zw
