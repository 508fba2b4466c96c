/*
 * Maps the Win32-style geometry, visibility, style, layering, region and overlay calls onto the
 * QWidget behind a handle. Each call first resolves the handle through widgetOf or
 * WindowTable::find, and returns 0, false or an empty result when the handle is stale. Style bits
 * are not stored anywhere: GetWindowLong rebuilds them from the widget's flags and attributes, and
 * SetWindowLong turns them back into those flags and attributes. Layering state, colour key, alpha
 * and overlay image are kept in the WindowEntry. applyOpacity derives the widget's opacity from
 * that state, and setWindowOverlay stores the overlay there and asks for a repaint.
 */
#include "platform/windowsystem/WindowTable.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace zw::win {

namespace {

// Full alpha; applyOpacity divides by it, so an alpha of 128 gives an opacity of about 0.5.
constexpr quint8 opaque = 255;
// Qt reads an empty mask as "no mask"; a window whose region is empty shows
// nothing, so it gets a mask that lies wholly outside it.
const QRect nothingShown(-1, -1, 1, 1);

// RECT holds left, top, right and bottom, with right and bottom exclusive: a 10x20 rectangle at
// (5, 5) becomes {5, 5, 15, 25}.
RECT toRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

void applyOpacity(WindowEntry& entry)
{
    // Opacity applies only while the window is layered and LWA_ALPHA is set; otherwise, including
    // after the layered style is cleared, the widget goes back to fully opaque. The colour key
    // plays no part here.
    const bool translucent = entry.layered && (entry.layeredFlags & LWA_ALPHA);
    entry.widget->setWindowOpacity(translucent ? entry.alpha / double(opaque) : 1.0);
}

// Changing window flags hides a top-level window; it comes back as it was.
void setFlag(QWidget* widget, Qt::WindowType flag, bool on)
{
    // Returning early avoids the hide and show that any flag change would cause.
    if (widget->windowFlags().testFlag(flag) == on)
        return;
    // Read before setWindowFlag, because that call hides a visible top-level window.
    const bool visible = widget->isVisible();
    widget->setWindowFlag(flag, on);
    if (visible)
        widget->show();
}

// Qt gives a window its default decorations, system menu included, unless
// they are customised; as on Windows, the window buttons go with the menu.
void setSystemMenu(QWidget* widget, bool on)
{
    if (widget->windowFlags().testFlag(Qt::WindowSystemMenuHint) == on)
        return;
    Qt::WindowFlags flags = widget->windowFlags();
    // Turning the menu on only adds its hint back; turning it off also sets CustomizeWindowHint so
    // Qt stops adding defaults, keeps the title bar, and removes the minimize, maximize and close
    // buttons.
    if (on)
        flags |= Qt::WindowSystemMenuHint;
    else
        flags = (flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                & ~(Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    const bool visible = widget->isVisible();
    widget->setWindowFlags(flags);
    if (visible)
        widget->show();
}

} // namespace

// A top-level window reports its frame, title bar included, in screen coordinates; a child has no
// frame and reports its own area mapped to the screen.
bool GetWindowRect(HWND window, RECT* rect)
{
    const QWidget* widget = widgetOf(window);
    if (!widget || !rect)
        return false;
    *rect = widget->isWindow() ? toRect(widget->frameGeometry())
                               : toRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    return true;
}

// The client rectangle always starts at (0, 0); only its size varies.
bool GetClientRect(HWND window, RECT* rect)
{
    const QWidget* widget = widgetOf(window);
    if (!widget || !rect)
        return false;
    *rect = toRect(widget->rect());
    return true;
}

namespace {

// Shows the widget this once without activating it; later shows activate as before.
void showWithoutActivating(QWidget* widget)
{
    // The attribute is set for this one show and then restored, so a widget that had set it itself
    // keeps it.
    const bool lasting = widget->testAttribute(Qt::WA_ShowWithoutActivating);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->show();
    widget->setAttribute(Qt::WA_ShowWithoutActivating, lasting);
    // Qt passes the wish on to the native window as this property, which outlives the show.
    if (QWindow* native = widget->windowHandle(); native && !lasting)
        native->setProperty("_q_showWithoutActivating", QVariant());
}

} // namespace

// Applies z-order, then move, size, hide and show, in that order. Flags not tested here are
// ignored, and an insertAfter other than the four special handles leaves the z-order as it is.
// Fails only for a stale handle.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    QWidget* widget = widgetOf(window);
    if (!widget)
        return false;
    if (!(flags & SWP_NOZORDER)) {
        // Topmost is a window flag in Qt, so changing it goes through setFlag, with its hide and
        // show.
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
            setFlag(widget, Qt::WindowStaysOnTopHint, insertAfter == HWND_TOPMOST);
        else if (insertAfter == HWND_TOP)
            widget->raise();
        else if (insertAfter == HWND_BOTTOM)
            widget->lower();
    }
    // For a top-level window Qt's move places the frame's corner, which matches the outer size
    // used below.
    if (!(flags & SWP_NOMOVE))
        widget->move(x, y);
    if (!(flags & SWP_NOSIZE)) {
        // the size given is the outer size, frame included
        const QSize frame = widget->isWindow() ? widget->frameGeometry().size() - widget->size() : QSize();
        // The frame is subtracted and the result clamped at zero: cx 400 with a frame 16 wider
        // than the widget gives a width of 384, and cx 10 gives 0.
        widget->resize(std::max(0, cx - frame.width()), std::max(0, cy - frame.height()));
    }
    // Hide runs before show, so when both flags are given the window ends up shown.
    if (flags & SWP_HIDEWINDOW)
        widget->hide();
    if (flags & SWP_SHOWWINDOW) {
        if (flags & SWP_NOACTIVATE)
            showWithoutActivating(widget);
        else
            widget->show();
    }
    return true;
}

// The result is the visibility before the command, not whether the command worked. An unknown
// command shows the widget as SW_SHOW would.
bool ShowWindow(HWND window, int command)
{
    QWidget* widget = widgetOf(window);
    if (!widget)
        return false;
    const bool wasVisible = widget->isVisible();
    switch (command) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    // SW_SHOWMINNOACTIVE uses the same showMinimized as the activating variants.
    case SW_SHOWMINNOACTIVE: widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: widget->showNormal(); break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: showWithoutActivating(widget); break;
    default: widget->show(); break;
    }
    return wasVisible;
}

// isVisible is false while any ancestor is hidden. WS_VISIBLE from GetWindowLong differs, because
// it follows only the widget's own state.
bool IsWindowVisible(HWND window)
{
    const QWidget* widget = widgetOf(window);
    return widget && widget->isVisible();
}

// A top-level widget has no parent widget, so it gets handleOf(nullptr), which is 0.
HWND GetParent(HWND window)
{
    QWidget* widget = widgetOf(window);
    return widget ? handleOf(widget->parentWidget()) : 0;
}

// 0 when no window of the application is active.
HWND GetActiveWindow() { return handleOf(QApplication::activeWindow()); }

// Searches only top-level widgets, in the order Qt lists them, and the first match wins. An empty
// class or title matches anything; the class is compared without case and the title exactly.
HWND FindWindow(const QString& className, const QString& windowName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const HWND window = handleOf(widget);
        if ((className.isEmpty() || windowClassName(window).compare(className, Qt::CaseInsensitive) == 0)
            && (windowName.isEmpty() || widget->windowTitle() == windowName))
            return window;
    }
    return 0;
}

// Only GWL_STYLE and GWL_EXSTYLE produce bits; any other index gives 0, as a stale handle does.
qint32 GetWindowLong(HWND window, int index)
{
    const WindowEntry* entry = WindowTable::find(window);
    if (!entry)
        return 0;
    const QWidget* widget = entry->widget;
    quint32 value = 0;
    if (index == GWL_STYLE) {
        // A top-level widget gets WS_POPUP only when it is a Qt popup, and no type bit otherwise;
        // every child gets WS_CHILD.
        value |= widget->isWindow() ? (widget->windowFlags().testFlag(Qt::Popup) ? WS_POPUP : 0) : WS_CHILD;
        // the window's own state, not what its parent imposes
        value |= widget->isHidden() ? 0 : WS_VISIBLE;
        // WA_ForceDisabled marks a widget disabled on its own account, so a widget disabled only
        // through its parent does not report WS_DISABLED.
        value |= widget->testAttribute(Qt::WA_ForceDisabled) ? WS_DISABLED : 0;
        value |= widget->windowFlags().testFlag(Qt::WindowSystemMenuHint) ? WS_SYSMENU : 0;
    } else if (index == GWL_EXSTYLE) {
        value |= entry->layered ? WS_EX_LAYERED : 0;
        value |= widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? WS_EX_TOPMOST : 0;
    }
    return qint32(value);
}

// Reads the old value before changing anything so it can be returned. Type bits such as WS_POPUP
// or WS_CHILD are not applied.
qint32 SetWindowLong(HWND window, int index, qint32 value)
{
    WindowEntry* entry = WindowTable::find(window);
    if (!entry || (index != GWL_STYLE && index != GWL_EXSTYLE))
        return 0;
    const qint32 previous = GetWindowLong(window, index);
    const quint32 bits = quint32(value);
    QWidget* widget = entry->widget;
    if (index == GWL_STYLE) {
        // Children ignore WS_SYSMENU; only top-level windows carry the menu.
        if (widget->isWindow())
            setSystemMenu(widget, bits & WS_SYSMENU);
        widget->setEnabled(!(bits & WS_DISABLED));
        // Visibility is set last, after any hide and show caused by the flag change, so the
        // requested state is the one that remains.
        widget->setVisible(bits & WS_VISIBLE);
    } else {
        // Clearing WS_EX_LAYERED keeps the stored key, alpha and flags. applyOpacity then makes
        // the widget opaque, and GetLayeredWindowAttributes fails until the style is set again.
        entry->layered = bits & WS_EX_LAYERED;
        applyOpacity(*entry);
        setFlag(widget, Qt::WindowStaysOnTopHint, bits & WS_EX_TOPMOST);
    }
    return previous;
}

// Fails unless WS_EX_LAYERED was set through SetWindowLong first. The values are stored and the
// opacity is reapplied at once.
bool SetLayeredWindowAttributes(HWND window, COLORREF key, quint8 alpha, quint32 flags)
{
    WindowEntry* entry = WindowTable::find(window);
    if (!entry || !entry->layered)
        return false;
    entry->colorKey = key;
    entry->alpha = alpha;
    entry->layeredFlags = flags;
    applyOpacity(*entry);
    return true;
}

// Any of the out pointers may be null to skip that value.
bool GetLayeredWindowAttributes(HWND window, COLORREF* key, quint8* alpha, quint32* flags)
{
    const WindowEntry* entry = WindowTable::find(window);
    if (!entry || !entry->layered)
        return false;
    if (key)
        *key = entry->colorKey;
    if (alpha)
        *alpha = entry->alpha;
    if (flags)
        *flags = entry->layeredFlags;
    return true;
}

// A non-null handle that is not a region fails with 0 and stays the caller's. On success the
// region is deleted here, so the caller must not use or delete it again.
int SetWindowRgn(HWND window, HRGN region, bool redraw)
{
    QWidget* widget = widgetOf(window);
    if (!widget || (region && gdi::GetObjectType(region) != gdi::OBJ_REGION))
        return 0;
    if (region) {
        const QRegion area = gdi::RegionToQRegion(region);
        widget->setMask(area.isEmpty() ? QRegion(nothingShown) : area);
        gdi::DeleteObject(region); // the window owns it now
    } else {
        widget->clearMask();
    }
    if (redraw)
        widget->update();
    return 1;
}

// Returns RGN_ERROR for a stale window, a target that is not a region, or a window with no mask.
int GetWindowRgn(HWND window, HRGN region)
{
    const QWidget* widget = widgetOf(window);
    if (!widget || gdi::GetObjectType(region) != gdi::OBJ_REGION || widget->mask().isEmpty())
        return gdi::RGN_ERROR;
    const QRegion mask = widget->mask();
    // The nothingShown mask is reported as an empty region, so the caller gets back the empty
    // region it set.
    const HRGN copy = gdi::CreateRegionFromQRegion(mask == QRegion(nothingShown) ? QRegion() : mask);
    // RGN_COPY overwrites the caller's region and yields the region type. The temporary copy is
    // deleted, and the caller keeps ownership of its own region.
    const int type = gdi::CombineRgn(region, copy, 0, gdi::RGN_COPY);
    gdi::DeleteObject(copy);
    return type;
}

bool GetCursorPos(POINT* point)
{
    if (!point)
        return false;
    const QPoint at = QCursor::pos();
    *point = {at.x(), at.y()};
    return true;
}

// widgetAt finds the innermost widget of this application under the screen point; over empty space
// the result is 0.
HWND WindowFromPoint(POINT point) { return handleOf(QApplication::widgetAt(point.x, point.y)); }

// grab renders the widget now, children included. The result is converted to ARGB32 so callers
// always get one pixel format.
QImage windowSnapshot(HWND window)
{
    QWidget* widget = widgetOf(window);
    return widget ? widget->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

void setWindowOverlay(HWND window, const QImage& overlay)
{
    WindowEntry* entry = WindowTable::find(window);
    if (!entry)
        return;
    // An overlay of a new size replaces the old one outright. One of the same size is painted over
    // it with source-over blending, so its transparent pixels keep what earlier calls drew.
    if (entry->overlay.size() != overlay.size()) {
        entry->overlay = overlay;
    } else {
        QPainter painter(&entry->overlay);
        painter.drawImage(0, 0, overlay);
    }
    entry->widget->update();
}

} // namespace zw::win
