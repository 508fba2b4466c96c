#pragma once

#include <benchmark/benchmark.h>

#include <string>

// Runs the registered benchmarks, then prints one line per comparison:
//   ratio NAME VALUE target TARGET
// where VALUE is ours divided by the reference (real time per iteration).
// Register comparisons before calling runBenchmarksWithRatios.
namespace bench {

void compare(const std::string& name, const std::string& ours, const std::string& reference, double target);
// A ratio computed by the benchmark itself (a size, say), printed as is.
void reportRatio(const std::string& name, double value, double target);
// Runs of each benchmark, of at least secondsPerRun each; more than one
// and each counts by its median.
struct Repetitions {
    int count = 1;
    double secondsPerRun = 0.5;
};
int runBenchmarksWithRatios(int argc, char** argv, Repetitions repetitions = {});

} // namespace bench
