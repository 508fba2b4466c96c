#pragma once

#include "platform/windowsystem/Window.h"

#include <zeltwerk2010/clsSubClass.h>

#include <QPointer>

#include <array>
#include <vector>

namespace zw::subclass {

constexpr qint32 allMessages = -1;

// A message filter: up to 32 message numbers, or all of them. A deleted
// entry becomes a hole (0) that the next add reuses.
class MessageTable {
public:
    static constexpr int capacity = 32;

    bool add(qint32 message); // false when the table is full
    void remove(qint32 message);
    bool contains(win::UINT message) const;
    int count() const { return m_count; } // slots in use, holes included; -1 for all
    bool isAll() const { return m_count == allMessages; }

private:
    int m_count = 0;
    std::array<qint32, capacity> m_entries{};
};

enum class ReleaseState { Active, Stopping, Destroyed };

// One subclassed window: its filters and the state that lets it be released
// only once no message of it is being handled.
struct WindowRecord {
    explicit WindowRecord(win::HWND handle, clsSubClass* owner);
    ~WindowRecord();
    WindowRecord(const WindowRecord&) = delete;
    WindowRecord& operator=(const WindowRecord&) = delete;

    static int liveCount(); // records not yet freed, for checking that none leak

    win::HWND window;
    quint64 subclassId = 0;
    int nesting = 0;
    ReleaseState state = ReleaseState::Active;
    MessageTable before;
    MessageTable after;
    qint32 lParamUser = 0;
    QPointer<clsSubClass> owner;
    // the rest of the chain of each message being handled, innermost last
    std::vector<std::pair<win::UINT, const win::NextProc*>> originals;
};

struct HookRecord {
    int type = 0;
    win::HHOOK hook = 0;
    int nesting = 0;
    ReleaseState state = ReleaseState::Active;
    bool before = false;
    bool after = false;
    qint32 lParamUser = 0;
    QPointer<clsSubClass> owner;
};

} // namespace zw::subclass
