// The utility class against references doing the same work in the same run:
// index sorts of 1,000,000 entries against std::sort of an index array with
// the same comparison; MD5 and CRC-32 of a 100 MB file against md5sum and
// zlib's crc32 over the file's bytes.
#include "BenchRatio.h"

#include <zeltwerk2010/IXP.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <numeric>

#include <zlib.h>

namespace {

// One million entries for each index sort.
constexpr int EntryCount = 1'000'000;
constexpr qint64 FileBytes = 100LL * 1024 * 1024;
// Files are written and read in 1 MiB chunks, so the 100 MiB file takes 100 chunks.
constexpr qint64 ChunkBytes = 1 << 20;
constexpr int TextLength = 8;

const QList<int>& longValues()
{
    // Built once on first use and shared by both long sorts, so both order the same data. Seed 1
    // keeps that data the same in every run.
    static const QList<int> values = [] {
        QList<int> list(EntryCount);
        QRandomGenerator random(1);
        for (int& value : list)
            value = int(random.generate());
        return list;
    }();
    return values;
}

const QStringList& textValues()
{
    static const QStringList values = [] {
        QStringList list;
        list.reserve(EntryCount);
        QRandomGenerator random(2);
        for (int i = 0; i < EntryCount; ++i) {
            // Created uninitialized; the loop below sets every character.
            QString text(TextLength, Qt::Uninitialized);
            for (QChar& c : text)
                c = QLatin1Char(char((random.bounded(2) ? 'a' : 'A') + random.bounded(26)));
            list << text;
        }
        return list;
    }();
    return values;
}

// A fresh 0..N-1 index is built inside the timing on both sides. Neither sort ever starts from an
// index already put in order.
QList<int> identity()
{
    QList<int> index(EntryCount);
    std::iota(index.begin(), index.end(), 0);
    return index;
}

// Points to main's temporary directory for the duration of the run; filePath needs it set.
QTemporaryDir* folder = nullptr;

QString filePath()
{
    return folder->filePath(QStringLiteral("hundred-megabytes.bin"));
}

void writeFile()
{
    QFile file(filePath());
    // Replaced on every run, since the folder is new each time.
    file.open(QIODevice::WriteOnly);
    QRandomGenerator random(3);
    QByteArray chunk(ChunkBytes, Qt::Uninitialized);
    for (qint64 written = 0; written < FileBytes; written += ChunkBytes) {
        // Fills the chunk with random 32-bit words, ChunkBytes / 4 of them.
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), ChunkBytes / 4);
        file.write(chunk);
    }
}

void BM_SortLongIndexArray(benchmark::State& state)
{
    IXP ixp;
    for (auto _ : state) {
        QList<int> index = identity();
        ixp.SortLongIndexArray(longValues(), index);
        benchmark::DoNotOptimize(index.constData());
    }
}

void BM_StdSortLongIndex(benchmark::State& state)
{
    const int* values = longValues().constData();
    for (auto _ : state) {
        QList<int> index = identity();
        // Reference ordering: ascending by value, with indices compared through the shared values
        // array.
        std::sort(index.begin(), index.end(), [values](int a, int b) { return values[a] < values[b]; });
        benchmark::DoNotOptimize(index.constData());
    }
}

void BM_SortStringIndexArray(benchmark::State& state)
{
    IXP ixp;
    for (auto _ : state) {
        QList<int> index = identity();
        ixp.SortStringIndexArray(textValues(), index);
        benchmark::DoNotOptimize(index.constData());
    }
}

void BM_StdSortStringIndex(benchmark::State& state)
{
    const QString* values = textValues().constData();
    for (auto _ : state) {
        QList<int> index = identity();
        std::sort(index.begin(), index.end(), [values](int a, int b) {
            // Case-insensitive comparison. std::sort does not keep the order of equal keys, so
            // ties may land in any order.
            return QString::compare(values[a], values[b], Qt::CaseInsensitive) < 0;
        });
        benchmark::DoNotOptimize(index.constData());
    }
}

void BM_zMD5File(benchmark::State& state)
{
    IXP ixp;
    for (auto _ : state)
        benchmark::DoNotOptimize(ixp.zMD5(filePath(), true));
}

void BM_md5sumFile(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess md5sum;
        // md5sum is a process of its own in every iteration, so its start-up is timed as well.
        md5sum.start(QStringLiteral("md5sum"), {filePath()});
        md5sum.waitForFinished(-1);
        benchmark::DoNotOptimize(md5sum.readAllStandardOutput());
    }
}

void BM_My_crc32File(benchmark::State& state)
{
    IXP ixp;
    for (auto _ : state)
        benchmark::DoNotOptimize(ixp.My_crc32(filePath(), true));
}

void BM_zlibCrc32File(benchmark::State& state)
{
    // The buffer is allocated once outside the loop. Each iteration reopens the file and reads it
    // chunk by chunk.
    QByteArray chunk(ChunkBytes, Qt::Uninitialized);
    for (auto _ : state) {
        QFile file(filePath());
        file.open(QIODevice::ReadOnly);
        // zlib returns the CRC starting value when given a null buffer.
        uLong crc = crc32(0, nullptr, 0);
        qint64 read = 0;
        // The loop stops on 0 at the end of the file or on -1 for a read error.
        while ((read = file.read(chunk.data(), ChunkBytes)) > 0)
            crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(read));
        benchmark::DoNotOptimize(crc);
    }
}

} // namespace

BENCHMARK(BM_SortLongIndexArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortLongIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortStringIndexArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortStringIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zMD5File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_md5sumFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_My_crc32File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zlibCrc32File)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto dir = std::make_unique<QTemporaryDir>();
    folder = dir.get();
    // The file exists before any comparison is registered or benchmark runs.
    writeFile();
    bench::compare("SortLongIndexArray", "BM_SortLongIndexArray", "BM_StdSortLongIndex", 1.5);
    bench::compare("SortStringIndexArray", "BM_SortStringIndexArray", "BM_StdSortStringIndex", 1.5);
    bench::compare("zMD5", "BM_zMD5File", "BM_md5sumFile", 1.2);
    bench::compare("My_crc32", "BM_My_crc32File", "BM_zlibCrc32File", 1.2);
    const int result = bench::runBenchmarksWithRatios(argc, argv);
    folder = nullptr; // the folder and the file go with dir
    return result;
}
