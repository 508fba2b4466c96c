/*
 * States the basic lifecycle rules of clsImageMMX: the empty state after construction, what
 * InitializeDIB, EraseDIB and DestroyDIB set, how invalid sizes fail, which platform capabilities
 * an object records, and that its members can be reached through Qt's meta-object system.
 * clsImageMMXPrivate::get gives direct access to the buffer and internal flags for checking.
 */
#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <gtest/gtest.h>

#include "image/object/clsImageMMXPrivate.h"

TEST(ImageObjectContract, NewObjectIsEmptyAndInitializeGivesZeroedBuffer)
{
    clsImageMMX image;
    EXPECT_EQ(image.ImageType(), zw::imgError);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_FALSE(image.Alpha());

    // A negative height is taken as its magnitude, so 10 x -5 makes a 10 x 5 buffer with 10 * 4 =
    // 40 bytes per row.
    ASSERT_TRUE(image.InitializeDIB(10, -5));
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(image.Height(), 5);
    EXPECT_EQ(image.scanWidth(), 40);
    EXPECT_EQ(image.ImageType(), zw::imgNone);
    // A new buffer counts as having alpha and as type imgNone, unlike the imgError of an object
    // with no buffer.
    EXPECT_TRUE(image.Alpha());
    for (int i = 0; i < 10 * 5 * 4; ++i)
        ASSERT_EQ(clsImageMMXPrivate::get(image).bits[i], 0);
}

TEST(ImageObjectContract, InvalidSizesLeaveTheObjectEmpty)
{
    // Negative or zero dimensions fail, and so does a 2^20 x 2^20 request, which would need 2^42
    // bytes at 4 per pixel.
    for (auto [width, height] : {std::pair{-1, 5}, {5, 0}, {0, 5}, {1 << 20, 1 << 20}}) {
        clsImageMMX image;
        ASSERT_TRUE(image.InitializeDIB(3, 3));
        // Each case starts from a valid 3 x 3 image, so this also checks that a failed call drops
        // the old buffer rather than keeping it.
        EXPECT_FALSE(image.InitializeDIB(width, height)) << width << "x" << height;
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.Height(), 0);
        EXPECT_EQ(image.BitsPointer(), 0);
        EXPECT_EQ(image.ImageType(), zw::imgError);
    }
}

TEST(ImageObjectContract, EraseAndDestroyResetState)
{
    clsImageMMX image;
    ASSERT_TRUE(image.InitializeDIB(2, 2));
    clsImageMMXPrivate::get(image).bits[0] = 7;
    clsImageMMXPrivate::get(image).SetImageType(zw::imgPNG);
    image.setAlpha(false);
    // Erasing keeps the buffer but zeroes it and restores the fresh-buffer state: type imgNone
    // with Alpha set.
    image.EraseDIB();
    EXPECT_EQ(clsImageMMXPrivate::get(image).bits[0], 0);
    EXPECT_EQ(image.ImageType(), zw::imgNone);
    EXPECT_TRUE(image.Alpha());

    clsImageMMXPrivate::get(image).SetOriginalFormat("cached bytes");
    // Destroying returns the object to its newly constructed state and also drops the cached
    // original-format bytes.
    image.DestroyDIB();
    EXPECT_EQ(image.ImageType(), zw::imgError);
    EXPECT_FALSE(image.Alpha());
    EXPECT_FALSE(image.HaveCache());
}

TEST(ImageObjectContract, CapabilitiesOfThisPlatform)
{
    {
        // With Qt's image formats present the raster bridge is enabled and smooths scaling.
        clsImageMMX withBridge;
        // Bit 2 is present only while the raster bridge is enabled.
        EXPECT_EQ(clsImageMMXPrivate::get(withBridge).osCaps, 1 + 2 + 8 + 64);
        EXPECT_TRUE(withBridge.isGDIplusEnabled());
        EXPECT_TRUE(withBridge.HighQualityInterpolation());
    }
    // NT family, version 5 or later, AlphaBlend usable; the bridge switched off.
    zw::setBridgeDisabled(true);
    // Capabilities are recorded when the object is constructed, so re-enabling the bridge on the
    // next line does not change what this object reports.
    clsImageMMX image;
    zw::setBridgeDisabled(false);
    EXPECT_EQ(clsImageMMXPrivate::get(image).osCaps, 1 + 8 + 64);
    EXPECT_TRUE(image.isAlphaBlendFriendly());
    EXPECT_FALSE(image.isGDIplusEnabled());
    EXPECT_FALSE(image.HighQualityInterpolation());

    image.setIsAlphaBlendFriendly(false);
    // setIsAlphaBlendFriendly toggles only bit 1 and leaves the others as they were.
    EXPECT_EQ(clsImageMMXPrivate::get(image).osCaps, 8 + 64);
    image.setIsAlphaBlendFriendly(true);
    EXPECT_EQ(clsImageMMXPrivate::get(image).osCaps, 1 + 8 + 64);

    image.setKeepGDIplusActive(true);
    // Without the bridge, the request to keep it active is ignored.
    EXPECT_FALSE(image.KeepGDIplusActive()) << "kept only while the bridge is enabled";
}

TEST(ImageObjectContract, ZlibFollowsTheProcessSwitch)
{
    clsImageMMX image;
    EXPECT_TRUE(image.isZlibEnabled());
    zw::setZlibDisabled(true);
    // Unlike the bridge capability, this reads the process switch on each call, so the answer
    // changes on an existing object.
    EXPECT_FALSE(image.isZlibEnabled());
    // Restored so that later tests see zlib enabled.
    zw::setZlibDisabled(false);
}

TEST(ImageObjectContract, MembersAreReachableByName)
{
    clsImageMMX image;
    bool initialized = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&image, "InitializeDIB", Q_RETURN_ARG(bool, initialized), Q_ARG(int, 4),
                                          Q_ARG(int, 3)));
    EXPECT_TRUE(initialized);
    EXPECT_EQ(image.property("Width").toInt(), 4);
    EXPECT_EQ(image.property("ImageType").toInt(), zw::imgNone);
    // Tag is writable by name and holds any QVariant, here a string.
    image.setProperty("Tag", QStringLiteral("note"));
    EXPECT_EQ(image.Tag().toString(), "note");
    qint32 colour = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(&image, "GetPixel", Q_RETURN_ARG(qint32, colour), Q_ARG(int, 9),
                                          Q_ARG(int, 0)));
    // (9, 0) is outside the 4 x 3 image, and for it GetPixel returns -1.
    EXPECT_EQ(colour, -1);
}
