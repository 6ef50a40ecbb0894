/*
 * Holds the figures and check results that benchmarks leave behind, and the main that runs them.
 * Benchmark code times its steps with timeEach and stores one figure per name through record or
 * recordMedian; the summary reads these back once all benchmarks have run. The quick switch
 * shortens the runs and turns targets off, while plain checks still count. All of this state is
 * global and unlocked.
 */
#include "BenchMain.h"

#include <KivResources/KivResources.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace KivBench {

bool quick()
{
    // Read once, at the first call. Any non-empty value turns it on, even "0".
    static const bool quick = !qEnvironmentVariableIsEmpty("KIV_BENCH_QUICK");
    return quick;
}

int iterations(int wanted)
{
    return quick() ? 1 : wanted;
}

int repetitions(int wanted)
{
    // Two: the aggregates (medians) need more than one run.
    return quick() ? std::min(wanted, 2) : wanted;
}

int count(int wanted, int quick)
{
    return KivBench::quick() ? quick : wanted;
}

namespace {

bool g_checksFailed = false;
std::map<std::string, double> g_meanMs; // or the median, for the names in g_medians
std::set<std::string> g_medians;

} // namespace

void check(bool ok, const char *what)
{
    if (!ok && !g_checksFailed)
        std::printf("CHECK FAILED: %s\n", what);
    g_checksFailed = g_checksFailed || !ok;
}

void checkTarget(bool met, const char *what)
{
    if (!quick())
        check(met, what);
}

bool checksFailed()
{
    return g_checksFailed;
}

void record(const std::string &name, const std::vector<double> &timesMs)
{
    double sum = 0;
    for (double t : timesMs)
        sum += t;
    // A later call with the same name replaces the figure, so the last run's stands.
    g_meanMs[name] = timesMs.empty() ? 0 : sum / double(timesMs.size());
}

void recordMedian(const std::string &name, std::vector<double> timesMs)
{
    std::sort(timesMs.begin(), timesMs.end());
    const size_t half = timesMs.size() / 2;
    // The empty case comes first, so half - 1 cannot wrap. Times 1, 2, 9 give 2; times 1, 2, 4, 9
    // give (2 + 4) / 2 = 3.
    const double median = timesMs.empty() ? 0
        : timesMs.size() % 2              ? timesMs[half]
                                          : (timesMs[half - 1] + timesMs[half]) / 2;
    g_meanMs[name] = median;
    g_medians.insert(name);
}

double meanOf(const std::string &name)
{
    const auto found = g_meanMs.find(name);
    return found == g_meanMs.end() ? 0 : found->second;
}

std::vector<double> timeEach(benchmark::State &state, const std::function<void()> &step)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

void printMean(const std::string &name, double targetMs, const char *targetName)
{
    const double mean = meanOf(name);
    // A mean of 5 ms is 30.0% of a frame. One equal to the target prints as OVER, and checkTarget
    // fails it too.
    std::printf("  %s: %s %.3f ms (%.1f%% of a frame; %s %s)\n", name.c_str(),
                g_medians.count(name) ? "median" : "mean", mean, 100.0 * mean / FrameMs,
                mean < targetMs ? "under" : "OVER", targetName);
}

void printAndCheckMean(const std::string &name, double targetMs, const char *targetName)
{
    printMean(name, targetMs, targetName);
    checkTarget(meanOf(name) < targetMs, name.c_str());
}

} // namespace KivBench

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which picks the platform then; a value from
    // the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without TZ, glibc reads the zone file again at every local-time conversion: a cost of the
    // machine, not of the plug-in (the host runs on Windows).
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    // The host's pictures, the More row's spinner among them.
    KivResources::load();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const KivBench::Program program = KivBench::program();
    QLoggingCategory::setFilterRules(program.logRules);
    if (program.setUp)
        program.setUp();

    std::vector<char *> args(argv, argv + argc);
    char quickTime[] = "--benchmark_min_time=0.001";
    // Goes in ahead of the user's own arguments, so a minimum time given on the command line is
    // parsed later and wins.
    if (KivBench::quick())
        args.insert(args.begin() + 1, quickTime);
    int count = int(args.size());
    // The closing null, as in argv, is not part of count.
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    if (program.registerBenchmarks)
        program.registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks(program.reporter);
    benchmark::Shutdown();
    // Failed checks reach the exit code only through what summarize returns.
    return program.summarize ? program.summarize() : 0;
}
