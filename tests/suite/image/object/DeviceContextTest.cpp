/*
 * Checks how clsImageMMX's pixel buffer sits in GDI: it is a bottom-up 32-bit DIB section,
 * LoadDIBinDC selects it into a memory DC and releases it again, and with ManageOwnDC the DC is
 * kept across selections and swaps. GetObject, GetObjectType and GetCurrentObject confirm each
 * handle's real state.
 */
#include "ImageFixtures.h"

#include "image/object/clsImageMMXPrivate.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

namespace gdi = zw::gdi;

TEST(ImageDeviceContext, BufferIsABottomUp32BitDibSection)
{
    clsImageMMX image;
    ASSERT_TRUE(image.InitializeDIB(3, 2));
    gdi::DIBSECTION section;
    ASSERT_EQ(gdi::GetObject(image.handle(), sizeof section, &section), int(sizeof section));
    EXPECT_EQ(section.dsBm.bmBits, clsImageMMXPrivate::get(image).bits);
    EXPECT_EQ(section.dsBmih.biWidth, 3);
    // A positive height means the rows are stored bottom-up; 3 x 2 pixels at 4 bytes gives a
    // biSizeImage of 24.
    EXPECT_EQ(section.dsBmih.biHeight, 2);
    EXPECT_EQ(section.dsBmih.biBitCount, 32);
    EXPECT_EQ(section.dsBmih.biSizeImage, 24u);

    const gdi::HBITMAP dib = image.handle();
    image.DestroyDIB();
    EXPECT_EQ(image.handle(), 0);
    // An object type of zero shows that DestroyDIB deleted the bitmap itself, not only the stored
    // handle.
    EXPECT_EQ(gdi::GetObjectType(dib), 0);
}

TEST(ImageDeviceContext, LoadDIBinDCSelectsTheBufferAndDropsTheDC)
{
    clsImageMMX image;
    // Without a buffer there is nothing to select, so no DC is made.
    EXPECT_EQ(image.LoadDIBinDC(true), 0);
    ASSERT_TRUE(image.InitializeDIB(2, 2));

    const gdi::HDC dc = image.LoadDIBinDC(true);
    ASSERT_NE(dc, 0);
    // Asking again while the buffer is selected returns the same DC instead of creating another.
    EXPECT_EQ(image.LoadDIBinDC(true), dc);
    EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_BITMAP), image.handle());

    EXPECT_EQ(image.LoadDIBinDC(false), 0);
    EXPECT_EQ(gdi::GetObjectType(dc), 0) << "the DC goes with the selection unless ManageOwnDC";
}

TEST(ImageDeviceContext, ManagedDCOutlivesSelectionsAndFollowsSwaps)
{
    clsImageMMX image;
    image.setManageOwnDC(true);
    ASSERT_TRUE(image.InitializeDIB(2, 2));
    const gdi::HDC dc = image.LoadDIBinDC(true);
    ASSERT_NE(dc, 0);
    image.LoadDIBinDC(false);
    EXPECT_EQ(gdi::GetObjectType(dc), gdi::OBJ_MEMDC);
    EXPECT_EQ(image.LoadDIBinDC(true), dc);

    clsImageMMX other;
    ASSERT_TRUE(other.InitializeDIB(5, 1));
    const gdi::HBITMAP otherDib = other.handle();
    image.SwapDIBs(&other);
    // After the swap, the managed DC holds the other object's former bitmap.
    EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_BITMAP), otherDib);
    // The old buffer is free to go into another DC.
    const gdi::HDC probe = gdi::CreateCompatibleDC(0);
    // A bitmap can be selected into only one DC at a time, so this call succeeding shows the swap
    // released the old buffer from the managed DC.
    EXPECT_NE(gdi::SelectObject(probe, other.handle()), 0);
    gdi::DeleteDC(probe);

    image.setManageOwnDC(false);
    // Turning ManageOwnDC off deletes the DC it kept.
    EXPECT_EQ(gdi::GetObjectType(dc), 0);
}
