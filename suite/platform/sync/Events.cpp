/*
 * A process-wide table maps handles to event states under one mutex, and a condition variable is
 * notified whenever an event is set. Waits scan their handles in order under the lock. A wait
 * takes the signal of an automatic event it returns, and leaves a manual event signalled. A wait
 * that serves window events returns after a short slice, so the caller's loop can process input
 * before waiting again. Closing a handle only erases it, so a later wait on that handle fails.
 */
#include "platform/sync/Events.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace zw::sync {
namespace {

// How often a wait that serves window events lets them run.
constexpr quint32 InputSliceMs = 4;

struct Event {
    bool manualReset = false;
    bool signalled = false;
};

struct EventTable {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<HANDLE, Event> events;
    // Pre-incremented on creation, so the first handle is 0x5001 and no handle is ever 0.
    HANDLE nextHandle = 0x5000; // apart from the GDI and window handle ranges, for readable traces
};

EventTable& table()
{
    // Function-local static, so the table is built on first use from whichever thread comes first.
    static EventTable instance;
    return instance;
}

// Under the table's lock: the index of the first signalled event (taking
// an automatic event's signal), -1 when none, or WAIT_FAILED for an unknown handle.
qint32 takeSignalled(EventTable& events, const QList<HANDLE>& handles, bool& unknown)
{
    // The scan stops at the first signalled handle, so with several signalled the lowest index
    // wins and only that event's automatic signal is taken.
    for (qsizetype i = 0; i < handles.size(); ++i) {
        auto found = events.events.find(handles[i]);
        if (found == events.events.end()) {
            unknown = true;
            return WAIT_FAILED;
        }
        if (found->second.signalled) {
            if (!found->second.manualReset)
                found->second.signalled = false;
            return qint32(i);
        }
    }
    return -1;
}

} // namespace

HANDLE CreateEvent(bool manualReset, bool initialState)
{
    EventTable& events = table();
    const std::lock_guard lock(events.mutex);
    const HANDLE handle = ++events.nextHandle;
    events.events[handle] = Event{manualReset, initialState};
    return handle;
}

bool SetEvent(HANDLE event)
{
    EventTable& events = table();
    {
        // The notification is sent after the lock is released, so woken waiters don't block on it
        // at once.
        const std::lock_guard lock(events.mutex);
        auto found = events.events.find(event);
        if (found == events.events.end())
            return false;
        found->second.signalled = true;
    }
    // Every waiter is woken, because each one rescans its own handle list to decide whether this
    // event concerns it.
    events.changed.notify_all();
    return true;
}

bool ResetEvent(HANDLE event)
{
    EventTable& events = table();
    const std::lock_guard lock(events.mutex);
    auto found = events.events.find(event);
    if (found == events.events.end())
        return false;
    found->second.signalled = false;
    return true;
}

bool CloseHandle(HANDLE event)
{
    EventTable& events = table();
    const std::lock_guard lock(events.mutex);
    // Succeeds only for a handle still in the table, so closing twice returns false the second
    // time.
    return events.events.erase(event) == 1;
}

quint32 GetTickCount()
{
    // The timer starts on the first call, so the first tick count is near zero and counts wrap
    // after about 49.7 days in 32 bits.
    static const QElapsedTimer start = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return quint32(start.elapsed());
}

qint32 MsgWaitForMultipleObjects(const QList<HANDLE>& handles, quint32 milliseconds, bool wakeForInput)
{
    if (handles.size() > MAXIMUM_WAIT_OBJECTS)
        return WAIT_FAILED;
    EventTable& events = table();
    // Only a thread with an event loop has window events to serve.
    const bool serveInput = wakeForInput && QCoreApplication::instance();
    const bool unlimited = milliseconds == INFINITE;
    // With INFINITE the deadline is never checked, so its value doesn't matter.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(unlimited ? 0 : milliseconds);
    // The slice is measured once from the call, not per loop turn: after 4 ms without a signal, a
    // serving wait returns the handle count, e.g. 2 for two handles.
    const auto sliceEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(InputSliceMs);
    std::unique_lock lock(events.mutex);
    for (;;) {
        bool unknown = false;
        // The check runs before the timeout test, so a zero timeout still takes an already
        // signalled event.
        const qint32 index = takeSignalled(events, handles, unknown);
        if (unknown)
            return WAIT_FAILED;
        if (index >= 0)
            return WAIT_OBJECT_0 + index;
        const auto now = std::chrono::steady_clock::now();
        if (!unlimited && now >= deadline)
            return WAIT_TIMEOUT;
        if (serveInput && now >= sliceEnd)
            return qint32(handles.size());
        auto until = serveInput ? sliceEnd : deadline;
        if (!unlimited)
            until = std::min(until, deadline);
        // Spurious wakeups only lead to a rescan, so a plain wait without a predicate is enough.
        if (unlimited && !serveInput)
            events.changed.wait(lock);
        else
            events.changed.wait_until(lock, until);
    }
}

} // namespace zw::sync
