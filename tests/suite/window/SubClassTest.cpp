/*
 * Tests clsSubClass, which watches the messages of a subclassed window and reports them as Qt
 * signals. Start attaches to a window handle, and AddMsg, AttachBeforeMessages and
 * AttachAfterMessages fill per-window tables of messages to report before or after the window's
 * own handling. WinProc passes its arguments by reference, so a slot can set bHandled to stop a
 * message and lReturn to answer it. Mouse messages go to MouseProc instead, or to AllWinProc when
 * UseAllProc is set. The tests also cover hooks, timers, lParamUser, CallOrigWndProc, record
 * lifetime and refused handles.
 */
#include "WindowTestSupport.h"

#include "window/SubclassRecords.h"
#include "platform/windowsystem/Window.h"

#include <zeltwerk2010/WindowHandle.h>
#include <zeltwerk2010/clsSubClass.h>
#include <zeltwerk2010/zeltwerk2010.h>

#include <QDialog>
#include <QLineEdit>
#include <QWindow>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace windowtest;
using namespace zw::win;

namespace {

// One WinProc or AllWinProc call: whether it came before the window's handling, and which message
// it carried.
struct Seen {
    bool before;
    qint32 message;
};

// A subclassed painted widget and a record of every WinProc, AllWinProc and MouseProc.
class SubClassTest : public ::testing::Test {
protected:
    // Subclasses the painted widget and records every signal. onWinProc lets a test also act
    // inside WinProc, for example to set bHandled.
    void SetUp() override
    {
        hwnd = zw::windowHandle(&widget);
        ASSERT_TRUE(sub.Start(hwnd));
        // The slot receives references, so any value onWinProc writes is seen by the subclass once
        // the signal returns.
        QObject::connect(&sub, &clsSubClass::WinProc,
                         [this](bool& bBefore, bool& bHandled, qintptr& lReturn, qintptr&, qint32& uMsg, qintptr&,
                                qintptr&, qint32&) {
                             winProcs.push_back({bBefore, uMsg});
                             if (onWinProc)
                                 onWinProc(bBefore, bHandled, lReturn, uMsg);
                         });
        QObject::connect(&sub, &clsSubClass::AllWinProc,
                         [this](bool& bBefore, bool&, qintptr&, qintptr&, qint32& uMsg, qintptr&, qintptr&, qint32&) {
                             allWinProcs.push_back({bBefore, uMsg});
                         });
        QObject::connect(&sub, &clsSubClass::MouseProc,
                         [this](qintptr&, qint32& uMsg, qint32&, qint32& X, qint32& Y, qintptr&, qintptr&) {
                             mouseProcs.push_back({uMsg, X, Y});
                         });
    }

    // Counts the recorded WinProc calls for one message, before and after alike.
    int countOf(qint32 message) const
    {
        return int(std::count_if(winProcs.begin(), winProcs.end(), [message](const Seen& s) { return s.message == message; }));
    }

    PaintedWidget widget;
    qintptr hwnd = 0;
    clsSubClass sub;
    std::vector<Seen> winProcs;
    std::vector<Seen> allWinProcs;
    struct Mouse {
        qint32 message, x, y;
    };
    std::vector<Mouse> mouseProcs;
    // Empty by default, so the fixture only records.
    std::function<void(bool, bool&, qintptr&, qint32)> onWinProc;
};

// The first centrePixel paints once, giving one before-WinProc and one paint. Once bHandled is set
// for WM_PAINT, the next paint is swallowed: the WinProc count reaches 2, but widget.paints stays
// 1.
TEST_F(SubClassTest, PaintInTheBeforeTableRaisesWinProcOncePerPaintAndHandledSkipsThePainting)
{
    sub.AttachBeforeMessages(int(WM_PAINT));
    EXPECT_EQ(centrePixel(widget), paintedColour);
    ASSERT_EQ(countOf(WM_PAINT), 1);
    EXPECT_TRUE(winProcs.front().before);
    EXPECT_EQ(widget.paints, 1);

    onWinProc = [](bool, bool& bHandled, qintptr&, qint32 uMsg) { bHandled = uMsg == qint32(WM_PAINT); };
    EXPECT_EQ(centrePixel(widget), qRgb(255, 255, 255)); // only the background: the widget did not paint
    EXPECT_EQ(countOf(WM_PAINT), 2);
    EXPECT_EQ(widget.paints, 1);
}

// The after-WinProc comes once the widget has painted, and lReturn holds the window's answer, 0
// here. Changing it to 7 leaves the painting intact.
TEST_F(SubClassTest, AfterTableSeesTheAnswerOfTheWindowAndMayChangeIt)
{
    sub.AttachAfterMessages(QVariantList{int(WM_PAINT)});
    onWinProc = [this](bool bBefore, bool&, qintptr& lReturn, qint32) {
        EXPECT_FALSE(bBefore);
        EXPECT_EQ(widget.paints, 1); // the window painted first
        EXPECT_EQ(lReturn, 0);
        lReturn = 7;
    };
    EXPECT_EQ(centrePixel(widget), paintedColour);
    EXPECT_EQ(countOf(WM_PAINT), 1);
}

// 31 made-up numbers plus WM_PAINT fill all 32 slots. After DelMsg frees the slot of 2005,
// re-adding puts WM_CLOSE there. MessageTable is then checked on its own, and add returns false
// from the 33rd message.
TEST_F(SubClassTest, ATableKeepsTheFirst32MessagesAndReusesHoles)
{
    QVariantList messages;
    for (int m = 0; m < 31; ++m)
        messages << 2000 + m;
    sub.AddMsg(hwnd, 1, QVariantList(messages) << int(WM_PAINT) << int(WM_CLOSE)); // 33: WM_CLOSE does not fit
    // grab delivers WM_PAINT and close delivers WM_CLOSE, the two messages the counts look for.
    widget.grab();
    widget.close();
    EXPECT_EQ(countOf(WM_PAINT), 1);
    EXPECT_EQ(countOf(WM_CLOSE), 0);

    sub.DelMsg(hwnd, 1, 2005);
    sub.AddMsg(hwnd, 1, QVariantList{int(WM_CLOSE), int(WM_PAINT)}); // the hole takes WM_CLOSE; WM_PAINT is not doubled
    widget.close();
    widget.grab();
    EXPECT_EQ(countOf(WM_CLOSE), 1);
    EXPECT_EQ(countOf(WM_PAINT), 2);

    zw::subclass::MessageTable table;
    for (int m = 1; m <= 33; ++m)
        EXPECT_EQ(table.add(m), m <= 32);
    EXPECT_EQ(table.count(), 32);
    EXPECT_FALSE(table.contains(33));
}

// -1 means every message. Deleting -1 again empties the table, so neither paint nor click raises a
// signal, and the widget still gets its press.
TEST_F(SubClassTest, AllThenNoneLeavesNoEvents)
{
    sub.AddMsg(hwnd, 3, -1);
    sub.DelMsg(hwnd, 3, -1);
    widget.grab();
    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_TRUE(winProcs.empty());
    EXPECT_TRUE(mouseProcs.empty());
    EXPECT_EQ(widget.presses, 1);

    sub.AddMsg(hwnd, 1, -1);
    sub.AddMsg(hwnd, 1, int(WM_CLOSE)); // a single message replaces "all"
    widget.grab();
    widget.close();
    // No WM_PAINT after the single add shows the "all" entry is gone.
    EXPECT_EQ(countOf(WM_PAINT), 0);
    EXPECT_EQ(countOf(WM_CLOSE), 1);
}

// A watched mouse message raises MouseProc with client coordinates, not WinProc. With UseAllProc,
// AllWinProc takes it instead and MouseProc stays at one. The release is not in the table, so only
// the press at (5,6) counts.
TEST_F(SubClassTest, MouseMessagesRaiseMouseProcOrWithUseAllProcAllWinProc)
{
    sub.AttachBeforeMessages(QVariantList{int(WM_LBUTTONDOWN)});
    QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(12, 34));
    ASSERT_EQ(mouseProcs.size(), 1u);
    EXPECT_EQ(mouseProcs[0].message, qint32(WM_LBUTTONDOWN));
    EXPECT_EQ(mouseProcs[0].x, 12);
    EXPECT_EQ(mouseProcs[0].y, 34);

    sub.setUseAllProc(true);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(12, 34));
    QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(mouseProcs.size(), 1u);
    ASSERT_EQ(allWinProcs.size(), 1u);
    EXPECT_EQ(allWinProcs[0].message, qint32(WM_LBUTTONDOWN));
    EXPECT_TRUE(winProcs.empty());
    EXPECT_EQ(widget.presses, 2); // MouseProc and AllWinProc left the widget its clicks
}

// Marking only the 'x' characters handled keeps them out of the line edit, while the other letters
// arrive.
TEST_F(SubClassTest, HandlingACharacterKeepsItOutOfAnEditField)
{
    QLineEdit edit;
    const qintptr editWindow = zw::windowHandle(&edit);
    ASSERT_TRUE(sub.Start(editWindow));
    sub.AttachBeforeMessages(int(WM_CHAR));
    QObject::connect(&sub, &clsSubClass::WinProc,
                     [](bool&, bool& bHandled, qintptr&, qintptr&, qint32& uMsg, qintptr& wParam, qintptr&, qint32&) {
                         bHandled = uMsg == qint32(WM_CHAR) && wParam == 'x';
                     });
    QTest::keyClicks(&edit, "axbx");
    EXPECT_EQ(edit.text(), "ab");
}

// "Ask before closing": a handled WM_CLOSE keeps the window, however the close comes.
TEST(SubClassClose, AHandledCloseKeepsTheWindowOpenAndCloseSaysSo)
{
    // Each case says how the window is made and how it is closed. The close function returns false
    // when the close is refused.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>(QWidget& parent)> make;
        std::function<bool(QWidget&)> close;
    };
    const auto widgetClose = [](QWidget& w) { return w.close(); };
    // Closes through the QWindow rather than QWidget::close, the path the "window manager" cases
    // name.
    const auto managerClose = [](QWidget& w) { return w.windowHandle()->close(); };
    const std::vector<Case> cases{
        {"top-level widget, close()", [](QWidget&) { return std::make_unique<PaintedWidget>(); }, widgetClose},
        {"top-level widget, window manager", [](QWidget&) { return std::make_unique<PaintedWidget>(); }, managerClose},
        {"dialog, close()", [](QWidget&) { return std::make_unique<QDialog>(); }, widgetClose},
        {"dialog, window manager", [](QWidget&) { return std::make_unique<QDialog>(); }, managerClose},
        {"child widget, close()", [](QWidget& parent) { return std::make_unique<QLineEdit>(&parent); }, widgetClose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        std::unique_ptr<QWidget> window = c.make(parent);
        // The parent is shown so that the child line edit becomes visible too; top-level cases
        // ignore the parent.
        parent.show();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        clsSubClass sub;
        ASSERT_TRUE(sub.Start(zw::windowHandle(window.get())));
        sub.AttachBeforeMessages(int(WM_CLOSE));
        bool refuse = true;
        int asked = 0;
        QObject::connect(&sub, &clsSubClass::WinProc,
                         [&](bool&, bool& bHandled, qintptr&, qintptr&, qint32& uMsg, qintptr&, qintptr&, qint32&) {
                             asked += uMsg == qint32(WM_CLOSE);
                             bHandled = refuse;
                         });
        // While refuse is true, the close fails after asking once and the window stays visible.
        // Once it is false, the second ask lets the window close.
        EXPECT_FALSE(c.close(*window));
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(window->isVisible());
        refuse = false;
        EXPECT_TRUE(c.close(*window));
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(window->isVisible());
    }
}

// Hover reaches the procedures and hooks of a subclassed widget that never
// asked for mouse tracking; the widget's own handling still sees none of it.
TEST(SubClassHover, MovesWithNoButtonReachMouseProcAllWinProcAndAMouseHook)
{
    // The widget never turns on mouse tracking, yet each move arrives as MouseProc with button 0
    // and is seen by the mouse hook, while widget.moves stays 0.
    PaintedWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ASSERT_FALSE(widget.hasMouseTracking());
    clsSubClass sub;
    ASSERT_TRUE(sub.Start(zw::windowHandle(&widget)));
    sub.AttachBeforeMessages(int(WM_MOUSEMOVE));
    ASSERT_TRUE(sub.Hook(WH_MOUSE, 1));
    std::vector<std::pair<qint32, qint32>> mouseProcs;
    int allWinProcs = 0;
    int hookMoves = 0;
    QObject::connect(&sub, &clsSubClass::MouseProc,
                     [&](qintptr&, qint32& uMsg, qint32& button, qint32& X, qint32& Y, qintptr&, qintptr&) {
                         EXPECT_EQ(uMsg, qint32(WM_MOUSEMOVE));
                         EXPECT_EQ(button, 0);
                         mouseProcs.emplace_back(X, Y);
                     });
    QObject::connect(&sub, &clsSubClass::AllWinProc,
                     [&](bool&, bool&, qintptr&, qintptr&, qint32& uMsg, qintptr&, qintptr&, qint32&) {
                         allWinProcs += uMsg == qint32(WM_MOUSEMOVE);
                     });
    QObject::connect(&sub, &clsSubClass::HookProc,
                     [&](bool&, bool&, qintptr&, qint32&, qintptr& wParam, qintptr&, qint32& lHookType, qint32&) {
                         hookMoves += lHookType == WH_MOUSE && wParam == qintptr(WM_MOUSEMOVE);
                     });
    QTest::mouseMove(&widget, QPoint(10, 20));
    QTest::mouseMove(&widget, QPoint(30, 15));
    EXPECT_EQ(mouseProcs, (std::vector<std::pair<qint32, qint32>>{{10, 20}, {30, 15}}));
    EXPECT_EQ(hookMoves, 2);
    EXPECT_EQ(widget.moves, 0);

    // With UseAllProc, the next move goes to AllWinProc, and MouseProc stays at its two entries.
    sub.setUseAllProc(true);
    QTest::mouseMove(&widget, QPoint(12, 12));
    EXPECT_EQ(allWinProcs, 1);
    EXPECT_EQ(mouseProcs.size(), 2u);

    sub.UnSubclass(zw::windowHandle(&widget));
    EXPECT_FALSE(widget.hasMouseTracking()); // the widget's own setting comes back
}

// A handled WM_KEYDOWN keeps the key's own action but not the character it
// types; a handled WM_CHAR keeps only the character out.
TEST(SubClassKeys, KeyDownAndCharAreHandledApart)
{
    // Trace for the WM_KEYDOWN case: "a" and "b" still type, Home is lost, so "c" lands after
    // them, giving "abc" with the cursor at 3. With WM_CHAR handled, no letter arrives, and Home
    // leaves the cursor at 0.
    struct Case {
        const char* name;
        qint32 handled;
        QString text;
        int cursor;
    };
    // Each case types "ab", then Home and "c".
    const std::vector<Case> cases{
        {"nothing handled", 0, "cab", 1},
        {"WM_KEYDOWN handled", qint32(WM_KEYDOWN), "abc", 3},
        {"WM_CHAR handled", qint32(WM_CHAR), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit edit;
        clsSubClass sub;
        ASSERT_TRUE(sub.Start(zw::windowHandle(&edit)));
        sub.AttachBeforeMessages(QVariantList{int(WM_KEYDOWN), int(WM_CHAR)});
        QObject::connect(&sub, &clsSubClass::WinProc,
                         [&](bool&, bool& bHandled, qintptr&, qintptr&, qint32& uMsg, qintptr&, qintptr&, qint32&) {
                             // Only the case's chosen message is marked handled; 0 matches none.
                             bHandled = uMsg == c.handled;
                         });
        QTest::keyClicks(&edit, "ab");
        QTest::keyClick(&edit, Qt::Key_Home);
        QTest::keyClicks(&edit, "c");
        EXPECT_EQ(edit.text(), c.text);
        EXPECT_EQ(edit.cursorPosition(), c.cursor);
    }
}

// The answer of a key message: 0 when the window took it, anything else
// passes the key on to the parent widget.
TEST(SubClassKeys, TheAnswerDecidesWhetherTheParentGetsTheKey)
{
    // Counts the key presses that reach the parent. The plain child ignores keys, so Qt passes
    // them up.
    class KeyCounter : public QWidget {
    public:
        int keys = 0;

    protected:
        void keyPressEvent(QKeyEvent*) override { ++keys; }
    };
    struct Case {
        const char* name;
        int when;
        bool handle;
        qintptr answer;
        int parentKeys;
    };
    // when is the table given to AddMsg (0 adds none), and the case names label 1 "handled" and 2
    // "after the child". Answering 1 from a handled key still lets the parent see it, while
    // answering 0 stops it, even after the child has ignored the key.
    const std::vector<Case> cases{
        {"left alone: the child ignores the key", 0, false, 0, 1},
        {"handled, answered 0", 1, true, 0, 0},
        {"handled, answered 1", 1, true, 1, 1},
        {"after the child, answered 0", 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyCounter parent;
        QWidget child(&parent); // ignores keys
        clsSubClass sub;
        ASSERT_TRUE(sub.Start(zw::windowHandle(&child)));
        if (c.when)
            sub.AddMsg(zw::windowHandle(&child), c.when, int(WM_KEYDOWN));
        QObject::connect(&sub, &clsSubClass::WinProc,
                         [&](bool&, bool& bHandled, qintptr& lReturn, qintptr&, qint32&, qintptr&, qintptr&, qint32&) {
                             bHandled = c.handle;
                             lReturn = c.answer;
                         });
        QTest::keyClick(&child, Qt::Key_F5);
        EXPECT_EQ(parent.keys, c.parentKeys);
    }
}

// The record must be freed when the window dies, and the dead handle must then be refused.
TEST_F(SubClassTest, DestroyingTheWindowFreesItsRecord)
{
    auto doomed = std::make_unique<PaintedWidget>();
    const qintptr doomedWindow = zw::windowHandle(doomed.get());
    // Taken before Start because the fixture's own record is already counted.
    const int records = zw::subclass::WindowRecord::liveCount();
    ASSERT_TRUE(sub.Start(doomedWindow));
    sub.AddMsg(doomedWindow, 1, -1);
    EXPECT_EQ(zw::subclass::WindowRecord::liveCount(), records + 1);
    doomed.reset();
    EXPECT_EQ(zw::subclass::WindowRecord::liveCount(), records);
    // The "all" table from AddMsg -1 lets WM_NCDESTROY raise WinProc as the window is destroyed.
    EXPECT_EQ(countOf(WM_NCDESTROY), 1);
    EXPECT_FALSE(IsWindow(doomedWindow));
    EXPECT_EQ(sub.CallOrigWndProc(doomedWindow, WM_PAINT, 0, 0), 0);
    EXPECT_FALSE(sub.Start(doomedWindow));
}

// UnSubclass inside the before-WinProc for WM_PAINT still lets that paint run. The after-WinProc
// never comes, and a later close is not reported either.
TEST_F(SubClassTest, UnSubclassInsideWinProcTakesEffectAfterTheMessage)
{
    sub.AttachBeforeMessages(QVariantList{int(WM_CLOSE), int(WM_PAINT)});
    sub.AttachAfterMessages(int(WM_PAINT));
    onWinProc = [this](bool, bool&, qintptr&, qint32 uMsg) {
        if (uMsg == qint32(WM_PAINT))
            sub.UnSubclass(hwnd);
    };
    EXPECT_EQ(centrePixel(widget), paintedColour); // the window still handled that paint
    EXPECT_EQ(widget.paints, 1);
    EXPECT_EQ(winProcs.size(), 1u); // no after event: the tables went with the window
    widget.grab();
    widget.close();
    EXPECT_EQ(winProcs.size(), 1u);
    EXPECT_TRUE(sub.Start(hwnd)); // released: it can be subclassed again
}

// CallOrigWndProc inside a before-WinProc runs the widget's own paint, so handling the message
// still paints exactly once.
TEST_F(SubClassTest, CallOrigWndProcRunsTheWindowsOwnHandlingOfTheCurrentMessage)
{
    sub.AttachBeforeMessages(int(WM_PAINT));
    onWinProc = [this](bool, bool& bHandled, qintptr& lReturn, qint32 uMsg) {
        lReturn = sub.CallOrigWndProc(hwnd, uMsg, 0, 0);
        bHandled = true;
    };
    EXPECT_EQ(centrePixel(widget), paintedColour);
    EXPECT_EQ(widget.paints, 1);
    // Called outside any message, it has nothing to run and returns 0.
    EXPECT_EQ(sub.CallOrigWndProc(hwnd, WM_PAINT, 0, 0), 0); // no paint in progress
}

// A subclass that handles every message blanks painting. Destroying it frees its record and
// restores both painting and clicks.
TEST_F(SubClassTest, AnObjectDestroyedWhileSubclassingLeavesTheWindowWorking)
{
    PaintedWidget other;
    const int records = zw::subclass::WindowRecord::liveCount();
    {
        auto owner = std::make_unique<clsSubClass>();
        ASSERT_TRUE(owner->Start(zw::windowHandle(&other)));
        owner->AddMsg(zw::windowHandle(&other), 3, -1);
        QObject::connect(owner.get(), &clsSubClass::WinProc,
                         [](bool&, bool& bHandled, qintptr&, qintptr&, qint32&, qintptr&, qintptr&, qint32&) { bHandled = true; });
        EXPECT_EQ(centrePixel(other), qRgb(255, 255, 255));
    }
    EXPECT_EQ(zw::subclass::WindowRecord::liveCount(), records);
    EXPECT_EQ(centrePixel(other), paintedColour);
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(other.presses, 1);
}

// StartTimer with id 42 every 10 ms raises TimerProc with the window and the id in wParam. After
// StopTimer, no tick arrives over 60 ms.
TEST_F(SubClassTest, TimersReachTheClientAsTimerProc)
{
    int ticks = 0;
    qintptr id = 0;
    QObject::connect(&sub, &clsSubClass::TimerProc, [&](qintptr& lhWnd, qintptr& wParam, qintptr&) {
        EXPECT_EQ(lhWnd, hwnd);
        id = wParam;
        ++ticks;
    });
    sub.AttachBeforeMessages(int(WM_TIMER));
    sub.StartTimer(hwnd, 42, 10);
    EXPECT_TRUE(waitUntil([&] { return ticks >= 2; }));
    EXPECT_EQ(id, 42);
    sub.StopTimer(hwnd, 42);
    const int stopped = ticks;
    QTest::qWait(60);
    EXPECT_EQ(ticks, stopped);
}

// The value stored by lParamUser reaches every WinProc, and the slot's change is kept, so two
// paints see 100, then 101.
TEST_F(SubClassTest, LParamUserTravelsWithEveryEventAndTheClientMayChangeIt)
{
    std::vector<qint32> values;
    QObject::connect(&sub, &clsSubClass::WinProc,
                     [&](bool&, bool&, qintptr&, qintptr&, qint32&, qintptr&, qintptr&, qint32& lParamUser) {
                         values.push_back(lParamUser);
                         lParamUser += 1;
                     });
    sub.lParamUser(hwnd, 0, 100);
    sub.AttachBeforeMessages(int(WM_PAINT));
    widget.grab();
    widget.grab();
    EXPECT_EQ(values, (std::vector<qint32>{100, 101}));
}

// StartHookMenu installs a hook that reports after the call. IsHookMenu returns a handle only for
// the record of a menu being created, so the plain widget adds none, and lParam+8 is not a record.
TEST(SubClassHooks, ACallWndProcHookSeesAMenuBeingCreated)
{
    clsSubClass sub;
    sub.StartHookMenu();
    std::vector<qintptr> menus;
    QObject::connect(&sub, &clsSubClass::HookProc,
                     [&](bool& bBefore, bool&, qintptr&, qint32& nCode, qintptr&, qintptr& lParam, qint32& lHookType,
                         qint32&) {
                         EXPECT_FALSE(bBefore);
                         EXPECT_EQ(lHookType, 4);
                         if (const qintptr menu = sub.IsHookMenu(nCode, lParam))
                             menus.push_back(menu);
                         EXPECT_EQ(sub.IsHookMenuAvailable(nCode, lParam), sub.IsHookMenu(nCode, lParam));
                         EXPECT_EQ(sub.IsHookMenu(nCode, lParam + 8), 0); // not a record
                     });
    QWidget plain;
    plain.ensurePolished();
    QMenu menu;
    menu.addAction("Uno");
    menu.ensurePolished();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], zw::windowHandle(&menu));
    EXPECT_EQ(windowClassName(menus[0]), "#32768");
    // A second hook of the same type fails; after UnHook, a new menu goes unseen.
    EXPECT_FALSE(sub.Hook(4)); // one hook per type
    sub.UnHook(4);
    QMenu another;
    another.ensurePolished();
    EXPECT_EQ(menus.size(), 1u);
}

TEST(SubClassHooks, AKeyboardHookMayHandleAKey)
{
    clsSubClass sub;
    // Marking 'Q' handled with lReturn 1 keeps the typed "q" out. The test matches the key code as
    // upper-case 'Q'.
    ASSERT_TRUE(sub.Hook(2, 1));
    QObject::connect(&sub, &clsSubClass::HookProc,
                     [](bool&, bool& bHandled, qintptr& lReturn, qint32&, qintptr& wParam, qintptr&, qint32&, qint32&) {
                         if (wParam == 'Q') {
                             bHandled = true;
                             lReturn = 1; // keep the key from the window
                         }
                     });
    QLineEdit edit;
    QTest::keyClicks(&edit, "aqb");
    EXPECT_EQ(edit.text(), "ab");
}

TEST(SubClassBadInput, ForeignAndStaleWindowsAndUnknownHooksAreRefused)
{
    clsSubClass sub;
    qintptr stale = 0;
    {
        QWidget gone;
        stale = zw::windowHandle(&gone);
    }
    // Null, made-up numbers and a destroyed widget's handle are all refused by Start. The other
    // calls are made to show they return, while CallOrigWndProc and IsHookMenu give 0.
    for (qintptr bad : {qintptr(0), qintptr(12345), qintptr(0x10000), stale}) {
        EXPECT_FALSE(sub.Start(bad)) << bad;
        sub.AddMsg(bad, 3, -1);
        sub.DelMsg(bad, 3, -1);
        sub.lParamUser(bad, 0, 1);
        sub.StartTimer(bad, 1, 10);
        sub.StopTimer(bad, 1);
        sub.UnSubclass(bad);
        EXPECT_EQ(sub.CallOrigWndProc(bad, WM_PAINT, 0, 0), 0);
        EXPECT_EQ(sub.IsHookMenu(0, bad), 0);
    }
    sub.AttachBeforeMessages(int(WM_PAINT)); // the current window is the last bad one
    // Each of these hook types is refused.
    for (int type : {-1, 0, 3, 5, 99})
        EXPECT_FALSE(sub.Hook(type)) << type;
    sub.UnHook(99);
    sub.lParamUser(99, 1, 1);
    sub.lParamUser(1, 7, 1);
    PaintedWidget widget;
    // One object subclasses a window only once, so the second Start fails.
    EXPECT_TRUE(sub.Start(zw::windowHandle(&widget)));
    EXPECT_FALSE(sub.Start(zw::windowHandle(&widget))); // already subclassed by this object
}

// Creates the object by name, calls Start through the meta-object, and checks that UseAllProc is a
// writable property and that the WinProc signal, with its reference arguments, is registered.
TEST(SubClassLateBound, CreatedByNameAndCalledThroughTheMetaObject)
{
    std::unique_ptr<QObject> sub(DllGetClassObject("clsSubClass"));
    ASSERT_TRUE(sub);
    PaintedWidget widget;
    bool started = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(sub.get(), "Start", Q_RETURN_ARG(bool, started),
                                          Q_ARG(qintptr, zw::windowHandle(&widget))));
    EXPECT_TRUE(started);
    EXPECT_TRUE(sub->setProperty("UseAllProc", true));
    EXPECT_TRUE(sub->property("UseAllProc").toBool());
    EXPECT_NE(sub->metaObject()->indexOfSignal(
                  "WinProc(bool&,bool&,qintptr&,qintptr&,qint32&,qintptr&,qintptr&,qint32&)"),
              -1);
}

} // namespace
