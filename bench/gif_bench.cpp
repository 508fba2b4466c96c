// Decoding and playing a large animated GIF: our clsGIF (parse, LZW, masks,
// composition of every frame) against giflib's DGifSlurp followed by the same
// composition written directly over its decoded frames.
#include "BenchRatio.h"

#include <zeltwerk2010/clsGIF.h>

#include <gif_lib.h>

#include <QByteArray>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Of the 48 frames, the 24 even-numbered ones cover the whole 640 x 480 screen; the 24
// odd-numbered ones are 320 x 240 patches whose position follows their index.
constexpr int kFrames = 48;

// Output callback for EGifOpen. giflib hands each encoded chunk to this function, and UserData is
// the QByteArray given at open time. Returning the full length tells giflib every byte was taken.
int appendToArray(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// A 256-colour animation: full frames of smooth bands and noise alternate
// with smaller transparent frames restoring to the background or keeping
// the picture, the mix an animated banner or screen capture shows.
QByteArray makeAnimation()
{
    QByteArray out;
    int error = 0;
    // The encoder writes into out through appendToArray, so the whole file is built in memory and
    // no disk access takes part in the benchmark.
    GifFileType* gif = EGifOpen(&out, appendToArray, &error);
    std::vector<GifColorType> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[std::size_t(i)] = {GifByteType(i), GifByteType(i * 7), GifByteType(255 - i)};
    ColorMapObject* palette = GifMakeMapObject(256, colors.data());
    // Passing true selects the GIF89 header, which the graphics control and application extensions
    // written below need.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, palette);
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    // Netscape looping block. The three bytes that follow are sub-block 1 and a two-byte
    // little-endian loop count of zero, which players read as repeating without end.
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    const GifByteType loops[] = {1, 0, 0};
    EGifPutExtensionBlock(gif, 3, loops);
    EGifPutExtensionTrailer(gif);

    // The fixed seed makes the noise identical in every process, so both decoders always get the
    // same bytes.
    uint32_t noise = 12345;
    std::vector<GifPixelType> line(kWidth);
    for (int frame = 0; frame < kFrames; ++frame) {
        const bool full = frame % 2 == 0;
        // Full frames keep their picture and have no transparent index. Patches are cleared to the
        // background after display and treat index 0 as transparent. The 4 is the delay in
        // hundredths of a second.
        GraphicsControlBlock control{full ? DISPOSE_DO_NOT : DISPOSE_BACKGROUND, false, 4, full ? NO_TRANSPARENT_COLOR : 0};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        // The patch origin moves with the frame: frame 1 sits at (45, 33) and frame 47 at (275,
        // 171). The last patch therefore ends at x 595 and y 411, inside the screen.
        const int left = full ? 0 : 40 + frame * 5;
        const int top = full ? 0 : 30 + frame * 3;
        const int width = full ? kWidth : 320;
        const int height = full ? kHeight : 240;
        EGifPutImageDesc(gif, left, top, width, height, false, nullptr);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The generator advances once per pixel, whether or not the pixel is a speckle, so
                // the noise depends only on pixel order.
                noise = noise * 1103515245u + 12345u;
                // A 64 x 48 block becomes noise when its column, its row and the frame number add
                // up to a multiple of 5. Such pixels take the top byte of the generator state.
                const bool speckle = (x / 64 + y / 48 + frame) % 5 == 0;
                // Diagonal bands 24 pixels wide shift 9 pixels per frame and cycle through indices
                // 1 to 200. A band therefore never takes index 0, the patches' transparent colour.
                const int band = (x + y + frame * 9) / 24 % 200 + 1;
                // In patches, a 40 x 30 cell whose column plus row is a multiple of 3 takes index
                // 0 and shows through. Speckles also give 0 when the top byte is zero.
                line[std::size_t(x)] = GifPixelType(speckle ? noise >> 24 : full ? band : (x / 40 + y / 30) % 3 == 0 ? 0 : band);
            }
            EGifPutLine(gif, line.data(), width);
        }
    }
    // Closing writes the trailer through appendToArray; out is a complete file only after this
    // call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(palette);
    return out;
}

// Built on the first call and kept for the life of the process, so encoding never falls inside a
// timed loop.
const QByteArray& animation()
{
    static const QByteArray bytes = makeAnimation();
    return bytes;
}

void decodeOurs()
{
    // The copy shares the cached bytes under Qt's implicit sharing, so no byte copy is made here.
    QByteArray bytes = animation();
    clsGIF gif;
    gif.LoadFromStream(bytes);
    gif.pvInitializePreviewBuffers(0);
    // Draws frames 1 through FramesCount in order, the same full pass that composeFrames makes
    // over giflib's frames.
    for (int frame = 1; frame <= gif.FramesCount(); ++frame)
        gif.FrameDraw(qint16(frame));
    benchmark::DoNotOptimize(gif.FrameObject());
}

void BM_GifDecode_Ours(benchmark::State& state)
{
    for (auto _ : state)
        decodeOurs();
}

// Read cursor for DGifOpen: the cached file and how many of its bytes giflib has consumed so far.
struct Reader {
    const QByteArray* bytes;
    qsizetype position;
};

int readFromArray(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* reader = static_cast<Reader*>(gif->UserData);
    // The request is clamped to the bytes left. At the end of the array giflib gets a short or
    // zero count instead of memory past the array.
    const int count = int(std::min<qsizetype>(length, reader->bytes->size() - reader->position));
    std::memcpy(buffer, reader->bytes->constData() + reader->position, std::size_t(count));
    reader->position += count;
    return count;
}

// Composes every frame the way a player does: 24-bit canvas, transparency,
// and a restore buffer kept by the disposal methods.
void composeFrames(const GifFileType* gif)
{
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    // Both buffers hold 3 bytes per pixel, which is 921,600 bytes each for 640 x 480.
    std::vector<uint8_t> canvas(std::size_t(width) * height * 3);
    std::vector<uint8_t> restore(canvas.size());
    for (int index = 0; index < gif->ImageCount; ++index) {
        const SavedImage& image = gif->SavedImages[index];
        GraphicsControlBlock control{};
        // Every frame of makeAnimation carries a graphics control extension, so the disposal mode
        // and transparent index come from it.
        DGifSavedExtensionToGCB(const_cast<GifFileType*>(gif), index, &control);
        // Each frame starts from what the previous disposal left in restore. Only the first starts
        // from black.
        if (index == 0)
            std::fill(canvas.begin(), canvas.end(), 0);
        else
            canvas = restore;
        // Uses the frame's local colour table if it has one, otherwise the screen's table.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& desc = image.ImageDesc;
        // Rows and columns beyond the screen edge are clipped. The source row still advances by
        // the frame's own width, so clipping does not shift the pixels.
        for (int y = 0; y < desc.Height && desc.Top + y < height; ++y) {
            const GifByteType* source = image.RasterBits + std::size_t(y) * desc.Width;
            uint8_t* target = canvas.data() + (std::size_t(desc.Top + y) * width + desc.Left) * 3;
            for (int x = 0; x < desc.Width && desc.Left + x < width; ++x, target += 3) {
                // For full frames TransparentColor is NO_TRANSPARENT_COLOR (-1). No byte value
                // equals -1, so full frames paint every pixel.
                if (source[x] == control.TransparentColor)
                    continue;
                // The modulo keeps the index inside a table of fewer than 256 entries.
                const GifColorType& color = map->Colors[source[x] % map->ColorCount];
                // The pixel is stored in blue, green, red byte order.
                target[0] = color.Blue;
                target[1] = color.Green;
                target[2] = color.Red;
            }
        }
        // Background disposal blacks out this frame's rectangle in restore and leaves the rest
        // untouched. The next frame then sees the earlier picture with this patch erased, not the
        // patch itself.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = desc.Top; y < desc.Top + desc.Height && y < height; ++y)
                std::fill_n(restore.data() + (std::size_t(y) * width + desc.Left) * 3,
                            std::min(desc.Width, width - desc.Left) * 3, uint8_t(0));
        } else if (control.DisposalMode != DISPOSE_PREVIOUS) {
            restore = canvas;
        }
        benchmark::DoNotOptimize(canvas.data());
    }
}

void decodeGiflib()
{
    Reader reader{&animation(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromArray, &error);
    // DGifSlurp decodes every frame into SavedImages before composition starts. A run therefore
    // times the whole decode followed by the whole composition.
    DGifSlurp(gif);
    composeFrames(gif);
    DGifCloseFile(gif, &error);
}

void BM_GifDecode_Giflib(benchmark::State& state)
{
    for (auto _ : state)
        decodeGiflib();
}

BENCHMARK(BM_GifDecode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifDecode_Giflib)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Device contexts carry a font, and fonts need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    bench::compare("gif_decode_animated_640x480x48", "BM_GifDecode_Ours", "BM_GifDecode_Giflib", 0.4);
    // A tool decodes once per process: the first decode counts on its own.
    const auto makeFile = [] { animation(); };
    bench::registerFirstRun("gif_ours", {makeFile, decodeOurs});
    bench::registerFirstRun("gif_giflib", {makeFile, decodeGiflib});
    bench::compareFirst("gif_decode_animated_640x480x48_first", "gif_ours", "gif_giflib", 1.0);
    return bench::runBenchmarksWithRatios(argc, argv);
}
