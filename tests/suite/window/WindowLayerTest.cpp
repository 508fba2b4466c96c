/*
 * Checks the layer that gives Qt widgets Win32-style window handles and calls. Handle-to-widget
 * mapping, geometry, show state, styles, opacity, class names, regions, device contexts and
 * messages are read and changed through the handle, then checked against the widget itself.
 * Subclass callbacks see each message as a Message value and pass it on through next, which the
 * tests use to watch what the layer sends.
 */
#include "WindowTestSupport.h"

#include "platform/windowsystem/Window.h"

#include <zeltwerk2010/WindowHandle.h>

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace windowtest;
using namespace zw::win;
namespace gdi = zw::gdi;

namespace {

TEST(WindowHandles, StablePerWidgetAndInvalidOnceTheWidgetIsGone)
{
    auto widget = std::make_unique<QWidget>();
    // A widget gets one handle for its whole life: asking twice returns the same value, and the
    // handle maps back to the widget.
    const HWND handle = zw::windowHandle(widget.get());
    EXPECT_EQ(zw::windowHandle(widget.get()), handle);
    EXPECT_EQ(zw::widgetFromHandle(handle), widget.get());
    EXPECT_TRUE(IsWindow(handle));
    const gdi::HRGN region = gdi::CreateRectRgn(0, 0, 1, 1);
    EXPECT_FALSE(IsWindow(region)); // GDI handles never name a window
    gdi::DeleteObject(region);
    widget.reset();
    // Once the widget is deleted the handle is dead, and a new widget gets a different one.
    EXPECT_FALSE(IsWindow(handle));
    QWidget next;
    EXPECT_NE(zw::windowHandle(&next), handle); // never reused
    EXPECT_EQ(zw::windowHandle(nullptr), 0);
    // A null handle, the dead handle and -1 must all be refused: each call answers false or 0.
    for (HWND bad : {HWND(0), handle, HWND(-1)}) {
        RECT rect;
        EXPECT_FALSE(GetWindowRect(bad, &rect));
        EXPECT_FALSE(GetClientRect(bad, &rect));
        EXPECT_FALSE(SetWindowPos(bad, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
        EXPECT_EQ(GetWindowLong(bad, GWL_STYLE), 0);
        EXPECT_EQ(SetWindowRgn(bad, 0, true), 0);
        EXPECT_EQ(SetTimer(bad, 1, 10), 0u);
        EXPECT_EQ(SetWindowSubclass(bad, [](const Message& m, const NextProc& next) { return next(m); }), 0u);
        if (bad) { // 0 is the screen
            EXPECT_EQ(gdi::GetDC(bad), 0);
        }
        EXPECT_TRUE(windowClassName(bad).isEmpty());
    }
}

TEST(WindowGeometry, RectanglesPositionsTopMostAndShowing)
{
    QWidget top;
    top.setGeometry(50, 60, 200, 100);
    QWidget child(&top);
    child.setGeometry(10, 20, 30, 40);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    RECT rect;
    ASSERT_TRUE(GetClientRect(zw::windowHandle(&top), &rect));
    // The client rectangle is in the window's own coordinates, so it starts at 0, 0.
    EXPECT_EQ(rect, (RECT{0, 0, 200, 100}));
    ASSERT_TRUE(GetWindowRect(zw::windowHandle(&child), &rect));
    // The child's window rectangle is in screen coordinates. The top window's 50, 60 plus the
    // child's 10, 20 gives 60, 80, and adding the 30 by 40 size gives 90, 120.
    EXPECT_EQ(rect, (RECT{60, 80, 90, 120}));
    EXPECT_EQ(GetParent(zw::windowHandle(&child)), zw::windowHandle(&top));

    const HWND handle = zw::windowHandle(&top);
    // Making the window topmost with no move and no size turns on stay-on-top while keeping it
    // shown and in place, and the extended style reports it.
    EXPECT_TRUE(SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_TRUE(top.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(top.isVisible());
    EXPECT_EQ(top.geometry(), QRect(50, 60, 200, 100));
    EXPECT_EQ(GetWindowLong(handle, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    // Without the no-move and no-size flags, the given position and size apply to the outer frame.
    EXPECT_TRUE(SetWindowPos(handle, HWND_NOTOPMOST, 70, 80, 120, 90, 0));
    EXPECT_FALSE(top.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(top.frameGeometry(), QRect(70, 80, 120, 90)); // outer position and size
    // ShowWindow returns whether the window was visible before: true when hiding a shown window,
    // false when showing a hidden one.
    EXPECT_TRUE(ShowWindow(handle, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(handle));
    EXPECT_FALSE(ShowWindow(handle, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(handle));

    const QPoint inChild = child.mapToGlobal(QPoint(5, 5));
    const POINT point{inChild.x(), inChild.y()};
    // Hit-testing a point inside the child returns the child, not its top-level window.
    EXPECT_EQ(WindowFromPoint(point), zw::windowHandle(&child));
}

TEST(WindowStyles, SystemMenuAndLayeredOpacity)
{
    QWidget window;
    window.show();
    const HWND handle = zw::windowHandle(&window);
    const qint32 style = GetWindowLong(handle, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    // Clearing the system-menu bit changes only the style; the window stays visible.
    SetWindowLong(handle, GWL_STYLE, qint32(style & ~WS_SYSMENU));
    EXPECT_FALSE(GetWindowLong(handle, GWL_STYLE) & WS_SYSMENU);
    EXPECT_TRUE(window.isVisible());

    EXPECT_FALSE(SetLayeredWindowAttributes(handle, 0, 128, LWA_ALPHA)); // not layered yet
    SetWindowLong(handle, GWL_EXSTYLE, GetWindowLong(handle, GWL_EXSTYLE) | qint32(WS_EX_LAYERED));
    EXPECT_TRUE(SetLayeredWindowAttributes(handle, 0, 51, LWA_ALPHA));
    // An alpha of 51 out of 255 is an opacity of 0.2.
    EXPECT_NEAR(window.windowOpacity(), 0.2, 0.01);
    quint8 alpha = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(handle, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 51);
    // Dropping the layered bit restores full opacity.
    SetWindowLong(handle, GWL_EXSTYLE, GetWindowLong(handle, GWL_EXSTYLE) & ~qint32(WS_EX_LAYERED));
    EXPECT_EQ(window.windowOpacity(), 1.0);
    EXPECT_FALSE(GetWindowLong(handle, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST(WindowClasses, MenusAreTheMenuClassOthersTheirOwnClassName)
{
    QMenu menu;
    QPushButton button;
    button.setWindowTitle("Bottone");
    EXPECT_EQ(windowClassName(zw::windowHandle(&menu)), "#32768");
    QString name;
    // The buffer size of 5 includes a terminator, so four characters are copied and 4 is returned.
    EXPECT_EQ(GetClassName(zw::windowHandle(&button), &name, 5), 4);
    EXPECT_EQ(name, "QPus");
    // FindWindow matches on both class name and title; an unknown class gives 0.
    EXPECT_EQ(FindWindow("QPushButton", "Bottone"), zw::windowHandle(&button));
    EXPECT_EQ(FindWindow("Shell_traywnd", ""), 0);
}

TEST(WindowRegions, ARegionBecomesTheMaskAndBelongsToTheWindow)
{
    QWidget window;
    window.resize(50, 50);
    const HWND handle = zw::windowHandle(&window);
    const gdi::HRGN region = gdi::CreateRectRgn(0, 0, 20, 10);
    // Returns 1 on success, and the window's mask becomes the region.
    EXPECT_EQ(SetWindowRgn(handle, region, true), 1);
    EXPECT_EQ(window.mask(), QRegion(0, 0, 20, 10));
    EXPECT_EQ(gdi::GetObjectType(region), 0); // the window took it over
    const gdi::HRGN copy = gdi::CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into an existing region; (19, 9) is the last pixel inside the 20 by 10
    // rectangle.
    EXPECT_EQ(GetWindowRgn(handle, copy), gdi::SIMPLEREGION);
    EXPECT_TRUE(gdi::PtInRegion(copy, 19, 9));
    EXPECT_EQ(SetWindowRgn(handle, 0, true), 1);
    EXPECT_TRUE(window.mask().isEmpty());
    // With no region set, GetWindowRgn reports an error.
    EXPECT_EQ(GetWindowRgn(handle, copy), gdi::RGN_ERROR);
    EXPECT_EQ(SetWindowRgn(handle, copy + 4000, true), 0); // not a region
    gdi::DeleteObject(copy);
}

TEST(WindowDc, WhatIsDrawnShowsOverTheWindowAfterRelease)
{
    PaintedWidget window;
    const HWND handle = zw::windowHandle(&window);
    const HDC dc = gdi::GetDC(handle);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(gdi::GetPixel(dc, 30, 20), gdi::RGB(0xC0, 0x20, 0x20)); // starts with the window's pixels
    // The window's DC reports the widget's 60-pixel width as its horizontal resolution.
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::HORZRES), 60);
    const gdi::HBRUSH blue = gdi::CreateSolidBrush(gdi::RGB(0, 0, 255));
    const RECT square{0, 0, 10, 10};
    gdi::FillRect(dc, &square, blue);
    EXPECT_EQ(window.grab().toImage().pixel(5, 5), paintedColour); // not yet
    // Releasing the DC triggers one repaint of the widget and lays the drawing on top, so the blue
    // square covers the painted colour only where it was filled.
    EXPECT_EQ(gdi::ReleaseDC(handle, dc), 1);
    const int paints = window.paints;
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(shown.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(30, 20), paintedColour);
    EXPECT_EQ(window.paints, paints + 1); // the window still paints itself underneath
    gdi::DeleteObject(blue);
}

TEST(WindowMessages, DestroyingAWindowSendsDestroyAndStopsItsTimers)
{
    auto window = std::make_unique<QWidget>();
    const HWND handle = zw::windowHandle(window.get());
    std::vector<UINT> seen;
    ASSERT_NE(SetWindowSubclass(handle, [&](const Message& m, const NextProc& next) {
                  seen.push_back(m.message);
                  return next(m);
              }), 0u);
    EXPECT_EQ(SetTimer(handle, 7, 1), 7u); // below the minimum: 10 ms
    EXPECT_TRUE(waitUntil([&] { return std::count(seen.begin(), seen.end(), WM_TIMER) > 0; }));
    // Deleting the widget ends with WM_DESTROY then WM_NCDESTROY as the last two messages. The
    // timer stops too, so nothing more arrives in the next 40 ms.
    window.reset();
    EXPECT_EQ(seen[seen.size() - 2], WM_DESTROY);
    EXPECT_EQ(seen.back(), WM_NCDESTROY);
    const std::size_t count = seen.size();
    QTest::qWait(40);
    EXPECT_EQ(seen.size(), count);
}

TEST(WindowMessages, MouseKeyAndSizePacking)
{
    std::vector<Message> seen; // outlives the window, which reports its end here
    QWidget window;
    window.resize(100, 80);
    window.show();
    const HWND handle = zw::windowHandle(&window);
    SetWindowSubclass(handle, [&](const Message& m, const NextProc& next) {
        seen.push_back(m);
        return next(m);
    });
    // 300 % 100 gives an x of 0, so lParam carries 0 in the low word and 70 in the high word.
    QTest::mousePress(&window, Qt::RightButton, Qt::ShiftModifier, QPoint(300 % 100, 70));
    QTest::keyPress(&window, Qt::Key_A);
    window.resize(321, 123);
    // Delivers the posted resize, so WM_SIZE is recorded before the search.
    QApplication::sendPostedEvents();
    // Returns the first matching message, or a default Message when none was seen.
    auto find = [&](UINT message) {
        const auto it = std::find_if(seen.begin(), seen.end(), [message](const Message& m) { return m.message == message; });
        return it == seen.end() ? Message{} : *it;
    };
    const Message press = find(WM_RBUTTONDOWN);
    EXPECT_EQ(press.wParam, MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(press.lParam, MAKELPARAM(0, 70));
    // A key press yields both WM_KEYDOWN with the virtual key 'A' and WM_CHAR with the typed 'a'.
    EXPECT_EQ(find(WM_KEYDOWN).wParam, 'A');
    EXPECT_EQ(find(WM_CHAR).wParam, 'a');
    // WM_SIZE carries the width in the low word and the height in the high word.
    EXPECT_EQ(find(WM_SIZE).lParam, MAKELPARAM(321, 123));
}

} // namespace
