/*
 * Dispatches a window's messages through its subclass procedures. Each procedure receives a `next`
 * callback that reaches the older procedure below it, and finally the original handling. Qt events
 * reach the chain through the event filter, and timer and destroy messages through deliver. A
 * per-thread stack of frames records the message now being handled, so CallWindowOriginal can jump
 * straight to the original handling. Chains are copied before dispatch, and removed entries are
 * flagged, so adding or removing subclasses during a call leaves the running dispatch valid.
 */
#include "platform/window/WindowTable.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace zw::win {

namespace {

using Chain = std::vector<std::shared_ptr<SubclassEntry>>;

// The messages being handled now, innermost last, so the original
// procedure can be reached by what a window procedure calls.
struct Frame {
    Message message;
    const NextProc* original;
};

std::vector<Frame>& frames()
{
    // Thread-local, so nested dispatches on different threads never see each other's frames.
    static thread_local std::vector<Frame> stack;
    return stack;
}

// Calls the chain from its newest live entry down to `original`.
LRESULT callChain(const Chain& chain, std::size_t skip, const Message& message, const NextProc& original)
{
    // `skip` counts from the newest entry. With three entries and the newest one removed, skip 0
    // moves to 1, the middle entry runs, and its `next` continues at 2.
    while (skip < chain.size() && chain[chain.size() - 1 - skip]->removed)
        ++skip;
    if (skip == chain.size())
        return original(message);
    const std::shared_ptr<SubclassEntry> entry = chain[chain.size() - 1 - skip];
    // Captures the chain and the original by reference, which holds because both outlive the whole
    // nested call.
    const NextProc next = [&chain, skip, &original](const Message& passed) {
        return callChain(chain, skip + 1, passed, original);
    };
    return entry->procedure(message, next);
}

LRESULT runChain(const Chain& chain, const Message& message, const NextProc& original)
{
    // The frame is popped only on a normal return, so an exception thrown through a procedure
    // would leave it on the stack.
    frames().push_back({message, &original});
    const LRESULT result = callChain(chain, 0, message, original);
    frames().pop_back();
    return result;
}

// A message with no Qt event behind it: hooks see it, then the window's procedures.
void deliver(const WindowEntry& entry, const Message& message)
{
    if (hooksInstalled(WH_CALLWNDPROC)) {
        const CWPSTRUCT record{message.lParam, message.wParam, message.message, message.hwnd};
        // Hooks get the message as a CWPSTRUCT whose address is passed as the LPARAM. The record
        // lives only for this call.
        runHooks(WH_CALLWNDPROC, HC_ACTION, 1, LPARAM(&record));
    }
    // A copy, so procedures that add or remove subclasses don't change the list being walked.
    const Chain chain = entry.subclasses;
    // These messages have no widget handling behind them, so reaching the end of the chain just
    // yields 0.
    const NextProc nothing = [](const Message&) { return LRESULT(0); };
    runChain(chain, message, nothing);
}

void discardTimer(std::unique_ptr<QTimer>& timer)
{
    // the timer may be the one whose signal is running
    timer->stop();
    // stop() runs at once and deletion waits for the event loop, so a timer can be discarded from
    // inside its own timeout handler.
    timer.release()->deleteLater();
}

class WindowEventFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        WindowEntry* entry = WindowTable::findWidget(object);
        if (!entry)
            return false;
        const bool overlay = event->type() == QEvent::Paint && !entry->overlay.isNull();
        // Widgets without procedures or overlay are left to Qt untouched.
        if (entry->subclasses.empty() && !overlay)
            return false;
        // One Qt event may map to several messages, for example press followed by click. Each
        // message runs the whole chain in turn.
        const std::vector<Message> messages = translateEvent(entry->widget, entry->handle, event);
        if (messages.empty())
            return false;
        const Chain chain = entry->subclasses;
        // The widget may be destroyed by a procedure, and the guard turns null in that case.
        const QPointer<QWidget> widget = entry->widget;
        bool ownHandled = false;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const bool last = i + 1 == messages.size();
            bool reached = false;
            // Only the last message of a group runs the widget's handling of the event.
            const NextProc original = [&](const Message&) {
                reached = true;
                if (last && widget)
                    ownHandled = static_cast<QObject*>(widget.data())->event(event);
                return LRESULT(0);
            };
            runChain(chain, messages[i], original);
            // A procedure that never called `next` answered itself, so the remaining messages and
            // the widget's own handling are skipped.
            if (!reached) {
                event->accept(); // a window procedure answered for the widget
                return true;
            }
        }
        // The overlay is drawn after the widget's own paint, so it lies on top.
        if (overlay && widget)
            paintOverlay(widget);
        // When the widget died during dispatch, true keeps Qt from delivering the event further.
        return widget ? ownHandled : true;
    }

private:
    static void paintOverlay(QWidget* widget)
    {
        // The entry is looked up again because the procedures may have removed the window or
        // cleared the overlay.
        const WindowEntry* entry = WindowTable::findWidget(widget);
        if (!entry || entry->overlay.isNull())
            return;
        QPainter painter(widget);
        painter.drawImage(0, 0, entry->overlay);
    }
};

} // namespace

QObject& windowEventFilter()
{
    // One filter object serves every window, since it looks up the entry for each event's target.
    static WindowEventFilter filter;
    return filter;
}

quint64 SetWindowSubclass(HWND window, SubclassProc procedure)
{
    // Ids start at 1 and are never reused, so 0 can mean failure.
    static quint64 nextId = 1;
    WindowEntry* entry = WindowTable::find(window);
    if (!entry || !procedure)
        return 0;
    auto subclass = std::make_shared<SubclassEntry>();
    subclass->id = nextId++;
    subclass->procedure = std::move(procedure);
    // Appended last, so the newest procedure is called first.
    entry->subclasses.push_back(subclass);
    return subclass->id;
}

bool RemoveWindowSubclass(HWND window, quint64 id)
{
    WindowEntry* entry = WindowTable::find(window);
    if (!entry)
        return false;
    auto& list = entry->subclasses;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->id == id) {
            (*it)->removed = true;
            list.erase(it);
            return true;
        }
    }
    return false;
}

LRESULT CallWindowOriginal(const Message& message)
{
    const auto& stack = frames();
    // The innermost frame with the same window and message number wins. Without one, the call
    // returns 0.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->message.hwnd == message.hwnd && it->message.message == message.message)
            return (*it->original)(message);
    return 0;
}

UINT SetTimer(HWND window, UINT id, UINT elapse)
{
    WindowEntry* entry = WindowTable::find(window);
    if (!entry || id == 0)
        return 0;
    // operator[] creates an empty slot for a new id. An existing timer under the id is replaced,
    // not added to.
    auto& slot = entry->timers[id];
    if (slot)
        discardTimer(slot);
    slot = std::make_unique<QTimer>();
    // The interval is clamped, e.g. an elapse of 0 becomes USER_TIMER_MINIMUM and anything above
    // INT_MAX becomes INT_MAX.
    slot->setInterval(int(qBound<UINT>(USER_TIMER_MINIMUM, elapse, INT_MAX)));
    QObject::connect(slot.get(), &QTimer::timeout, [window, id] {
        // The window is looked up on each tick, so a timer outliving its window delivers nothing.
        if (const WindowEntry* current = WindowTable::find(window))
            deliver(*current, {window, WM_TIMER, WPARAM(id), 0});
    });
    slot->start();
    return id;
}

bool KillTimer(HWND window, UINT id)
{
    WindowEntry* entry = WindowTable::find(window);
    if (!entry)
        return false;
    const auto it = entry->timers.find(id);
    if (it == entry->timers.end())
        return false;
    discardTimer(it->second);
    entry->timers.erase(it);
    return true;
}

void windowDestroyed(WindowEntry& entry)
{
    // Timers are stopped first, so no WM_TIMER arrives after WM_DESTROY.
    for (auto& [id, timer] : entry.timers)
        discardTimer(timer);
    entry.timers.clear();
    deliver(entry, {entry.handle, WM_DESTROY, 0, 0});
    deliver(entry, {entry.handle, WM_NCDESTROY, 0, 0});
    // Procedures still get both destroy messages before they are detached.
    for (const auto& subclass : entry.subclasses)
        subclass->removed = true;
    entry.subclasses.clear();
}

} // namespace zw::win
