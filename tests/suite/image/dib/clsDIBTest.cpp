/*
 * Checks the GDI-backed bitmap wrapper clsDIB and the 24-bit helper clsImage by what they produce:
 * row stride and buffer size for each bit depth, what a failed Create leaves behind, palette reads
 * and writes, whole-buffer colour fills, rectangle copies between device contexts, and access by
 * name through Qt's meta-object system. Each test builds its own objects. The DIB checks also
 * query GDI directly, with GetObject, GetPixel and GetCurrentObject, to confirm that the section
 * and DC the wrapper reports are the ones it really holds.
 */
#include <zeltwerk2010/clsDIB.h>

#include "image/dib/clsImage.h"
#include "platform/gdi/Gdi.h"

#include <QMetaObject>
#include <QVariant>

#include <gtest/gtest.h>

using namespace zw::gdi;

TEST(clsDIB, CreateComputesScanLinesAndSize)
{
    // Expected values for a 3 x 2 bitmap: each row is rounded up to a whole number of 4-byte
    // words, so 24 bpp gives 9 bytes padded to 12 and 16 bpp gives 6 padded to 8, while 1 and 4
    // bpp need less than 4 bytes and still take 4; Size is the stride times 2 rows.
    struct Case {
        clsDIB::dibBPPCts bpp;
        int scanLine;
        int size;
    };
    // One object is recreated for every case, so the loop also checks that Create replaces the
    // section it held before.
    clsDIB dib;
    for (const Case& c : {Case{clsDIB::bpp24, 12, 24}, Case{clsDIB::bpp1, 4, 8}, Case{clsDIB::bpp4, 4, 8},
                          Case{clsDIB::bpp16, 8, 16}, Case{clsDIB::bpp32, 12, 24}}) {
        ASSERT_TRUE(dib.Create(3, 2, c.bpp)) << c.bpp;
        EXPECT_EQ(dib.BytesPerScanLine(), c.scanLine) << c.bpp;
        EXPECT_EQ(dib.Size(), c.size) << c.bpp;
        EXPECT_EQ(dib.Bpp(), c.bpp);
        // the section is top-down and selected into the object's own DC
        DIBSECTION ds;
        ASSERT_EQ(GetObject(dib.hDIb(), sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBmih.biHeight, -2);
        EXPECT_EQ(ds.dsBm.bmBits, reinterpret_cast<void*>(dib.lpBits()));
        EXPECT_EQ(GetCurrentObject(dib.hDC(), OBJ_BITMAP), dib.hDIb());
    }
}

TEST(clsDIB, FailuresLeaveTheObjectEmpty)
{
    clsDIB dib;
    ASSERT_TRUE(dib.Create(4, 4, clsDIB::bpp8));
    const qintptr oldDc = dib.hDC();
    // 12 is not one of the depths the enum names, so Create fails, and the checks below show it
    // first tore down the 8 bpp section it held.
    EXPECT_FALSE(dib.Create(4, 4, clsDIB::dibBPPCts(12)));
    EXPECT_EQ(dib.hDC(), 0);
    EXPECT_EQ(dib.lpBits(), 0);
    EXPECT_EQ(dib.Size(), 0);
    EXPECT_EQ(GetObjectType(oldDc), 0); // the previous DC went with Destroy
    EXPECT_FALSE(dib.Create(0, 4, clsDIB::bpp8));
    // 100000 x 100000 pixels at 4 bytes each is about 40 GB, so Create is expected to refuse it.
    EXPECT_FALSE(dib.Create(100000, 100000, clsDIB::bpp32));
    // With no section left, both blits report 0.
    EXPECT_EQ(dib.LoadBlt(0), 0);
    EXPECT_EQ(dib.Stretch(0, 0, 0, 1, 1), 0);
}

TEST(clsDIB, PaletteAccess)
{
    clsDIB dib;
    ASSERT_TRUE(dib.Create(2, 2, clsDIB::bpp4));
    QByteArray palette;
    dib.GetPalette(palette);
    // A 4 bpp section has 16 palette entries of 4 bytes each, all zero on creation.
    EXPECT_EQ(palette, QByteArray(64, '\0'));

    // five bytes make one entry; the rest is ignored
    dib.SetPalette(QByteArray("\x10\x20\x30\x00\x99", 5));
    dib.GetPalette(palette);
    // The first four bytes land as entry 0 in B, G, R, reserved order.
    EXPECT_EQ(palette.left(8), QByteArray("\x10\x20\x30\x00\x00\x00\x00\x00", 8));
    // The fresh pixels are all index 0, so pixel (0, 0) shows entry 0, read back as an RGB value
    // with the stored first and third bytes swapped.
    EXPECT_EQ(GetPixel(dib.hDC(), 0, 0), RGB(0x30, 0x20, 0x10));

    clsDIB direct;
    ASSERT_TRUE(direct.Create(2, 2, clsDIB::bpp24));
    QByteArray untouched("keep");
    // A 24 bpp section has no palette, so GetPalette leaves the caller's array as it was.
    direct.GetPalette(untouched);
    EXPECT_EQ(untouched, QByteArray("keep"));
}

TEST(clsDIB, ClsTranslatesSystemColours)
{
    clsDIB dib;
    ASSERT_TRUE(dib.Create(2, 1, clsDIB::bpp32));
    const uchar* pixels = reinterpret_cast<const uchar*>(dib.lpBits());
    // A colour with the high bit set is taken as a system colour index, here 5, rather than as an
    // RGB value.
    dib.Cls(qint32(0x80000005)); // window background
    const COLORREF window = GetSysColor(5);
    EXPECT_EQ(pixels[0], GetBValue(window));
    EXPECT_EQ(pixels[6], GetGValue(window));
    dib.Cls(RGB(1, 2, 3));
    // A plain RGB value is stored per pixel as B, G, R and a zero fourth byte.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(pixels), 4), QByteArray("\x03\x02\x01\x00", 4));
}

TEST(clsDIB, LoadBltCopiesTheSameRectangleFromTheSource)
{
    clsDIB source, target;
    ASSERT_TRUE(source.Create(3, 3, clsDIB::bpp24));
    ASSERT_TRUE(target.Create(3, 3, clsDIB::bpp24));
    source.Cls(RGB(9, 9, 9));
    // Only the rectangle named by the four numbers is copied, from the same place in the source,
    // so pixel (1, 1) changes while the corners keep the zeroed black.
    EXPECT_EQ(target.LoadBlt(source.hDC(), 1, 1, 1, 1), 1);
    EXPECT_EQ(GetPixel(target.hDC(), 1, 1), RGB(9, 9, 9));
    EXPECT_EQ(GetPixel(target.hDC(), 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target.hDC(), 2, 2), RGB(0, 0, 0));
    // With no rectangle given, the whole bitmap is copied.
    EXPECT_EQ(target.LoadBlt(source.hDC()), 1); // whole bitmap
    EXPECT_EQ(GetPixel(target.hDC(), 2, 2), RGB(9, 9, 9));
}

TEST(clsDIB, MembersAreReachableByName)
{
    clsDIB dib;
    bool created = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&dib, "Create", Q_RETURN_ARG(bool, created), Q_ARG(int, 5),
                                          Q_ARG(int, 1), Q_ARG(clsDIB::dibBPPCts, clsDIB::bpp8)));
    EXPECT_TRUE(created);
    // Width 5 at 8 bpp is 5 bytes, padded to 8.
    EXPECT_EQ(dib.property("BytesPerScanLine").toInt(), 8);
    EXPECT_EQ(dib.property("Bpp").toInt(), 8);
}

TEST(clsImage, BottomUp24BitCopyOfAPicture)
{
    clsImage image;
    ASSERT_TRUE(image.Create(5, 2));
    // 5 pixels at 3 bytes is 15 bytes, padded to 16.
    EXPECT_EQ(image.BytesPerScanLine(), 16);

    // 32-bit pixel values whose low three bytes are B, G, R in memory order.
    const quint32 bits[2] = {0x00102030, 0x00405060}; // 1 x 2, top row first
    const zw::StdPicture picture = zw::StdPicture::fromHandle(CreateBitmap(1, 2, 1, 32, bits), 1);
    image.CreateFromPicture(picture);
    EXPECT_EQ(image.Width(), 1);
    EXPECT_EQ(image.Height(), 2);
    const uchar* rows = image.bits();
    // Rows come out bottom-up, so the first stored row is the picture's lower pixel 0x00405060,
    // written as 60 50 40; the next row starts at byte 4 because a 3-byte row is padded to 4.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(rows), 3), QByteArray("\x60\x50\x40", 3)); // bottom row
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(rows + 4), 3), QByteArray("\x30\x20\x10", 3));

    image.ClearUp();
    EXPECT_EQ(image.DIBSectionBitsPtr(), 0);
    // A negative width makes Create fail.
    EXPECT_FALSE(image.Create(-1, 1));
}
