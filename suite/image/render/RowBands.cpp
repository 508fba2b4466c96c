#include "image/render/RowBands.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <latch>

namespace {

// Below this a band costs less than handing it to another thread.
constexpr qint64 minimumPixelsPerBand = 128 * 1024;

} // namespace

void forEachRowBand(int rowCount, qint64 pixelCount, const std::function<void(int firstRow, int endRow)>& work)
{
    const qint64 bySize = pixelCount / minimumPixelsPerBand;
    const int bands = int(std::min<qint64>({QThread::idealThreadCount(), rowCount, bySize}));
    if (bands <= 1) {
        if (rowCount > 0)
            work(0, rowCount);
        return;
    }
    const auto bandStart = [&](int band) { return int(qint64(rowCount) * band / bands); };
    std::latch done(bands - 1);
    for (int band = 1; band < bands; ++band) {
        const auto task = [&, band] {
            work(bandStart(band), bandStart(band + 1));
            done.count_down();
        };
        // A busy pool must not hold the caller up: the band then runs here.
        if (!QThreadPool::globalInstance()->tryStart(task))
            task();
    }
    work(0, bandStart(1));
    done.wait();
}
