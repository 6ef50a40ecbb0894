// Save as of a large picture the chat keeps (256 MiB on disk) against one frame at 60 Hz: the
// GUI thread must never stall for a frame while the copy runs (it runs on the thread pool),
// and the copy, put in place through a temporary file, must stay within 1.5 times a plain
// QFile::copy of the same file.
#include <KivChat/chatpage/MessageSaveAs.h>
#include <KivChat/chatpage/NewChatWidget.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>
#include <KivWidgets/KivModal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include "BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace KivEngine;

namespace {

const ClusterID Class(904, ClusterType::Group);
constexpr quint64 Me = 1000;
constexpr quint64 Student = 2001;
constexpr quint64 ImageID = 10001;
constexpr double FrameMs = 1000.0 / 60.0;
const QString PictureId = QStringLiteral("bench-large-picture");

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<NewChatWidget> g_page;
qint64 g_bytes = 0;
double g_plainMs = 0;
double g_saveMs = 0;
double g_stallMs = 0;
double g_actionMs = 0; // the action's own time on the GUI thread, before the copy runs
double g_idleMs = 0;   // the longest gap of an idle loop as long: what the machine's load alone gives
bool g_checksFailed = false;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        g_checksFailed = true;
    }
}

void setUp()
{
    StandIn::resetAll();
    KivResources::load();
    g_dir = std::make_unique<QTemporaryDir>();
    auto *chat = ChatEngine::instance();
    chat->setDataDir(g_dir->filePath(QStringLiteral("engine")));
    CoreEngine::instance()->setMe(Me, QStringLiteral("Me"));
    ClusterInfo info;
    info.id = Class;
    info.name = QStringLiteral("Class 7C");
    info.ownerUID = Me;
    info.userConfig = std::make_shared<ClusterUserConfig>();
    for (quint64 uid : {Me, Student})
        info.members[uid] = std::make_shared<ClusterMemberInfo>(uid);
    ContactsEngine::instance()->addCluster(info);
    chat->addSession(Session(Class));

    ChatMsg image;
    image.setClusterID(Class);
    image.setMsgID(ImageID);
    image.setTalkerUID(Student);
    image.setType(ChatMsgType::Image);
    image.setOriginnalType(ChatMsgType::Image);
    image.setContent(
        QString::fromUtf8(QJsonDocument(QJsonObject{{"fileId", PictureId}}).toJson(QJsonDocument::Compact)));
    image.setExtra(QStringLiteral("{\"fileName\":\"scan.png\"}"));
    chat->addMessage(image);

    // 256 MiB (16 MiB in a quick run), written in 4 MiB blocks of varied bytes.
    g_bytes = qint64(KivBench::count(256, 16)) * 1024 * 1024;
    const QString cached = chat->imagePath(PictureId);
    QDir().mkpath(QFileInfo(cached).absolutePath());
    QFile out(cached);
    check(out.open(QIODevice::WriteOnly), "the cached picture can be written");
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131) ^ (i >> 7));
    for (qint64 written = 0; written < g_bytes; written += block.size())
        out.write(block);
    out.close();

    g_page = std::make_unique<NewChatWidget>();
    g_page->resize(600, 700);
    g_page->show();
    g_page->chatWith(Class, false, false);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QModelIndex imageRow()
{
    const QAbstractItemModel *model = g_page->findChild<ChatMsgView *>()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto *item = model->index(row, 0).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        if (item && item->constChatMessage() && item->constChatMessage()->msgID() == ImageID)
            return model->index(row, 0);
    }
    return QModelIndex();
}

void BM_PlainCopy(benchmark::State &state)
{
    const QString source = ChatEngine::instance()->imagePath(PictureId);
    const QString target = g_dir->filePath(QStringLiteral("plain.png"));
    std::vector<double> times;
    for (auto _ : state) {
        QFile::remove(target);
        QElapsedTimer timer;
        timer.start();
        check(QFile::copy(source, target), "the plain copy is made");
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    g_plainMs = *std::min_element(times.begin(), times.end());
    QFile::remove(target);
}

void BM_SaveAs(benchmark::State &state)
{
    const QModelIndex row = imageRow();
    check(row.isValid(), "the picture's row is shown");
    const QString target = g_dir->filePath(QStringLiteral("saved/scan.png"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    KivModal::setFileAnswer([&](const KivModal::FileRequest &) { return QStringList{target}; });
    std::vector<double> times;
    double stall = 0;
    double action = 0;
    for (auto _ : state) {
        QFile::remove(target);
        QElapsedTimer timer;
        timer.start();
        g_page->saveAs()->saveAs(row, ImageID);
        // Frames go on while the copy runs: the longest gap between two ticks is the stall.
        double last = double(timer.nsecsElapsed()) / 1e6;
        action = std::max(action, last);
        stall = std::max(stall, last);
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
            const double now = double(timer.nsecsElapsed()) / 1e6;
            stall = std::max(stall, now - last);
            last = now;
            // Asked of the pool, not of the disk: a look at the folder would wait for the rename.
            if (QThreadPool::globalInstance()->activeThreadCount() == 0)
                loop.quit();
        });
        tick.start();
        loop.exec();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // What the save leaves for later (the settings' write) is done before the next one.
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
    }
    KivModal::setFileAnswer({});
    check(QFileInfo(target).size() == g_bytes, "the saved copy is whole");
    g_saveMs = *std::min_element(times.begin(), times.end());
    g_stallMs = stall;
    g_actionMs = action;
    state.counters["stall_ms"] = stall;

    // The same ticks with nothing to do, for as long as a save took.
    QElapsedTimer idle;
    idle.start();
    double last = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
        const double now = double(idle.nsecsElapsed()) / 1e6;
        g_idleMs = std::max(g_idleMs, now - last);
        last = now;
        if (now > g_saveMs)
            loop.quit();
    });
    tick.start();
    loop.exec();
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.setUp = setUp;
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_PlainCopy", BM_PlainCopy)
            ->Iterations(KivBench::iterations(3))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SaveAs", BM_SaveAs)
            ->Iterations(KivBench::iterations(3))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        const double ratio = g_plainMs > 0 ? g_saveMs / g_plainMs : 0;
        std::printf("\nSave as of %lld MiB: %.1f ms; a plain copy %.1f ms (%.2fx, target 1.5x); the GUI thread: the "
                    "action %.2f ms, its longest gap while the copy runs %.2f ms, idle %.2f ms (one frame: %.1f ms)\n",
                    g_bytes / (1024 * 1024), g_saveMs, g_plainMs, ratio, g_actionMs, g_stallMs, g_idleMs, FrameMs);
        // The sanitized quick run, beside other builds, says nothing of frames or of speed; it
        // still shows the copy leaves the GUI thread.
        if (KivBench::quick()) {
            check(g_stallMs < 10 * FrameMs, "the GUI thread goes on while the copy runs");
        } else {
            check(g_actionMs < FrameMs, "the action holds the GUI thread less than a frame");
            // A gap the idle loop has too is the machine's, not the copy's.
            check(g_stallMs < std::max(FrameMs, 1.5 * g_idleMs), "no stall of the GUI thread over one frame");
            check(ratio <= 1.5, "the copy within 1.5 times a plain copy");
        }
        g_page.reset();
        g_dir.reset();
        return g_checksFailed ? 1 : 0;
    };
    return program;
}
