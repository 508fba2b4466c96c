#include "BenchRatio.h"

#include <algorithm>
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

// Keeps the console output and remembers each run's time per iteration;
// a benchmark repeated counts by the median of its runs.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.benchmark_name()].push_back(run.real_accumulated_time / double(run.iterations));
        ConsoleReporter::ReportRuns(runs);
    }

    // The median time per iteration, or a negative value when it never ran.
    double medianTime(const std::string& name) const
    {
        const auto found = m_times.find(name);
        if (found == m_times.end())
            return -1;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        const size_t middle = times.size() / 2;
        return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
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

int runBenchmarksWithRatios(int argc, char** argv, Repetitions repetitions)
{
    // Repeated runs of ours and of the reference take turns in random order,
    // so a busy moment of the machine falls on either side alike.
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions.count);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string minimumTime = "--benchmark_min_time=" + std::to_string(repetitions.secondsPerRun);
    std::vector<char*> arguments{argv[0]};
    if (repetitions.count > 1)
        arguments.insert(arguments.end(), {repeat.data(), interleave.data(), minimumTime.data()});
    arguments.insert(arguments.end(), argv + 1, argv + argc);  // the caller's own flags win
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Comparison& c : comparisons()) {
        const double ours = reporter.medianTime(c.ours);
        const double reference = reporter.medianTime(c.reference);
        if (ours < 0 || reference <= 0) {
            std::printf("ratio %s missing target %.2f\n", c.name.c_str(), c.target);
            continue;
        }
        std::printf("ratio %s %.3f target %.2f\n", c.name.c_str(), ours / reference, c.target);
    }
    for (const FixedRatio& r : fixedRatios())
        std::printf("ratio %s %.3f target %.2f\n", r.name.c_str(), r.value, r.target);
    return 0;
}

} // namespace bench
