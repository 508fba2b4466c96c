/*
 * Checks the Mod_Y helpers one at a time: scan-line sizes, byte swapping, grayscale weights, alpha
 * classification of a BGRA buffer, small file operations and a probe of a shared library's
 * exports. Each test feeds fixed inputs and compares them with hand-worked results. The file test
 * runs in a temporary directory and also makes a FIFO there.
 */
#include "image/pixels/Mod_Y.h"

#include <zeltwerk2010/ImageTypes.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>

TEST(ModY, AlignedScanBytesAndSwapBytes32)
{
    struct Case { int bits, width; qint64 bytes; };
    // Rows are padded to whole 4-byte words: 33 pixels at 1 bit need 5 bytes, rounded to 8; 3
    // pixels at 24 bits take 9 bytes, rounded to 12, while 4 pixels fill exactly 12; a width of 0
    // gives 0.
    for (const Case& c : {Case{1, 1, 4}, {1, 33, 8}, {8, 5, 8}, {24, 3, 12}, {24, 4, 12}, {32, 3, 12}, {4, 0, 0}})
        EXPECT_EQ(Mod_Y::AlignedScanBytes(c.bits, c.width), c.bytes) << c.bits << " bpp x " << c.width;
    EXPECT_EQ(Mod_Y::SwapBytes32(0x11223344), 0x44332211);
    // Reversing the bytes moves the sign byte 0x80 to the low end, so the result is positive.
    EXPECT_EQ(Mod_Y::SwapBytes32(qint32(0x80000001u)), qint32(0x01000080));
}

TEST(ModY, GrayscaleWeights)
{
    struct Case { int formula; float r, g, b; };
    // Formula -1 gives 1, 1, 1, and the out-of-range 8 and -2 fall back to the weights of formula
    // 0; EXPECT_EQ on floats needs the exact same constants.
    for (const Case& c : {Case{0, 0.299f, 0.587f, 0.114f}, {1, 0.213f, 0.715f, 0.072f}, {2, 0.333f, 0.334f, 0.333f},
                          {5, 0.1f, 0.1f, 0.8f}, {7, 0.1f, 0.45f, 0.45f}, {-1, 1, 1, 1}, {8, 0.299f, 0.587f, 0.114f},
                          {-2, 0.299f, 0.587f, 0.114f}}) {
        const Mod_Y::GrayWeights w = Mod_Y::GrayscaleWeights(c.formula);
        EXPECT_EQ(w.wR, c.r) << c.formula;
        EXPECT_EQ(w.wG, c.g) << c.formula;
        EXPECT_EQ(w.wB, c.b) << c.formula;
    }
}

TEST(ModY, ClassifyAlpha)
{
    struct Case {
        const char* name;
        std::vector<uchar> in;
        int typeIn;
        bool hasAlpha;
        int typeOut;
        std::vector<uchar> out; // after apply
    };
    // Pixels are B, G, R, A. A colour byte above its alpha, as 200 over 100, or any colour under
    // alpha 0, can only be straight alpha, and applying premultiplies it: 200 x 100 / 255 = 78.4
    // truncates to 78, and 40 x 128 / 255 truncates to 20. When every colour is at most its alpha
    // and alpha-0 pixels are black, the data counts as premultiplied. Uniform alpha 0 or 255, or
    // an input type of imgError, counts as opaque, and applying sets alpha to 255.
    const std::vector<Case> cases = {
        {"all alpha 0 is opaque", {1, 2, 3, 0, 4, 5, 6, 0}, 0, false, zw::imgBitmap, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"all alpha 255 is opaque", {1, 2, 3, 255}, 0, false, zw::imgBitmap, {1, 2, 3, 255}},
        {"skipped scan is opaque", {1, 2, 3, 9}, zw::imgError, false, zw::imgBitmap, {1, 2, 3, 255}},
        {"colour above alpha is straight", {0, 0, 200, 100, 0, 0, 0, 255}, 0, true, zw::imgBmpARGB,
         {0, 0, 78, 100, 0, 0, 0, 255}},
        {"colour under alpha 0 is straight", {9, 9, 9, 0, 40, 40, 40, 128}, 0, true, zw::imgBmpARGB,
         {0, 0, 0, 0, 20, 20, 20, 128}},
        {"premultiplied is kept", {0, 0, 0, 0, 40, 80, 120, 128, 1, 1, 1, 255}, 0, true, zw::imgBmpPARGB,
         {0, 0, 0, 0, 40, 80, 120, 128, 1, 1, 1, 255}},
    };
    for (const Case& c : cases) {
        std::vector<uchar> pixels = c.in;
        int type = c.typeIn;
        EXPECT_EQ(Mod_Y::ClassifyAlpha(pixels.data(), qint64(pixels.size() / 4), true, type), c.hasAlpha) << c.name;
        EXPECT_EQ(type, c.typeOut) << c.name;
        EXPECT_EQ(pixels, c.out) << c.name;

        pixels = c.in;
        type = c.typeIn;
        Mod_Y::ClassifyAlpha(pixels.data(), qint64(pixels.size() / 4), false, type);
        EXPECT_EQ(pixels, c.in) << c.name << ": without apply nothing changes";
    }
}

TEST(ModY, FileHelpers)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("image.bin");
    EXPECT_FALSE(Mod_Y::ImageFileExists(name));
    // Opening a missing file for reading gives no file rather than creating one.
    EXPECT_EQ(Mod_Y::OpenImageFile(name, true), nullptr);

    auto writer = Mod_Y::OpenImageFile(name, false);
    ASSERT_NE(writer, nullptr);
    writer->write("abc");
    // Resetting the pointer closes the file, so the bytes are written before the file is made
    // read-only and reopened.
    writer.reset();
    QFile::setPermissions(name, QFile::ReadOwner);
    ASSERT_TRUE(Mod_Y::ImageFileExists(name));

    auto reader = Mod_Y::OpenImageFile(name, true);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->readAll(), "abc");
    reader.reset();

    EXPECT_TRUE(Mod_Y::DeleteImageFile(name)) << "read-only files are made writable first";
    EXPECT_FALSE(Mod_Y::ImageFileExists(name));
    // A second delete has nothing to remove.
    EXPECT_FALSE(Mod_Y::DeleteImageFile(name));
    // A directory cannot be opened as an image file.
    EXPECT_EQ(Mod_Y::OpenImageFile(dir.path(), true), nullptr);

    // A FIFO would block the open for reading and the writes; a NUL would cut the name short.
    const QString fifo = dir.filePath("fifo");
    // Needs a POSIX system; mode 0600 limits the FIFO to the owner.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(Mod_Y::OpenImageFile(fifo, true), nullptr);
    EXPECT_EQ(Mod_Y::OpenImageFile(fifo, false), nullptr);
    EXPECT_EQ(Mod_Y::OpenImageFile(name + QChar(u'\0') + QStringLiteral("x"), false), nullptr);
    // The name cut at the NUL would be image.bin, which the earlier delete removed, so this shows
    // the write did not create it.
    EXPECT_FALSE(Mod_Y::ImageFileExists(name));
}

TEST(ModY, LibraryExports)
{
    // Relies on the system zlib and its crc32 export; an unknown symbol or a library that cannot
    // be loaded both give false.
    EXPECT_TRUE(Mod_Y::LibraryExports("libz.so.1", "crc32"));
    EXPECT_FALSE(Mod_Y::LibraryExports("libz.so.1", "no_such_function"));
    EXPECT_FALSE(Mod_Y::LibraryExports("libno-such-library.so", "crc32"));
}
