#include "image/render/RowBands.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>

namespace {

// Below this a picture costs less than waking another thread.
constexpr qint64 minimumPixelsToSplit = 256 * 1024;
// Small bands even out rows of unequal cost and a helper that starts late or
// loses its processor for a while: the caller then takes over what is left.
constexpr qint64 pixelsPerBand = 64 * 1024;

// Bands are claimed one at a time by the caller and by helpers on the pool. A
// helper the pool starts late finds nothing left and leaves at once, so the
// caller never waits on a thread that is not running; the state lives as long
// as the last helper.
struct BandRun {
    BandRun(int rows, int count, const std::function<void(int, int)>& w)
        : rowCount(rows), bands(count), work(w), done(count)
    {
    }

    void runClaimedBands()
    {
        for (int band = next++; band < bands; band = next++) {
            work(bandStart(band), bandStart(band + 1));
            done.count_down();
        }
    }
    int bandStart(int band) const { return int(qint64(rowCount) * band / bands); }

    const int rowCount;
    const int bands;
    const std::function<void(int, int)>& work;
    std::atomic<int> next{0};
    std::latch done;
};

} // namespace

void forEachRowBand(int rowCount, qint64 pixelCount, const std::function<void(int firstRow, int endRow)>& work)
{
    const int threads = std::max(1, QThread::idealThreadCount());
    const int bands = int(std::min<qint64>(rowCount, pixelCount / pixelsPerBand));
    if (threads == 1 || pixelCount < minimumPixelsToSplit || bands <= 1) {
        if (rowCount > 0)
            work(0, rowCount);
        return;
    }
    const auto run = std::make_shared<BandRun>(rowCount, bands, work);
    for (int helper = 1; helper < std::min(threads, bands); ++helper)
        QThreadPool::globalInstance()->start([run] { run->runClaimedBands(); });
    run->runClaimedBands();
    run->done.wait();
}
