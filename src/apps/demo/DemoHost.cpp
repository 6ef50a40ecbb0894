// The demo host: does for the plug-in what the real host application does. The launcher
// (main.cpp) loads this library once the application and its translator exist.
#include "DemoHomepage.h"
#include "DemoSchool.h"
#include "DemoCards.h"
#include "DemoNoticeEditor.h"
#include "DemoMicrolecture.h"
#include "DemoToolbar.h"
#include "DemoTempClassroom.h"
#include "DemoWebPages.h"
#include "DemoWindow.h"
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <KivCamera/KivAVPlayer.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/PrScrnHelper.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivChat/mainwindow/messagemainwidget.h>
#include <KivChat/microlecture/MicrolectureManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/QCefWebView.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtDebug>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace KivEngine;

// What the other side does while the demo runs: the colleague of the sample chat writes now
// and then, so that rows arrive; the server answers the user's sends after 600 ms.
void startTraffic(QObject *context)
{
    const ClusterID chat = DemoWindow::SampleChat;
    const quint64 colleague = chat.id();
    const auto write = [chat, colleague](const QString &text) { DemoSchool::receive(chat, colleague, text); };
    QTimer::singleShot(150, context,
                       [write]() { write(QStringLiteral("One more thing: does period 3 start at 10:40?")); });
    ChatEngine::instance()->setSendAnswer(ChatEngine::SendAnswer::Succeed, 0, 600);
    const QStringList later = {
        QStringLiteral("Did my message come through?"),
        QStringLiteral("The students have the worksheet already."),
        QStringLiteral("Thanks again, see you Friday."),
    };
    auto *timer = new QTimer(context);
    timer->setInterval(6000);
    QObject::connect(timer, &QTimer::timeout, context,
                     [write, later, next = 0]() mutable { write(later.at(next++ % later.size())); });
    timer->start();
}

// What the page shows once opened: a teacher pinned a message of the class and the club's
// notice, and the engine blocks a word (the warning tip when the user sends it).
void pinAndGuard()
{
    auto *chat = ChatEngine::instance();
    chat->receivePin(ClusterID(501, ClusterType::Group), 10027, 1001, true);
    chat->receivePin(ClusterID(502, ClusterType::Group), 10013, 1002, true);
    chat->setSensitiveWords({QStringLiteral("password")});
}

// The teacher's micro-lectures on this machine, in a fresh encrypted store of the run's own
// folder: two drafts and an upload that failed. The service creates and registers uploads.
void fillMicrolectures(LoopbackHttpServer &service)
{
    const auto reply = [](const QJsonObject &data) {
        return QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}}, {"data", data}});
    };
    service.setReply(QStringLiteral("/api/microlecture.api.php?action=createLecture"),
                     reply(QJsonObject{{"lectureId", "880001"}}));
    service.setReply(QStringLiteral("/api/microlecture.api.php?action=syncUploadStatus"), reply(QJsonObject()));

    const auto cover = [](const QColor &color, const QString &title) {
        QPixmap picture(320, 180);
        picture.fill(color);
        QPainter painter(&picture);
        painter.setPen(Qt::white);
        painter.drawText(picture.rect(), Qt::AlignCenter, title);
        return picture;
    };
    const uint now = CoreEngine::instance()->serverTime();
    auto &store = MicrolectureManager::instance();
    // The tables come with a load; its lists are made again when the micro-lecture page opens.
    store.initMicrolecture();
    store.release();
    const auto draft = [&](const QString &name, const QString &brief, int duration, uint created, const QColor &color) {
        auto record = std::make_shared<MicrolectureInfo>();
        record->name = name;
        record->brief = brief;
        record->duration = duration;
        record->createTime = created;
        record->cover = cover(color, name);
        store.updateDraftMicrolecture(record);
    };
    draft(QStringLiteral("Adding fractions"), QStringLiteral("Common denominators in three steps"), 412, now - 86400,
          QColor(52, 120, 200));
    draft(QStringLiteral("The water cycle"), QStringLiteral("For class 7B, before the field trip"), 268, now - 3600,
          QColor(40, 160, 120));

    auto failed = std::make_shared<MicrolectureInfo>();
    failed->name = QStringLiteral("Reading a bar chart");
    failed->brief = QStringLiteral("Homework help");
    failed->duration = 355;
    failed->createTime = now - 7200;
    failed->uploadStatus = MicrolectureInfo::UploadFailed;
    failed->failReason = QStringLiteral("The network connection was lost");
    failed->cover = cover(QColor(200, 110, 40), failed->name);
    store.updateReleaseMicrolecture(failed);
}

// Class notices published and edited from the notice editor, and the confirmations of pinned
// ones.
void serveClassNotices(LoopbackHttpServer &service)
{
    DemoNoticeEditor::serveNotices(service);
    // Pinned class notices ask the service for the user's confirmation (a canned answer in
    // place of the notices' own, which knows only the notices it holds).
    service.setReply(
        QStringLiteral("/kivbase/api/class/notice/confim"),
        QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}}, {"data", QJsonObject()}}));
}

// Runs its tasks once the messages page's first frame is painted, in the order added.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *page, QObject *parent)
        : QObject(parent)
        , m_page(page)
    {
        qApp->installEventFilter(this);
    }

    void add(std::function<void()> task) { m_tasks.push_back(std::move(task)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != m_page && !m_page->isAncestorOf(widget))
            return false;
        qApp->removeEventFilter(this);
        // Once the whole frame is painted and out: a posted call runs after the paint returns, and
        // before what the page itself posts while it paints.
        QMetaObject::invokeMethod(
            this,
            [this]() {
                for (const auto &task : m_tasks)
                    task();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QWidget *m_page;
    std::vector<std::function<void()>> m_tasks;
};

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

extern "C" Q_DECL_EXPORT int kivDemoRun(QApplication *application)
{
    QApplication &app = *application;
    KivResources::load();
    // The product's name, as the host's titles show it.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Nembrix"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshots(QStringLiteral("screenshots"),
                                   QStringLiteral("Save pictures of the windows into <folder> and quit."),
                                   QStringLiteral("folder"));
    parser.addOption(screenshots);
    QCommandLineOption firstPaint(QStringLiteral("first-paint"),
                                  QStringLiteral("Print the milliseconds from main to the first paint and quit."));
    parser.addOption(firstPaint);
    parser.process(app);

    // The service the plug-in talks to, on this machine only.
    LoopbackHttpServer service;
    if (!service.isListening()) {
        qWarning() << "cannot start the loopback service";
        return 1;
    }

    // Voice messages sound through Qt Multimedia, in real time.
    KivAVPlayer::setSystemPlayback(true);
    // The host's platform as a user meets it: web pages in the browser engine (which loads once
    // the first frame is out), the share tool's chooser, the screenshot tool's grab. A run that
    // only measures its first frame quits on it, and would start the engine on its way out
    // (the host winds down through a few more turns), its processes still ending while the
    // next run starts.
    QCefWebView::setEngineWanted(!parser.isSet(firstPaint));
    ShareToChatTool::setChooserShown(true);
    PrScrnHelper::setGrabsScreen(true);

    DemoSchool school;
    if (!school.load(QStringLiteral(":/demo/sample-school.json")))
        return 1;
    school.fillEngines(service.baseUrl().toString());
    // The folders of the host's sticker store and of the micro-lecture store.
    QTemporaryDir stickers;
    QTemporaryDir microlectures;
    KivUtils::setServer2path(microlectures.path());

    // Exams and test papers saved into the user's question bank.
    for (const char *kind : {"userTopic", "userPaper"})
        service.setReply(QStringLiteral("/question-bank-business-service/%1/shareSave").arg(QLatin1String(kind)),
                         QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}}}));

    // Homepage cards and the homepage's rights guidance ask the user centre first.
    DemoHomepage::serve(service);

    DemoWindow window;
    auto *afterFirstPaint = new AfterFirstPaint(window.messagesPage(), &window);
    if (parser.isSet(firstPaint)) {
        // The start-up benchmark reads the line: the milliseconds since the launcher's main began.
        afterFirstPaint->add([]() {
            const qint64 started = qApp->property("kivDemoStartedNs").toLongLong();
            qInfo().noquote() << "first paint" << QString::number((steadyNs() - started) / 1e6, 'f', 3);
            QApplication::quit();
        });
    } else {
        // The sticker store's, the sample's and the service's pictures take a while to draw and
        // write, the encrypted store to open; nothing of them shows before a page or conversation
        // is opened: they come once the first frame is out.
        // The service's class notices: a notice's attachments draw their icons, and nothing asks
        // for a notice before a conversation or the editor is opened.
        // The service's web pages, before the browser engine loads the first of them.
        afterFirstPaint->add([&service]() { DemoWebPages::serve(service); });
        afterFirstPaint->add([&service]() { serveClassNotices(service); });
        afterFirstPaint->add([&stickers]() { DemoToolbar::fillStickerStore(stickers.path()); });
        afterFirstPaint->add([&service]() { fillMicrolectures(service); });
        afterFirstPaint->add([&school]() {
            school.fillMedia();
            school.cachePictures();
        });
        afterFirstPaint->add([&service]() { DemoSchool::servePhotos(service); });
        // Assistant and LMS cards: two covers (a third never comes) and the short link.
        afterFirstPaint->add([&service]() { DemoSchool::serveCards(service); });
        // The micro-lecture invitation's join status; the questionnaire.
        afterFirstPaint->add([&service]() {
            DemoCards::serveJoinStatus(service);
            DemoCards::fillQuestionnaire();
        });
        // Temporary classrooms started from a course.
        afterFirstPaint->add([&service]() { DemoTempClassroom::serve(service); });
        // A micro-lecture collection's details, cover and joining.
        afterFirstPaint->add([&service]() { DemoMicrolecture::serve(service); });
    }
    school.applyDrafts();
    window.show();
    // The messages module is the one in front.
    auto *bus = ImSignalObject::instance();
    emit bus->activeSubmodule(1);
    startTraffic(&window);
    pinAndGuard();

    if (parser.isSet(screenshots)) {
        const QString folder = parser.value(screenshots);
        // Give queued work (engine connections, first paints) a moment before the pictures.
        QTimer::singleShot(800, &window, [&window, folder]() {
            window.saveScreenshots(folder, [](const QStringList &files) {
                for (const QString &file : files)
                    qInfo().noquote() << "screenshot" << file;
                QApplication::quit();
            });
        });
    }
    return app.exec();
}
