#pragma once

#include "platform/windowsystem/Window.h"

#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

namespace zw::win {

struct SubclassEntry {
    quint64 id = 0;
    SubclassProc procedure;
    bool removed = false; // a dispatch in progress may still hold the entry
};

struct WindowEntry {
    HWND handle = 0;
    QPointer<QWidget> widget;
    bool layered = false;
    quint8 alpha = 255;
    COLORREF colorKey = 0;
    quint32 layeredFlags = 0;
    std::vector<std::shared_ptr<SubclassEntry>> subclasses; // the newest last
    std::map<UINT, std::unique_ptr<QTimer>> timers;
    QImage overlay;
    // Subclassed widgets track the mouse, so hover reaches their procedures;
    // what the widget itself asked for is kept here.
    bool ownMouseTracking = false;
    bool settingTracking = false;
};

// The process-wide table of windows that have been given a handle.
// Used on the GUI thread only, like the widgets it names.
class WindowTable {
public:
    static WindowEntry* find(HWND window); // null for an invalid or stale handle
    static WindowEntry* findWidget(const QObject* widget);
    static WindowEntry& ensure(QWidget* widget);
};

// What the layer does when a widget goes: WM_DESTROY and WM_NCDESTROY, then the entry is dropped.
void windowDestroyed(WindowEntry& entry);

// The per-widget event filter that routes Qt events through the window's chain.
QObject& windowEventFilter();

// The messages a Qt event stands for, in the order a window receives them; none when no message does.
std::vector<Message> translateEvent(QWidget* widget, HWND window, QEvent* event);

// Runs every hook of `type` with the message, from the newest; its answer.
LRESULT runHooks(int type, int code, WPARAM wParam, LPARAM lParam);
bool hooksInstalled(int type);

} // namespace zw::win
