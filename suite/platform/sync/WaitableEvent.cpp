/*
 * Owns one event handle from the platform layer: set and reset forward to it, and the destructor
 * closes it. A moved-from object holds handle 0, which the destructor skips.
 */
#include <zeltwerk2010/WaitableEvent.h>

#include "platform/sync/Events.h"

#include <utility>

namespace zw {

WaitableEvent::WaitableEvent(bool manualReset, bool initiallySet)
    : m_handle(sync::CreateEvent(manualReset, initiallySet))
{
}

WaitableEvent::~WaitableEvent()
{
    if (m_handle)
        sync::CloseHandle(m_handle);
}

WaitableEvent::WaitableEvent(WaitableEvent&& other) noexcept : m_handle(std::exchange(other.m_handle, 0)) {}

WaitableEvent& WaitableEvent::operator=(WaitableEvent&& other) noexcept
{
    // Swapping hands the old handle to `other`, whose destructor then closes it.
    std::swap(m_handle, other.m_handle);
    return *this;
}

void WaitableEvent::set() { sync::SetEvent(m_handle); }

void WaitableEvent::reset() { sync::ResetEvent(m_handle); }

} // namespace zw
