/*
 * Translates Qt widget events into the Windows-style messages that hooks and window procedures
 * consume, and names windows by class. translateEvent returns an empty list for events with no
 * counterpart, one message for most events, and two for a key press that carries text: WM_KEYDOWN,
 * then WM_CHAR. Points and sizes are packed into LPARAM with MAKELPARAM, so each coordinate is cut
 * to 16 bits. The class name comes from the widget's Qt meta-object, except that any QMenu reports
 * the menu class.
 */
#include "platform/windowsystem/WindowTable.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>

namespace zw::win {

namespace {

constexpr int firstFunctionKey = 0x70; // F1
// Qt's F1 to F24 map to consecutive virtual keys starting at 0x70, so Key_F5 gives 0x74.
constexpr int functionKeyCount = 24;

// Only the left, right and middle buttons and Shift and Control are reported; Alt and extra
// buttons set no bit.
WPARAM keyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    return state;
}

// Each coordinate is cut to 16 bits, so an x of -1 becomes 0xFFFF in the low word.
LPARAM pointParam(QPoint point) { return MAKELPARAM(point.x(), point.y()); }

// The first of the three messages (down, up, double click) of a button; 0 for other buttons.
UINT buttonBase(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return WM_LBUTTONDOWN;
    case Qt::RightButton: return WM_RBUTTONDOWN;
    case Qt::MiddleButton: return WM_MBUTTONDOWN;
    default: return 0;
    }
}

std::vector<Message> mouseMessages(HWND window, QEvent* event)
{
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const WPARAM state = keyState(mouse->buttons(), mouse->modifiers());
    const LPARAM where = pointParam(mouse->position().toPoint());
    if (event->type() == QEvent::MouseMove)
        return {{window, WM_MOUSEMOVE, state, where}};
    const UINT base = buttonBase(mouse->button());
    // Buttons other than left, right and middle produce no message, so hooks and procedures never
    // see them.
    if (!base)
        return {};
    // Down, up and double click are consecutive, so an offset of 0, 1 or 2 picks the message: a
    // right-button release gives WM_RBUTTONDOWN + 1, which is WM_RBUTTONUP (517).
    const UINT offset = event->type() == QEvent::MouseButtonPress ? 0 : event->type() == QEvent::MouseButtonRelease ? 1 : 2;
    return {{window, base + offset, state, where}};
}

// Windows virtual-key codes of the keys that have one here.
int virtualKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // same codes as ASCII
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + functionKeyCount)
        return firstFunctionKey + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // Keys with no mapping give 0, and the key message is still produced with wParam 0.
    default: return 0;
    }
}

std::vector<Message> keyMessages(HWND window, QEvent* event)
{
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool down = event->type() == QEvent::KeyPress;
    // repeat count 1, scan code, previous state (bit 30), transition (bit 31)
    const quint32 flags = 1u | (key->nativeScanCode() & 0xFF) << 16 | (key->isAutoRepeat() || !down ? 1u << 30 : 0u)
                          | (down ? 0u : 1u << 31);
    // A first press leaves bits 30 and 31 clear, an auto-repeat press sets bit 30, and a release
    // sets both: scan code 0x1E released gives 0xC01E0001.
    std::vector<Message> messages{{window, down ? WM_KEYDOWN : WM_KEYUP, WPARAM(virtualKey(key->key())), LPARAM(flags)}};
    // Only the first UTF-16 unit of the text becomes the WM_CHAR, which carries the same flags as
    // the key message.
    if (down && !key->text().isEmpty())
        messages.push_back({window, WM_CHAR, WPARAM(key->text().at(0).unicode()), LPARAM(flags)});
    return messages;
}

} // namespace

// widget is read only for moves. window goes into every message; the hook filter passes 0 and
// fills the handle in afterwards.
std::vector<Message> translateEvent(QWidget* widget, HWND window, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        return {{window, WM_CREATE, 0, 0}};
    case QEvent::Move: {
        // A top-level window reports the position of its client area on the screen; a child
        // reports the move event's position within its parent.
        const QPoint at = widget->isWindow() ? widget->geometry().topLeft() : static_cast<QMoveEvent*>(event)->pos();
        return {{window, WM_MOVE, 0, pointParam(at)}};
    }
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // Every resize reports SIZE_RESTORED, maximized or not, with the width in the low word and
        // the height in the high word.
        return {{window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.width(), size.height())}};
    }
    case QEvent::WindowActivate:
        return {{window, WM_ACTIVATE, WA_ACTIVE, 0}};
    case QEvent::WindowDeactivate:
        return {{window, WM_ACTIVATE, WA_INACTIVE, 0}};
    case QEvent::FocusIn:
        return {{window, WM_SETFOCUS, 0, 0}};
    case QEvent::FocusOut:
        return {{window, WM_KILLFOCUS, 0, 0}};
    case QEvent::Paint:
        return {{window, WM_PAINT, 0, 0}};
    case QEvent::Close:
        return {{window, WM_CLOSE, 0, 0}};
    case QEvent::Show:
        return {{window, WM_SHOWWINDOW, 1, 0}};
    case QEvent::Hide:
        return {{window, WM_SHOWWINDOW, 0, 0}};
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return keyMessages(window, event);
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return mouseMessages(window, event);
    case QEvent::Wheel: {
        // Only the vertical angle is reported, as a 16-bit value in the high word, so one notch of
        // -120 appears as 0xFF88. Unlike button messages, the point is in screen coordinates.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const WPARAM state = keyState(wheel->buttons(), wheel->modifiers());
        const int delta = wheel->angleDelta().y();
        return {{window, WM_MOUSEWHEEL, WPARAM(state | WPARAM(quint16(delta)) << 16),
                 pointParam(wheel->globalPosition().toPoint())}};
    }
    case QEvent::Leave:
        return {{window, WM_MOUSELEAVE, 0, 0}};
    case QEvent::ContextMenu:
        // The point is in screen coordinates, and wParam names the window itself.
        return {{window, WM_CONTEXTMENU, WPARAM(window), pointParam(static_cast<QContextMenuEvent*>(event)->globalPos())}};
    default:
        return {};
    }
}

// Any QMenu subclass reports the menu class. Other widgets report the most derived class that has
// its own meta-object.
QString windowClassName(HWND window)
{
    const QWidget* widget = widgetOf(window);
    if (!widget)
        return {};
    if (qobject_cast<const QMenu*>(widget))
        return QStringLiteral("#32768");
    return QString::fromLatin1(widget->metaObject()->className());
}

// Returns the number of characters written: with maxCount 4 and the class QLabel, name becomes
// "QLa" and the result is 3.
int GetClassName(HWND window, QString* name, int maxCount)
{
    const QString className = windowClassName(window);
    // A maxCount of 1 or less leaves room only for a terminator, so nothing is written.
    if (className.isEmpty() || !name || maxCount <= 1)
        return 0;
    *name = className.left(maxCount - 1);
    return int(name->size());
}

} // namespace zw::win
