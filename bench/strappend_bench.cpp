// Appending 10 million short pieces and reading the text back: clsStrAppend
// against a plain QString append loop.
#include "BenchRatio.h"

#include <zeltwerk2010/clsStrAppend.h>

#include <QString>
#include <QStringList>

namespace {

constexpr int PieceCount = 10'000'000;

const QStringList& pieces()
{
    // Eight pieces totalling 27 characters; i & 7 cycles through them, so 10,000,000/8 rounds give
    // 33,750,000 characters.
    static const QStringList list{QStringLiteral("ab"), QStringLiteral("hello"), QStringLiteral("x;"),
                                  QStringLiteral("12345,"), QStringLiteral("q"), QStringLiteral("<td>"),
                                  QStringLiteral("Conto"), QStringLiteral("\r\n")};
    return list;
}

void BM_StrAppend(benchmark::State& state)
{
    const QStringList& list = pieces();
    for (auto _ : state) {
        clsStrAppend builder;
        for (int i = 0; i < PieceCount; ++i)
            builder.Append(list[i & 7]);
        // Value() sits inside the timed loop, so turning the builder into a QString counts against
        // clsStrAppend.
        QString text = builder.Value();
        benchmark::DoNotOptimize(text.constData());
    }
}

void BM_QStringAppend(benchmark::State& state)
{
    const QStringList& list = pieces();
    for (auto _ : state) {
        QString text;
        for (int i = 0; i < PieceCount; ++i)
            text.append(list[i & 7]);
        benchmark::DoNotOptimize(text.constData());
    }
}

} // namespace

BENCHMARK(BM_StrAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStringAppend)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::compare("strappend", "BM_StrAppend", "BM_QStringAppend", 1.2);
    return bench::runBenchmarksWithRatios(argc, argv);
}
