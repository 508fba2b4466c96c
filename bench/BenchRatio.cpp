#include "BenchRatio.h"

#include <cstdio>
#include <map>
#include <vector>

namespace bench {
namespace {

struct Comparison {
    std::string name, ours, reference;
    double target;
};

struct FixedRatio {
    std::string name;
    double value, target;
};

std::vector<Comparison>& comparisons()
{
    static std::vector<Comparison> list;
    return list;
}

std::vector<FixedRatio>& fixedRatios()
{
    static std::vector<FixedRatio> list;
    return list;
}

// Keeps the console output and remembers each run's time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> timePerIteration;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                timePerIteration[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

void compare(const std::string& name, const std::string& ours, const std::string& reference, double target)
{
    comparisons().push_back({name, ours, reference, target});
}

void reportRatio(const std::string& name, double value, double target)
{
    fixedRatios().push_back({name, value, target});
}

int runBenchmarksWithRatios(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Comparison& c : comparisons()) {
        const auto ours = reporter.timePerIteration.find(c.ours);
        const auto reference = reporter.timePerIteration.find(c.reference);
        if (ours == reporter.timePerIteration.end() || reference == reporter.timePerIteration.end() || reference->second <= 0) {
            std::printf("ratio %s missing target %.2f\n", c.name.c_str(), c.target);
            continue;
        }
        std::printf("ratio %s %.3f target %.2f\n", c.name.c_str(), ours->second / reference->second, c.target);
    }
    for (const FixedRatio& r : fixedRatios())
        std::printf("ratio %s %.3f target %.2f\n", r.name.c_str(), r.value, r.target);
    return 0;
}

} // namespace bench
