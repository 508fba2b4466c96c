// The zwimage tool as a whole process (start-up included) against the
// ImageMagick programs a user would run instead: identify for a small PNG,
// convert for a 4-megapixel photograph-like PNG written as BMP. Runs of the
// two alternate, and each side's median counts.
#include "BenchRatio.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int Runs = 9;
constexpr int PhotoWidth = 2400;
constexpr int PhotoHeight = 1700;

// Milliseconds of one run of the program, or a negative value when it failed.
double runMs(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Ours over the reference, medians of alternating runs; 0 when either failed.
double processRatio(const char* name, const QStringList& ours, const QString& reference,
                    const QStringList& referenceArguments)
{
    std::vector<double> ourTimes, referenceTimes;
    for (int run = 0; run < Runs; ++run) {
        const double a = runMs(QStringLiteral(ZWIMAGE_PATH), ours);
        const double b = runMs(reference, referenceArguments);
        if (a < 0 || b < 0)
            return 0;
        ourTimes.push_back(a);
        referenceTimes.push_back(b);
    }
    const double oursMs = median(ourTimes), referenceMs = median(referenceTimes);
    std::printf("%s: zwimage %.1f ms, %s %.1f ms (medians of %d)\n", name, oursMs, qPrintable(reference), referenceMs,
                Runs);
    return oursMs / referenceMs;
}

// Smooth light and shade with fine grain, as a camera gives: compresses like a photograph.
QImage photographLike()
{
    QImage picture(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    std::mt19937 random(13);
    std::normal_distribution<double> grain(0.0, 6.0);
    for (int y = 0; y < PhotoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < PhotoWidth; ++x) {
            const double light = 0.5 + 0.5 * std::sin(x * 0.004) * std::cos(y * 0.006);
            auto channel = [&](double base) { return std::clamp(int(base * light + grain(random)), 0, 255); };
            line[x] = qRgb(channel(230), channel(180 + 40 * std::sin(y * 0.01)), channel(120 + x % 97));
        }
    }
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small.png"));
    QImage tiny(64, 48, QImage::Format_ARGB32);
    tiny.fill(qRgba(30, 140, 200, 180));
    const QString photo = folder.filePath(QStringLiteral("photo.png"));
    if (!tiny.save(small) || !photographLike().save(photo)) {
        std::fprintf(stderr, "cannot write the test pictures\n");
        return 1;
    }
    const QString ourBmp = folder.filePath(QStringLiteral("ours.bmp"));
    const QString theirBmp = folder.filePath(QStringLiteral("theirs.bmp"));

    bench::reportRatio("zwimage_info_vs_identify",
                       processRatio("info of a small PNG", {QStringLiteral("info"), small},
                                    QStringLiteral("identify"), {small}),
                       1.2);
    bench::reportRatio("zwimage_convert_png_bmp_vs_magick",
                       processRatio("4-megapixel PNG to BMP",
                                    {QStringLiteral("--no-bridge"), QStringLiteral("convert"), photo, ourBmp},
                                    QStringLiteral("convert"), {photo, theirBmp}),
                       0.8);
    return bench::runBenchmarksWithRatios(argc, argv);
}
