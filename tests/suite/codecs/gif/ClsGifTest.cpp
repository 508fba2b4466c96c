/*
 * Tests clsGIF, which loads a GIF from bytes or a file into frames with their screen, palette,
 * timing and transparency fields, and composes them onto a preview picture. Each test builds its
 * file with GifBuilder and loads it. It then calls pvInitializePreviewBuffers with a background
 * colour before any drawing, draws frames by number through FrameDraw, and reads the picture back
 * with compositePixels. Frame numbers start at 1. The last tests use GifParser directly, with a
 * sink that counts the pixels it is granted, and clsImageMMX, which paints an animation one frame
 * per call.
 */
#include "GifBuilder.h"
#include "GifTestSupport.h"

#include "codecs/gif/GifParser.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGrey = 0x808080;
// In the palette most tests use, pixel index 1 is red, 2 green, 3 blue, 4 white and 5 grey, so the
// index lists read as colours.
const std::vector<uint32_t> kPalette = {0x000000, kRed, kGreen, kBlue, 0xFFFFFF, kGrey, 0x123456, 0xABCDEF};
constexpr qint32 kBackground = 0x00FF00FF; // magenta
// The colour compositePixels reports wherever only the background shows.
const uint32_t kBg = rgbOf(kBackground);

bool load(clsGIF& gif, const GifBuilder& builder)
{
    // LoadFromStream takes a modifiable QByteArray, so the builder's bytes are copied into a local
    // first.
    QByteArray bytes = builder.bytes();
    return gif.LoadFromStream(bytes);
}

// Draws frames 1 to last in order and returns the last picture.
std::vector<uint32_t> drawUpTo(clsGIF& gif, int last)
{
    // Frames are drawn in order, so each disposal prepares the next frame as it would during
    // playback.
    for (int frame = 1; frame <= last; ++frame)
        gif.FrameDraw(qint16(frame));
    return compositePixels(gif);
}

GifBuilder::Image at(int left, int top, int width, int height, std::vector<uint8_t> indices)
{
    return GifBuilder::Image::at(left, top, width, height, std::move(indices));
}

} // namespace

TEST(ClsGif, SingleFrameIsLoadedButAnswersFalse)
{
    clsGIF gif;
    // A file with one frame loads fully, yet LoadFromStream answers false. The frame can still be
    // read and drawn.
    EXPECT_FALSE(load(gif, GifBuilder(2, 1, kPalette).image(2, 1, {1, 2}).trailer()));
    EXPECT_EQ(gif.FramesCount(), 1);
    EXPECT_EQ(gif.FrameWidth(1), 2);
    EXPECT_EQ(gif.FrameHeight(1), 1);
    gif.pvInitializePreviewBuffers(kBackground);
    EXPECT_EQ(drawUpTo(gif, 1), (std::vector<uint32_t>{kRed, kGreen}));
}

TEST(ClsGif, GraphicControlAfterLastImageAddsNoFrame)
{
    clsGIF gif;
    // The trailing graphic control has no image after it, so it neither adds a frame nor changes
    // frame 2's disposal.
    EXPECT_TRUE(load(gif, GifBuilder(1, 1, kPalette).image(1, 1, {1}).image(1, 1, {2}).control(2, 7).trailer()));
    EXPECT_EQ(gif.FramesCount(), 2);
    EXPECT_EQ(gif.FrameDisposalMethod(2), clsGIF::dmNotSpecified);
}

TEST(ClsGif, DataThatIsNotGifLeavesTheObjectEmpty)
{
    clsGIF gif;
    // A good load comes first, so each failure below must also clear what that load left.
    ASSERT_TRUE(load(gif, GifBuilder(3, 3, kPalette).image(1, 1, {1}).image(1, 1, {2})));
    // Empty data, a cut-off signature, a short run of bytes and a PNG signature must each reset
    // the frames, the screen size and the global palette.
    for (const QByteArray& data : {QByteArray(), QByteArray("GIF8"), QByteArray("GIF88a\x01\x00\x01\x00\x00\x00\x00;"),
                                   QByteArray("\x89PNG\r\n\x1a\n")}) {
        QByteArray bytes = data;
        EXPECT_FALSE(gif.LoadFromStream(bytes)) << data.toHex().constData();
        EXPECT_EQ(gif.FramesCount(), 0);
        EXPECT_EQ(gif.ScreenWidth(), 0);
        EXPECT_FALSE(gif.GlobalPaletteExists());
    }
}

TEST(ClsGif, InterlacedRowsArriveInPassOrder)
{
    struct Case {
        int height;
        std::vector<uint8_t> rowOfEachStoredLine;
    };
    for (const Case& c : {Case{4, {0, 2, 1, 3}}, Case{3, {0, 2, 1}}, Case{1, {0}},
                          Case{10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}}}) {
        // Stored line i carries colour i + 1, so each row shows where it came from.
        std::vector<uint32_t> palette(16);
        std::vector<uint8_t> stored;
        for (int line = 0; line < c.height; ++line) {
            // Palette entry line + 1 is a grey whose channels all equal line + 1, so the colour is
            // unique to each stored line.
            palette[std::size_t(line) + 1] = 0x010101u * uint32_t(line + 1);
            stored.push_back(uint8_t(line + 1));
        }
        GifBuilder::Image image = at(0, 0, 1, c.height, stored);
        image.interlaced = true;
        clsGIF gif;
        load(gif, GifBuilder(1, c.height, palette).image(image).trailer());
        ASSERT_TRUE(gif.FrameInterlaced(1));
        gif.pvInitializePreviewBuffers(kBackground);
        const std::vector<uint32_t> rows = drawUpTo(gif, 1);
        ASSERT_EQ(rows.size(), std::size_t(c.height));
        for (int line = 0; line < c.height; ++line)
            EXPECT_EQ(rows[c.rowOfEachStoredLine[std::size_t(line)]], 0x010101u * uint32_t(line + 1))
                << "height " << c.height << " stored line " << line;
    }
}

TEST(ClsGif, TransparentPixelsLetThePictureBelowShowThrough)
{
    clsGIF gif;
    // Both frames mark index 5 as transparent, and frame 2 covers only x 1 and 2.
    load(gif, GifBuilder(3, 1, kPalette)
                  .control(1, 0, 5)
                  .image(3, 1, {5, 1, 5})
                  .control(1, 0, 5)
                  .image(at(1, 0, 2, 1, {2, 5}))
                  .trailer());
    EXPECT_TRUE(gif.FrameUseTransparentColor(1));
    EXPECT_EQ(gif.FrameTransparentColorIndex(1), 5);
    // The frame keeps its palette as stored; only drawing blackens index 5.
    EXPECT_EQ(gif.LocalPaletteRGBEntry(1, 5), 0x808080);
    gif.pvInitializePreviewBuffers(kBackground);
    EXPECT_EQ(drawUpTo(gif, 1), (std::vector<uint32_t>{kBg, kRed, kBg}));
    // Frame 2's transparent pixel at x 2 keeps the background that frame 1 left there, while x 1
    // turns green.
    EXPECT_EQ(drawUpTo(gif, 2), (std::vector<uint32_t>{kBg, kGreen, kBg}));
}

TEST(ClsGif, TransparencyFlagOffDrawsTheIndexAsItsColour)
{
    clsGIF gif;
    // This graphic control lacks the transparency flag, so index 5 draws as grey.
    load(gif, GifBuilder(2, 1, kPalette).control(1, 0).image(2, 1, {5, 1}).trailer());
    EXPECT_FALSE(gif.FrameUseTransparentColor(1));
    gif.pvInitializePreviewBuffers(kBackground);
    EXPECT_EQ(drawUpTo(gif, 1), (std::vector<uint32_t>{kGrey, kRed}));
}

TEST(ClsGif, DelaysConvertToMilliseconds)
{
    // Each pair holds a stored delay and its FrameDelay result. Stored values are hundredths of a
    // second and are multiplied by ten, except that 0 reads as 100 and 1 or 2 read as 33.
    const std::vector<std::pair<int, int>> cases = {{0, 100}, {1, 33}, {2, 33}, {3, 30}, {10, 100}, {65535, 655350}};
    GifBuilder builder(1, 1, kPalette);
    // Adds one frame per case, each with its own graphic control.
    for (const auto& [stored, milliseconds] : cases)
        builder.control(0, stored).image(1, 1, {1});
    clsGIF gif;
    load(gif, builder.trailer());
    ASSERT_EQ(gif.FramesCount(), int(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(gif.FrameDelay(qint16(i + 1)), cases[i].second) << "stored " << cases[i].first;
}

TEST(ClsGif, ScreenDescriptorFields)
{
    struct Case {
        uint8_t aspect;
        float ratio;
    };
    // The ratio is (aspect + 15) / 64: 0 gives 15/64 = 0.234375, 49 gives 1, and 255 gives
    // 4.21875.
    for (const Case& c : {Case{0, 0.234375f}, Case{49, 1.0f}, Case{255, 4.21875f}}) {
        clsGIF gif;
        // A width of 40000, above 32767, checks that screen sizes are read as unsigned 16-bit
        // values.
        load(gif, GifBuilder(40000, 1, kPalette, 6, c.aspect).trailer());
        EXPECT_FLOAT_EQ(gif.ScreenPixelAspectRatio(), c.ratio);
        EXPECT_EQ(gif.ScreenWidth(), 40000);
        EXPECT_EQ(gif.ScreenHeight(), 1);
        EXPECT_EQ(gif.ScreenBackgroundColorIndex(), 6);
        EXPECT_TRUE(gif.GlobalPaletteExists());
        EXPECT_FALSE(gif.GlobalPaletteSorted());
        EXPECT_EQ(gif.GlobalPaletteEntries(), 8);
        EXPECT_EQ(gif.GlobalPaletteRGBEntry(6), 0x563412); // red in the low byte
        const auto* palette = reinterpret_cast<const uint8_t*>(gif.lpGlobalPalette());
        // Entries take four bytes each, so entry 6 starts at byte 24. These eight bytes hold
        // entries 6 and 7, blue first, with a zero fourth byte.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(palette) + 24, 8), QByteArray("\x56\x34\x12\0\xEF\xCD\xAB\0", 8));
        EXPECT_EQ(palette[8 * 4], 0); // past the file's table
    }
    clsGIF gif;
    // Without a global table, entry lookups read 0.
    load(gif, GifBuilder(1, 1).trailer());
    EXPECT_FALSE(gif.GlobalPaletteExists());
    EXPECT_EQ(gif.GlobalPaletteRGBEntry(0), 0);
}

TEST(ClsGif, LocalPaletteOrGlobalOne)
{
    GifBuilder::Image local = at(0, 0, 1, 1, {1});
    // A four-entry local table whose entry 1 is 0x0A0B0C. It reads back as 0x0C0B0A, in the same
    // red-low order as the global table.
    local.localPalette = {0x000000, 0x0A0B0C, 0, 0};
    clsGIF gif;
    load(gif, GifBuilder(1, 1, kPalette).image(local).image(1, 1, {1}).trailer());
    EXPECT_TRUE(gif.LocalPaletteUsed(1));
    EXPECT_EQ(gif.LocalPaletteEntries(1), 4);
    EXPECT_EQ(gif.LocalPaletteRGBEntry(1, 1), 0x0C0B0A);
    EXPECT_FALSE(gif.LocalPaletteUsed(2));
    // A frame without a table of its own reports the global table's eight entries.
    EXPECT_EQ(gif.LocalPaletteEntries(2), 8);
    EXPECT_EQ(gif.LocalPaletteRGBEntry(2, 1), 0x0000FF);
    gif.pvInitializePreviewBuffers(kBackground);
    EXPECT_EQ(drawUpTo(gif, 1), std::vector<uint32_t>{0x0A0B0C});
}

TEST(ClsGif, AnimationLoopsFromTheLoopExtension)
{
    // A count of -1 writes no loop extension, and both that case and a stored 0 read as 0.
    for (const auto& [count, expected] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {5, 5}, {65535, 65535}}) {
        GifBuilder builder(1, 1, kPalette);
        if (count >= 0)
            builder.loops(count);
        clsGIF gif;
        load(gif, builder.image(1, 1, {1}).trailer());
        EXPECT_EQ(gif.AnimationLoops(), expected) << count;
    }
}

TEST(ClsGif, ExtensionsWithSeparatorCharactersDoNotDisturbTheFrames)
{
    clsGIF gif;
    // The comment, plain text and application extensions carry ',', '!' and ';' bytes. The frame
    // count and the final colour show that none of them was taken for a block start or the
    // trailer.
    EXPECT_TRUE(load(gif, GifBuilder(1, 1, kPalette)
                              .comment(",!;,,;;!")
                              .image(1, 1, {1})
                              .raw(QByteArray("\x21\x01\x03,;!\x02!,\0", 10)) // plain text
                              .raw(QByteArray("\x21\xFF\x0bXMP DataXMP\x03;,!\0", 19))
                              .image(1, 1, {3})
                              .trailer()));
    EXPECT_EQ(gif.FramesCount(), 2);
    gif.pvInitializePreviewBuffers(kBackground);
    EXPECT_EQ(drawUpTo(gif, 2), std::vector<uint32_t>{kBlue});
}

TEST(ClsGif, DisposalPreparesTheNextFrame)
{
    // Frame 1 paints the 2 x 1 screen red; frame 2 paints green at x 0 and
    // disposes by the method under test; frame 3 paints blue at x 1.
    struct Case {
        int disposal;
        std::vector<uint32_t> third;
    };
    // The expected third picture depends on frame 2's disposal. With 0 and 1 its green stays, with
    // 2 its pixel is cleared to the background, and with 3 and the undefined value 7 the red that
    // frame 1 drew comes back.
    for (const Case& c : {Case{0, {kGreen, kBlue}}, Case{1, {kGreen, kBlue}}, Case{2, {kBg, kBlue}},
                          Case{3, {kRed, kBlue}}, Case{7, {kRed, kBlue}}}) {
        clsGIF gif;
        load(gif, GifBuilder(2, 1, kPalette)
                      .control(1, 0)
                      .image(2, 1, {1, 1})
                      .control(c.disposal, 0)
                      .image(at(0, 0, 1, 1, {2}))
                      .control(1, 0)
                      .image(at(1, 0, 1, 1, {3}))
                      .trailer());
        EXPECT_EQ(int(gif.FrameDisposalMethod(2)), c.disposal);
        gif.pvInitializePreviewBuffers(kBackground);
        EXPECT_EQ(drawUpTo(gif, 2), (std::vector<uint32_t>{kGreen, kRed})) << c.disposal;
        // Reading the composite again gives the same picture. The disposal of frame 2 only shows
        // once frame 3 is drawn.
        EXPECT_EQ(compositePixels(gif), (std::vector<uint32_t>{kGreen, kRed}));
        gif.FrameDraw(3);
        EXPECT_EQ(compositePixels(gif), c.third) << "disposal " << c.disposal;
    }
}

TEST(ClsGif, EveryLoopReplaysTheSamePictures)
{
    // Frame 1 restores to the previous picture, so frame 2 must start from
    // the background on every loop, not from what the last loop left.
    clsGIF gif;
    load(gif, GifBuilder(2, 1, kPalette)
                  .control(3, 0)
                  .image(2, 1, {1, 1})
                  .control(1, 0)
                  .image(at(1, 0, 1, 1, {2}))
                  .control(1, 0)
                  .image(at(0, 0, 1, 1, {3}))
                  .trailer());
    gif.pvInitializePreviewBuffers(kBackground);
    std::vector<std::vector<uint32_t>> firstLoop;
    for (int frame = 1; frame <= 3; ++frame) {
        gif.FrameDraw(qint16(frame));
        firstLoop.push_back(compositePixels(gif));
    }
    // Frame 1's restore to the previous picture leaves only the background, so frame 2 adds its
    // green at x 1 to that.
    EXPECT_EQ(firstLoop[1], (std::vector<uint32_t>{kBg, kGreen}));
    for (int frame = 1; frame <= 3; ++frame) {
        gif.FrameDraw(qint16(frame));
        EXPECT_EQ(compositePixels(gif), firstLoop[std::size_t(frame) - 1]) << "frame " << frame;
    }
}

TEST(ClsGif, ScaleAndOffsetPlaceTheFrame)
{
    // Scaled drawing goes through the mask and image blits.
    clsGIF gif;
    load(gif, GifBuilder(4, 2, kPalette).control(1, 0, 5).image(at(1, 0, 2, 1, {1, 5})).trailer());
    gif.pvInitializePreviewBuffers(kBackground);
    // Scale 2 doubles the 2 x 1 frame to 4 x 2 and its left edge from 1 to 2. The x offset of -1
    // moves it to 1, so red covers x 1 and 2 on both rows and the transparent half keeps the
    // background.
    gif.FrameDraw(1, -1, 0, 2.0f);
    EXPECT_EQ(compositePixels(gif), (std::vector<uint32_t>{kBg, kRed, kRed, kBg, kBg, kRed, kRed, kBg}));
    // Offsets 1,1 at scale 1 put the red pixel at x 2 on row 1, pixel 6 of the eight. The earlier
    // scaled red is gone, so this draw started from the background.
    gif.FrameDraw(1, 1, 1, 1.0f);
    EXPECT_EQ(compositePixels(gif), (std::vector<uint32_t>{kBg, kBg, kBg, kBg, kBg, kBg, kRed, kBg}));
}

TEST(ClsGif, CodeStreamEdgeCases)
{
    const std::vector<uint8_t> indices = {1, 2, 3, 1};
    // Writes an image descriptor as raw bytes, then the given code data split into sub-blocks.
    // Each case then adds an ordinary frame after it.
    auto frameWithData = [](const QByteArray& lzw) {
        return GifBuilder(4, 1, kPalette).raw(QByteArray(",\0\0\0\0\x04\0\x01\0\0\x08", 11)).raw(GifBuilder::subBlocks(lzw));
    };
    // Many more codes than pixels: decoding stops at the last pixel and the
    // next block is still found.
    std::vector<uint8_t> noisy(2000);
    // The indices step by 7 modulo 8, so the first four pixels are indices 0, 7, 6 and 5.
    for (std::size_t i = 0; i < noisy.size(); ++i)
        noisy[i] = uint8_t(i * 7 % 8);
    struct Case {
        const char* name;
        QByteArray lzw;
        std::vector<uint32_t> expected;
    };
    const QByteArray complete = GifBuilder::lzwCodes(indices, 8);
    // Where decoding ends early, the undecoded pixels read 0. Four bytes of codes give two pixels,
    // and code 300, beyond the next free entry, stops decoding after the first pixel.
    for (const Case& c : {
             Case{"complete", complete, {kRed, kGreen, kBlue, kRed}},
             Case{"no leading clear", GifBuilder::lzwCodes(indices, 8, false), {kRed, kGreen, kBlue, kRed}},
             Case{"noisy", GifBuilder::lzwCodes(noisy, 8), {0x000000, 0xABCDEF, 0x123456, kGrey}},
             Case{"cut short", complete.left(4), {kRed, kGreen, 0, 0}},
             Case{"code past the table", GifBuilder::packCodes({256, 1, 300, 2}, 9), {kRed, 0, 0, 0}},
         }) {
        clsGIF gif;
        // Every case must still find the ordinary frame after the data, giving two frames.
        EXPECT_TRUE(load(gif, frameWithData(c.lzw).image(at(0, 0, 1, 1, {4})).trailer())) << c.name;
        ASSERT_EQ(gif.FramesCount(), 2) << c.name;
        gif.pvInitializePreviewBuffers(kBackground);
        EXPECT_EQ(drawUpTo(gif, 1), c.expected) << c.name;
    }
}

TEST(ClsGif, StringsRepeatThroughTheTable)
{
    // A hand-coded stream that uses table entries, including a code equal
    // to the next free one: clear, 1, 258 (= 1 1), 259 (= 1 1 1), end at 9 bits.
    const QByteArray lzw = GifBuilder::packCodes({256, 1, 258, 259, 257}, 9);
    clsGIF gif;
    load(gif, GifBuilder(3, 2, kPalette).raw(QByteArray(",\0\0\0\0\x03\0\x02\0\0\x08", 11)).raw(GifBuilder::subBlocks(lzw)));
    gif.pvInitializePreviewBuffers(kBackground);
    // 1 + 2 + 3 = 6 pixels of index 1 fill the 3 x 2 frame, even though the builder writes no
    // trailer.
    EXPECT_EQ(drawUpTo(gif, 1), (std::vector<uint32_t>(6, kRed)));
}

TEST(ClsGif, DamagedFilesKeepWhatWasRead)
{
    const QByteArray whole = GifBuilder(2, 1, kPalette).image(2, 1, {1, 2}).image(2, 1, {3, 3}).trailer().bytes();
    // Every prefix of the file, from empty to whole, must load and draw, and none may yield more
    // than its two frames.
    for (qsizetype size = 0; size <= whole.size(); ++size) {
        QByteArray bytes = whole.left(size);
        clsGIF gif;
        gif.LoadFromStream(bytes);
        gif.pvInitializePreviewBuffers(kBackground);
        for (int frame = 1; frame <= gif.FramesCount(); ++frame)
            gif.FrameDraw(qint16(frame));
        EXPECT_LE(gif.FramesCount(), 2);
    }
    clsGIF gif;
    // An image separator followed by only three bytes fails the load but keeps the frame before
    // it.
    EXPECT_FALSE(load(gif, GifBuilder(2, 1, kPalette).image(2, 1, {1, 2}).raw(QByteArray(",\0\0\0", 4))));
    EXPECT_EQ(gif.FramesCount(), 1);
}

TEST(ClsGif, DeclaredSizesBeyondTheDataAllocateNothing)
{
    // A few dozen bytes declaring a 65535 x 65535 screen and frames.
    GifBuilder builder(65535, 65535, kPalette);
    for (int frame = 0; frame < 3; ++frame)
        builder.image(65535, 65535, {1});
    clsGIF gif;
    EXPECT_TRUE(load(gif, builder.trailer()));
    EXPECT_EQ(gif.FramesCount(), 3);
    // The frames declare 65535 x 65535 but carry one pixel of data. They report width 0, the
    // preview buffer stays empty, and drawing still returns.
    EXPECT_EQ(gif.FrameWidth(1), 0);
    gif.pvInitializePreviewBuffers(kBackground);
    EXPECT_EQ(gif.FrameObject()->Width(), 0);
    gif.FrameDraw(1);
}

TEST(ClsGif, FrameNumbersOutsideTheListReadEmpty)
{
    clsGIF gif;
    // Frame 1's graphic control sets the user-input flag, so that getter reads true only for a
    // frame inside the list.
    load(gif, GifBuilder(1, 1, kPalette).control(2, 5, 3, true).image(1, 1, {1}).image(1, 1, {2}).trailer());
    EXPECT_TRUE(gif.FrameUserInput(1));
    gif.pvInitializePreviewBuffers(kBackground);
    // 0, -1, 3 and 32767 all lie outside frames 1 and 2. Getters read 0 or false, and drawing and
    // masking leave the background in place.
    for (qint16 frame : {qint16(0), qint16(-1), qint16(3), qint16(32767)}) {
        EXPECT_EQ(gif.FrameDelay(frame), 0);
        EXPECT_EQ(gif.FrameWidth(frame), 0);
        EXPECT_FALSE(gif.FrameUserInput(frame));
        EXPECT_FALSE(gif.FrameUseTransparentColor(frame));
        EXPECT_EQ(gif.LocalPaletteEntries(frame), 0);
        gif.FrameDraw(frame);
        gif.FrameMask(frame, 0);
    }
    EXPECT_EQ(compositePixels(gif), std::vector<uint32_t>{kBg});
}

TEST(ClsGif, LoadFromFile)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.gif");
    // Opening the file for writing creates it empty.
    QFile(empty).open(QIODevice::WriteOnly);
    clsGIF gif;
    EXPECT_TRUE(gif.LoadFromFile(QStringLiteral(ZW_CORPUS_DIR "/gif/animation.gif")));
    EXPECT_EQ(gif.FramesCount(), 4);
    // An empty file fails and clears the frames of the earlier load. A missing file does the same
    // after another good load.
    EXPECT_FALSE(gif.LoadFromFile(empty));
    EXPECT_EQ(gif.FramesCount(), 0);
    EXPECT_TRUE(gif.LoadFromFile(QStringLiteral(ZW_CORPUS_DIR "/gif/animation.gif")));
    EXPECT_FALSE(gif.LoadFromFile(dir.filePath("missing.gif")));
    EXPECT_EQ(gif.FramesCount(), 0);
}

// An image object holding an animation paints one frame per call, stretched
// over the destination (the GIF's screen size where none is given), and
// wraps from the last frame to the first.
TEST(ClsGif, AlphaPaintPictureShowsTheNextFrameAtEachCall)
{
    clsImageMMX image;
    image.setIsGDIplusEnabled(false);
    const QByteArray bytes =
        GifBuilder(2, 1, kPalette).image(2, 1, {1, 2}).image(2, 1, {3, 3}).trailer().bytes();
    // LoadPicFromStream answers false here, yet the GIF is kept.
    EXPECT_FALSE(image.LoadPicFromStream(bytes));
    ASSERT_TRUE(image.HaveGif());
    image.GifBackColor(kBackground); // sets up the frame buffers

    clsDIB target;
    ASSERT_TRUE(target.Create(6, 2, clsDIB::bpp24));
    const uint32_t w = 0xFFFFFF;
    // Rows of the 6 x 2 target. Calls 1 and 3 show frame 1 and call 2 shows frame 2, so the third
    // call wrapped around.
    const std::vector<std::vector<uint32_t>> expected = {
        {w, kRed, kRed, kGreen, kGreen, w, w, w, w, w, w, w},
        {w, kBlue, kBlue, kBlue, kBlue, w, w, w, w, w, w, w},
        {w, kRed, kRed, kGreen, kGreen, w, w, w, w, w, w, w}};
    for (size_t call = 0; call < expected.size(); ++call) {
        SCOPED_TRACE(call);
        target.Cls(0xFFFFFF);
        // Destination x 1, y 0, width 4 and height 0 stretch the 2 x 1 frame to 4 x 1 at x 1,
        // doubling each pixel, while the second row stays white.
        image.AlphaPaintPicture(target.hDC(), 1, 0, 4, 0);
        EXPECT_EQ(dibPixels(target), expected[call]);
        EXPECT_TRUE(image.HaveGif());
    }
}


namespace {

// Counts the pixels the parser lets a sink allocate.
class CountingSink : public GifFrameSink {
public:
    // Returns an empty target, so no pixels are written; the sink only counts frames and the
    // pixels granted to them.
    GifIndexTarget addFrame(const GifFrameInfo& frame, bool withPixels) override
    {
        ++frames;
        if (withPixels)
            pixels += qint64(frame.width) * frame.height;
        return {};
    }
    int frames = 0;
    qint64 pixels = 0;
};

} // namespace

// Pixels are allowed by the image data a frame carries, not by the file's
// size: comments and frames without data earn nothing.
TEST(ClsGif, FramesWithoutDataEarnNoPixels)
{
    GifBuilder builder(2000, 2000, kPalette);
    // A 100000-byte comment makes the file large without adding any image data.
    builder.comment(QByteArray(100000, 'c'));
    // Each 12-byte chunk is a frame that carries no image data.
    QByteArray noData;
    for (int frame = 0; frame < 10000; ++frame)
        noData += QByteArray::fromRawData(",\0\0\0\0\xd0\x07\xd0\x07\0\x08\0", 12);
    builder.raw(noData);
    const QByteArray bytes = builder.trailer().bytes();
    GifParser parser;
    GifFileInfo file;
    CountingSink sink;
    ASSERT_TRUE(parser.parse(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())),
                             file, sink));
    // Every empty frame is still reported to the sink.
    EXPECT_EQ(sink.frames, 10000);
    EXPECT_LE(sink.pixels, qint64(2000) * 2000) << "at most one ordinary picture";

    // A frame whose data decodes to all its pixels still gets them.
    const std::vector<uint8_t> indices(64 * 64, 1);
    clsGIF gif;
    // Three empty frames come first, so the real 64 x 64 frame is number 4, and it gets its full
    // width.
    EXPECT_TRUE(load(gif, GifBuilder(64, 64, kPalette).raw(noData.left(12 * 3)).image(64, 64, indices).trailer()));
    EXPECT_EQ(gif.FrameWidth(4), 64);
}
