// File cards against the 16.7 ms of one frame at 60 Hz: building a page of 30 file rows (plain
// cards, failed uploads, videos with a cached cover) with their sizes at width 600, and painting
// a viewport of 12 of them, again and for the first time. Targets: the page inside one frame,
// the viewport under a quarter; a target missed fails the program.
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>

#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStringListModel>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace KivEngine;

namespace {

// Measures three costs of a generated page of file rows: building it, repainting its top rows, and
// painting them when they have just been built. setUp fills the engines and caches two covers,
// which the video messages name by ID. build turns messages into rows and notes their heights,
// which viewportCanvas and paintViewport need to size the canvas and place the rows, so it has to
// run before them. The benchmarks hand their times in milliseconds to record under a text, and
// summarize finds the means by that same text, holds them against the frame budget and returns the
// exit code.
const ClusterID Class(901, ClusterType::Group);
// setUp makes this the signed-in user, so messages with this talker are the user's own; 2001 and
// 2002 are other people.
constexpr quint64 Me = 1000;
constexpr int PageRows = 30;
// Must not exceed PageRows, since painting indexes the built rows up to this count. With three
// kinds in turn, 12 rows hold four of each kind and 30 rows hold ten.
constexpr int ViewportRows = 12;
constexpr int Width = 600;
using KivBench::FrameMs;

// Held by pointer so that the directory is created in setUp, not during static initialisation, and
// can be removed at a chosen moment by resetting it.
std::unique_ptr<QTemporaryDir> g_dir;
using KivBench::check;
using KivBench::record;

// Row i: a plain card, a failed upload or a video with its cover, in turn.
ChatMsgPtr fileMessage(int i)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(Class);
    msg->setMsgID(10001 + quint64(i));
    msg->setLocalID(quint64(i + 1));
    msg->setType(ChatMsgType::File);
    msg->setOriginnalType(ChatMsgType::File);
    QJsonObject content{{"fileSize", "1843200"}, {"shareId", QString::number(70000 + i)}};
    QJsonObject extra{{"localPath", QStringLiteral("/files/%1").arg(i)}};
    switch (i % 3) {
    case 0:
        msg->setTalkerUID(2001);
        content.insert("fileName", QStringLiteral("Worksheet %1 with a name long enough for two lines.pdf").arg(i));
        extra.insert("transferState", 0x80 | 0x800);
        break;
    case 1:
        msg->setTalkerUID(Me);
        content.insert("fileName", QStringLiteral("essay-%1.docx").arg(i));
        extra.insert("transferState", 0x1 | 0x4);
        break;
    default:
        msg->setTalkerUID(2002);
        content.insert("fileName", QStringLiteral("experiment-%1.mp4").arg(i));
        content.insert("videoLength", 95);
        content.insert("sourceType", 1);
        extra.insert("transferState", 0x80 | 0x800);
        // Video rows have i = 2, 5, 8, 11 and so on, so i % 2 gives 0, 1, 0, 1: wide and tall
        // covers alternate. The IDs must match those cached in setUp.
        extra.insert("coverImageId", QStringLiteral("bench-cover-%1").arg(i % 2));
        break;
    }
    msg->setContent(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    msg->setExtra(QString::fromUtf8(QJsonDocument(extra).toJson(QJsonDocument::Compact)));
    return msg;
}

void setUp()
{
    StandIn::resetAll();
    KivResources::load();
    CoreEngine::instance()->setMe(Me, QStringLiteral("Me"));
    g_dir = std::make_unique<QTemporaryDir>();
    ChatEngine::instance()->setDataDir(g_dir->filePath(QStringLiteral("chat")));
    // One landscape and one portrait cover, so that the video rows deal with both shapes.
    QImage wide(640, 360, QImage::Format_RGB32);
    wide.fill(QColor(60, 120, 180));
    QImage tall(360, 640, QImage::Format_RGB32);
    tall.fill(QColor(180, 120, 60));
    check(ChatEngine::instance()->cacheImage(QStringLiteral("bench-cover-0"), wide), "wide cover cached");
    check(ChatEngine::instance()->cacheImage(QStringLiteral("bench-cover-1"), tall), "tall cover cached");
}

// The items are given a pointer to the model. Members are destroyed in reverse order of
// declaration, so the items go before the model; keep the model declared first.
struct Rows
{
    Rows()
    {
        QStringList lines;
        // The strings stay empty because the model only supplies valid indexes; a row gets its
        // message through its constructor.
        for (int i = 0; i < PageRows; ++i)
            lines << QString();
        model.setStringList(lines);
    }
    QStringListModel model;
    std::vector<std::unique_ptr<ChatMessageFileItem>> items;
    std::vector<int> heights;
};

// Only the rectangle is set; the rest of the option keeps Qt's defaults. Building passes height 0,
// as the height is what it asks for, and painting passes the height it got.
QStyleOptionViewItem optionAt(int top, int height)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, top, Width, height);
    return option;
}

// Needs at least PageRows messages. It can be called again on the same Rows: the old items and
// heights are dropped first, so index i means the same row in both vectors.
void build(Rows &rows, const std::vector<ChatMsgPtr> &msgs)
{
    rows.items.clear();
    rows.heights.clear();
    for (int i = 0; i < PageRows; ++i) {
        rows.items.push_back(std::make_unique<ChatMessageFileItem>(msgs[size_t(i)], &rows.model));
        rows.heights.push_back(rows.items.back()->sizeHint(optionAt(0, 0), rows.model.index(i)).height());
    }
}

std::vector<ChatMsgPtr> pageMessages()
{
    std::vector<ChatMsgPtr> msgs;
    for (int i = 0; i < PageRows; ++i)
        msgs.push_back(fileMessage(i));
    return msgs;
}

// Each row reads a message of its own, as the model hands them out.
std::vector<ChatMsgPtr> copiesOf(const std::vector<ChatMsgPtr> &msgs)
{
    std::vector<ChatMsgPtr> copies;
    for (const ChatMsgPtr &msg : msgs)
        copies.push_back(std::make_shared<ChatMsg>(*msg));
    return copies;
}

// A canvas as tall as the viewport's rows.
QImage viewportCanvas(const Rows &rows)
{
    int height = 0;
    for (int i = 0; i < ViewportRows; ++i)
        height += rows.heights[size_t(i)];
    return QImage(Width, height, QImage::Format_ARGB32_Premultiplied);
}

// Stacks the rows without gaps: heights of 60, 80 and 60 would put their tops at 0, 60 and 140.
// The canvas must come from viewportCanvas for the same rows, so that the last row ends at its
// bottom edge.
void paintViewport(Rows &rows, QImage &canvas)
{
    QPainter painter(&canvas);
    int top = 0;
    for (int i = 0; i < ViewportRows; ++i) {
        const int h = rows.heights[size_t(i)];
        rows.items[size_t(i)]->paint(&painter, optionAt(top, h), rows.model.index(i));
        top += h;
    }
}

void BM_BuildFilePage(benchmark::State &state)
{
    const std::vector<ChatMsgPtr> msgs = pageMessages();
    Rows rows;
    std::vector<double> times;
    for (auto _ : state) {
        // Copying the messages stays outside both clocks. From the second round on, the measured
        // time also includes destroying the previous page, because build clears it first.
        state.PauseTiming();
        const std::vector<ChatMsgPtr> copies = copiesOf(msgs);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        build(rows, copies);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Starts at 2 and steps by 3 to reach just the video rows, 2 to 29. These checks read the page
    // left by the last round, so the loop must have run at least once.
    for (size_t i = 2; i < rows.items.size(); i += 3)
        check(!rows.items[i]->cover().isNull(), "every video row shows its cover");
    check(rows.items[1]->buttonTypes().size() == 1, "a failed upload offers its button");
    record("build a page of 30 file rows", times);
}

void BM_PaintFileViewport(benchmark::State &state)
{
    Rows rows;
    build(rows, pageMessages());
    // The canvas is made once and reused, so allocating it is not part of the measured repaint.
    QImage canvas = viewportCanvas(rows);
    paintViewport(rows, canvas); // pictures that are kept are made once
    const std::vector<double> times = KivBench::timeEach(state, [&]() { paintViewport(rows, canvas); });
    check(canvas.pixelColor(Width / 2, canvas.height() / 2).isValid(), "the viewport was painted");
    record("paint a viewport of 12 file rows (600 wide)", times);
}

// The same viewport painted for the first time: rows just built from messages of their own, as
// rows scrolled into view are (the pictures rows share, icons among them, kept from before).
void BM_FirstPaintFileViewport(benchmark::State &state)
{
    const std::vector<ChatMsgPtr> msgs = pageMessages();
    Rows rows;
    std::vector<double> times;
    QImage canvas;
    for (auto _ : state) {
        state.PauseTiming();
        // The page is rebuilt in each round, since a row that has been painted no longer counts as
        // a first paint. The canvas follows the build because its height is the sum of the new
        // heights.
        build(rows, copiesOf(msgs));
        canvas = viewportCanvas(rows);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        paintViewport(rows, canvas);
        // Nanoseconds to milliseconds: 4,200,000 becomes 4.2, the unit FrameMs uses.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    check(canvas.pixelColor(Width / 2, canvas.height() / 2).isValid(), "the first viewport was painted");
    record("paint a viewport of 12 file rows for the first time", times);
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    // Silences info and warning messages of Qt's default logging category, so that writing them
    // does not add to the times; critical ones still appear.
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.setUp = setUp;
    program.registerBenchmarks = [] {
        // With a fixed iteration count the library makes no trial runs to find one, so the
        // function runs once and records one set of times.
        benchmark::RegisterBenchmark("BM_BuildFilePage", BM_BuildFilePage)
            ->Iterations(KivBench::iterations(200))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PaintFileViewport", BM_PaintFileViewport)
            ->Iterations(KivBench::iterations(200))
            ->Unit(benchmark::kMillisecond);
        // Fewer rounds than the others: each one also builds 30 rows outside the measured time.
        benchmark::RegisterBenchmark("BM_FirstPaintFileViewport", BM_FirstPaintFileViewport)
            ->Iterations(KivBench::iterations(50))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms; a quarter: %.2f ms.\n", FrameMs, FrameMs / 4);
        KivBench::printMean("build a page of 30 file rows", FrameMs, "one frame");
        KivBench::printMean("paint a viewport of 12 file rows (600 wide)", FrameMs / 4, "a quarter frame");
        KivBench::printMean("paint a viewport of 12 file rows for the first time", FrameMs / 4, "a quarter frame");
        // The sanitized quick run, beside other builds, says nothing of speed.
        const bool timed = !KivBench::quick();
        // On a quick run the left side is already true, so the speed targets pass whatever the
        // mean is, while the checks on covers, buttons and canvases still count.
        check(!timed || KivBench::meanOf("build a page of 30 file rows") < FrameMs,
              "the page of file rows within a frame");
        check(!timed || KivBench::meanOf("paint a viewport of 12 file rows (600 wide)") < FrameMs / 4,
              "the viewport of file rows under a quarter frame");
        check(!timed || KivBench::meanOf("paint a viewport of 12 file rows for the first time") < FrameMs / 4,
              "the viewport of file rows painted for the first time under a quarter frame");
        // Deletes the temporary directory with the cached covers, once all benchmarks are done
        // with it.
        g_dir.reset();
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
