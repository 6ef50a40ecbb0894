// Animated sticker rows against the 16.7 ms of one frame at 60 Hz: a viewport of 10 of them
// painted again and again while their movies advance, as the view repaints them for each new
// frame. Target: under a quarter of a frame.
#include <KivChat/mediaitems/ChatMessageEmotionItem.h>
#include <KivCommonEngine/StandIn.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>
#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionManager.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMovie>
#include <QPainter>
#include <QStringListModel>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

using namespace KivEngine;

namespace {

const ClusterID Class(901, ClusterType::Group);
constexpr quint64 Me = 1000;
constexpr int ViewportRows = 10;
constexpr int Stickers = 4; // the rows show four different stickers
constexpr int Width = 600;
using KivBench::FrameMs;
const std::string StickerViewport("paint a viewport of 10 animated sticker rows");

std::unique_ptr<QTemporaryDir> g_dir;
using KivBench::check;
using KivBench::record;

ChatMsgPtr stickerMessage(int i)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(Class);
    msg->setMsgID(10001 + quint64(i));
    msg->setLocalID(quint64(i + 1));
    msg->setTalkerUID(i % 2 ? Me : 2001);
    msg->setType(ChatMsgType::Emotion);
    msg->setOriginnalType(ChatMsgType::Emotion);
    msg->setContent(QStringLiteral("{\"pkgId\":5,\"id\":%1,\"name_en\":\"Clap\"}").arg(i % Stickers));
    return msg;
}

void setUp()
{
    StandIn::resetAll();
    KivResources::load();
    CoreEngine::instance()->setMe(Me, QStringLiteral("Me"));
    g_dir = std::make_unique<QTemporaryDir>();
    const QList<QColor> frames{QColor(240, 180, 40), QColor(230, 90, 60), QColor(90, 170, 220), QColor(120, 200, 90)};
    for (int id = 0; id < Stickers; ++id) {
        const QString path = g_dir->filePath(QStringLiteral("sticker-%1.gif").arg(id));
        QFile file(path);
        check(file.open(QIODevice::WriteOnly), "sticker written");
        file.write(EmotionManager::makeGif(QSize(240, 240), frames));
        file.close();
        auto item = std::make_shared<EmotionItem>();
        item->setPkgId(5);
        item->setId(id);
        item->setFilePath(path);
        EmotionManager::instance()->addEmotionItem(item, true);
    }
}

QStyleOptionViewItem optionAt(int top, int height)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, top, Width, height);
    return option;
}

void BM_PaintAnimatedStickers(benchmark::State &state)
{
    QStringList lines;
    for (int i = 0; i < ViewportRows; ++i)
        lines << QString();
    QStringListModel model(lines);
    std::vector<std::unique_ptr<ChatMessageEmotionItem>> items;
    std::vector<int> heights;
    for (int i = 0; i < ViewportRows; ++i) {
        items.push_back(std::make_unique<ChatMessageEmotionItem>(stickerMessage(i), &model));
        heights.push_back(items.back()->sizeHint(optionAt(0, 0), model.index(i)).height());
    }
    const int height = std::accumulate(heights.begin(), heights.end(), 0);
    QImage canvas(Width, height, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&]() {
        QPainter painter(&canvas);
        int top = 0;
        for (int i = 0; i < ViewportRows; ++i) {
            const int h = heights[size_t(i)];
            items[size_t(i)]->paint(&painter, optionAt(top, h), model.index(i));
            top += h;
        }
    };
    std::vector<double> times;
    int advanced = 0;
    for (auto _ : state) {
        // The movies move on to their next frames, as their timers would.
        state.PauseTiming();
        for (auto &item : items) {
            auto *movie = const_cast<QMovie *>(item->movie());
            advanced += movie->jumpToNextFrame() ? 1 : 0;
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        paint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    for (const auto &item : items)
        check(item->showsSticker() && item->isAnimating(), "every sticker is shown and animated");
    check(advanced > 0, "the movies advanced");
    record(StickerViewport, times);
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.setUp = setUp;
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_PaintAnimatedStickers", BM_PaintAnimatedStickers)
            ->Iterations(KivBench::iterations(300))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms; a quarter: %.2f ms.\n", FrameMs, FrameMs / 4);
        KivBench::printMean(StickerViewport, FrameMs / 4, "a quarter frame");
        g_dir.reset();
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
