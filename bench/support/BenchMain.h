#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <functional>
#include <string>
#include <vector>

// One main for every benchmark program: the offscreen application, the host's pictures, quiet
// logs; then the program's own steps, in the order below.
namespace KivBench {

constexpr double FrameMs = 1000.0 / 60.0; // one frame at 60 Hz

struct Program
{
    QString logRules = QStringLiteral("default.info=false");
    std::function<void()> setUp;                      // fills the stand-ins, before the benchmarks are registered
    std::function<void()> registerBenchmarks;         // empty when BENCHMARK() registered them at load
    benchmark::BenchmarkReporter *reporter = nullptr; // null: the console's
    std::function<int()> summarize;                   // prints the summary; its result is the exit code
};

// Defined once by each benchmark program.
Program program();

// A quick run (KIV_BENCH_QUICK set, as the test run does) shows the program still builds and runs:
// each benchmark runs once, for a moment, and its checks still count.
bool quick();
int iterations(int wanted);
int repetitions(int wanted);
// A count of rows or messages: wanted, or the small one of a quick run, which takes the same
// roads (the sanitized test build is many times slower).
int count(int wanted, int quick);

// What a program's summary reads: checks made while measuring (the first failure is printed, and
// any makes the exit code 1) and the mean of each measured step, by name.
void check(bool ok, const char *what);
// A target of the program's: a check outside a quick run (a quick run measures a moment, in a
// build that may be many times slower).
void checkTarget(bool met, const char *what);
bool checksFailed();
void record(const std::string &name, const std::vector<double> &timesMs);
// The same with the median of the times as the step's figure: for steps of a millisecond or so,
// which a busy machine's interruptions would move.
void recordMedian(const std::string &name, std::vector<double> timesMs);
double meanOf(const std::string &name); // 0 for a name never recorded
// Runs step once for each iteration of the benchmark and gives each run's time in milliseconds.
std::vector<double> timeEach(benchmark::State &state, const std::function<void()> &step);
// The summary's line of a step: its mean, its share of a frame, and whether it is under the target.
void printMean(const std::string &name, double targetMs, const char *targetName);
// The same line, the target checked (checkTarget).
void printAndCheckMean(const std::string &name, double targetMs, const char *targetName);

} // namespace KivBench
