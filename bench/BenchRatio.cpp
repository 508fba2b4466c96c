/*
 * Collects comparisons, first-run comparisons, fixed ratios and first-run actions in registries,
 * then runs the benchmarks and prints one ratio line for each entry. runBenchmarksWithRatios works
 * in one of two modes. Given --first-run=NAME, it is a child that times that one action and exits.
 * Otherwise it runs the benchmark library through a reporter that records the time per iteration
 * of every run, prints the ordinary comparisons from the medians, runs the first-run comparisons
 * as child processes, and evaluates the fixed ratios last. Everything must be registered before
 * that call.
 */
#include "BenchRatio.h"

#include <QProcess>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string_view>
#include <vector>

namespace bench {
namespace {

// For compare, ours and reference name benchmarks; for compareFirst, they name registered first
// runs. The target is only printed and never checked.
struct Comparison {
    std::string name, ours, reference;
    double target;
};

struct FixedRatio {
    std::string name;
    std::function<double()> value;
    double target;
};

constexpr std::string_view FirstRunFlag = "--first-run=";
constexpr std::string_view FilterFlag = "--benchmark_filter=";
constexpr std::string_view FirstRunOutput = "first-run-seconds ";
// Fresh processes per side of a first-run comparison.
constexpr int FirstRunChildren = 7;
// Five minutes: a child that is still running by then counts as failed.
constexpr int ChildTimeoutMs = 300000;

// Function-local statics are built on first use, so registration from other files' static
// initializers never finds an unbuilt list.
std::vector<Comparison>& comparisons()
{
    static std::vector<Comparison> list;
    return list;
}

std::vector<Comparison>& firstComparisons()
{
    static std::vector<Comparison> list;
    return list;
}

std::vector<FixedRatio>& fixedRatios()
{
    static std::vector<FixedRatio> list;
    return list;
}

std::map<std::string, FirstRun>& firstRuns()
{
    static std::map<std::string, FirstRun> runs;
    return runs;
}

// The median, or a negative value for no values.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    // Sorting works on a copy, so the caller's order is left alone. For an odd count, {3, 1, 2}
    // sorts to 1, 2, 3 and gives 2; for an even count, {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Keeps the console output and remembers each run's time per iteration;
// a benchmark repeated counts by the median of its runs.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // No colours: the ratio lines that follow the table must stay plain text.
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Only iteration runs are kept, not the aggregate rows that repetitions add. A run of 100
        // iterations over 0.5 s records 5 ms, and zero iterations are skipped so there is no
        // division by zero.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.benchmark_name()].push_back(run.real_accumulated_time / double(run.iterations));
        ConsoleReporter::ReportRuns(runs);
    }

    // The median time per iteration, or a negative value when it never ran.
    double medianTime(const std::string& name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() ? -1 : median(found->second);
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

void printRatio(const std::string& name, double ours, double reference, double target)
{
    // A negative time means the benchmark never ran, and a zero reference would divide by zero;
    // both cases print as missing.
    if (ours < 0 || reference <= 0)
        std::printf("ratio %s missing target %.2f\n", name.c_str(), target);
    else
        std::printf("ratio %s %.3f target %.2f\n", name.c_str(), ours / reference, target);
}

std::optional<std::string> flagValue(int argc, char** argv, std::string_view flag)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // This is a prefix match: the first argument that starts with the flag wins, and the rest
        // of it, possibly empty, is the value.
        if (argument.substr(0, flag.size()) == flag)
            return std::string(argument.substr(flag.size()));
    }
    return std::nullopt;
}

// The child's side: one timed run of the named action.
int runFirstInThisProcess(const std::string& name)
{
    const auto found = firstRuns().find(name);
    // An unknown name exits with 1, which the parent reads as a failed child.
    if (found == firstRuns().end()) {
        std::fprintf(stderr, "no first run named %s\n", name.c_str());
        return 1;
    }
    if (found->second.prepare)
        found->second.prepare();
    // The clock starts after prepare, so only the action itself is timed.
    const auto start = std::chrono::steady_clock::now();
    found->second.run();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.*s%.9f\n", int(FirstRunOutput.size()), FirstRunOutput.data(), elapsed.count());
    return 0;
}

// Seconds of the named action's first run in a fresh child, or a negative value when it failed.
double firstRunInChild(const std::string& name)
{
    // Runs this same program again through the Linux /proc link to its own executable.
    const QString program = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
    QProcess child;
    // The child's errors reach this console, while its standard output is kept so the time can be
    // read from it.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QString::fromStdString(std::string(FirstRunFlag) + name)});
    if (!child.waitForFinished(ChildTimeoutMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith(QByteArray(FirstRunOutput.data(), qsizetype(FirstRunOutput.size()))))
            return line.mid(qsizetype(FirstRunOutput.size())).toDouble();
    return -1;
}

// The two sides take turns, each round starting with the other one.
void runFirstComparison(const Comparison& comparison)
{
    std::vector<double> ours, reference;
    for (int round = 0; round < FirstRunChildren; ++round) {
        // Round 0 runs ours and then the reference, and round 1 the reverse; over 7 rounds, ours
        // goes first 4 times.
        const bool oursFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool isOurs = (turn == 0) == oursFirst;
            const double seconds = firstRunInChild(isOurs ? comparison.ours : comparison.reference);
            // A single failed child abandons the whole comparison and prints it as missing.
            if (seconds < 0)
                return printRatio(comparison.name, -1, -1, comparison.target);
            (isOurs ? ours : reference).push_back(seconds);
        }
    }
    const double oursMedian = median(ours), referenceMedian = median(reference);
    std::printf("first run in a fresh process, median of %d: %s %.3f ms, %s %.3f ms\n", FirstRunChildren,
                comparison.ours.c_str(), oursMedian * 1e3, comparison.reference.c_str(), referenceMedian * 1e3);
    printRatio(comparison.name, oursMedian, referenceMedian, comparison.target);
}

bool selected(const std::optional<std::string>& filter, const std::string& name)
{
    // With no filter, everything is selected; the filter is a regular expression that may match
    // anywhere in the name.
    return !filter || std::regex_search(name, std::regex(*filter));
}

} // namespace

void compare(const std::string& name, const std::string& ours, const std::string& reference, double target)
{
    comparisons().push_back({name, ours, reference, target});
}

void reportRatio(const std::string& name, double value, double target)
{
    reportRatio(name, [value] { return value; }, target);
}

void reportRatio(const std::string& name, std::function<double()> value, double target)
{
    fixedRatios().push_back({name, std::move(value), target});
}

void registerFirstRun(const std::string& name, FirstRun firstRun)
{
    firstRuns()[name] = std::move(firstRun);
}

void compareFirst(const std::string& name, const std::string& ours, const std::string& reference, double target)
{
    firstComparisons().push_back({name, ours, reference, target});
}

int runBenchmarksWithRatios(int argc, char** argv, Repetitions repetitions)
{
    // This is checked before the library is initialized, so a child never runs the benchmarks
    // themselves.
    if (const auto name = flagValue(argc, argv, FirstRunFlag))
        return runFirstInThisProcess(*name);

    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions.count);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string minimumTime = "--benchmark_min_time=" + std::to_string(repetitions.secondsPerRun);
    std::vector<char*> arguments{argv[0]};
    // With a count of 1, no flags are added and the library's own defaults apply.
    if (repetitions.count > 1)
        arguments.insert(arguments.end(), {repeat.data(), interleave.data(), minimumTime.data()});
    arguments.insert(arguments.end(), argv + 1, argv + argc);  // the caller's own flags win
    int count = int(arguments.size());
    // The count excludes the terminating null, which gives the array the shape of a real argv.
    // Initialize may remove the flags it consumes and lower the count.
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The filter is read from the original arguments. Each first-run comparison costs 14 child
    // processes, so it runs only when either side matches; ordinary comparisons of filtered-out
    // benchmarks print as missing.
    const auto filter = flagValue(argc, argv, FilterFlag);
    for (const Comparison& c : comparisons())
        printRatio(c.name, reporter.medianTime(c.ours), reporter.medianTime(c.reference), c.target);
    for (const Comparison& c : firstComparisons())
        if (selected(filter, c.ours) || selected(filter, c.reference))
            runFirstComparison(c);
    for (const FixedRatio& r : fixedRatios())
        std::printf("ratio %s %.3f target %.2f\n", r.name.c_str(), r.value(), r.target);
    return 0;
}

} // namespace bench
