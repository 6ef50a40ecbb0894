#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <functional>

// One main for every benchmark program: the offscreen application, the host's pictures, quiet
// logs; then the program's own steps, in the order below.
namespace KivBench {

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

} // namespace KivBench
