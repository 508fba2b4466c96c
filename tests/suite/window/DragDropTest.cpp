/*
 * Tests the drag-image helper clsDragDrop and the image-list calls it draws from, using Qt
 * widgets. The fixture builds a two-image list with red at 0 and green at 1, shows a parent with a
 * child inside it, and hands the list to the drag object. Each drag test calls StartDrag, then
 * DragDrop for each cursor step, and ends with CompleteDrag or a new StartDrag. The drag window is
 * found through dragImageWindow, or by counting widgets with the object name that dragWindows
 * searches for. The last test drives the image-list calls directly, including handles and indexes
 * that must be refused.
 */
#include "WindowTestSupport.h"

#include "platform/windowsystem/Window.h"

#include <zeltwerk2010/WindowHandle.h>
#include <zeltwerk2010/clsDragDrop.h>

#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

using namespace windowtest;
using namespace zw::win;
namespace gdi = zw::gdi;

namespace {

// Edge length in pixels of each list image. Strips are side*images wide, so ImageList_Add splits
// them into that many images; for example, a 48-pixel strip yields 3.
constexpr int side = 16;

// Counts live widgets that carry the drag-image object name. A count of 0 after a drag ends shows
// its window was destroyed, not just hidden.
int dragWindows()
{
    int count = 0;
    // The comparison gives true or false, which adds 1 or 0 for each widget.
    for (QWidget* widget : QApplication::allWidgets())
        count += widget->objectName() == "zwDragImage";
    return count;
}

// Builds one bitmap holding `images` squares side by side, all filled with one ARGB colour.
// Callers release it with DeleteObject.
HBITMAP solidStrip(int images, QRgb colour)
{
    QImage strip(side * images, side, QImage::Format_ARGB32);
    strip.fill(colour);
    return zw::gdi::CreateBitmapFromImage(strip);
}

// An image list with one red and one green image.
class DragDropTest : public ::testing::Test {
protected:
    // The order of the adds fixes the indexes the tests rely on. The bitmaps are deleted right
    // after adding, yet green is still shown later, so the list keeps its own pixels.
    void SetUp() override
    {
        list = ImageList_Create(side, side, ILC_COLOR32, 2, 2);
        const HBITMAP red = solidStrip(1, 0xFFFF0000);
        const HBITMAP green = solidStrip(1, 0xFF00FF00);
        ASSERT_EQ(ImageList_Add(list, red, 0), 0);
        ASSERT_EQ(ImageList_Add(list, green, 0), 1);
        zw::gdi::DeleteObject(red);
        zw::gdi::DeleteObject(green);
        // The parent is placed at a known spot and must be exposed before any drag starts.
        parent.setGeometry(200, 150, 300, 200);
        child.setParent(&parent);
        child.setGeometry(20, 20, 80, 60);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        drag.sethImagelist(list);
    }
    void TearDown() override { ImageList_Destroy(list); }

    HIMAGELIST list = 0;
    QWidget parent;
    QWidget child;
    clsDragDrop drag;
};

// StartDrag(1, 4, 5) picks the green image with hotspot (4,5). Each DragDrop reads the cursor and
// places the image so the hotspot sits under it; for example, cursor (260,210) gives (256,205).
TEST_F(DragDropTest, TheImageFollowsTheCursorRelativeToTheOwnersParentAndGoesAtTheEnd)
{
    drag.setOwner(&child);
    drag.StartDrag(1, 4, 5);
    EXPECT_EQ(dragImageWindow(), nullptr); // shown from the first move on
    RECT frame;
    GetWindowRect(zw::windowHandle(&parent), &frame);
    for (QPoint cursor : {QPoint(260, 210), QPoint(300, 240), QPoint(150, 120)}) {
        QCursor::setPos(cursor);
        drag.DragDrop();
        QWidget* image = dragImageWindow();
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->isVisible());
        EXPECT_EQ(image->pos(), cursor - QPoint(4, 5));
    }
    // Sampling the centre (8,8) of the 16-pixel image confirms that image 1 (green) is shown and
    // not image 0.
    const QColor shown = dragImageWindow()->grab().toImage().pixelColor(8, 8);
    EXPECT_EQ(shown.rgb(), qRgb(0, 255, 0));
    EXPECT_NEAR(shown.alpha(), 178, 2); // translucent

    // HideDragImage(true) only hides the window. The next DragDrop shows it again.
    drag.HideDragImage(true);
    EXPECT_FALSE(dragImageWindow()->isVisible());
    drag.DragDrop();
    EXPECT_TRUE(dragImageWindow()->isVisible());

    // CompleteDrag destroys the window, and a DragDrop with no drag running creates nothing.
    drag.CompleteDrag();
    EXPECT_EQ(dragImageWindow(), nullptr);
    EXPECT_EQ(dragWindows(), 0);
    drag.DragDrop(); // no drag: nothing
    EXPECT_EQ(dragWindows(), 0);
}

// With no owner set, and with StartDrag given only an index, the image's top-left lands exactly on
// the cursor.
TEST_F(DragDropTest, WithoutOwnerThePositionIsOnTheScreen)
{
    drag.StartDrag(0);
    QCursor::setPos(QPoint(33, 44));
    drag.DragDrop();
    ASSERT_TRUE(dragImageWindow());
    EXPECT_EQ(dragImageWindow()->pos(), QPoint(33, 44));
    drag.StartDrag(1); // ends the drag before
    EXPECT_EQ(dragImageWindow(), nullptr);
    // The new drag's window again appears only on the first DragDrop. A count of exactly one shows
    // the first drag's window did not linger beside it.
    drag.DragDrop();
    EXPECT_EQ(dragWindows(), 1);
}

// Indexes -1, 2 (one past the two images) and 99 name no image, so DragDrop shows nothing. An
// object without a list ignores every call. Destroying an object mid-drag removes its window.
TEST_F(DragDropTest, MissingImagesAndAnObjectEndingMidDragLeaveNoWindow)
{
    for (int index : {-1, 2, 99}) {
        drag.StartDrag(index);
        drag.DragDrop();
        EXPECT_EQ(dragWindows(), 0) << index;
    }
    clsDragDrop none;
    none.StartDrag(0);
    none.DragDrop();
    none.HideDragImage(false);
    EXPECT_EQ(dragWindows(), 0);
    {
        clsDragDrop brief;
        brief.sethImagelist(list);
        brief.StartDrag(0);
        brief.DragDrop();
        EXPECT_EQ(dragWindows(), 1);
    }
    EXPECT_EQ(dragWindows(), 0);
}

TEST(ImageLists, StripsMasksIconsAndDrawing)
{
    const HIMAGELIST list = ImageList_Create(side, side, 0, 1, 1);
    const HBITMAP strip = solidStrip(3, 0xFF0000FF);
    EXPECT_EQ(ImageList_Add(list, strip, 0), 0);
    // One 48-pixel strip added at index 0 counts as 3 images, so the next add returns index 3.
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    // magenta cut away by the key colour
    QImage keyed(side, side, QImage::Format_ARGB32);
    keyed.fill(0xFFFF00FF);
    keyed.setPixel(3, 3, 0xFF112233);
    const HBITMAP keyedBitmap = zw::gdi::CreateBitmapFromImage(keyed);
    // Pixels equal to the key colour get alpha 0, and every other pixel keeps its colour.
    EXPECT_EQ(ImageList_AddMasked(list, keyedBitmap, zw::gdi::RGB(255, 0, 255)), 3);
    const QImage image = imageListImage(list, 3);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(3, 3), 0xFF112233u);

    // drawn into a DC with its transparency
    const HDC dc = zw::gdi::CreateCompatibleDC(0);
    QImage white(40, 40, QImage::Format_ARGB32);
    white.fill(0xFFFFFFFF);
    const HBITMAP target = zw::gdi::CreateBitmapFromImage(white);
    const auto previous = zw::gdi::SelectObject(dc, target);
    // ILD_TRANSPARENT leaves the white target showing under the transparent corner at (10,10). The
    // kept pixel at image offset (3,3) lands at (13,13).
    EXPECT_TRUE(ImageList_Draw(list, 3, dc, 10, 10, ILD_TRANSPARENT));
    EXPECT_EQ(zw::gdi::GetPixel(dc, 10, 10), zw::gdi::RGB(255, 255, 255));
    EXPECT_EQ(zw::gdi::GetPixel(dc, 13, 13), zw::gdi::RGB(0x11, 0x22, 0x33));
    // Only images 0 to 3 exist at this point, so drawing index 4 fails.
    EXPECT_FALSE(ImageList_Draw(list, 4, dc, 0, 0, 0));
    zw::gdi::SelectObject(dc, previous);
    zw::gdi::DeleteDC(dc);

    // an icon: its mask cuts the corner pixel away, its size follows the list's
    QImage colour(32, 32, QImage::Format_ARGB32);
    colour.fill(0xFF00FF00);
    QImage mask(32, 32, QImage::Format_ARGB32);
    mask.fill(0xFF000000);
    // The white 2x2 corner of the mask marks the pixels that turn transparent; black keeps the
    // colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            mask.setPixel(x, y, 0xFFFFFFFF);
    gdi::ICONINFO info;
    info.hbmColor = gdi::CreateBitmapFromImage(colour);
    info.hbmMask = gdi::CreateBitmapFromImage(mask);
    const gdi::HICON icon = gdi::CreateIconIndirect(&info);
    // The 32x32 icon is appended as index 4 and comes out at the list's 16x16 size.
    EXPECT_EQ(ImageList_AddIcon(list, icon), 4);
    const QImage fromIcon = imageListImage(list, 4);
    EXPECT_EQ(fromIcon.size(), QSize(side, side));
    EXPECT_EQ(qAlpha(fromIcon.pixel(0, 0)), 0);
    EXPECT_EQ(fromIcon.pixel(8, 8), 0xFF00FF00u);
    // ReplaceIcon returns the index it replaced, or -1 when that index is past the end.
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 9, icon), -1);
    gdi::DestroyIcon(icon);
    gdi::DeleteObject(info.hbmColor);
    gdi::DeleteObject(info.hbmMask);

    // A null bitmap, a number that is no list, and a null icon are all refused. Destroy succeeds
    // only once, and a zero width makes Create return 0.
    EXPECT_EQ(ImageList_Add(list, 0, 0), -1);
    EXPECT_EQ(ImageList_Add(12345, strip, 0), -1);
    EXPECT_EQ(ImageList_AddIcon(list, 0), -1);
    EXPECT_EQ(ImageList_GetImageCount(12345), 0);
    EXPECT_FALSE(ImageList_BeginDrag(12345, 0, 0, 0));
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_Create(0, side, 0, 1, 1), 0);
    for (HBITMAP b : {strip, keyedBitmap, target})
        zw::gdi::DeleteObject(b);
}

} // namespace
