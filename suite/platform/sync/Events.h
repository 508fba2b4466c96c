#pragma once

#include <QList>
#include <QtGlobal>

// Event objects and waits of the library's platform layer. An event is named
// by a process-wide handle and may be set from any thread.
namespace zw::sync {

using HANDLE = qintptr;

constexpr qint32 WAIT_OBJECT_0 = 0;
constexpr qint32 WAIT_TIMEOUT = 258;
constexpr qint32 WAIT_FAILED = -1;
constexpr quint32 INFINITE = 0xFFFFFFFF;
constexpr qsizetype MAXIMUM_WAIT_OBJECTS = 64;

// A manual-reset event stays signalled until reset; an automatic one is
// reset by the wait it ends.
HANDLE CreateEvent(bool manualReset, bool initialState);
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);
bool CloseHandle(HANDLE event);

// Milliseconds since an arbitrary start, wrapping around in 32 bits.
quint32 GetTickCount();

// Waits until one of the events is signalled (its index), `milliseconds`
// pass (WAIT_TIMEOUT) or, with `wakeForInput`, window events may be waiting
// in the calling thread (the number of events); WAIT_FAILED for an unknown
// handle or more than MAXIMUM_WAIT_OBJECTS. Window events are looked at every few milliseconds.
qint32 MsgWaitForMultipleObjects(const QList<HANDLE>& events, quint32 milliseconds, bool wakeForInput);

} // namespace zw::sync
