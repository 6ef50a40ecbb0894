// The message menu against the 16.7 ms of one frame at 60 Hz: from the right click to the menu
// on screen, for a text row of 2,000 characters (its emoji walk included, target a quarter
// frame) and for an image row whose cached picture is a 4000 by 3000 photo without a QR code
// (the code search included, target 100 ms). The menu is answered at once through the modal
// seam, so the time is the page's alone; the photo is one the menu has not read before each
// time. A target missed fails the program.
#include <KivChat/chatpage/NewChatWidget.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>
#include <KivWidgets/KivModal.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QRandomGenerator>

#include "BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace KivEngine;

namespace {

const ClusterID Class(903, ClusterType::Group);
constexpr quint64 Me = 1000;
constexpr quint64 Student = 2001;
constexpr quint64 TextID = 10001;
constexpr quint64 ImageID = 10002;
constexpr double FrameMs = 1000.0 / 60.0;
const QString PhotoId = QStringLiteral("bench-photo");
const uint BaseTime = uint(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());

const char *const TextRow = "text row of 2,000 characters";
const char *const ImageRow = "image row, 4000x3000 photo";

// A photo-like picture: smooth light and colour with grain, as a camera gives; no code in it.
void writePhoto(const QString &path, int width, int height)
{
    QImage photo(width, height, QImage::Format_RGB32);
    QRandomGenerator grain(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(grain.bounded(24));
            line[x] = qRgb(std::min(255, 90 + x * 120 / width + noise), std::min(255, 110 + y * 100 / height + noise),
                           std::min(255, 140 + noise));
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    photo.save(path, "JPG", 90);
}

void fillStore()
{
    StandIn::resetAll();
    KivResources::load();
    CoreEngine::instance()->setMe(Me, QStringLiteral("Me"));
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(BaseTime + 600, Qt::UTC));
    ClusterInfo info;
    info.id = Class;
    info.name = QStringLiteral("Class 7B");
    info.ownerUID = Me;
    info.userConfig = std::make_shared<ClusterUserConfig>();
    for (quint64 uid : {Me, Student}) {
        auto member = std::make_shared<ClusterMemberInfo>(uid);
        member->lessonIdentity = uid == Me ? ClusterMemberInfo::Teacher : ClusterMemberInfo::Student;
        info.members[uid] = member;
    }
    ContactsEngine::instance()->addCluster(info);
    auto *chat = ChatEngine::instance();
    chat->addSession(Session(Class));

    ChatMsg text;
    text.setClusterID(Class);
    text.setMsgID(TextID);
    text.setTalkerUID(Student);
    text.setTime(BaseTime);
    text.setType(ChatMsgType::Text);
    text.setOriginnalType(ChatMsgType::Text);
    text.setContent(QStringLiteral("Notes for Thursday's lab [smile], bring goggles and the worksheet. ")
                        .repeated(30)
                        .left(2000));
    chat->addMessage(text);

    ChatMsg image = text;
    image.setMsgID(ImageID);
    image.setType(ChatMsgType::Image);
    image.setOriginnalType(ChatMsgType::Image);
    image.setContent(QString::fromUtf8(QJsonDocument(QJsonObject{{"fileId", PhotoId}}).toJson(QJsonDocument::Compact)));
    chat->addMessage(image);
    // A quick run takes the same road with a smaller photo: the sanitized build is slow to write one.
    writePhoto(chat->imagePath(PhotoId), KivBench::count(4000, 400), KivBench::count(3000, 300));
}

QModelIndex rowOf(const QAbstractItemModel *model, quint64 msgID)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto *item = model->index(row, 0).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        if (item && item->constChatMessage() && item->constChatMessage()->msgID() == msgID)
            return model->index(row, 0);
    }
    return QModelIndex();
}

std::map<std::string, double> g_meanMs;
std::map<std::string, double> g_maxMs;
std::map<std::string, int> g_entries;
constexpr double PhotoMenuMs = 100;

void BM_OpenMenu(benchmark::State &state)
{
    const bool image = state.range(0) != 0;
    fillStore();
    NewChatWidget page;
    page.resize(800, 1000);
    page.show();
    page.chatWith(Class, false, true);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    auto *view = page.findChild<ChatMsgView *>();
    QAbstractItemModel *model = view->model();
    const QModelIndex row = rowOf(model, image ? ImageID : TextID);
    if (!image) {
        // The user's right click selects the whole text first.
        auto *item = qobject_cast<ChatMessageTextItem *>(row.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>());
        view->scrollTo(row);
        QCoreApplication::processEvents();
        const QPoint at = item->getItemSize(view->visualRect(row), row).center();
        KivModal::setMenuAnswer([](QMenu *, const QPoint &) { return nullptr; });
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, Qt::RightButton,
                              type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &event);
        }
    }
    int entries = 0;
    KivModal::setMenuAnswer([&entries](QMenu *menu, const QPoint &) {
        entries = menu->actions().size();
        return nullptr;
    });
    std::vector<double> times;
    QFile photo(ChatEngine::instance()->imagePath(PhotoId));
    photo.open(QIODevice::ReadOnly);
    const QByteArray photoBytes = photo.readAll();
    photo.close();
    quint32 taken = 0;
    for (auto _ : state) {
        if (image) {
            // A picture the menu has not read yet: it keeps what it read of the same bytes. The
            // photo gets other bytes after its end, which no reader looks at.
            state.PauseTiming();
            ++taken;
            photo.open(QIODevice::WriteOnly | QIODevice::Truncate);
            photo.write(photoBytes);
            photo.write(reinterpret_cast<const char *>(&taken), sizeof(taken));
            photo.close();
            state.ResumeTiming();
        }
        QElapsedTimer timer;
        timer.start();
        model->setData(row, QPoint(40, 20), ChatItemModelRole::ShowMenuRole);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    KivModal::reset();
    state.counters["entries"] = entries;
    const std::string name = image ? ImageRow : TextRow;
    g_entries[name] = entries;
    double sum = 0;
    for (double t : times)
        sum += t;
    g_meanMs[name] = sum / std::max<size_t>(1, times.size());
    g_maxMs[name] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_OpenMenu", BM_OpenMenu)
            ->Arg(0)
            ->Iterations(KivBench::iterations(200))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_OpenMenu", BM_OpenMenu)
            ->Arg(1)
            ->Iterations(KivBench::iterations(20))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms.\n", FrameMs);
        const auto line = [](const std::string &name, double target, const char *targetName) {
            std::printf("  menu of the %s: mean %.3f ms, slowest %.3f ms (%.2f frames; mean %s %s)\n", name.c_str(),
                        g_meanMs[name], g_maxMs[name], g_meanMs[name] / FrameMs,
                        g_meanMs[name] < target ? "under" : "OVER", targetName);
        };
        line(TextRow, FrameMs / 4, "a quarter frame");
        line(ImageRow, PhotoMenuMs, "100 ms");
        KivBench::check(g_entries[ImageRow] > 0, "the photo's menu was shown");
        // The sanitized quick run, beside other builds, says nothing of speed.
        const bool timed = !KivBench::quick();
        KivBench::check(!timed || g_meanMs[TextRow] < FrameMs / 4, "the text row's menu under a quarter frame");
        KivBench::check(!timed || g_meanMs[ImageRow] < PhotoMenuMs, "the photo's menu under 100 ms");
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
