/*
 * Tests the layer's window, control and wait helpers against real widgets. ShownWindow gives a
 * shown top-level widget and its native handle. OpacityRecorder polls the layered alpha from a
 * zero-interval timer, so it records every step a fade makes while the fade runs the event loop,
 * and `sequence` builds the expected steps. The tests cover opacity range checks and fades,
 * top-most and system-menu styles, cursor hit testing, control names and locking, line counting
 * and scrolling in text edits, and waits on time, events and handles, including stale and null
 * handles that must do nothing.
 */
#include <zeltwerk2010/IXP.h>

#include "platform/sync/Events.h"
#include "platform/windowsystem/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <memory>
#include <thread>

namespace {

namespace win = zw::win;

struct ShownWindow {
    // The unique_ptr lets a test destroy the widget at the end of a scope, which leaves a stale
    // handle.
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    qintptr hwnd = 0;
    ShownWindow()
    {
        widget->resize(120, 80);
        widget->show();
        // Events are processed before the handle is read, so the native window exists and is
        // shown.
        QApplication::processEvents();
        hwnd = win::handleOf(widget.get());
    }
};

// The layered opacities a window shows while the event loop runs, one entry
// per change; -1 stands for "not layered".
class OpacityRecorder {
public:
    explicit OpacityRecorder(qintptr hwnd) : m_hwnd(hwnd)
    {
        // The first sample records the state before anything changes, usually -1 for a window that
        // is not layered.
        sample();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        // A 0 ms timer only fires when events are processed, so samples are taken only while the
        // code under test runs the event loop.
        m_timer.start(0);
    }
    QList<int> values()
    {
        // A last sample catches the state the window was left in after the fade returned.
        sample();
        return m_values;
    }

private:
    void sample()
    {
        quint8 alpha = 0;
        // -1 is recorded whenever the layered attributes cannot be read.
        const int now = win::GetLayeredWindowAttributes(m_hwnd, nullptr, &alpha, nullptr) ? alpha : -1;
        // Only changes are appended, so repeated samples at the same alpha add no entries.
        if (m_values.isEmpty() || m_values.last() != now)
            m_values << now;
    }
    qintptr m_hwnd;
    QTimer m_timer;
    QList<int> m_values;
};

QList<int> sequence(int from, int to, int step)
{
    QList<int> values;
    // The end value is included when the steps land on it: sequence(0, 250, 10) gives 0, 10, …,
    // 250 (26 values), and sequence(255, 15, -15) gives 255, 240, …, 15 (17 values).
    for (int v = from; step > 0 ? v <= to : v >= to; v += step)
        values << v;
    return values;
}

TEST(Layered, MakeTransparentSetsOpacityOnlyInRange)
{
    ShownWindow window;
    IXP ixp;
    ixp.StartTransparants(window.hwnd);
    EXPECT_TRUE(ixp.isTransparent(window.hwnd));
    qint16 perc = 128;
    // A return value of 0 means success, and the alpha read back afterwards must be 128.
    EXPECT_EQ(ixp.MakeTransparent(window.hwnd, perc), 0);
    quint8 alpha = 0;
    ASSERT_TRUE(win::GetLayeredWindowAttributes(window.hwnd, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 128);
    EXPECT_NEAR(window.widget->windowOpacity(), 128 / 255.0, 0.01);
    // Values outside 0–255 return 1 and leave the previous alpha of 128 in place.
    for (qint16 bad : {qint16(300), qint16(-1), qint16(256)}) {
        EXPECT_EQ(ixp.MakeTransparent(window.hwnd, bad), 1);
        win::GetLayeredWindowAttributes(window.hwnd, nullptr, &alpha, nullptr);
        EXPECT_EQ(alpha, 128);
    }
    EXPECT_EQ(ixp.MakeOpaque(window.hwnd), 0);
    EXPECT_FALSE(ixp.isTransparent(window.hwnd));
    EXPECT_NEAR(window.widget->windowOpacity(), 1.0, 0.001);
}

TEST(Layered, FadeInStepsUpByTheIntervalThenLeavesTheWindowOpaque)
{
    ShownWindow window;
    IXP ixp;
    OpacityRecorder recorder(window.hwnd);
    ixp.FadeIn(window.hwnd, 10);
    // The expected trace starts unlayered, rises from 0 to 250 in steps of 10, and then goes
    // straight back to unlayered, with no entry for 255.
    QList<int> expected = sequence(0, 250, 10);
    expected.prepend(-1);
    expected.append(-1);
    EXPECT_EQ(recorder.values(), expected);
    EXPECT_FALSE(ixp.isTransparent(window.hwnd));
    EXPECT_NEAR(window.widget->windowOpacity(), 1.0, 0.001);
}

TEST(Layered, FadeOutStepsDownAndStaysAtTheSmallestOpacity)
{
    ShownWindow window;
    IXP ixp;
    OpacityRecorder recorder(window.hwnd);
    ixp.FadeOut(window.hwnd, 15);
    // A fade out has no trailing -1: the window is expected to stay layered at the last step, 15.
    QList<int> expected = sequence(255, 15, -15);
    expected.prepend(-1);
    EXPECT_EQ(recorder.values(), expected);
    EXPECT_TRUE(ixp.isTransparent(window.hwnd));
    EXPECT_NEAR(window.widget->windowOpacity(), 15 / 255.0, 0.01);
}

TEST(Layered, FadeOfTheActiveWindowWritesItsHandleBack)
{
    ShownWindow window;
    window.widget->activateWindow();
    QApplication::setActiveWindow(window.widget.get());
    ASSERT_EQ(win::GetActiveWindow(), window.hwnd);
    IXP ixp;
    qintptr handle = 0;
    // A zero handle selects the active window, and its handle is written back into the argument.
    // FadeInX is expected to leave the alpha at 1.
    ixp.FadeInX(handle);
    EXPECT_EQ(handle, window.hwnd);
    quint8 alpha = 0;
    ASSERT_TRUE(win::GetLayeredWindowAttributes(window.hwnd, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 1);
    handle = 0;
    ixp.FadeIn(handle, 0); // an interval below 1 counts as 1
    EXPECT_EQ(handle, window.hwnd);
    EXPECT_FALSE(ixp.isTransparent(window.hwnd));
}

TEST(Layered, StaleAndNullWindowsAreHarmless)
{
    // The handle of a window that has already been destroyed.
    qintptr stale = 0;
    {
        ShownWindow window;
        stale = window.hwnd;
    }
    IXP ixp;
    for (qintptr hwnd : {stale, qintptr(0)}) {
        qintptr h = hwnd;
        // Clearing the active window means a zero handle cannot resolve to any window.
        QApplication::setActiveWindow(nullptr);
        ixp.FadeIn(h);
        h = hwnd;
        ixp.FadeOut(h);
        h = hwnd;
        ixp.FadeInX(h);
        ixp.StartTransparants(h);
        qint16 perc = 10;
        // Each query is expected to return its neutral result (0, false or an empty string), and
        // each action only has to return.
        EXPECT_EQ(ixp.MakeTransparent(hwnd, perc), 0);
        EXPECT_EQ(ixp.MakeOpaque(hwnd), 0);
        EXPECT_FALSE(ixp.isTransparent(hwnd));
        ixp.zFormOnTop(hwnd, true);
        ixp.ToggleSysMenu2Drag(hwnd, true);
        EXPECT_FALSE(ixp.IsMouseOver(hwnd));
        EXPECT_EQ(ixp.ThisWindowClassName(hwnd), QString());
        EXPECT_EQ(ixp.GetFirstVisibleLine(h), 0);
        qint32 lines = 3;
        EXPECT_EQ(ixp.ScrollText(hwnd, lines), 0);
        ixp.ScrollTop(hwnd);
        ixp.ScrollBottom(hwnd);
    }
}

TEST(WindowFunctions, TopMostSystemMenuAndClassName)
{
    ShownWindow window;
    // The window is hidden first to show that zFormOnTop makes it visible again.
    window.widget->hide();
    IXP ixp;
    ixp.zFormOnTop(window.hwnd, true);
    EXPECT_TRUE(window.widget->isVisible());
    EXPECT_TRUE(quint32(win::GetWindowLong(window.hwnd, win::GWL_EXSTYLE)) & win::WS_EX_TOPMOST);
    ixp.zFormOnTop(window.hwnd, false);
    EXPECT_FALSE(quint32(win::GetWindowLong(window.hwnd, win::GWL_EXSTYLE)) & win::WS_EX_TOPMOST);

    // Passing true removes WS_SYSMENU, and the default argument puts it back.
    ixp.ToggleSysMenu2Drag(window.hwnd, true);
    EXPECT_FALSE(quint32(win::GetWindowLong(window.hwnd, win::GWL_STYLE)) & win::WS_SYSMENU);
    ixp.ToggleSysMenu2Drag(window.hwnd);
    EXPECT_TRUE(quint32(win::GetWindowLong(window.hwnd, win::GWL_STYLE)) & win::WS_SYSMENU);

    EXPECT_EQ(ixp.ThisWindowClassName(window.hwnd), win::windowClassName(window.hwnd));
    EXPECT_FALSE(ixp.ThisWindowClassName(window.hwnd).isEmpty());
    ixp.TaskBarShow(); // no task bar among our windows: nothing happens
    EXPECT_EQ(ixp.GetThemeName(), -1);
    EXPECT_EQ(ixp.IsWinXP(), 0);
}

TEST(WindowFunctions, SystemMenuToggleLeavesAChildsStateToItsParent)
{
    QWidget parent;
    QPushButton child(&parent);
    QPushButton ownHidden(&parent);
    ownHidden.hide();
    parent.setEnabled(false); // the children are hidden and disabled only through the parent
    IXP ixp;
    for (QPushButton* button : {&child, &ownHidden}) {
        // Turning the toggle on and off must not give a child its own hidden or disabled state.
        // Afterwards the child follows its parent again, and the button hidden on its own stays
        // hidden.
        ixp.ToggleSysMenu2Drag(win::handleOf(button), true);
        ixp.ToggleSysMenu2Drag(win::handleOf(button), false);
    }
    parent.setEnabled(true);
    parent.show();
    EXPECT_TRUE(child.isVisible());
    EXPECT_TRUE(child.isEnabled());
    EXPECT_FALSE(ownHidden.isVisible()); // hidden on its own: stays so
}

TEST(WindowFunctions, OnTopShowsWithoutActivatingThatOnceOnly)
{
    ShownWindow window;
    window.widget->hide();
    IXP ixp;
    ixp.zFormOnTop(window.hwnd, true);
    EXPECT_TRUE(window.widget->isVisible());
    // After showing the window, neither the widget attribute nor the window property may keep
    // "show without activating", so a later show can activate it.
    EXPECT_FALSE(window.widget->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(window.widget->windowHandle()->property("_q_showWithoutActivating").toBool());
    window.widget->hide();
    window.widget->show();
    window.widget->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.widget.get()));
}

TEST(WindowFunctions, MouseOverIsTheWindowUnderTheCursorExactly)
{
    ShownWindow window;
    window.widget->move(200, 200);
    QApplication::processEvents();
    IXP ixp;
    QCursor::setPos(window.widget->mapToGlobal(QPoint(10, 10)));
    win::POINT cursor;
    win::GetCursorPos(&cursor);
    // The result is compared with the window actually at the cursor, so the check holds wherever
    // the cursor really landed.
    EXPECT_EQ(ixp.IsMouseOver(window.hwnd), win::WindowFromPoint(cursor) == window.hwnd);
    QWidget other;
    other.show();
    // At most one of the two windows may report the cursor over it.
    EXPECT_FALSE(ixp.IsMouseOver(win::handleOf(&other)) && ixp.IsMouseOver(window.hwnd));
    EXPECT_FALSE(ixp.IsMouseOver(0));
}

TEST(Controls, NamesOfSingleControlsAndArrayMembers)
{
    IXP ixp;
    QPushButton single;
    // A "Name" property is returned as it is. Otherwise the object name is joined to an "Index"
    // property with a colon.
    single.setProperty("Name", QStringLiteral("cmdOK"));
    EXPECT_EQ(ixp.pvGetCtlName(&single), QStringLiteral("cmdOK"));
    QPushButton member;
    member.setObjectName(QStringLiteral("cmdPick"));
    member.setProperty("Index", 2);
    EXPECT_EQ(ixp.pvGetCtlName(&member), QStringLiteral("cmdPick:2"));
    EXPECT_EQ(ixp.pvGetCtlName(nullptr), QString());
}

TEST(Controls, LockingReachesEveryMemberWithTheProperty)
{
    IXP ixp;
    QWidget form;
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(new QWidget(&form));
    auto* button = new QPushButton(&form);
    first->setProperty("Locked", false);
    second->setProperty("Locked", false);
    // Every descendant that already has a "Locked" property is set, including one nested under
    // another widget. Widgets without the property are not given one.
    ixp.oLockMyObject(&form, true);
    EXPECT_TRUE(first->property("Locked").toBool());
    EXPECT_TRUE(second->property("Locked").toBool());
    EXPECT_FALSE(button->property("Locked").isValid());
    // The default argument unlocks.
    ixp.oLockMyObject(&form);
    EXPECT_FALSE(first->property("Locked").toBool());
    ixp.oLockMyObject(nullptr, true);
}

TEST(Controls, HimetricToPixels)
{
    IXP ixp;
    const qintptr screen = zw::gdi::GetDC(0);
    const int dpi = zw::gdi::GetDeviceCaps(screen, zw::gdi::LOGPIXELSX);
    zw::gdi::ReleaseDC(0, screen);
    // One inch is 2540 HIMETRIC units (hundredths of a millimetre), so it must convert to the
    // screen's horizontal DPI, and half an inch negative to -dpi / 2.
    EXPECT_NEAR(ixp.pvHM2Pix(2540), dpi, 1e-9); // one inch
    EXPECT_NEAR(ixp.pvHM2Pix(-1270), -dpi / 2.0, 1e-9);
}

class EditLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("line %1").arg(i);
        edit.setPlainText(lines.join(u'\n'));
        edit.resize(200, 100);
        edit.show();
        QApplication::processEvents();
        hwnd = win::handleOf(&edit);
    }
    void scrollTo(int line) { edit.verticalScrollBar()->setValue(line); }
    QPlainTextEdit edit;
    qintptr hwnd = 0;
    IXP ixp;
};

TEST_F(EditLines, CountFirstVisibleAndScroll)
{
    EXPECT_EQ(ixp.GetLinesCount(hwnd), 60);
    EXPECT_EQ(ixp.GetFirstVisibleLine(hwnd), 0);
    qint32 lines = 7;
    EXPECT_EQ(ixp.ScrollText(hwnd, lines), 1);
    EXPECT_EQ(ixp.GetFirstVisibleLine(hwnd), 7);
    lines = -3;
    ixp.ScrollText(hwnd, lines);
    EXPECT_EQ(ixp.GetFirstVisibleLine(hwnd), 4);
    ixp.ScrollBottom(hwnd);
    // The bottom is the scroll bar's maximum, not the last line's number.
    EXPECT_EQ(ixp.GetFirstVisibleLine(hwnd), edit.verticalScrollBar()->maximum());
}

TEST_F(EditLines, ScrollTopLeavesLineOneAndReturnsFromFurtherDown)
{
    scrollTo(1);
    ixp.ScrollTop(hwnd);
    EXPECT_EQ(ixp.GetFirstVisibleLine(hwnd), 1);
    scrollTo(9);
    ixp.ScrollTop(hwnd);
    EXPECT_EQ(ixp.GetFirstVisibleLine(hwnd), 0);
}

TEST(Controls, SingleLineEditHasOneLineAndDoesNotScroll)
{
    QLineEdit edit(QStringLiteral("text"));
    qintptr hwnd = win::handleOf(&edit);
    IXP ixp;
    EXPECT_EQ(ixp.GetLinesCount(hwnd), 1);
    EXPECT_EQ(ixp.GetFirstVisibleLine(hwnd), 0);
    qint32 lines = 2;
    EXPECT_EQ(ixp.ScrollText(hwnd, lines), 0);
}

TEST(Waits, DoNothingWithoutHandlesTimesOutAfterTheInterval)
{
    IXP ixp;
    QElapsedTimer clock;
    clock.start();
    // With no handles, zDoNothing returns 258 once the 30 ms interval has passed.
    EXPECT_EQ(ixp.zDoNothing(30), 258);
    EXPECT_GE(clock.elapsed(), 29); // the tick count counts whole milliseconds
    // The call with default arguments also ends with 258.
    EXPECT_EQ(ixp.zDoNothing(), 258);
}

TEST(Waits, DoNothingServesWindowEventsWhileWaiting)
{
    IXP ixp;
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    // The 5 ms timer fires during the 60 ms wait only if the wait processes events.
    EXPECT_EQ(ixp.zDoNothing(60), 258);
    EXPECT_TRUE(fired);
}

TEST(Waits, DoNothingAnswersTheSignalledHandle)
{
    namespace sync = zw::sync;
    IXP ixp;
    // a is a manual-reset event and b an automatic one, both starting unsignalled.
    const sync::HANDLE a = sync::CreateEvent(true, false);
    const sync::HANDLE b = sync::CreateEvent(false, false);
    sync::SetEvent(b);
    // The result is the index of the signalled handle: b is at index 1.
    EXPECT_EQ(ixp.zDoNothing(1000, 2, {a, b}), 1);
    EXPECT_EQ(ixp.zDoNothing(10, 2, {a, b}), 258); // the automatic event was reset by the wait

    std::thread setter([a] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sync::SetEvent(a);
    });
    // An interval of -1 waits until a handle is signalled. Here a is set after 20 ms, giving index
    // 0.
    EXPECT_EQ(ixp.zDoNothing(-1, 2, {a, b}), 0);
    setter.join();
    EXPECT_EQ(ixp.zDoNothing(-1, 1, {a}), 0); // manual reset: still signalled

    EXPECT_EQ(ixp.zDoNothing(10, 3, {a, b}), -1); // more handles counted than given
    sync::CloseHandle(b);
    // A zero handle in the list makes the wait return -1.
    EXPECT_EQ(ixp.zDoNothing(10, 2, {qintptr(0), a}), -1);
    sync::CloseHandle(a);
}

TEST(Waits, WaitTimesProcessesEventsForAtLeastTheTime)
{
    IXP ixp;
    bool fired = false;
    QTimer::singleShot(1, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    qint32 length = 20;
    // zWaitTimes must take at least `length` ms and run pending events, including the 1 ms timer.
    ixp.zWaitTimes(length);
    EXPECT_GT(clock.elapsed(), 19);
    EXPECT_TRUE(fired);
}

} // namespace
