// Save as of a large picture the chat keeps (256 MiB on disk) against one frame at 60 Hz: while
// the copy runs the GUI thread must never stall for a frame (the copy runs on the thread pool
// in chunks and reports its progress through queued events; the GUI thread touches no file),
// the click must open the window-modal dialog within a frame beside what Qt's own dialog
// costs, and the copy, put in place through a temporary file, must stay within 1.5 times a
// plain QFile::copy of the same file. The dialog's closing, when Qt and the page write their
// settings, is reported beside.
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
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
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
constexpr int UserMs = 300; // the user's time in a dialog

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<NewChatWidget> g_page;
qint64 g_bytes = 0;
double g_plainMs = 0;
double g_saveMs = 0;
double g_stallMs = 0;
double g_actionMs = 0; // from the click until the dialog is up
double g_dialogMs = 0; // Qt's own dialog, made alone
double g_closingMs = 0; // the longest gap from the choice until the copy starts
double g_dialogClosingMs = 0; // the same of Qt's own dialog closed alone
double g_idleMs = 0;   // the longest gap of an idle loop as long: what the machine's load alone gives
bool g_checksFailed = false;

// The file's own check: KivBench::check would not fail this program's summary.
void verify(bool ok, const char *what)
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
    verify(out.open(QIODevice::WriteOnly), "the cached picture can be written");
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
        verify(QFile::copy(source, target), "the plain copy is made");
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    g_plainMs = *std::min_element(times.begin(), times.end());
    QFile::remove(target);
}

// Runs the event loop for ms, as while the user looks at a dialog.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Qt's own save dialog, made as the page makes it: what opening one costs whoever asks.
void BM_PlainDialog(benchmark::State &state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *dialog = new QFileDialog(g_page.get(), QStringLiteral("ID_SaveImageAs"),
                                       g_dir->filePath(QStringLiteral("scan.png")), QStringLiteral("Images (*.png)"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        runFor(UserMs);
        // Closed as a chosen dialog closes: Qt writes its own settings as it goes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        bool gone = false;
        QObject::connect(dialog, &QObject::destroyed, [&gone]() { gone = true; });
        timer.start();
        double last = 0;
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
            const double now = double(timer.nsecsElapsed()) / 1e6;
            g_dialogClosingMs = std::max(g_dialogClosingMs, now - last);
            last = now;
            if (gone) {
                tick.stop();
                loop.quit();
            }
        });
        tick.start();
        loop.exec();
        runFor(300);
    }
    g_dialogMs = *std::min_element(times.begin(), times.end());
}

void BM_SaveAs(benchmark::State &state)
{
    const QModelIndex row = imageRow();
    verify(row.isValid(), "the picture's row is shown");
    const QString target = g_dir->filePath(QStringLiteral("saved/scan.png"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    MessageSaveAs *saver = g_page->saveAs();
    QElapsedTimer timer;
    const auto now = [&timer]() { return double(timer.nsecsElapsed()) / 1e6; };
    double started = -1;
    double finished = -1;
    bool savedWell = true;
    qint64 lastCopied = 0;
    int reports = 0;
    QObject::connect(saver, &MessageSaveAs::copyStarted, saver, [&](const QString &) { started = now(); });
    QObject::connect(saver, &MessageSaveAs::copyFinished, saver, [&](const QString &, bool ok) {
        finished = now();
        savedWell = savedWell && ok;
    });
    QObject::connect(saver, &MessageSaveAs::copyProgress, saver, [&](const QString &, qint64 copied, qint64) {
        lastCopied = copied;
        ++reports;
    });
    double asked = 0;
    // The user takes a moment to choose; the dialog is window-modal, the GUI runs meanwhile.
    KivModal::setFileAnswer([&](const KivModal::FileRequest &) {
        asked = now();
        runFor(UserMs);
        return QStringList{target};
    });
    std::vector<double> times;
    double stall = 0;
    double closing = 0;
    double action = 0;
    for (auto _ : state) {
        QFile::remove(target);
        started = finished = -1;
        timer.start();
        saver->saveAs(row, ImageID);
        action = std::max(action, asked);
        // From the choice on, frames go on: the longest gap between two ticks while the copy
        // runs is the stall; before it, the dialog closes (Qt writes its own settings) and the
        // remembered folder is written.
        double last = now();
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
            const double at = now();
            if (started < 0 || started > last)
                closing = std::max(closing, at - last);
            else
                stall = std::max(stall, at - last);
            last = at;
            if (finished >= 0) {
                tick.stop();
                loop.quit();
            }
        });
        tick.start();
        loop.exec();
        times.push_back(finished - started);
        // What the save leaves for later is done before the next one.
        runFor(300);
    }
    KivModal::setFileAnswer({});
    verify(savedWell && QFileInfo(target).size() == g_bytes, "the saved copy is whole");
    verify(reports > 0 && lastCopied == g_bytes, "the copy's progress reaches the GUI thread");
    g_saveMs = *std::min_element(times.begin(), times.end());
    g_stallMs = stall;
    g_closingMs = closing;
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
        benchmark::RegisterBenchmark("BM_PlainDialog", BM_PlainDialog)
            ->Iterations(KivBench::iterations(3))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SaveAs", BM_SaveAs)
            ->Iterations(KivBench::iterations(3))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        const double ratio = g_plainMs > 0 ? g_saveMs / g_plainMs : 0;
        std::printf("\nSave as of %lld MiB: the copy %.1f ms; a plain copy %.1f ms (%.2fx, target 1.5x); the GUI "
                    "thread: the click until the dialog is up %.2f ms (Qt's dialog alone %.2f ms), its longest gap "
                    "from the choice until the copy starts %.2f ms (the dialog closes and the settings are written; Qt's "
                    "dialog closing alone %.2f ms), "
                    "while the copy runs %.2f ms, idle %.2f ms (one frame: %.1f ms)\n",
                    g_bytes / (1024 * 1024), g_saveMs, g_plainMs, ratio, g_actionMs, g_dialogMs, g_closingMs,
                    g_dialogClosingMs, g_stallMs, g_idleMs, FrameMs);
        // The sanitized quick run, beside other builds, says nothing of frames or of speed; it
        // still shows the copy leaves the GUI thread.
        if (KivBench::quick()) {
            verify(g_stallMs < 10 * FrameMs, "the GUI thread goes on while the copy runs");
        } else {
            verify(g_actionMs < g_dialogMs + FrameMs, "the action holds the GUI thread less than a frame beside Qt's dialog");
            // A gap the idle loop has too is the machine's, not the copy's.
            verify(g_stallMs < std::max(FrameMs, 1.5 * g_idleMs), "no stall of the GUI thread over one frame");
            verify(ratio <= 1.5, "the copy within 1.5 times a plain copy");
        }
        g_page.reset();
        g_dir.reset();
        return g_checksFailed ? 1 : 0;
    };
    return program;
}
