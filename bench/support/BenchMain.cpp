#include "BenchMain.h"

#include <KivResources/KivResources.h>

#include <QApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace KivBench {

bool quick()
{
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

} // namespace KivBench

int main(int argc, char **argv)
{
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
    if (KivBench::quick())
        args.insert(args.begin() + 1, quickTime);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    if (program.registerBenchmarks)
        program.registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks(program.reporter);
    benchmark::Shutdown();
    return program.summarize ? program.summarize() : 0;
}
