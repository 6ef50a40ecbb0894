// Assistant messages against the 16.7 ms of one frame at 60 Hz: building a page of 30
// rich-text rows through the item factory (one document laid out for each, with its links and
// the evaluation foot), with their sizes at width 600. Target: within two frames.
#include <KivChat/messageview/ChatMessageItemFactory.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivCommonEngine/StandIn.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringListModel>

#include "BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace KivEngine;

namespace {

// Times how long a page of assistant rows takes to be created and measured. The messages are made
// once and copied anew for each iteration, so the bench's own timer covers only the factory calls
// and the size hints. The benchmark leaves its mean and the outcome of its checks in two globals,
// which the summary reads once the runs are over to print the figures and choose the exit code.
const ClusterID Assistant(950, ClusterType::Assistant);
constexpr quint64 Me = 1000;
constexpr int PageRows = 30;
constexpr int Width = 600;
constexpr double FrameMs = 1000.0 / 60.0;
// Taken in UTC, like the clock in setUp, so message times and the current time agree in any time
// zone.
const uint BaseTime = uint(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());

double g_meanMs = 0;
// Only ever combined with "or", so a failed check stays failed.
bool g_checksFailed = false;

ChatMsgPtr assistantMessage(int i)
{
    const QString rich = QStringLiteral(
        "Hello! Here is what I found about <b>class files</b> and sharing them:<br>"
        "1. <a href='https://help.example.org/files'>Upload a file</a> to the class space.<br>"
        "2. <a href='https://help.example.org/share'>Share it</a> with your students, or ask me "
        "<a href='ask'>another question</a> about homework number %1.")
                             .arg(i);
    QJsonObject content{{"richContent", rich}, {"linkType", 1}, {"linkIdList", QJsonArray{"a", "b", "c"}}};
    // Even indexes carry a button list: 15 of the 30 messages have one, 15 do not.
    if (i % 2 == 0)
        content.insert("btnList", QJsonArray{1, 2});
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(Assistant);
    msg->setMsgID(10001 + quint64(i));
    msg->setLocalID(quint64(i + 1));
    // Ten minutes apart, going back: message 0 is at 9:00, message 29 is 17,400 s earlier, at
    // 4:10.
    msg->setTime(BaseTime - uint(i) * 600);
    msg->setTalkerUID(3);
    msg->setType(ChatMsgType::Assistant);
    msg->setOriginnalType(ChatMsgType::Assistant);
    msg->setContent(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    return msg;
}

void setUp()
{
    StandIn::resetAll();
    KivResources::load();
    CoreEngine::instance()->setMe(Me, QStringLiteral("Me"));
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(BaseTime, Qt::UTC));
}

void BM_BuildAssistantPage(benchmark::State &state)
{
    // The blank strings only provide a valid index per row for sizeHint; the message reaches the
    // row through the factory.
    QStringListModel model;
    QStringList lines;
    for (int i = 0; i < PageRows; ++i)
        lines << QString();
    model.setStringList(lines);
    std::vector<ChatMsgPtr> msgs;
    for (int i = 0; i < PageRows; ++i)
        msgs.push_back(assistantMessage(i));
    // Kept outside the loop so that the last iteration's rows are still there for the type check.
    std::vector<std::unique_ptr<ChatMessageItem>> items;
    std::vector<double> times;
    int height = 0;
    for (auto _ : state) {
        // Destroying the previous rows and copying the messages is set-up work, kept out of both
        // timers.
        state.PauseTiming();
        items.clear();
        std::vector<ChatMsgPtr> copies;
        for (const ChatMsgPtr &msg : msgs)
            copies.push_back(std::make_shared<ChatMsg>(*msg));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        height = 0;
        for (int i = 0; i < PageRows; ++i) {
            items.emplace_back(ChatMessageItemFactory::messageRow(copies[size_t(i)], &model, nullptr));
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, Width, 0);
            height += items.back()->sizeHint(option, model.index(i)).height();
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    for (const auto &item : items)
        g_checksFailed = g_checksFailed || item->type() != ChatMessageItem::ItemType::Assistant;
    // Compares the whole page, not single rows: 30 rows must come to more than 1200 pixels.
    g_checksFailed = g_checksFailed || height <= PageRows * 40;
    double sum = 0;
    for (double t : times)
        sum += t;
    // The divisor is at least 1, so an empty list of times gives 0 and not a division by zero.
    g_meanMs = sum / double(std::max<size_t>(1, times.size()));
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.setUp = setUp;
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_BuildAssistantPage", BM_BuildAssistantPage)
            ->Iterations(KivBench::iterations(100))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        if (g_checksFailed)
            std::printf("CHECK FAILED: every message gets an assistant row of some height\n");
        std::printf("\nTwo frames at 60 Hz: %.1f ms.\n  build a page of 30 rich-text assistant rows: mean %.3f ms "
                    "(%.1f%% of two frames; %s)\n",
                    2 * FrameMs, g_meanMs, 100.0 * g_meanMs / (2 * FrameMs), g_meanMs < 2 * FrameMs ? "under" : "OVER");
        // Only the checks decide the exit code; a mean beyond two frames prints OVER and still
        // returns 0.
        return g_checksFailed ? 1 : 0;
    };
    return program;
}
