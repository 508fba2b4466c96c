#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

// Runs the registered benchmarks, then prints one line per comparison:
//   ratio NAME VALUE target TARGET
// where VALUE is ours divided by the reference (real time per iteration).
// Register comparisons before calling runBenchmarksWithRatios.
namespace bench {

void compare(const std::string& name, const std::string& ours, const std::string& reference, double target);
// A ratio computed by the benchmark itself (a size, say), printed as is;
// one given as a function is worked out after the benchmarks, and only in
// the program that compares (not in its first-run children).
void reportRatio(const std::string& name, double value, double target);
void reportRatio(const std::string& name, std::function<double()> value, double target);

// The first run of an action in a fresh process: the benchmark program runs
// itself as a child with --first-run=NAME, which prepares (untimed), runs the
// action once (timed), prints its time and exits. Several children per side,
// the two sides taking turns; the ratio is that of the medians.
struct FirstRun {
    std::function<void()> prepare;
    std::function<void()> run;
};
void registerFirstRun(const std::string& name, FirstRun firstRun);
void compareFirst(const std::string& name, const std::string& ours, const std::string& reference, double target);

// Runs of each benchmark, of at least secondsPerRun each; the runs of all
// benchmarks take turns in random order and each counts by its median, so a
// busy moment of the machine falls on either side alike.
struct Repetitions {
    int count = 9;
    double secondsPerRun = 0.2;
};
int runBenchmarksWithRatios(int argc, char** argv, Repetitions repetitions = {});

} // namespace bench
