// Rendering against Qt's raster engine doing the same work on 2048 x 2048
// pictures with per-pixel alpha, and the drop shadow's running sums against a
// straightforward box blur.
#include "BenchRatio.h"

#include "image/object/clsImageMMXPrivate.h"
#include "image/render/RenderPipeline.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <random>

namespace {

// Benchmarks the library's blending, bilinear scaling, 30-degree rotation and drop shadow on the
// same 2048 x 2048 premultiplied pixels, against Qt or a plain box blur. One lazily built Pictures
// object holds the library images and byte-identical QImage copies, so both sides of every pair
// read the same data. Each benchmark name, with its argument appended, must match a name main
// hands to bench::compare together with its reference and a limit.
constexpr int side = 2048;

// Random premultiplied pixels, a quarter transparent and a quarter opaque.
void fillRandom(uchar* bits, qint64 count)
{
    // A fixed seed fills the same pixels on every run, so timings can be compared from one run to
    // the next.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    for (qint64 i = 0; i < count; ++i, bits += 4) {
        const int k = kind(random);
        // kind picks the alpha: 0 gives 0, 1 gives 255, and 2 or 3 gives a random byte, hence a
        // quarter, a quarter and a half.
        const int a = k == 0 ? 0 : k == 1 ? 255 : byte(random);
        for (int b = 0; b < 3; ++b)
            bits[b] = uchar(byte(random) * a / 255);
        bits[3] = uchar(a);
    }
}

struct Pictures {
    clsImageMMX source;
    clsImageMMX target;
    QImage qtSource;
    QImage qtTarget;

    // A row of 2048 ARGB32 pixels is 8192 bytes, so one memcpy of 2048*2048*4 = 16,777,216 bytes
    // copies each whole library picture into its QImage.
    Pictures()
    {
        // The own pipeline draws: no AlphaBlend, no bridge.
        source.setIsGDIplusEnabled(false);
        source.setIsAlphaBlendFriendly(false);
        source.InitializeDIB(side, side);
        target.InitializeDIB(side, side);
        fillRandom(clsImageMMXPrivate::get(source).bits, qint64(side) * side);
        fillRandom(clsImageMMXPrivate::get(target).bits, qint64(side) * side);
        qtSource = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        qtTarget = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        std::memcpy(qtSource.bits(), clsImageMMXPrivate::get(source).bits, size_t(side) * side * 4);
        std::memcpy(qtTarget.bits(), clsImageMMXPrivate::get(target).bits, size_t(side) * side * 4);
    }
};

Pictures& pictures()
{
    // Built on the first call and shared by every benchmark, so the filling happens once; the
    // blend benchmarks take this reference before their timed loops.
    static Pictures shared;
    return shared;
}

PixelView sourceView()
{
    return {clsImageMMXPrivate::get(pictures().source).bits, side, side};
}

void BM_Blend_Ours(benchmark::State& state)
{
    Pictures& p = pictures();
    // Each pass blends onto the previous result, as the Qt side does. The percentage from Arg
    // reaches Render unchanged, while Qt's painter receives it as a fraction.
    for (auto _ : state)
        p.source.Render(0, 0, 0, 0, 0, 0, 0, 0, 0, int(state.range(0)), true, true, &p.target);
}

void BM_Blend_Qt(benchmark::State& state)
{
    Pictures& p = pictures();
    for (auto _ : state) {
        // A new painter each pass; Arg 50 becomes opacity 0.5, and the default composition blends
        // the source over the target.
        QPainter painter(&p.qtTarget);
        painter.setOpacity(state.range(0) / 100.0);
        painter.drawImage(0, 0, p.qtSource);
    }
}

void BM_Scale_Ours(benchmark::State& state)
{
    // Arg 150 gives 2048*150/100 = 3072 pixels a side and Arg 50 gives 1024; the product is taken
    // in 64 bits before the int cast.
    const int size = int(side * state.range(0) / 100);
    for (auto _ : state) {
        // Both sides create their output inside the loop, so allocation counts in each timing.
        PixelBuffer out;
        RenderPipeline::scale(sourceView(), {0, 0, side, side}, size, size, true, out);
        benchmark::DoNotOptimize(out.bits());
    }
}

void BM_Scale_Qt(benchmark::State& state)
{
    const int size = int(side * state.range(0) / 100);
    for (auto _ : state) {
        QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&out);
        // Source mode overwrites the fresh, uninitialised QImage instead of blending over whatever
        // it holds.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Smooth transform makes Qt filter bilinearly, matching the bilinear names in main.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, size, size), pictures().qtSource);
        painter.end();
        benchmark::DoNotOptimize(out.bits());
    }
}

void BM_Rotate30_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        PixelBuffer canvas;
        RenderPipeline::rotate(sourceView(), {0, 0, side, side}, side, side, 30, true, canvas);
        benchmark::DoNotOptimize(canvas.bits());
    }
}

void BM_Rotate30_Qt(benchmark::State& state)
{
    // Qt draws into the canvas size the library computes for this picture.
    const int canvasSide = RenderPipeline::rotationCanvasSide(side, side);
    for (auto _ : state) {
        QImage canvas(canvasSide, canvasSide, QImage::Format_ARGB32_Premultiplied);
        // Corners the rotated picture leaves uncovered must read as transparent, and drawImage
        // blends over this fill.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the origin to the canvas centre and drawing at -1024, -1024 turns the picture
        // about its own centre.
        painter.translate(canvasSide / 2.0, canvasSide / 2.0);
        painter.rotate(30);
        painter.drawImage(QPointF(-side / 2.0, -side / 2.0), pictures().qtSource);
        painter.end();
        benchmark::DoNotOptimize(canvas.bits());
    }
}

void BM_DropShadow_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        // The unique_ptr frees the shadow at the end of each pass, so freeing it is timed too.
        const std::unique_ptr<clsImageMMX> shadow(pictures().source.CreateDropShadow(int(state.range(0))));
        benchmark::DoNotOptimize(clsImageMMXPrivate::get(*shadow).bits);
    }
}

// Every output pixel sums its n x n window afresh.
void BM_DropShadow_BoxBlur(benchmark::State& state)
{
    // d = 10 matches the blur of 10 compared in main; n is 21, and each axis grows by 2d, to 2068.
    const int d = 10, n = 2 * d + 1, width = side + 2 * d;
    const uchar* bits = clsImageMMXPrivate::get(pictures().source).bits;
    std::vector<uchar> alpha(size_t(width) * width);
    for (auto _ : state) {
        for (int y = 0; y < width; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned sum = 0;
                // The window covers source rows y-20 to y and columns x-20 to x, clipped to the
                // picture; at output (0,0) only source (0,0) remains.
                for (int sy = std::max(0, y - 2 * d); sy <= std::min(side - 1, y); ++sy)
                    for (int sx = std::max(0, x - 2 * d); sx <= std::min(side - 1, x); ++sx)
                        sum += bits[(size_t(sy) * side + sx) * 4 + 3];
                // Dividing by 441 even where the window was clipped counts outside pixels as zero,
                // so the edges fade; the sum peaks at 441*255 = 112,455.
                alpha[size_t(y) * width + x] = uchar(sum / (n * n));
            }
        benchmark::DoNotOptimize(alpha.data());
    }
}

} // namespace

BENCHMARK(BM_Blend_Ours)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blend_Qt)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale_Ours)->Arg(150)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale_Qt)->Arg(150)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30_Qt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropShadow_Ours)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);
// About 2068*2068*441, roughly 1.9 billion additions per pass, hence one iteration; this adds the
// /iterations:1 suffix that main names.
BENCHMARK(BM_DropShadow_BoxBlur)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Each call takes a ratio name, the library benchmark, the reference and a limit; the /100 and
    // /50 suffixes come from the Arg registrations.
    bench::compare("blend_2048_opacity100_vs_qt", "BM_Blend_Ours/100", "BM_Blend_Qt/100", 1.0);
    bench::compare("blend_2048_opacity50_vs_qt", "BM_Blend_Ours/50", "BM_Blend_Qt/50", 1.0);
    bench::compare("bilinear_scale_1.5x_vs_qt", "BM_Scale_Ours/150", "BM_Scale_Qt/150", 1.0);
    bench::compare("bilinear_scale_0.5x_vs_qt", "BM_Scale_Ours/50", "BM_Scale_Qt/50", 1.0);
    bench::compare("rotate_30_vs_qt", "BM_Rotate30_Ours", "BM_Rotate30_Qt", 1.0);
    // The reference here is the box blur's single iteration, with 0.1 as its limit.
    bench::compare("drop_shadow_blur10_vs_box_blur", "BM_DropShadow_Ours/10", "BM_DropShadow_BoxBlur/iterations:1", 0.1);
    // O(1) per pixel: blur 10 costs about what blur 2 costs.
    bench::compare("drop_shadow_blur10_vs_blur2", "BM_DropShadow_Ours/10", "BM_DropShadow_Ours/2", 1.2);
    // Runs the registered benchmarks together with the comparisons set up above; its result
    // becomes the exit code.
    return bench::runBenchmarksWithRatios(argc, argv);
}
