/*
 * Subclasses windows and installs hooks, turning the messages they see into the owner's Qt
 * signals. Start keeps one WindowRecord per window, and the subclass callback holds it by
 * shared_ptr. route raises the before signal for messages in the record's before table, calls the
 * rest of the chain unless a handler handled the message, then raises the after signal. Hook does
 * the same for hook types through HookRecord and routeHook. Stopping drops a record from its map
 * at once, but the nesting count delays removing the subclass or hook until no call on it is still
 * running. AttachBeforeMessages and AttachAfterMessages act on the window last passed to Start.
 */
#include <zeltwerk2010/clsSubClass.h>

#include "window/SubclassRecords.h"

#include <map>

using namespace zw::win;
using zw::subclass::HookRecord;
using zw::subclass::MessageTable;
using zw::subclass::ReleaseState;
using zw::subclass::WindowRecord;

namespace {

// When values are bit flags, so 3 selects both tables.
enum When { Before = 1, After = 2 };
enum LParamUserTarget { OfWindow = 0, OfHook = 1 };
constexpr UINT menuMessageMatched = 482; // not a documented menu message; matched as a number
const QString menuClassName = QStringLiteral("#32768");

bool isMouseMessage(UINT message)
{
    return (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) || message == WM_MOUSELEAVE;
}

// A list gives one message number per item. A string or any other single valid value gives one
// message. An invalid variant gives an empty list.
std::vector<qint32> messageList(const QVariant& messages)
{
    std::vector<qint32> list;
    if (messages.canConvert<QVariantList>() && messages.typeId() != QMetaType::QString) {
        for (const QVariant& item : messages.toList())
            list.push_back(item.toInt());
    } else if (messages.isValid()) {
        list.push_back(messages.toInt());
    }
    return list;
}

// The owner's signals for one message; TimerProc and MouseProc cannot handle it.
void raiseWindowEvent(clsSubClass& owner, bool before, bool& handled, LRESULT& lReturn, WindowRecord& record,
                      const Message& message)
{
    bool bBefore = before;
    qintptr hwnd = message.hwnd;
    qint32 uMsg = qint32(message.message);
    qintptr wParam = message.wParam;
    qintptr lParam = message.lParam;
    // With UseAllProc, every message goes to AllWinProc. Otherwise timer and mouse messages get
    // their own signals and all others go to WinProc.
    if (owner.UseAllProc()) {
        emit owner.AllWinProc(bBefore, handled, lReturn, hwnd, uMsg, wParam, lParam, record.lParamUser);
    } else if (message.message == WM_TIMER) {
        emit owner.TimerProc(hwnd, wParam, lParam);
    } else if (isMouseMessage(message.message)) {
        // The button flags come from wParam, and the position from the low and high words of
        // lParam.
        qint32 button = qint32(message.wParam);
        qint32 x = LOWORD(message.lParam);
        qint32 y = HIWORD(message.lParam);
        emit owner.MouseProc(hwnd, uMsg, button, x, y, wParam, lParam);
    } else {
        emit owner.WinProc(bBefore, handled, lReturn, hwnd, uMsg, wParam, lParam, record.lParamUser);
    }
}

} // namespace

struct clsSubClass::Private {
    // Windows are keyed by handle and hooks by hook type, so there is at most one record for each.
    std::map<qintptr, std::shared_ptr<WindowRecord>> windows;
    std::map<int, std::shared_ptr<HookRecord>> hooks;
    qintptr current = 0;
    bool useAllProc = false;

    WindowRecord* window(qintptr hwnd) const
    {
        const auto it = windows.find(hwnd);
        return it == windows.end() ? nullptr : it->second.get();
    }

    // The entry is erased only if it still points at this record. A Start after UnSubclass may
    // already have stored a new record under the same handle.
    static void release(const std::shared_ptr<WindowRecord>& record)
    {
        RemoveWindowSubclass(record->window, record->subclassId);
        if (clsSubClass* owner = record->owner) {
            const auto it = owner->d->windows.find(record->window);
            if (it != owner->d->windows.end() && it->second == record)
                owner->d->windows.erase(it);
        }
    }

    static LRESULT route(const std::shared_ptr<WindowRecord>& record, const Message& message, const NextProc& next)
    {
        // nesting counts the calls on this record that are still running, including re-entrant
        // ones. originals stacks each running message with its chain continuation so
        // CallOrigWndProc can reach it.
        ++record->nesting;
        record->originals.emplace_back(message.message, &next);
        LRESULT lReturn = 0;
        if (record->state == ReleaseState::Active && !record->owner)
            record->state = ReleaseState::Stopping; // the owner is gone: back to normal behaviour
        if (record->state != ReleaseState::Active) {
            lReturn = next(message);
        } else {
            bool handled = false;
            if (record->before.contains(message.message))
                raiseWindowEvent(*record->owner, true, handled, lReturn, *record, message);
            // Timer and mouse messages sent to TimerProc or MouseProc always reach the rest of the
            // chain, whatever handled holds.
            const bool mayHandle = !record->owner || record->owner->UseAllProc()
                                   || (message.message != WM_TIMER && !isMouseMessage(message.message));
            if (!handled || !mayHandle)
                lReturn = next(message);
            // The after signal is skipped if a before handler stopped the record or the owner went
            // away meanwhile. It receives handled and lReturn as the before pass and the chain
            // left them.
            if (record->owner && record->state == ReleaseState::Active && record->after.contains(message.message))
                raiseWindowEvent(*record->owner, false, handled, lReturn, *record, message);
        }
        record->originals.pop_back();
        --record->nesting;
        // Once WM_NCDESTROY arrives the window is going away, so the record is released when the
        // outermost call returns.
        if (message.message == WM_NCDESTROY)
            record->state = ReleaseState::Destroyed;
        // Release waits for nesting to reach 0, so a record stopped inside its own handler is not
        // removed while that handler is still on the stack.
        if (record->nesting == 0 && record->state != ReleaseState::Active)
            release(record);
        return lReturn;
    }

    static LRESULT routeHook(const std::shared_ptr<HookRecord>& record, int code, WPARAM wParam, LPARAM lParam)
    {
        ++record->nesting;
        LRESULT lReturn = 0;
        if (record->state == ReleaseState::Active && !record->owner)
            record->state = ReleaseState::Stopping;
        if (record->state != ReleaseState::Active) {
            lReturn = CallNextHookEx(record->hook, code, wParam, lParam);
        } else {
            bool handled = false;
            // Hooks have no message tables; raiseHook sends each pass only if the record's before
            // or after flag asks for it.
            raiseHook(*record, true, handled, lReturn, code, wParam, lParam);
            if (!handled)
                lReturn = CallNextHookEx(record->hook, code, wParam, lParam);
            raiseHook(*record, false, handled, lReturn, code, wParam, lParam);
        }
        --record->nesting;
        // After a stop, whichever call leaves last unhooks. stopHook has already erased the map
        // entry.
        if (record->nesting == 0 && record->state != ReleaseState::Active)
            UnhookWindowsHookEx(record->hook);
        return lReturn;
    }

    static void raiseHook(HookRecord& record, bool before, bool& handled, LRESULT& lReturn, int code, WPARAM wParam,
                          LPARAM lParam)
    {
        clsSubClass* owner = record.owner;
        // The state check means a before handler that stops the hook also suppresses the after
        // signal.
        if (!owner || record.state != ReleaseState::Active || !(before ? record.before : record.after))
            return;
        bool bBefore = before;
        qint32 nCode = code;
        qintptr w = wParam;
        qintptr l = lParam;
        qint32 type = record.type;
        emit owner->HookProc(bBefore, handled, lReturn, nCode, w, l, type, record.lParamUser);
    }

    void stopWindow(const std::shared_ptr<WindowRecord>& record)
    {
        record->state = ReleaseState::Stopping;
        // Emptying the tables and erasing the map entry take effect at once. The subclass is
        // removed here only if no call is running; otherwise the last returning route removes it.
        record->before = MessageTable();
        record->after = MessageTable();
        windows.erase(record->window);
        if (record->nesting == 0)
            RemoveWindowSubclass(record->window, record->subclassId);
    }

    void stopHook(const std::shared_ptr<HookRecord>& record)
    {
        record->state = ReleaseState::Stopping;
        record->before = record->after = false;
        hooks.erase(record->type);
        if (record->nesting == 0)
            UnhookWindowsHookEx(record->hook);
    }

    void changeTables(qintptr hwnd, int when, const QVariant& messages, bool adding)
    {
        WindowRecord* record = window(hwnd);
        if (!record)
            return;
        const std::vector<qint32> list = messageList(messages);
        // Each table chosen by the When flags gets the whole list. Adding stops at the first
        // message a table refuses, while removing goes through every message.
        for (MessageTable* table : {when & Before ? &record->before : nullptr, when & After ? &record->after : nullptr}) {
            if (!table)
                continue;
            for (qint32 message : list) {
                if (!adding)
                    table->remove(message);
                else if (!table->add(message))
                    break; // full: the rest of the list is not added
            }
        }
    }
};

clsSubClass::clsSubClass(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

// All windows are stopped first, then every hook, one at a time until both maps are empty.
clsSubClass::~clsSubClass()
{
    UnSubclassAll();
    while (!d->hooks.empty())
        d->stopHook(d->hooks.begin()->second);
}

// Returns the menu window when a call-window-procedure hook reports its WM_CREATE or the matched
// message, and 0 for any other window or message.
qintptr clsSubClass::IsHookMenu(int nCode, qintptr lParam) const
{
    if (nCode != HC_ACTION)
        return 0;
    const CWPSTRUCT* record = liveCallWndProcRecord(lParam);
    if (!record || (record->message != WM_CREATE && record->message != menuMessageMatched))
        return 0;
    return windowClassName(record->hwnd) == menuClassName ? record->hwnd : 0;
}

qintptr clsSubClass::IsHookMenuAvailable(int nCode, qintptr lParam) const { return IsHookMenu(nCode, lParam); }

bool clsSubClass::UseAllProc() const { return d->useAllProc; }

void clsSubClass::setUseAllProc(bool value) { d->useAllProc = value; }

void clsSubClass::AddMsg(qintptr lng_hWnd, int When, const QVariant& Messages)
{
    d->changeTables(lng_hWnd, When, Messages, true);
}

void clsSubClass::DelMsg(qintptr lng_hWnd, int When, const QVariant& Messages)
{
    d->changeTables(lng_hWnd, When, Messages, false);
}

void clsSubClass::AttachBeforeMessages(const QVariant& Messages) { AddMsg(d->current, Before, Messages); }

void clsSubClass::AttachAfterMessages(const QVariant& Messages) { AddMsg(d->current, After, Messages); }

// A call-window-procedure hook with after signals only; its HookProc handlers can pass their
// arguments to IsHookMenu.
void clsSubClass::StartHookMenu() { Hook(WH_CALLWNDPROC, After); }

bool clsSubClass::Hook(int HookType, int When)
{
    // Only one hook per type is allowed: a second Hook of the same type fails and keeps the first
    // one's flags.
    if (d->hooks.count(HookType))
        return false;
    auto record = std::make_shared<HookRecord>();
    record->type = HookType;
    record->before = When & Before;
    record->after = When & After;
    record->owner = this;
    // The callback holds the record by shared_ptr, so the record stays valid after stopHook erases
    // it from the map.
    record->hook = SetWindowsHookEx(HookType, [record](int code, WPARAM wParam, LPARAM lParam) {
        return Private::routeHook(record, code, wParam, lParam);
    });
    if (!record->hook)
        return false;
    d->hooks.emplace(HookType, record);
    return true;
}

void clsSubClass::UnHook(int HookType)
{
    const auto it = d->hooks.find(HookType);
    if (it != d->hooks.end())
        d->stopHook(it->second);
}

void clsSubClass::lParamUser(qintptr hWnd_Hook_ID, int vType, qint32 newValue)
{
    // vType chooses whether the key is a window handle or a hook type. Unknown keys and other
    // vType values are ignored.
    if (vType == OfWindow) {
        if (WindowRecord* record = d->window(hWnd_Hook_ID))
            record->lParamUser = newValue;
    } else if (vType == OfHook) {
        const auto it = d->hooks.find(int(hWnd_Hook_ID));
        if (it != d->hooks.end())
            it->second->lParamUser = newValue;
    }
}

bool clsSubClass::Start(qintptr lngHwnd)
{
    // current is set even if Start fails. Later Attach calls then find no record and do nothing.
    d->current = lngHwnd;
    // Fails for handles that are not windows and for windows this object already subclasses.
    if (!IsWindow(lngHwnd) || d->windows.count(lngHwnd))
        return false;
    auto record = std::make_shared<WindowRecord>(lngHwnd, this);
    record->subclassId = SetWindowSubclass(lngHwnd, [record](const Message& message, const NextProc& next) {
        return Private::route(record, message, next);
    });
    if (!record->subclassId)
        return false;
    d->windows.emplace(lngHwnd, std::move(record));
    return true;
}

void clsSubClass::UnSubclass(qintptr lngHwnd)
{
    const auto it = d->windows.find(lngHwnd);
    if (it != d->windows.end())
        d->stopWindow(it->second);
}

void clsSubClass::UnSubclassAll()
{
    while (!d->windows.empty())
        d->stopWindow(d->windows.begin()->second);
}

void clsSubClass::StartTimer(qintptr hwnd, int EventID, int Elapse)
{
    // A negative Elapse is passed as 0.
    SetTimer(hwnd, UINT(EventID), UINT(std::max(Elapse, 0)));
}

void clsSubClass::StopTimer(qintptr hwnd, int EventID) { KillTimer(hwnd, UINT(EventID)); }

qintptr clsSubClass::CallOrigWndProc(qintptr lng_hWnd, qint32 uMsg, qintptr wParam, qintptr lParam)
{
    const WindowRecord* record = d->window(lng_hWnd);
    if (!record)
        return 0;
    const Message message{lng_hWnd, UINT(uMsg), wParam, lParam};
    // the rest of the chain of the message being handled, else the widget's own handling of it
    for (auto it = record->originals.rbegin(); it != record->originals.rend(); ++it)
        if (it->first == message.message)
            return (*it->second)(message);
    // If no running call has this message number, the widget's own handling answers. A window with
    // no record gives 0.
    return CallWindowOriginal(message);
}
