/*
 * Checks the tooltip component from the outside. clsToolTip::Create turns an owner window handle,
 * text and options into a window handle, and each test reaches the resulting zw::ToolTipWindow
 * through that handle to inspect its lines, size, colours, delays, font, mask and position. The
 * fixture gives every test a fresh owner widget, that widget's handle and one clsToolTip, whose
 * later Create calls replace the tip made before. Showing is driven by mouse and enter events on
 * the owner, and the tests let the event loop run until the tip's delays have passed.
 */
#include "WindowTestSupport.h"

#include "window/ToolTipWindow.h"
#include "platform/windowsystem/Window.h"

#include <zeltwerk2010/WindowHandle.h>
#include <zeltwerk2010/clsToolTip.h>
#include <zeltwerk2010/zeltwerk2010.h>

#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

using namespace windowtest;
using namespace zw::win;

namespace {

constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INFOBK = 24;

// Counts live tip windows by object name across the whole application, so a rejected Create can be
// shown to leave no widget behind.
int tipWindows()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += widget->objectName() == "zwToolTip";
    return count;
}

// Null when the handle names no widget, or a widget that is not a tooltip window, which is why
// tests assert on the result before using it.
zw::ToolTipWindow* tipOf(qintptr handle) { return dynamic_cast<zw::ToolTipWindow*>(widgetOf(handle)); }

// Rebuilds a COLORREF's red, green and blue parts as an opaque QRgb, so system colours can be
// compared with the window's own colours.
QRgb rgbOf(COLORREF c) { return qRgb(zw::gdi::GetRValue(c), zw::gdi::GetGValue(c), zw::gdi::GetBValue(c)); }

class ToolTipTest : public ::testing::Test {
protected:
    PaintedWidget owner;
    // Relies on owner being declared above, so the widget exists before its handle is taken.
    qintptr ownerWindow = zw::windowHandle(&owner);
    clsToolTip tip;
};

TEST_F(ToolTipTest, InvalidStyleIconOrOwnerAnswersZeroAndLeavesNoWindow)
{
    // Holds the handle of a widget destroyed at the end of the inner block, standing for an owner
    // that no longer exists.
    qintptr stale = 0;
    {
        QWidget gone;
        stale = zw::windowHandle(&gone);
    }
    struct Case {
        qintptr owner;
        int style, icon;
    };
    // Each case has a style, icon or owner the component must reject. Every such Create must
    // answer 0 and leave the window count unchanged.
    const Case cases[] = {{ownerWindow, clsToolTip::TTNone, 0}, {ownerWindow, 2, 0},  {ownerWindow, 66, 0},
                          {ownerWindow, 1, 4},                  {ownerWindow, 1, -1}, {0, 1, 0},
                          {stale, 1, 0},                        {12345, 65, 1}};
    const int before = tipWindows();
    for (const Case& c : cases) {
        EXPECT_EQ(tip.Create(c.owner, "Tip", 8, c.style, false, c.icon), 0) << c.owner << " " << c.style << " " << c.icon;
        EXPECT_EQ(tipWindows(), before);
    }
    const qintptr made = tip.Create(ownerWindow, "Tip");
    EXPECT_TRUE(IsWindow(made));
    EXPECT_EQ(tip.Create(ownerWindow, "Tip", 8, clsToolTip::TTNone), 0); // the earlier tip goes first
    // Even though the second call was rejected, the first tip's window is gone, and the count is
    // back where it started.
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(tipWindows(), before);
}

TEST_F(ToolTipTest, ABarBreaksTheLine)
{
    const qintptr oneLine = tip.Create(ownerWindow, "First Second");
    // The height of a single-line tip is the baseline for the two-line case.
    const int singleHeight = tipOf(oneLine)->height();
    const qintptr twoLines = tip.Create(ownerWindow, "First|Second");
    zw::ToolTipWindow* window = tipOf(twoLines);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->lines(), QStringList({"First", "Second"}));
    // The bar splits the text into two lines, so the window grows by exactly one line spacing of
    // the tip's font.
    EXPECT_EQ(window->height() - singleHeight, QFontMetrics(window->look().font).lineSpacing());
}

TEST_F(ToolTipTest, LongTextWrapsAtAThirdOfTheScreen)
{
    // Two hundred words, far wider than a third of any screen, separated by single spaces so the
    // wrapped lines can be joined back and compared.
    const QString words = QString("parola ").repeated(200).trimmed();
    zw::ToolTipWindow* window = tipOf(tip.Create(ownerWindow, words));
    ASSERT_TRUE(window);
    const HDC screen = zw::gdi::GetDC(0);
    // The width limit is a third of the screen width: a 1920-pixel screen allows at most 640.
    const int third = zw::gdi::GetDeviceCaps(screen, zw::gdi::HORZRES) / 3;
    zw::gdi::ReleaseDC(0, screen);
    EXPECT_LE(window->width(), third);
    EXPECT_GT(window->lines().size(), 1);
    // Wrapping breaks only at spaces and drops no word.
    EXPECT_EQ(window->lines().join(' '), words);
}

TEST_F(ToolTipTest, ColoursSystemColoursAndEqualColours)
{
    // Equal foreground and background are passed, and the tip is expected to fall back to the
    // system text and info-background colours. The pixel at (2, 2), inside the frame, shows that
    // background.
    zw::ToolTipWindow* window = tipOf(tip.Create(ownerWindow, "Tip", 8, 1, false, 0, "", 0x00FF00, 0x00FF00));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->look().foreground, rgbOf(zw::gdi::GetSysColor(COLOR_BTNTEXT)));
    EXPECT_EQ(window->look().background, rgbOf(zw::gdi::GetSysColor(COLOR_INFOBK)));
    EXPECT_EQ(window->grab().toImage().pixel(2, 2), rgbOf(zw::gdi::GetSysColor(COLOR_INFOBK)));

    // With the high bit set, the value is read as a system colour index, here 5, while a plain
    // value is a COLORREF.
    window = tipOf(tip.Create(ownerWindow, "Tip", 8, 1, false, 0, "", 0x0000FF, qint32(0x80000000u | 5)));
    EXPECT_EQ(window->look().foreground, qRgb(255, 0, 0)); // COLORREF: red in the low byte
    EXPECT_EQ(window->look().background, rgbOf(zw::gdi::GetSysColor(5)));
    EXPECT_EQ(window->grab().toImage().pixel(0, 0), qRgb(255, 0, 0)); // the frame in the text colour
}

TEST_F(ToolTipTest, DelaysAndFontSizes)
{
    struct Case {
        int hover, popup, initial, shown;
    };
    // The cases expect a hover time under 50 to be raised to 50 and a negative one to mean 500. A
    // negative popup time becomes ten times the initial delay, so 50 gives 500 and 500 gives 5000.
    // Popup times that are given, including 0, are kept.
    for (const Case& c : {Case{10, -1, 50, 500}, Case{0, 800, 50, 800}, Case{-1, -1, 500, 5000}, Case{200, 0, 200, 0}}) {
        zw::ToolTipWindow* window = tipOf(tip.Create(ownerWindow, "Tip", 8, 1, false, 0, "", -2147483630, -2147483624,
                                                     c.hover, c.popup));
        ASSERT_TRUE(window);
        EXPECT_EQ(window->look().initialDelay, c.initial) << c.hover;
        EXPECT_EQ(window->look().popupDelay, c.shown) << c.popup;
    }
    const HDC screen = zw::gdi::GetDC(0);
    const int dpi = zw::gdi::GetDeviceCaps(screen, zw::gdi::LOGPIXELSY);
    zw::gdi::ReleaseDC(0, screen);
    // Requested point sizes are held within 8 to 36 and converted to pixels rounded to the
    // nearest: at 96 dpi, 12 points gives (12 × 96 + 36) / 72 = 16.
    for (auto [asked, used] : {std::pair{4, 8}, {8, 8}, {12, 12}, {100, 36}}) {
        zw::ToolTipWindow* window = tipOf(tip.Create(ownerWindow, "Tip", asked));
        EXPECT_EQ(window->look().font.pixelSize(), (used * dpi + 36) / 72) << asked;
        EXPECT_EQ(window->look().font.styleHint(), QFont::SansSerif);
    }
}

TEST_F(ToolTipTest, BalloonWithTitleAndIconIsShaped)
{
    // A balloon with no title or icon, used to measure what the title adds.
    zw::ToolTipWindow* plain = tipOf(tip.Create(ownerWindow, "Testo", 8, clsToolTip::TTBalloonAlways));
    const int plainHeight = plain->height();
    zw::ToolTipWindow* window =
        tipOf(tip.Create(ownerWindow, "Testo", 8, clsToolTip::TTBalloonAlways, false, clsToolTip::TTIconWarning, "Titolo"));
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->mask().isEmpty());
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));                  // rounded corner
    EXPECT_FALSE(window->mask().contains(QPoint(window->width() - 1, 2))); // beside the stem
    EXPECT_TRUE(window->mask().contains(QPoint(window->width() / 2, window->height() / 2)));
    EXPECT_GT(window->height(), plainHeight); // the title line
    const QImage pixels = window->grab().toImage();
    const QRgb background = window->look().background;
    int iconPixels = 0;
    // Scans a 16 by 16 square at (10, 22), where this test expects the warning icon, and counts
    // pixels that differ from the background; more than 20 means something was drawn there.
    for (int y = 22; y < 22 + 16; ++y)
        for (int x = 10; x < 10 + 16; ++x)
            iconPixels += pixels.pixel(x, y) != background;
    EXPECT_GT(iconPixels, 20);
}

TEST_F(ToolTipTest, ShowsWhenTheMouseRestsOnTheOwnerAndHidesOnAClick)
{
    owner.move(100, 100);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // A hover time of 10 is passed, which the delay cases show is raised to 50 ms; the colour
    // arguments are only there to reach that parameter.
    zw::ToolTipWindow* window = tipOf(tip.Create(ownerWindow, "Ciao", 8, 1, false, 0, "", -2147483630, -2147483624, 10));
    ASSERT_TRUE(window);
    // Both the real cursor and a synthetic move are used, because the placement is compared
    // against QCursor::pos.
    QCursor::setPos(owner.mapToGlobal(QPoint(10, 10)));
    QTest::mouseMove(&owner, QPoint(10, 10));
    EXPECT_TRUE(waitUntil([&] { return window->isVisible(); }));
    // A standard tip appears 20 pixels below the cursor.
    EXPECT_EQ(window->pos(), QCursor::pos() + QPoint(0, 20));
    QTest::mouseClick(&owner, Qt::LeftButton, {}, QPoint(10, 10));
    // The tip hides synchronously on the click, with no wait.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ToolTipTest, PlacedBelowTheCursorAtTheStemOrCentredUnderTheOwner)
{
    owner.setGeometry(300, 200, 120, 40);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QPoint cursor(320, 210);
    zw::ToolTipWindow* window = tipOf(tip.Create(ownerWindow, "Tip"));
    // popUp places the tip at once for a given cursor point, without waiting for hover.
    window->popUp(cursor);
    EXPECT_EQ(window->pos(), cursor + QPoint(0, 20));
    window = tipOf(tip.Create(ownerWindow, "Tip", 8, clsToolTip::TTBalloonAlways));
    window->popUp(cursor);
    EXPECT_EQ(window->pos(), cursor - QPoint(16, 0)); // the stem's tip on the cursor
    EXPECT_TRUE(window->mask().contains(QPoint(16, 1)));
    // The fifth argument set to true centres the tip under the owner. The owner spans x 300 to 420
    // and ends at y 240, so the tip's left edge is 360 minus half its width and its top is 240.
    window = tipOf(tip.Create(ownerWindow, "Tip", 8, clsToolTip::TTStandardAlways, true));
    window->popUp(cursor);
    EXPECT_EQ(window->pos(), QPoint(360 - window->width() / 2, 240));
}

TEST_F(ToolTipTest, IfActiveStylesWaitForAnActiveWindow)
{
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // Another window takes activation, so the owner is inactive when the enter event arrives.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    for (int style : {clsToolTip::TTStandardIfActive, clsToolTip::TTBalloonIfActive, clsToolTip::TTStandardAlways}) {
        zw::ToolTipWindow* window = tipOf(tip.Create(ownerWindow, "Tip", 8, style, false, 0, "", -2147483630, -2147483624, 10));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&owner, &enter);
        // 120 ms is well past the 50 ms initial delay that a hover time of 10 turns into, so any
        // tip allowed to show would be visible by now.
        QTest::qWait(120);
        EXPECT_EQ(window->isVisible(), style == clsToolTip::TTStandardAlways) << style;
    }
}

TEST_F(ToolTipTest, DestroyAndAGoneOwnerLeaveNothingBehind)
{
    const qintptr made = tip.Create(ownerWindow, "Tip");
    // Destroy removes the window; calling it again with nothing made must do no harm.
    tip.Destroy();
    EXPECT_FALSE(IsWindow(made));
    tip.Destroy();

    auto other = std::make_unique<QWidget>();
    const qintptr onOther = tip.Create(zw::windowHandle(other.get()), "Tip");
    EXPECT_TRUE(IsWindow(onOther));
    // Deleting the owner alone takes the tip's window with it; the later Destroy then finds
    // nothing, and no tip widget remains.
    other.reset();
    EXPECT_FALSE(IsWindow(onOther));
    tip.Destroy();
    EXPECT_EQ(tipWindows(), 0);
}

TEST(ToolTipLateBound, CreatedByNameWithIndex)
{
    // Builds the component by class name as a plain QObject and calls Create through Qt's
    // meta-object system, as a late-bound caller would.
    std::unique_ptr<QObject> tip(DllGetClassObject("clsToolTip"));
    ASSERT_TRUE(tip);
    QWidget owner;
    qintptr made = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(tip.get(), "Create", Q_RETURN_ARG(qintptr, made),
                                          Q_ARG(qintptr, zw::windowHandle(&owner)), Q_ARG(QString, "Uno|Due")));
    EXPECT_TRUE(IsWindow(made));
    // Index is a short property; setting -3 reads back unchanged.
    EXPECT_TRUE(tip->setProperty("Index", short(-3)));
    EXPECT_EQ(tip->property("Index").toInt(), -3);
    // Deleting the component object destroys the window it created.
    tip.reset();
    EXPECT_FALSE(IsWindow(made));
}

} // namespace
