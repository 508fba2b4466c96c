/*
 * Holds two process-wide switches as atomics, so any thread may set or read them without a lock;
 * both start false.
 */
#include <zeltwerk2010/Environment.h>

#include <atomic>

namespace zw {
namespace {
std::atomic<bool> g_zlibDisabled{false};
std::atomic<bool> g_bridgeDisabled{false};
} // namespace

void setZlibDisabled(bool disabled) { g_zlibDisabled = disabled; }
bool zlibDisabled() { return g_zlibDisabled; }
void setBridgeDisabled(bool disabled) { g_bridgeDisabled = disabled; }
bool bridgeDisabled() { return g_bridgeDisabled; }

} // namespace zw
