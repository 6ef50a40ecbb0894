// Start-up: the demo host runs offscreen over its sample school until the messages page's first
// paint; the host prints the milliseconds since its main began (--first-paint). Each iteration
// is a fresh process, so what one start leaves in memory does not help the next.
#include "BenchMain.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double TargetMs = 80.0;

std::vector<double> g_firstPaintMs;

// One start of the demo host; the milliseconds from its main to the first paint, or -1.
double startOnce()
{
    QProcess demo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A sanitized build's leak report at exit is the host's business, not the start-up's.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    demo.setProcessEnvironment(environment);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.start(QStringLiteral(KIV_DEMO_PROGRAM), {QStringLiteral("--first-paint")});
    if (!demo.waitForFinished(120000)) {
        demo.kill();
        demo.waitForFinished();
        return -1;
    }
    static const QRegularExpression line(QStringLiteral("first paint ([0-9.]+)"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(demo.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

void BM_FirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        const double ms = startOnce();
        KivBench::check(ms > 0, "the demo host reports its first paint");
        state.SetIterationTime(std::max(ms, 0.0) / 1000.0);
        g_firstPaintMs.push_back(ms);
    }
}

BENCHMARK(BM_FirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(KivBench::iterations(10))
    ->Repetitions(KivBench::repetitions(3));

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.summarize = [] {
        if (!g_firstPaintMs.empty()) {
            std::vector<double> sorted = g_firstPaintMs;
            std::sort(sorted.begin(), sorted.end());
            std::printf("demo first paint after main: min %.1f / median %.1f / max %.1f ms over %zu starts "
                        "(target %.0f ms)\n",
                        sorted.front(), sorted[sorted.size() / 2], sorted.back(), sorted.size(), TargetMs);
        }
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
