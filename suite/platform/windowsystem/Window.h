#pragma once

#include "platform/gdi/Gdi.h"

#include <QImage>
#include <QString>

#include <functional>

class QEvent;
class QWidget;

// The library's own window layer. A window handle names a QWidget; it is
// handed out on first use, never reused, and invalid once the widget is gone.
// Qt events reach the window procedures as Windows messages; the "original
// procedure" at the end of every chain is the widget's own event handling.
namespace zw::win {

using gdi::COLORREF;
using gdi::HBITMAP;
using gdi::HDC;
using gdi::HICON;
using gdi::HRGN;
using gdi::HWND;
using gdi::POINT;
using gdi::RECT;
using UINT = quint32;
using WPARAM = qintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;
using HHOOK = qintptr;
using HIMAGELIST = qintptr;

enum : UINT {
    WM_NULL = 0,
    WM_CREATE = 1,
    WM_DESTROY = 2,
    WM_MOVE = 3,
    WM_SIZE = 5,
    WM_ACTIVATE = 6,
    WM_SETFOCUS = 7,
    WM_KILLFOCUS = 8,
    WM_PAINT = 15,
    WM_CLOSE = 16,
    WM_SHOWWINDOW = 24,
    WM_CONTEXTMENU = 123,
    WM_NCDESTROY = 130,
    WM_KEYDOWN = 256,
    WM_KEYUP = 257,
    WM_CHAR = 258,
    WM_TIMER = 275,
    WM_MOUSEMOVE = 512,
    WM_LBUTTONDOWN = 513,
    WM_LBUTTONUP = 514,
    WM_LBUTTONDBLCLK = 515,
    WM_RBUTTONDOWN = 516,
    WM_RBUTTONUP = 517,
    WM_RBUTTONDBLCLK = 518,
    WM_MBUTTONDOWN = 519,
    WM_MBUTTONUP = 520,
    WM_MBUTTONDBLCLK = 521,
    WM_MOUSEWHEEL = 522,
    WM_MOUSELEAVE = 675,
    WM_USER = 1024,
};

enum : WPARAM {
    // key state of mouse messages
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
    // WM_ACTIVATE
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
    // WM_SIZE
    SIZE_RESTORED = 0,
};

enum : int {
    // hook types served here
    WH_KEYBOARD = 2,
    WH_CALLWNDPROC = 4,
    WH_MOUSE = 7,
    HC_ACTION = 0,
    // window longs
    GWL_EXSTYLE = -20,
    GWL_STYLE = -16,
    // ShowWindow
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
};

constexpr quint32 WS_POPUP = 0x80000000;
constexpr quint32 WS_CHILD = 0x40000000;
constexpr quint32 WS_VISIBLE = 0x10000000;
constexpr quint32 WS_DISABLED = 0x08000000;
constexpr quint32 WS_SYSMENU = 0x00080000;
constexpr quint32 WS_EX_TOPMOST = 0x00000008;
constexpr quint32 WS_EX_LAYERED = 0x00080000;
constexpr quint32 LWA_COLORKEY = 1;
constexpr quint32 LWA_ALPHA = 2;
// SetWindowPos
constexpr quint32 SWP_NOSIZE = 0x0001;
constexpr quint32 SWP_NOMOVE = 0x0002;
constexpr quint32 SWP_NOZORDER = 0x0004;
constexpr quint32 SWP_NOACTIVATE = 0x0010;
constexpr quint32 SWP_SHOWWINDOW = 0x0040;
constexpr quint32 SWP_HIDEWINDOW = 0x0080;
// timers
constexpr quint32 USER_TIMER_MINIMUM = 10;
// image lists
constexpr quint32 ILC_MASK = 0x0001;
constexpr quint32 ILC_COLOR32 = 0x0020;
constexpr quint32 ILD_NORMAL = 0;
constexpr quint32 ILD_TRANSPARENT = 1;

constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = -1;
constexpr HWND HWND_NOTOPMOST = -2;

constexpr LPARAM MAKELPARAM(int low, int high) { return LPARAM(quint32(quint16(low)) | quint32(quint16(high)) << 16); }
constexpr int LOWORD(qintptr value) { return int(quint16(value & 0xFFFF)); }
constexpr int HIWORD(qintptr value) { return int(quint16(value >> 16 & 0xFFFF)); }

// The record a WH_CALLWNDPROC hook's lParam points at.
struct CWPSTRUCT {
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    UINT message = 0;
    HWND hwnd = 0;
};

// The record a WH_MOUSE hook's lParam points at.
struct MOUSEHOOKSTRUCT {
    POINT pt;
    HWND hwnd = 0;
    UINT wHitTestCode = 0;
    quintptr dwExtraInfo = 0;
};

struct Message {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// ---- Handles ----

HWND handleOf(QWidget* widget); // 0 for none
QWidget* widgetOf(HWND window); // null for an invalid or stale handle
bool IsWindow(HWND window);

// ---- Geometry, showing, styles ----

bool GetWindowRect(HWND window, RECT* rect); // screen coordinates
bool GetClientRect(HWND window, RECT* rect);
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool ShowWindow(HWND window, int command); // whether it was visible before
bool IsWindowVisible(HWND window);
HWND GetParent(HWND window);
HWND GetActiveWindow();
// The class name of the window ("#32768" for a menu), at most `maxCount` - 1 characters; 0 when invalid.
int GetClassName(HWND window, QString* name, int maxCount = 256);
QString windowClassName(HWND window);
HWND FindWindow(const QString& className, const QString& windowName);

qint32 GetWindowLong(HWND window, int index);
qint32 SetWindowLong(HWND window, int index, qint32 value); // the previous value, 0 on failure
bool SetLayeredWindowAttributes(HWND window, COLORREF key, quint8 alpha, quint32 flags);
bool GetLayeredWindowAttributes(HWND window, COLORREF* key, quint8* alpha, quint32* flags);

// The region becomes the window's mask and belongs to the window from then on; 0 removes the mask.
int SetWindowRgn(HWND window, HRGN region, bool redraw);
int GetWindowRgn(HWND window, HRGN region); // copies the mask into `region`; the region type, 0 without one

bool GetCursorPos(POINT* point);
HWND WindowFromPoint(POINT point);

// Pixels drawn into a DC of GetDC(window) show over the window's own painting
// after ReleaseDC: `overlay` is laid over what earlier DCs drew there.
QImage windowSnapshot(HWND window);
void setWindowOverlay(HWND window, const QImage& overlay);

// ---- Messages ----

// A window procedure in a window's chain: `next` passes the message on,
// down to the widget's own handling.
using NextProc = std::function<LRESULT(const Message&)>;
using SubclassProc = std::function<LRESULT(const Message&, const NextProc& next)>;

// Adds a procedure on top of the window's chain: an id, 0 for an invalid window.
quint64 SetWindowSubclass(HWND window, SubclassProc procedure);
bool RemoveWindowSubclass(HWND window, quint64 id);

// Runs the widget's own handling of the message it is handling now; 0 when
// the window is not handling that message.
LRESULT CallWindowOriginal(const Message& message);

UINT SetTimer(HWND window, UINT id, UINT elapse); // the id, 0 on failure
bool KillTimer(HWND window, UINT id);

// ---- Hooks ----

using HookProc = std::function<LRESULT(int code, WPARAM wParam, LPARAM lParam)>;

// A hook of WH_KEYBOARD, WH_CALLWNDPROC or WH_MOUSE for the whole application;
// 0 for any other type.
HHOOK SetWindowsHookEx(int type, HookProc procedure);
bool UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// The WH_CALLWNDPROC record that `lParam` points at while its hook call runs;
// null for any other value, so a stale or made-up address is never read.
const CWPSTRUCT* liveCallWndProcRecord(LPARAM lParam);

// ---- Image lists and drag images ----

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
bool ImageList_Destroy(HIMAGELIST list);
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask); // first new index, -1 on failure
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon); // index -1 appends
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
int ImageList_GetImageCount(HIMAGELIST list);
bool ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
bool ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
QImage imageListImage(HIMAGELIST list, int index); // premultiplied; null when absent
int imageListAppend(HIMAGELIST list, const QImage& image); // scaled to the list's size; the index, -1 on failure

bool ImageList_BeginDrag(HIMAGELIST list, int index, int xHotspot, int yHotspot);
bool ImageList_DragEnter(HWND lock, int x, int y); // x, y relative to the lock window (0: the screen)
bool ImageList_DragMove(int x, int y);
bool ImageList_DragLeave(HWND lock);
void ImageList_EndDrag();
QWidget* dragImageWindow(); // the window showing the drag image; null when none

} // namespace zw::win
