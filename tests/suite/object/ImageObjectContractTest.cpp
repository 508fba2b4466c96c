/*
 * Checks that a new clsImageMMX is empty and that InitializeDIB with a negative height uses its
 * size, sets alpha and type imgNone, and zeroes four bytes per pixel.
 */
#include <zeltwerk2010/clsImageMMX.h>

#include <gtest/gtest.h>

TEST(ImageObjectContract, NewObjectIsEmptyAndInitializeGivesZeroedBuffer)
{
    clsImageMMX image;
    EXPECT_EQ(image.ImageType(), zw::imgError);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_FALSE(image.Alpha());

    ASSERT_TRUE(image.InitializeDIB(10, -5));
    EXPECT_EQ(image.Width(), 10);
    EXPECT_EQ(image.Height(), 5);
    EXPECT_EQ(image.ImageType(), zw::imgNone);
    EXPECT_TRUE(image.Alpha());
    for (int i = 0; i < 10 * 5 * 4; ++i)
        ASSERT_EQ(image.bits()[i], 0);
}
