// Picture rows against the 16.7 ms of one frame at 60 Hz: building a page of 30 picture rows
// whose thumbnails are 640 x 480 JPEG files, each a file of its own (received, saved to the
// cloud disk, an upload under its pie), with their sizes at width 600, and painting a viewport
// of 8 of them. Targets: the page within three frames, the viewport under a quarter of one.
#include <KivChat/mediaitems/ChatMessageImageItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include "BenchMain.h"
#include "RowBench.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace KivEngine;

namespace {

const ClusterID Class(901, ClusterType::Group);
constexpr quint64 Me = 1000;
constexpr int PageRows = 30;
constexpr int ViewportRows = 8;
constexpr int Width = 600;
using KivBench::FrameMs;
const std::string PageName("build a page of 30 picture rows (640 x 480 JPEG thumbnails)");
const std::string ViewportName("paint a viewport of 8 picture rows (600 wide)");

std::unique_ptr<QTemporaryDir> g_dir;
using KivBench::check;
using KivBench::record;

QString fileIdOf(int i)
{
    return QStringLiteral("bench-photo-%1").arg(i);
}

// A photograph's worth of detail: a sky, a field and a few shapes, different for every row.
QImage photo(int i)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor::fromHsv((i * 37) % 360, 90, 240));
    sky.setColorAt(1, QColor::fromHsv((i * 37 + 40) % 360, 60, 200));
    painter.fillRect(0, 0, 640, 300, sky);
    painter.fillRect(0, 300, 640, 180, QColor::fromHsv((i * 53) % 360, 120, 120));
    painter.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 12; ++k) {
        painter.setBrush(QColor::fromHsv((i * 29 + k * 31) % 360, 160, 180));
        painter.drawEllipse(QPoint((k * 97 + i * 13) % 640, 200 + (k * 61) % 260), 20 + k * 3, 14 + k * 2);
    }
    return image;
}

// Row i: a received picture, the user's own saved to the cloud disk, or the user's own upload.
ChatMsgPtr imageMessage(int i)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(Class);
    msg->setMsgID(10001 + quint64(i));
    msg->setLocalID(quint64(i + 1));
    msg->setType(ChatMsgType::Image);
    msg->setOriginnalType(ChatMsgType::Image);
    const QJsonObject content{{"fileId", fileIdOf(i)}, {"shareId", QString::number(90000 + i)}};
    QJsonObject extra;
    switch (i % 3) {
    case 0:
        msg->setTalkerUID(2001);
        break;
    case 1:
        msg->setTalkerUID(Me);
        extra.insert("isSavedToCloud", true);
        extra.insert("transferState", 0x1 | 0x10);
        break;
    default:
        msg->setTalkerUID(Me);
        msg->setSentStatus(ChatMsg::Sending);
        extra.insert("transferState", 0x1 | 0x2);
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
    for (int i = 0; i < PageRows; ++i) {
        const QString path = ChatEngine::instance()->thumbnailPath(fileIdOf(i));
        QDir().mkpath(QFileInfo(path).absolutePath());
        check(photo(i).save(path, "JPEG", 85), "thumbnail written");
    }
}

using Page = KivBench::RowPage<ChatMessageImageItem>;

std::vector<ChatMsgPtr> pageMessages()
{
    std::vector<ChatMsgPtr> msgs;
    for (int i = 0; i < PageRows; ++i)
        msgs.push_back(imageMessage(i));
    return msgs;
}

void BM_BuildPicturePage(benchmark::State &state)
{
    const std::vector<ChatMsgPtr> msgs = pageMessages();
    Page page(PageRows, Width);
    std::vector<double> times;
    for (auto _ : state) {
        // Each row reads a message of its own, as the model hands them out.
        state.PauseTiming();
        std::vector<ChatMsgPtr> copies;
        for (const ChatMsgPtr &msg : msgs)
            copies.push_back(std::make_shared<ChatMsg>(*msg));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        page.build(copies);
        times.push_back(KivBench::elapsedMs(timer));
    }
    for (const auto &item : page.items())
        check(!item->isPlaceholder() && item->picture().size() == QSize(213, 160), "every thumbnail fitted");
    record(PageName, times);
}

void BM_PaintPictureViewport(benchmark::State &state)
{
    Page page(PageRows, Width);
    page.build(pageMessages());
    QImage canvas(Width, page.height(ViewportRows), QImage::Format_ARGB32_Premultiplied);
    page.paint(canvas, ViewportRows); // pictures that are kept are made once
    const std::vector<double> times = KivBench::timeEach(state, [&]() { page.paint(canvas, ViewportRows); });
    check(canvas.pixelColor(Width / 2, canvas.height() / 2).isValid(), "the viewport was painted");
    record(ViewportName, times);
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.setUp = setUp;
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_BuildPicturePage", BM_BuildPicturePage)
            ->Iterations(KivBench::iterations(100))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PaintPictureViewport", BM_PaintPictureViewport)
            ->Iterations(KivBench::iterations(200))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms; a quarter: %.2f ms.\n", FrameMs, FrameMs / 4);
        KivBench::printMean(PageName, 3 * FrameMs, "three frames");
        KivBench::printMean(ViewportName, FrameMs / 4, "a quarter frame");
        g_dir.reset();
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
