/*
 * Gives widgets stable handles on first request and maps between handle and widget through one
 * function-local static table. ensure hands out the next handle, stepping by four, and records it
 * in both maps. It also installs the shared event filter and ties the widget's destroyed signal to
 * removing both map entries and passing the entry to windowDestroyed. Lookups treat an entry whose
 * widget pointer has become null as absent. handleOf, widgetOf and IsWindow are thin wrappers over
 * those lookups.
 */
#include "platform/windowsystem/WindowTable.h"

#include "Invariant.h"

#include <QWidget>

#include <unordered_map>

namespace zw::win {

namespace {

// Window handles are odd multiples of two, so they never equal a GDI handle (multiples of four).
constexpr HWND firstHandle = 0x10002;
constexpr HWND handleStep = 4;

struct Table {
    std::unordered_map<HWND, std::unique_ptr<WindowEntry>> entries;
    std::unordered_map<const QObject*, HWND> byWidget;
    HWND next = firstHandle;
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

WindowEntry* WindowTable::find(HWND window)
{
    Table& t = table();
    const auto it = t.entries.find(window);
    // The QPointer clears itself once the widget is gone, so a handle whose entry is still listed
    // but has no widget reads as stale and yields null.
    return it == t.entries.end() || !it->second->widget ? nullptr : it->second.get();
}

WindowEntry* WindowTable::findWidget(const QObject* widget)
{
    Table& t = table();
    const auto it = t.byWidget.find(widget);
    // Goes through find so that a widget entry left over after destruction still gives null.
    return it == t.byWidget.end() ? nullptr : find(it->second);
}

WindowEntry& WindowTable::ensure(QWidget* widget)
{
    ZW_INVARIANT(widget);
    // A widget keeps the handle it got first; asking again returns the same entry.
    if (WindowEntry* existing = findWidget(widget))
        return *existing;
    Table& t = table();
    auto entry = std::make_unique<WindowEntry>();
    entry->handle = t.next;
    t.next += handleStep;
    entry->widget = widget;
    const HWND handle = entry->handle;
    // The widget is no longer usable here: only the handle and the entry are.
    QObject::connect(widget, &QObject::destroyed, [handle, widget] {
        Table& t = table();
        const auto it = t.entries.find(handle);
        ZW_INVARIANT(it != t.entries.end());
        // The entry is moved out before erasing, so windowDestroyed receives a live entry that the
        // table no longer lists.
        std::unique_ptr<WindowEntry> gone = std::move(it->second);
        t.entries.erase(it);
        t.byWidget.erase(widget);
        windowDestroyed(*gone);
    });
    widget->installEventFilter(&windowEventFilter());
    t.byWidget[widget] = handle;
    WindowEntry& result = *entry;
    t.entries.emplace(handle, std::move(entry));
    return result;
}

// A null widget gives handle 0 and creates no entry.
HWND handleOf(QWidget* widget) { return widget ? WindowTable::ensure(widget).handle : 0; }

QWidget* widgetOf(HWND window)
{
    const WindowEntry* entry = WindowTable::find(window);
    return entry ? entry->widget.data() : nullptr;
}

bool IsWindow(HWND window) { return widgetOf(window) != nullptr; }

} // namespace zw::win
