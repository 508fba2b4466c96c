// XPaintGradient of 1920 x 1080 into a memory DC against QPainter filling a
// QImage of the same size with a QLinearGradient running the same way.
#include "BenchRatio.h"

#include "platform/gdi/Gdi.h"

#include <zeltwerk2010/IXP.h>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

namespace gdi = zw::gdi;

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr qint32 FirstColour = 0x8C3A10;
constexpr qint32 SecondColour = 0xF0E0C8;
enum Direction { Horizontal = 0, Vertical = 1, Diagonal = 2 };

// A memory DC over a 32-bit DIB section of the benchmark's size.
struct TargetDc {
    qintptr dc = gdi::CreateCompatibleDC(0);
    qintptr bitmap = 0;
    qintptr previous = 0;
    TargetDc()
    {
        gdi::BITMAPINFO info;
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = Height;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, &bits);
        previous = gdi::SelectObject(dc, bitmap);
    }
    ~TargetDc()
    {
        gdi::SelectObject(dc, previous);
        gdi::DeleteDC(dc);
        gdi::DeleteObject(bitmap);
    }
};

QColor qColour(qint32 rgb)
{
    return QColor(gdi::GetRValue(gdi::COLORREF(rgb)), gdi::GetGValue(gdi::COLORREF(rgb)),
                  gdi::GetBValue(gdi::COLORREF(rgb)));
}

void BM_XPaintGradient(benchmark::State& state)
{
    TargetDc target;
    IXP ixp;
    const auto direction = qint32(state.range(0));
    for (auto _ : state)
        ixp.XPaintGradient(target.dc, 0, 0, Width, Height, FirstColour, SecondColour, direction);
}

void BM_QLinearGradient(benchmark::State& state)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    const auto direction = Direction(state.range(0));
    const QPointF end = direction == Horizontal ? QPointF(Width - 1, 0)
                        : direction == Vertical ? QPointF(0, Height - 1)
                                                : QPointF(Width - 1, Height - 1);
    QLinearGradient gradient(QPointF(0, 0), end);
    gradient.setColorAt(0, qColour(FirstColour));
    gradient.setColorAt(1, qColour(SecondColour));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), gradient);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

// Each fill takes a millisecond or less: short runs, many of them.
constexpr bench::Repetitions Repeated{15, 0.1};
constexpr double VerticalParity = 1.05;

BENCHMARK(BM_XPaintGradient)->Arg(Horizontal)->Arg(Vertical)->Arg(Diagonal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QLinearGradient)->Arg(Horizontal)->Arg(Vertical)->Arg(Diagonal)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::compare("XPaintGradientHorizontal", "BM_XPaintGradient/0", "BM_QLinearGradient/0", 1.0);
    // One store per pixel on both sides: parity, with room for the medians' own spread.
    bench::compare("XPaintGradientVertical", "BM_XPaintGradient/1", "BM_QLinearGradient/1", VerticalParity);
    bench::compare("XPaintGradientDiagonal", "BM_XPaintGradient/2", "BM_QLinearGradient/2", 1.0);
    return bench::runBenchmarksWithRatios(argc, argv, Repeated);
}
