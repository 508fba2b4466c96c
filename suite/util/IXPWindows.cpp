// The utility object's layered windows and fades, window and control
// functions, theme answers and waits.
#include <zeltwerk2010/IXP.h>

#include "platform/gdi/Gdi.h"
#include "platform/sync/Events.h"
#include "platform/windowsystem/Window.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace {

namespace win = zw::win;

constexpr int OpacityOpaque = 255;
constexpr int OpacityNearlyInvisible = 1;
constexpr qint32 FadeStepMs = 5;
constexpr qint32 Done = 0;
constexpr qint32 OutOfRange = 1;
constexpr int ClassNameMaxChars = 256; // 255 and the terminator
constexpr double TwipsPerInch = 1440;
constexpr double HimetricPerInch = 2540;
constexpr int DefaultDotsPerInch = 96;
constexpr qint16 NoVisualStyle = -1;
constexpr qint16 NotWindowsXP = 0;
// An Interval of this value makes zDoNothing wait with no deadline.
constexpr qint32 NoLimit = -1;

// Only the alpha form of the layered attributes is used, so the key colour argument of 0 plays no
// part.
void setOpacity(win::HWND window, int opacity)
{
    win::SetLayeredWindowAttributes(window, 0, quint8(opacity), win::LWA_ALPHA);
}

// Reads the extended style and writes it back, so only the given bits change.
void setExtendedStyle(win::HWND window, quint32 bits, bool on)
{
    const quint32 style = quint32(win::GetWindowLong(window, win::GWL_EXSTYLE));
    win::SetWindowLong(window, win::GWL_EXSTYLE, qint32(on ? style | bits : style & ~bits));
}

// The window to fade: the active one when none is given (written back).
bool fadeTarget(qintptr& window)
{
    // The handle is written back, so the caller's variable names the window that was faded.
    if (!window)
        window = win::GetActiveWindow();
    return win::IsWindow(window);
}

// Pumps events only when an application object exists, so waits also work without one.
void processWindowEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Edit controls seen the same way whatever widget stands behind the handle.
struct EditControl {
    QPlainTextEdit* plain = nullptr;
    QTextEdit* rich = nullptr;
    bool singleLine = false;

    // Each cast gives null for other widget types, so at most one of plain and rich is set; a line
    // edit sets neither.
    explicit EditControl(qintptr hwnd)
    {
        QWidget* widget = win::widgetOf(hwnd);
        plain = qobject_cast<QPlainTextEdit*>(widget);
        rich = qobject_cast<QTextEdit*>(widget);
        singleLine = qobject_cast<QLineEdit*>(widget) != nullptr;
    }

    // Null for a line edit or any other widget, which makes the line functions answer 0 and
    // scrolling fail.
    QAbstractScrollArea* area() const { return plain ? static_cast<QAbstractScrollArea*>(plain) : rich; }

    // QPlainTextEdit scrolls by lines, QTextEdit by pixels.
    int pixelsPerLine() const { return rich ? std::max(1, rich->fontMetrics().lineSpacing()) : 1; }

    qint32 firstVisibleLine() const
    {
        return area() ? area()->verticalScrollBar()->value() / pixelsPerLine() : 0;
    }

    // A single-line edit always counts as one line, and any other widget as none.
    qint32 lineCount() const
    {
        if (plain)
            return qint32(plain->document()->lineCount());
        if (rich)
            return qint32(rich->document()->lineCount());
        return singleLine ? 1 : 0;
    }

    bool scroll(qint32 lines) const
    {
        if (!area())
            return false;
        QScrollBar* bar = area()->verticalScrollBar();
        bar->setValue(int(std::clamp<qint64>(bar->value() + qint64(lines) * pixelsPerLine(), bar->minimum(),
                                             bar->maximum())));
        return true;
    }
};

QString textProperty(const QObject* object, const char* name)
{
    const QVariant value = object->property(name);
    return value.isValid() ? value.toString() : QString();
}

bool hasProperty(const QObject* object, const char* name)
{
    return object->metaObject()->indexOfProperty(name) >= 0 || object->dynamicPropertyNames().contains(name);
}

} // namespace

void IXP::StartTransparants(qintptr& m_hWnd)
{
    setExtendedStyle(m_hWnd, win::WS_EX_LAYERED, true);
}

// Perc is applied directly as the alpha byte, so 128 gives about half opacity; values outside 0 to
// 255 return 1 and change nothing.
qint32 IXP::MakeTransparent(qintptr hwnd, qint16& Perc)
{
    if (Perc < 0 || Perc > OpacityOpaque)
        return OutOfRange;
    setOpacity(hwnd, Perc);
    return Done;
}

// Clearing the layered bit drops any alpha set earlier, so the window is fully opaque again.
qint32 IXP::MakeOpaque(qintptr hwnd)
{
    setExtendedStyle(hwnd, win::WS_EX_LAYERED, false);
    return Done;
}

bool IXP::isTransparent(qintptr hwnd)
{
    return quint32(win::GetWindowLong(hwnd, win::GWL_EXSTYLE)) & win::WS_EX_LAYERED;
}

// With Interval 16 the opacity goes 0, 16, …, 240, waiting 5 ms per step; an Interval below 1
// steps by 1. The loop stops if the window is destroyed while events are pumped, and the layered
// bit is cleared at the end.
void IXP::FadeIn(qintptr& mhWnd, qint32 Interval)
{
    if (!fadeTarget(mhWnd))
        return;
    StartTransparants(mhWnd);
    const int step = std::max(Interval, 1);
    for (int opacity = 0; opacity < OpacityOpaque && win::IsWindow(mhWnd); opacity += step) {
        setOpacity(mhWnd, opacity);
        qint32 wait = FadeStepMs;
        zWaitTimes(wait);
    }
    MakeOpaque(mhWnd);
}

void IXP::FadeIn()
{
    qintptr active = 0;
    FadeIn(active);
}

// The last opacity set is the last positive one: Interval 100 sets 255, 155 and 55, and the window
// stays layered at 55.
void IXP::FadeOut(qintptr& mhWnd, qint32 Interval)
{
    if (!fadeTarget(mhWnd))
        return;
    StartTransparants(mhWnd);
    setOpacity(mhWnd, OpacityOpaque);
    const int step = std::max(Interval, 1);
    for (int opacity = OpacityOpaque; opacity > 0 && win::IsWindow(mhWnd); opacity -= step) {
        setOpacity(mhWnd, opacity);
        qint32 wait = FadeStepMs;
        zWaitTimes(wait);
    }
}

// Leaves the window layered at opacity 1, nearly invisible, until something else changes it.
void IXP::FadeInX(qintptr& mhWnd)
{
    if (!fadeTarget(mhWnd))
        return;
    StartTransparants(mhWnd);
    setOpacity(mhWnd, OpacityNearlyInvisible);
}

void IXP::FadeInX()
{
    qintptr active = 0;
    FadeInX(active);
}

// The flags keep position, size and activation, so only the z-order and visibility change.
void IXP::zFormOnTop(qintptr hWindow, bool bTopMost)
{
    win::SetWindowPos(hWindow, bTopMost ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
}

void IXP::TaskBarShow()
{
    // There is no task bar window among ours, so this normally finds nothing.
    const win::HWND taskBar = win::FindWindow(QStringLiteral("Shell_traywnd"), QString());
    if (taskBar)
        win::SetWindowPos(taskBar, win::HWND_TOP, 0, 0, 0, 0, win::SWP_SHOWWINDOW);
}

// True removes the system menu bit and false restores it; the handle is checked first.
void IXP::ToggleSysMenu2Drag(qintptr m_hWnd, bool bResizeNow)
{
    if (!win::IsWindow(m_hWnd))
        return;
    const quint32 style = quint32(win::GetWindowLong(m_hWnd, win::GWL_STYLE));
    win::SetWindowLong(m_hWnd, win::GWL_STYLE,
                       qint32(bResizeNow ? style & ~win::WS_SYSMENU : style | win::WS_SYSMENU));
}

// Compares with the window directly under the cursor, so a child control there gives false.
bool IXP::IsMouseOver(qintptr m_hWnd)
{
    win::POINT cursor;
    return m_hWnd && win::GetCursorPos(&cursor) && win::WindowFromPoint(cursor) == m_hWnd;
}

QString IXP::ThisWindowClassName(qintptr m_hWnd)
{
    QString name;
    win::GetClassName(m_hWnd, &name, ClassNameMaxChars);
    return name;
}

qint32 IXP::GetFirstVisibleLine(qintptr& hwnd)
{
    return EditControl(hwnd).firstVisibleLine();
}

qint32 IXP::GetLinesCount(qintptr& hwnd)
{
    return EditControl(hwnd).lineCount();
}

qint32 IXP::ScrollText(qintptr hwnd, qint32& Lines)
{
    return EditControl(hwnd).scroll(Lines) ? 1 : 0;
}

// Scrolls down by the lines below the first visible one; the clamp in scroll stops it at the bar's
// maximum.
void IXP::ScrollBottom(qintptr hwnd)
{
    qint32 lines = GetLinesCount(hwnd) - GetFirstVisibleLine(hwnd);
    ScrollText(hwnd, lines);
}

// A first visible line of 0 or 1 leaves the view as it is; otherwise it scrolls back by that many
// lines.
void IXP::ScrollTop(qintptr hwnd)
{
    const qint32 first = GetFirstVisibleLine(hwnd);
    if (first <= 1)
        return;
    qint32 lines = -first;
    ScrollText(hwnd, lines);
}

// A "Name" property wins over objectName, and an "Index" property is appended after a colon, as in
// "cmdOk:2".
QString IXP::pvGetCtlName(QObject* oCtl)
{
    if (!oCtl)
        return {};
    const QString name = hasProperty(oCtl, "Name") ? textProperty(oCtl, "Name") : oCtl->objectName();
    if (!hasProperty(oCtl, "Index"))
        return name;
    return name + u':' + textProperty(oCtl, "Index");
}

// Works out to Value × dots per inch / 2540: 2540 at 96 dpi gives 15 twips per pixel and 96
// pixels. A device answer of 0 or less falls back to 96.
double IXP::pvHM2Pix(double Value)
{
    const zw::gdi::HDC screen = zw::gdi::GetDC(0);
    int dotsPerInch = zw::gdi::GetDeviceCaps(screen, zw::gdi::LOGPIXELSX);
    zw::gdi::ReleaseDC(0, screen);
    if (dotsPerInch <= 0)
        dotsPerInch = DefaultDotsPerInch;
    const double twipsPerPixel = TwipsPerInch / dotsPerInch;
    return Value * TwipsPerInch / HimetricPerInch / twipsPerPixel;
}

// Walks every descendant but not pObject itself, and sets "Locked" only where such a property
// exists.
void IXP::oLockMyObject(QObject* pObject, bool bLock)
{
    if (!pObject)
        return;
    for (QObject* member : pObject->findChildren<QObject*>()) {
        if (hasProperty(member, "Locked"))
            member->setProperty("Locked", bLock);
    }
}

qint16 IXP::GetThemeName()
{
    return NoVisualStyle;
}

qint16 IXP::IsWinXP()
{
    return NotWindowsXP;
}

// The unsigned subtraction keeps the elapsed time right across a tick counter wrap. The loop runs
// at least once and ends only once more than LenTimes ms have passed, so a negative value gives a
// single pass.
void IXP::zWaitTimes(qint32& LenTimes)
{
    const quint32 start = zw::sync::GetTickCount();
    do {
        processWindowEvents();
    } while (qint64(quint32(zw::sync::GetTickCount() - start)) <= qint64(LenTimes));
}

// A result equal to the handle count makes the loop pump events and wait again with whatever time
// remains: at 30 ms into a 100 ms Interval, 70 ms are left.
qint32 IXP::zDoNothing(qint32 Interval, qint32 nObject, const QList<qintptr>& hObject)
{
    // The count never reaches past the handles given.
    if (nObject < 0 || nObject > hObject.size())
        return zw::sync::WAIT_FAILED;
    const QList<qintptr> handles = hObject.first(nObject);
    const quint32 deadline = zw::sync::GetTickCount() + quint32(Interval);
    qint32 result = 0;
    do {
        quint32 remaining = zw::sync::INFINITE;
        if (Interval != NoLimit) {
            const qint32 left = qint32(deadline - zw::sync::GetTickCount()); // wrap-around safe
            if (left < 0)
                return zw::sync::WAIT_TIMEOUT;
            remaining = quint32(left);
        }
        result = zw::sync::MsgWaitForMultipleObjects(handles, remaining, true);
        processWindowEvents();
    } while (result == nObject);
    return result;
}
