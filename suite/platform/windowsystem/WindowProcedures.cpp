#include "platform/windowsystem/WindowTable.h"

#include "Invariant.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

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
    static thread_local std::vector<Frame> stack;
    return stack;
}

// Calls the chain from its newest live entry down to `original`.
LRESULT callChain(const Chain& chain, std::size_t skip, const Message& message, const NextProc& original)
{
    while (skip < chain.size() && chain[chain.size() - 1 - skip]->removed)
        ++skip;
    if (skip == chain.size())
        return original(message);
    const std::shared_ptr<SubclassEntry> entry = chain[chain.size() - 1 - skip];
    const NextProc next = [&chain, skip, &original](const Message& passed) {
        return callChain(chain, skip + 1, passed, original);
    };
    return entry->procedure(message, next);
}

LRESULT runChain(const Chain& chain, const Message& message, const NextProc& original)
{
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
        runHooks(WH_CALLWNDPROC, HC_ACTION, 1, LPARAM(&record));
    }
    const Chain chain = entry.subclasses;
    const NextProc nothing = [](const Message&) { return LRESULT(0); };
    runChain(chain, message, nothing);
}

void setTracking(WindowEntry& entry, bool on)
{
    entry.settingTracking = true;
    entry.widget->setMouseTracking(on);
    entry.settingTracking = false;
}

// The widget changed its own tracking: remember its wish, and keep tracking while subclassed.
void noteTrackingWish(WindowEntry& entry)
{
    if (entry.settingTracking || !entry.widget)
        return;
    entry.ownMouseTracking = entry.widget->hasMouseTracking();
    if (!entry.subclasses.empty() && !entry.ownMouseTracking)
        setTracking(entry, true);
}

void discardTimer(std::unique_ptr<QTimer>& timer)
{
    // the timer may be the one whose signal is running
    timer->stop();
    timer.release()->deleteLater();
}

// A window procedure answers 0 for a mouse, key or wheel message the window
// took; anything else lets Qt hand the event on to the parent widget.
constexpr LRESULT messageTaken = 0;
constexpr LRESULT messageNotTaken = 1;

bool answerPassesOn(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// A move with no button pressed reaches the window procedures of every
// subclassed widget, but the widget's own handling only when it asked for them.
bool unwantedHover(const WindowEntry& entry, const QEvent* event)
{
    return event->type() == QEvent::MouseMove && !entry.ownMouseTracking
           && static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton;
}

// What is left of a key press for the widget when a procedure handled its
// WM_KEYDOWN or its WM_CHAR: the character alone, or the key without it.
QKeyEvent keyRemainder(const QKeyEvent& key, bool keyDownPassed)
{
    if (keyDownPassed)
        return QKeyEvent(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                         key.nativeModifiers(), QString(), key.isAutoRepeat(), quint16(key.count()));
    return QKeyEvent(key.type(), Qt::Key_unknown, key.modifiers(), key.nativeScanCode(), 0, key.nativeModifiers(),
                     key.text(), key.isAutoRepeat(), quint16(key.count()));
}

// Runs the widget's own handling of `event`, of which the procedures let
// the messages marked in `passed` through; the answer of the last message.
LRESULT runOwnHandling(QWidget* widget, const WindowEntry& entry, QEvent* event, const std::vector<bool>& passed)
{
    const bool all = std::all_of(passed.begin(), passed.end(), [](bool p) { return p; });
    if (unwantedHover(entry, event))
        return messageNotTaken;
    if (all) {
        static_cast<QObject*>(widget)->event(event);
    } else {
        ZW_INVARIANT(event->type() == QEvent::KeyPress && passed.size() == 2);
        QKeyEvent remainder = keyRemainder(*static_cast<QKeyEvent*>(event), passed.front());
        static_cast<QObject*>(widget)->event(&remainder);
        event->setAccepted(remainder.isAccepted());
    }
    return answerPassesOn(event->type()) && !event->isAccepted() ? messageNotTaken : messageTaken;
}

class WindowEventFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        WindowEntry* entry = WindowTable::findWidget(object);
        if (!entry)
            return false;
        if (event->type() == QEvent::MouseTrackingChange) {
            noteTrackingWish(*entry);
            return false;
        }
        const bool overlay = event->type() == QEvent::Paint && !entry->overlay.isNull();
        if (entry->subclasses.empty() && !overlay)
            return false;
        const std::vector<Message> messages = translateEvent(entry->widget, entry->handle, event);
        if (messages.empty())
            return false;
        const Chain chain = entry->subclasses;
        const QPointer<QWidget> widget = entry->widget;
        std::vector<bool> passed(messages.size(), false);
        bool ownRan = false;
        LRESULT answer = 0;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            // Only the last message of a group runs the widget's handling of the event.
            const NextProc original = [&, i](const Message&) {
                passed[i] = true;
                if (i + 1 < messages.size() || !widget)
                    return LRESULT(messageTaken);
                ownRan = true;
                const WindowEntry* current = WindowTable::findWidget(widget);
                return current ? runOwnHandling(widget, *current, event, passed) : LRESULT(messageTaken);
            };
            answer = runChain(chain, messages[i], original);
        }
        if (!ownRan && widget && std::find(passed.begin(), passed.end(), true) != passed.end())
            if (const WindowEntry* current = WindowTable::findWidget(widget))
                runOwnHandling(widget, *current, event, passed);
        if (event->type() == QEvent::Close)
            event->setAccepted(passed.back() && event->isAccepted()); // a handled WM_CLOSE keeps the window
        else if (answerPassesOn(event->type()))
            event->setAccepted(answer == messageTaken);
        else if (!passed.back())
            event->accept(); // a window procedure answered for the widget
        if (overlay && widget)
            paintOverlay(widget);
        return true;
    }

private:
    static void paintOverlay(QWidget* widget)
    {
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
    static WindowEventFilter filter;
    return filter;
}

quint64 SetWindowSubclass(HWND window, SubclassProc procedure)
{
    static quint64 nextId = 1;
    WindowEntry* entry = WindowTable::find(window);
    if (!entry || !procedure)
        return 0;
    auto subclass = std::make_shared<SubclassEntry>();
    subclass->id = nextId++;
    subclass->procedure = std::move(procedure);
    if (entry->subclasses.empty()) {
        entry->ownMouseTracking = entry->widget->hasMouseTracking();
        setTracking(*entry, true);
    }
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
            if (list.empty())
                setTracking(*entry, entry->ownMouseTracking);
            return true;
        }
    }
    return false;
}

LRESULT CallWindowOriginal(const Message& message)
{
    const auto& stack = frames();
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
    auto& slot = entry->timers[id];
    if (slot)
        discardTimer(slot);
    slot = std::make_unique<QTimer>();
    slot->setInterval(int(qBound<UINT>(USER_TIMER_MINIMUM, elapse, INT_MAX)));
    QObject::connect(slot.get(), &QTimer::timeout, [window, id] {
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
    for (auto& [id, timer] : entry.timers)
        discardTimer(timer);
    entry.timers.clear();
    deliver(entry, {entry.handle, WM_DESTROY, 0, 0});
    deliver(entry, {entry.handle, WM_NCDESTROY, 0, 0});
    for (const auto& subclass : entry.subclasses)
        subclass->removed = true;
    entry.subclasses.clear();
}

} // namespace zw::win
