/*
 * Keeps application-wide keyboard, call-window-procedure and mouse hooks in one list, newest last.
 * They are fed from an application event filter that exists only while at least one hook is
 * installed. The filter turns each widget event into messages with translateEvent and runs the
 * newest hook of each matching type; a hook reaches older ones through CallNextHookEx, which walks
 * down from its own position. A nonzero answer from a keyboard or mouse hook swallows the Qt
 * event, and record addresses are registered for the duration of a call so liveCallWndProcRecord
 * can recognise them.
 */
#include "platform/windowsystem/WindowTable.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace zw::win {

namespace {

constexpr HHOOK firstHook = 0x10003; // odd: never a window or GDI handle
// Stepping by 4 from an odd start keeps every handle odd and distinct: 0x10003, 0x10007, 0x1000B.
constexpr HHOOK hookStep = 4;
// Every mouse record reports the client area as its hit-test result.
constexpr UINT HTCLIENT = 1;

struct HookEntry {
    HHOOK handle = 0;
    int type = 0;
    HookProc procedure;
};

struct Hooks {
    // Entries are shared, so a copied snapshot keeps a hook's procedure alive even if the hook is
    // removed during its own call.
    std::vector<std::shared_ptr<HookEntry>> entries; // the newest last
    std::vector<std::pair<const void*, int>> liveRecords; // records (and hook types) whose hook call is running
    HHOOK next = firstHook;
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

bool servedType(int type) { return type == WH_KEYBOARD || type == WH_CALLWNDPROC || type == WH_MOUSE; }

// Calls the newest hook of `type` older than position `below` (exclusive).
LRESULT callFrom(std::size_t below, int type, int code, WPARAM wParam, LPARAM lParam)
{
    // Works on a copy, so hooks can install or remove hooks while they run; such changes show only
    // in later calls.
    const auto snapshot = hooks().entries;
    // Walks down from below - 1. With [A keyboard, B mouse, C keyboard] and below 3, C runs;
    // CallNextHookEx from C passes below 2, skips B and reaches A. When no hook is left the result
    // is 0.
    for (std::size_t i = std::min(below, snapshot.size()); i-- > 0;)
        if (snapshot[i]->type == type)
            return snapshot[i]->procedure(code, wParam, lParam);
    return 0;
}

// Runs the hooks with `record` readable through liveCallWndProcRecord meanwhile.
template <typename Record>
LRESULT runWithRecord(int type, WPARAM wParam, const Record& record)
{
    // A nested call with the same address and type adds a second entry, and the erase removes only
    // one of them.
    auto& live = hooks().liveRecords;
    const std::pair<const void*, int> key{&record, type};
    live.push_back(key);
    const LRESULT result = runHooks(type, HC_ACTION, wParam, LPARAM(&record));
    live.erase(std::find(live.begin(), live.end(), key));
    return result;
}

// Hooks see every widget's messages before the widget does.
class HookEventFilter : public QObject {
public:
    // Returns true, which stops Qt from delivering the event, only when a keyboard or mouse hook
    // answered nonzero; WH_CALLWNDPROC answers are ignored.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        // Translating with handle 0 first means a handle is handed out only for widgets whose
        // event yields messages.
        std::vector<Message> messages = translateEvent(widget, 0, event);
        if (messages.empty())
            return false;
        const HWND window = handleOf(widget);
        bool swallow = false;
        for (Message& message : messages) {
            message.hwnd = window;
            if (hooksInstalled(WH_CALLWNDPROC))
                runWithRecord(WH_CALLWNDPROC, 1, CWPSTRUCT{message.lParam, message.wParam, message.message, window});
            if ((message.message == WM_KEYDOWN || message.message == WM_KEYUP) && hooksInstalled(WH_KEYBOARD))
                swallow = runHooks(WH_KEYBOARD, HC_ACTION, message.wParam, message.lParam) != 0 || swallow;
            if (message.message >= WM_MOUSEMOVE && message.message <= WM_MOUSEWHEEL && hooksInstalled(WH_MOUSE)) {
                const QPoint cursor = QCursor::pos();
                // The point is the cursor's screen position at filter time, not the event's
                // widget-relative position.
                const MOUSEHOOKSTRUCT record{{cursor.x(), cursor.y()}, window, HTCLIENT, 0};
                swallow = runWithRecord(WH_MOUSE, WPARAM(message.message), record) != 0 || swallow;
            }
        }
        return swallow;
    }
};

HookEventFilter& hookFilter()
{
    static HookEventFilter filter;
    return filter;
}

} // namespace

bool hooksInstalled(int type)
{
    const auto& entries = hooks().entries;
    return std::any_of(entries.begin(), entries.end(), [type](const auto& e) { return e->type == type; });
}

LRESULT runHooks(int type, int code, WPARAM wParam, LPARAM lParam)
{
    return callFrom(hooks().entries.size(), type, code, wParam, lParam);
}

// Fails with 0 for an unserved type, an empty procedure, or when no QCoreApplication exists yet.
// The event filter goes in with the first hook and comes out with the last.
HHOOK SetWindowsHookEx(int type, HookProc procedure)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!servedType(type) || !procedure || !application)
        return 0;
    Hooks& h = hooks();
    if (h.entries.empty())
        application->installEventFilter(&hookFilter());
    auto entry = std::make_shared<HookEntry>(HookEntry{h.next, type, std::move(procedure)});
    h.next += hookStep;
    h.entries.push_back(entry);
    return entry->handle;
}

// Handles are never reused, so a stale handle returns false and cannot remove a newer hook.
bool UnhookWindowsHookEx(HHOOK hook)
{
    Hooks& h = hooks();
    const auto it = std::find_if(h.entries.begin(), h.entries.end(), [hook](const auto& e) { return e->handle == hook; });
    if (it == h.entries.end())
        return false;
    h.entries.erase(it);
    if (h.entries.empty() && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(&hookFilter());
    return true;
}

// A handle that is no longer installed returns 0 and reaches no other hook.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    const auto& entries = hooks().entries;
    const auto it = std::find_if(entries.begin(), entries.end(), [hook](const auto& e) { return e->handle == hook; });
    if (it == entries.end())
        return 0;
    return callFrom(std::size_t(it - entries.begin()), (*it)->type, code, wParam, lParam);
}

// The hook type is part of the match, so a WH_MOUSE record at the same address is not accepted.
const CWPSTRUCT* liveCallWndProcRecord(LPARAM lParam)
{
    const auto& live = hooks().liveRecords;
    const void* address = reinterpret_cast<const void*>(lParam);
    if (std::find(live.begin(), live.end(), std::pair{address, int(WH_CALLWNDPROC)}) == live.end())
        return nullptr;
    return static_cast<const CWPSTRUCT*>(address);
}

} // namespace zw::win
