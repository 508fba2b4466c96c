#pragma once

#include <zeltwerk2010/Export.h>

#include <QtGlobal>

namespace zw {

// An event of the library, for the members that wait on handles (IXP's
// zDoNothing). It may be set from any thread; it goes with the object.
class ZW_EXPORT WaitableEvent {
public:
    // An automatic event is reset by the wait it ends; a manual one stays set until reset().
    explicit WaitableEvent(bool manualReset = false, bool initiallySet = false);
    ~WaitableEvent();
    WaitableEvent(WaitableEvent&& other) noexcept;
    WaitableEvent& operator=(WaitableEvent&& other) noexcept;
    WaitableEvent(const WaitableEvent&) = delete;
    WaitableEvent& operator=(const WaitableEvent&) = delete;

    qintptr handle() const { return m_handle; }
    void set();
    void reset();

private:
    qintptr m_handle = 0;
};

} // namespace zw
