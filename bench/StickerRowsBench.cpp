// Animated sticker rows against the 16.7 ms of one frame at 60 Hz: a viewport of 10 of them (four
// stickers among them) painted again and again while their movies advance, as the view repaints
// them for each new frame, with the decoding of the frames counted; 30 more rows of the same
// stickers lie off screen, as the view told them. Target: under a quarter of a frame.
#include <KivChat/mediaitems/ChatMessageEmotionItem.h>
#include <KivChat/mediaitems/StickerFrames.h>
#include <KivChat/mediaitems/StickerMovie.h>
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
constexpr int OffScreenRows = 30;
constexpr int Stickers = 4; // the rows show four different stickers
constexpr int FramesEach = 4;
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
    static_assert(FramesEach == 4, "a frame per colour");
    for (int id = 0; id < Stickers; ++id) {
        const QString path = g_dir->filePath(QStringLiteral("sticker-%1.gif").arg(id));
        QFile file(path);
        check(file.open(QIODevice::WriteOnly), "sticker written");
        // Four different pictures: the colours in another order for each.
        QList<QColor> own = frames;
        std::rotate(own.begin(), own.begin() + id, own.end());
        file.write(EmotionManager::makeGif(QSize(240, 240), own));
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

// The movie moves on to its next frame, as its timer would.
template<typename Movie>
bool advance(const Movie *movie)
{
    return const_cast<Movie *>(movie)->jumpToNextFrame();
}

void BM_PaintAnimatedStickers(benchmark::State &state)
{
    QStringList lines;
    for (int i = 0; i < ViewportRows + OffScreenRows; ++i)
        lines << QString();
    QStringListModel model(lines);
    std::vector<std::unique_ptr<ChatMessageEmotionItem>> items;
    std::vector<int> heights;
    for (int i = 0; i < ViewportRows; ++i) {
        items.push_back(std::make_unique<ChatMessageEmotionItem>(stickerMessage(i), &model));
        heights.push_back(items.back()->sizeHint(optionAt(0, 0), model.index(i)).height());
    }
    std::vector<std::unique_ptr<ChatMessageEmotionItem>> offScreen;
    for (int i = 0; i < OffScreenRows; ++i) {
        offScreen.push_back(std::make_unique<ChatMessageEmotionItem>(stickerMessage(i), &model));
        offScreen.back()->setMoviePlaying(false);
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
        QElapsedTimer timer;
        timer.start();
        for (auto &item : items)
            advanced += advance(item->movie()) ? 1 : 0;
        paint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    for (const auto &item : items)
        check(item->showsSticker() && item->isAnimating(), "every sticker is shown and animated");
    for (const auto &item : offScreen)
        check(item->showsSticker() && !item->isAnimating(), "no sticker off screen moves");
    check(advanced > 0, "the movies advanced");
    // One size on screen: each sticker's frames decoded once, whichever rows show them (the
    // first from the start, the others as the movies reach them).
    const int reached = std::min(FramesEach, int(times.size()) + 1);
    check(StickerFrames::decodedFrames() == Stickers * reached, "frames decoded once per sticker and size");
    state.counters["decoded"] = StickerFrames::decodedFrames();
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
        KivBench::printAndCheckMean(StickerViewport, FrameMs / 4, "a quarter frame");
        g_dir.reset();
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
