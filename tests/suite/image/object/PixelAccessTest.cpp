/*
 * Tests single-pixel and block access to a clsImageMMX buffer, which stores B, G, R, A bytes per
 * pixel with premultiplied alpha. GetPixel and GetDIBbits unpremultiply on the way out unless told
 * not to, SetPixel and SetDIBbits premultiply on the way in, and GetAlphaMask extracts only the
 * alpha bytes. The helpers putPixel, pixelAt and pixelBytes address the raw buffer, so each result
 * is checked against the stored bytes.
 */
#include "ImageFixtures.h"
#include "image/object/clsImageMMXPrivate.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PixelAccess, GetPixelUnpremultipliesUnlessAskedNotTo)
{
    clsImageMMX image;
    ASSERT_TRUE(image.InitializeDIB(3, 2));
    // Stores B 40, G 80, R 120 at alpha 128, already premultiplied.
    putPixel(image, 2, 0, {40, 80, 120, 128});

    // Alpha starts at -5 so the test can see GetPixel write it.
    qint32 alpha = -5;
    // Each component is scaled by 255 / 128 and truncated: R 120 becomes 239, G 80 becomes 159 and
    // B 40 becomes 79, with red in the low byte.
    EXPECT_EQ(image.GetPixel(2, 0, &alpha), 239 + 159 * 256 + 79 * 65536);
    EXPECT_EQ(alpha, 128);
    // With the last flag set, the stored values come back unchanged.
    EXPECT_EQ(image.GetPixel(2, 0, &alpha, true), 120 + 80 * 256 + 40 * 65536);

    // Any coordinate outside the 3 x 2 image returns -1 and sets alpha to 0.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        EXPECT_EQ(image.GetPixel(x, y, &alpha), -1);
        EXPECT_EQ(alpha, 0);
    }
}

TEST(PixelAccess, SetPixelPremultipliesAndAddressesThePixel)
{
    clsImageMMX image;
    ASSERT_TRUE(image.InitializeDIB(2, 2));
    image.setAlpha(false);

    // The return value is the address of the written pixel.
    EXPECT_EQ(image.SetPixel(0, 0, 0xFF, 128), reinterpret_cast<qint64>(pixelAt(image, 0, 0)));
    // Colour 0xFF is red 255; at alpha 128 it is stored as 255 x 128 / 255 = 128.
    EXPECT_EQ(pixelBytes(image, 0, 0), (std::array<uchar, 4>{0, 0, 128, 128}));
    // Writing a translucent pixel turns on the image's alpha flag.
    EXPECT_TRUE(image.Alpha());

    // Premultiplied input is kept, except components above alpha.
    image.SetPixel(1, 0, 200 | (100 << 8) | (30 << 16), 128, true);
    // Red 200 exceeds alpha 128, so it is premultiplied as if straight, 200 x 128 / 255 = 100.39
    // truncated to 100, while green 100 and blue 30 stay.
    EXPECT_EQ(pixelBytes(image, 1, 0), (std::array<uchar, 4>{30, 100, 100, 128}));

    image.SetPixel(0, 1, 0x123456, 255);
    // The colour is laid out 0xBBGGRR, so 0x12 lands in the blue byte.
    EXPECT_EQ(pixelBytes(image, 0, 1), (std::array<uchar, 4>{0x12, 0x34, 0x56, 255}));
    image.SetPixel(0, 1, 0x123456, 0);
    // Alpha 0 zeroes the colour as well.
    EXPECT_EQ(pixelBytes(image, 0, 1), (std::array<uchar, 4>{0, 0, 0, 0}));

    // x 2 lies outside the image, and alpha 256 and -1 are out of range; each of these calls, like
    // one on an empty image, returns 0.
    EXPECT_EQ(image.SetPixel(2, 0, 0, 255), 0);
    EXPECT_EQ(image.SetPixel(0, 0, 0, 256), 0);
    EXPECT_EQ(image.SetPixel(0, 0, 0, -1), 0);
    clsImageMMX empty;
    EXPECT_EQ(empty.SetPixel(0, 0, 0, 255), 0);
}

TEST(BlockAccess, DefaultsReturnTheBufferAsTwoDimensionalArray)
{
    clsImageMMX image;
    fillGradient(image, 3, 2);
    zw::ByteArray2D out;
    ASSERT_TRUE(image.GetDIBbits(out));
    EXPECT_TRUE(out.isTwoDimensional());
    // 3 pixels of 4 bytes give 12 columns per row.
    EXPECT_EQ(out.columns, 12);
    EXPECT_EQ(out.rows, 2);
    ASSERT_EQ(out.bytes.size(), 24);
    // The default output is a plain copy of the internal buffer.
    EXPECT_EQ(std::memcmp(out.bytes.constData(), clsImageMMXPrivate::get(image).bits, 24), 0);
}

TEST(BlockAccess, TopDownRgb24WordAlignedSubRectangle)
{
    clsImageMMX image;
    fillGradient(image, 4, 3);
    zw::ByteArray2D out;
    // Rectangle from (1, 1), asked 5 wide: cut to 3 x 2.
    ASSERT_TRUE(image.GetDIBbits(out, false, false, false, true, false, 1, 1, 5, 0));
    // The output is 24-bit, top-down, with word-aligned rows. The rectangle keeps 3 columns (4 -
    // 1) and, with height 0, the 2 rows down to the bottom.
    EXPECT_FALSE(out.isTwoDimensional());
    ASSERT_EQ(out.bytes.size(), 12 * 2); // 9 bytes aligned to 12, two rows
    EXPECT_EQ(out.at(0), 11);            // R of (1, 1), the top row comes first
    EXPECT_EQ(out.at(1), 1);
    EXPECT_EQ(out.at(2), 1);
    EXPECT_EQ(out.at(8), 3); // B of (3, 1)
    EXPECT_EQ(out.at(9), 0); // padding
    EXPECT_EQ(out.at(12), 12);

    // A negative x is refused, and an empty image has nothing to return.
    EXPECT_FALSE(image.GetDIBbits(out, true, true, true, true, true, -1, 0));
    clsImageMMX empty;
    EXPECT_FALSE(empty.GetDIBbits(out));
}

TEST(BlockAccess, StraightOutputUnpremultiplies)
{
    clsImageMMX image;
    ASSERT_TRUE(image.InitializeDIB(3, 1));
    putPixel(image, 0, 0, {40, 80, 120, 128});
    putPixel(image, 1, 0, {1, 2, 3, 255});
    zw::ByteArray2D out;
    // Straight output divides each component by its alpha: 40 x 255 / 128 = 79.7 truncates to 79,
    // 80 to 159 and 120 to 239, in stored B, G, R, A order. The opaque pixel is unchanged, and the
    // untouched one stays zero.
    ASSERT_TRUE(image.GetDIBbits(out, false, true, true, true, true, 0, 0, 0, 0, false));
    const QByteArray expected("\x4f\x9f\xef\x80\x01\x02\x03\xff\x00\x00\x00\x00", 12);
    EXPECT_EQ(out.bytes, expected);
}

TEST(BlockAccess, SetDIBbitsRefusesShortInputAndPremultipliesStraightAlpha)
{
    clsImageMMX image;
    ASSERT_TRUE(image.InitializeDIB(2, 2));
    // A 2 x 2 image needs 16 bytes of 32-bit input, so 15 is too short.
    EXPECT_FALSE(image.SetDIBbits(QByteArray(15, '\x7f')));
    EXPECT_FALSE(image.SetDIBbits(zw::ByteArray2D()));
    // A one-row block still needs a full image of input rows.
    EXPECT_FALSE(image.SetDIBbits(QByteArray(8, '\x7f'), true, true, true, true, 0, 1, 0, 1));

    // Top-down R, G, B, A rows with straight alpha.
    const QByteArray rgba("\xc8\x00\x00\x64" "\x00\xff\x00\xff"
                          "\x00\x00\xff\x00" "\x10\x20\x30\xff", 16);
    // Straight alpha is premultiplied on the way in: red 200 at alpha 100 becomes 78, and the blue
    // pixel at alpha 0 becomes all zero. R, G, B input turns into the stored B, G, R, A layout.
    ASSERT_TRUE(image.SetDIBbits(rgba, false, true, true, false));
    EXPECT_EQ(pixelBytes(image, 0, 0), (std::array<uchar, 4>{0, 0, 78, 100}));
    EXPECT_EQ(pixelBytes(image, 1, 0), (std::array<uchar, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelBytes(image, 0, 1), (std::array<uchar, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixelBytes(image, 1, 1), (std::array<uchar, 4>{0x30, 0x20, 0x10, 255}));
    EXPECT_TRUE(image.Alpha());
    // After writing bits, the type reads imgNone.
    EXPECT_EQ(image.ImageType(), zw::imgNone);
}

TEST(BlockAccess, SetDIBbits24BitInputOnBlankImageBecomesOpaque)
{
    clsImageMMX image;
    ASSERT_TRUE(image.InitializeDIB(1, 2));
    // One 24-bit pixel takes 3 bytes, padded to 4 per row; bottom-up order puts the first row at y
    // 1.
    const QByteArray bottomUp("\x01\x02\x03\x00" "\x04\x05\x06\x00", 8); // BGR rows padded to 4
    ASSERT_TRUE(image.SetDIBbits(bottomUp, true, false));
    EXPECT_EQ(pixelBytes(image, 0, 1), (std::array<uchar, 4>{1, 2, 3, 255}));
    EXPECT_EQ(pixelBytes(image, 0, 0), (std::array<uchar, 4>{4, 5, 6, 255}));
    // 24-bit input carries no alpha, so every pixel is made opaque and the flag stays off.
    EXPECT_FALSE(image.Alpha());
}

TEST(BlockAccess, AlphaMaskRowsAndAlignment)
{
    clsImageMMX image;
    ASSERT_TRUE(image.InitializeDIB(3, 2));
    putPixel(image, 0, 0, {0, 0, 0, 10});
    putPixel(image, 2, 1, {0, 0, 0, 20});
    zw::ByteArray2D mask;
    ASSERT_TRUE(image.GetAlphaMask(mask));
    // Three alpha bytes per row are padded to 4.
    EXPECT_EQ(mask.columns, 4);
    // By default the bottom row comes first: alpha 20 of (2, 1) leads, and alpha 10 of (0, 0)
    // follows in the second row.
    EXPECT_EQ(mask.bytes, QByteArray("\x00\x00\x14\x00" "\x0a\x00\x00\x00", 8));
    ASSERT_TRUE(image.GetAlphaMask(mask, false, false, false));
    // With the flags cleared, rows come top first and unpadded, 3 bytes each.
    EXPECT_EQ(mask.bytes, QByteArray("\x0a\x00\x00" "\x00\x00\x14", 6));
}
