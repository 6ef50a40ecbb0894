// The emoji and sticker picker against the 16.7 ms of one frame at 60 Hz: painting its emoji
// page (target: under a quarter of a frame), loading 10 sticker packages of 60 stickers into it
// (as a share of a frame; each page is filled when its tab is first chosen) and filling one
// such page, the cost a tab's first choice pays. Filling all ten pages at once is measured too:
// what building every page with the load would cost.
#include <KivChat/composer/EmojiWidget.h>
#include <KivChat/composer/EmoteWidget.h>
#include <KivChat/composer/EmotionNavigationWidget.h>
#include <KivChat/composer/EmotionWidget.h>
#include <KivCommonEngine/StandIn.h>
#include <KivResources/KivResources.h>
#include <KivWidgets/EmotionManager.h>

#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using KivBench::FrameMs;
// The picker holds one page more than this once loaded, and the sticker pages sit at indexes 1 to
// Packages. The printed names spell out the 10 and do not follow a change here.
constexpr int Packages = 10;

// Must outlive the benchmarks: the packages keep only the paths of the stills in this folder.
std::unique_ptr<QTemporaryDir> g_dir;
using KivBench::check;
using KivBench::record;

// 60, or 12 in a quick run. The set-up and the height check in fillPages both ask here, so they
// agree in either mode; the recorded names say 60 in both.
int stickersEach()
{
    return KivBench::count(60, 12);
}

void setUp()
{
    StandIn::resetAll();
    KivResources::load();
    g_dir = std::make_unique<QTemporaryDir>();
    // Stills as the store keeps them: one file per sticker of a package, 96 px.
    std::vector<QString> stills;
    for (int i = 0; i < stickersEach(); ++i) {
        QImage image(96, 96, QImage::Format_ARGB32);
        // 37 and 360 share no factor, so every still gets a hue of its own: still 10 has 370 % 360
        // = 10.
        image.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
        const QString path = g_dir->filePath(QStringLiteral("still-%1.png").arg(i));
        image.save(path);
        stills.push_back(path);
    }
    auto *store = EmotionManager::instance();
    // The packages share the same still files. Their ids run from 500 to 509 and sticker ids start
    // again at 1 in each, so a sticker is told apart by the pair.
    for (int p = 0; p < Packages; ++p) {
        auto package = std::make_shared<EmotionPackage>();
        package->setId(500 + p);
        package->setCoverPath(stills.front());
        std::vector<PEmotionItem> items;
        for (int i = 0; i < stickersEach(); ++i) {
            auto item = std::make_shared<EmotionItem>();
            item->setPkgId(500 + p);
            item->setId(i + 1);
            item->setThumbnailPath(stills[size_t(i)]);
            item->setNames({{QLocale::English, QStringLiteral("sticker %1").arg(i)}});
            items.push_back(item);
        }
        store->addServerPackage(package, items);
    }
    store->requestEmotionPackages();
    // Lets anything the request has posted be delivered before the store is queried.
    QCoreApplication::processEvents();
    std::vector<PEmotionPackage> loaded;
    store->queryEmotionPackages(loaded);
    check(int(loaded.size()) == Packages, "the store loaded every package");
}

void BM_PaintEmojiPage(benchmark::State &state)
{
    EmoteWidget picker;
    QCoreApplication::processEvents();
    EmojiWidget *grid = picker.emojiWidget();
    grid->resize(430, 337);
    // Takes its size from the grid, so the resize has to come first.
    QImage canvas(grid->size(), QImage::Format_ARGB32_Premultiplied);
    // The painter is made and ended within each call, so its cost is part of the measured time.
    const auto paint = [&]() {
        QPainter painter(&canvas);
        grid->render(&painter);
    };
    paint(); // the pictures are scaled once
    const std::vector<double> times = KivBench::timeEach(state, paint);
    check(grid->rowCount() >= 5, "the emoji page shows its rows");
    record("paint the emoji page", times);
}

void BM_LoadPackages(benchmark::State &state)
{
    EmoteWidget picker;
    QCoreApplication::processEvents();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        picker.loadEmotionPackages();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        // Widgets given to deleteLater are freed only when their DeferredDelete events are
        // handled, which this forces. Otherwise pages dropped by one load could pile up and weigh
        // on the next. The clock has been read by now and the benchmark's own timing is paused.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // The same picker was loaded in every iteration, so this count also shows that a load replaces
    // the earlier pages instead of adding to them.
    check(picker.pages()->count() == Packages + 1, "a page per package");
    check(picker.navigation()->buttonGroup()->buttons().size() == Packages + 1, "a tab per package");
    record("load 10 packages into the picker", times);
}

// Times the filling of sticker pages 1 to pages. The value may not exceed Packages, since the loop
// uses each page it looks up without testing it.
void fillPages(benchmark::State &state, int pages, const std::string &name)
{
    EmoteWidget picker;
    QCoreApplication::processEvents();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        // Loading again, untimed, gives each iteration pages not yet filled; a second fill of the
        // same pages would not measure a first choice.
        picker.loadEmotionPackages();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (int index = 1; index <= pages; ++index)
            qobject_cast<EmotionWidget *>(picker.pages()->widget(index))->ensureFilled();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    auto *first = qobject_cast<EmotionWidget *>(picker.pages()->widget(1));
    // Adding 5 rounds the division up to whole rows of 67 px: 60 stickers give 65 / 6 = 10 rows,
    // 670 px; 12 give 17 / 6 = 2 rows, 134 px.
    check(first && first->contentWidget()->height() == (stickersEach() + 5) / 6 * 67, "a page of rows of six");
    record(name, times);
}

void BM_FillOnePage(benchmark::State &state)
{
    fillPages(state, 1, "fill one page of 60 stickers (a tab chosen)");
}

void BM_FillEveryPage(benchmark::State &state)
{
    fillPages(state, Packages, "fill all 10 pages at once");
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.setUp = setUp;
    program.registerBenchmarks = [] {
        // A fixed iteration count keeps the library from choosing its own.
        benchmark::RegisterBenchmark("BM_PaintEmojiPage", BM_PaintEmojiPage)
            ->Iterations(KivBench::iterations(200))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_LoadPackages", BM_LoadPackages)
            ->Iterations(KivBench::iterations(50))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_FillOnePage", BM_FillOnePage)
            ->Iterations(KivBench::iterations(20))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_FillEveryPage", BM_FillEveryPage)
            ->Iterations(KivBench::iterations(5))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms; a quarter: %.2f ms.\n", FrameMs, FrameMs / 4);
        // Looks the mean up by the name it was recorded under, so these strings must match those
        // in the benchmarks exactly. A mean of 25 ms prints as 1.50 frames.
        const auto line = [](const std::string &name, const char *verdict) {
            std::printf("  %s: mean %.3f ms (%.2f frames%s)\n", name.c_str(), KivBench::meanOf(name), KivBench::meanOf(name) / FrameMs,
                        verdict);
        };
        const double paint = KivBench::meanOf("paint the emoji page");
        // The verdict is only printed: a slow paint does not change the exit code, which depends
        // on the checks alone.
        line("paint the emoji page", paint < FrameMs / 4 ? "; under a quarter frame" : "; OVER a quarter frame");
        line("load 10 packages into the picker", "");
        line("fill one page of 60 stickers (a tab chosen)", "");
        line("fill all 10 pages at once", "");
        g_dir.reset();
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
