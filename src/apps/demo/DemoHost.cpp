// The demo host: does for the plug-in what the real host application does. The launcher
// (main.cpp) loads this library once the application and its translator exist.
#include "ChatPage.h"
#include "DemoSchool.h"
#include "DemoWindow.h"
#include "LoopbackHttpServer.h"

#include <KivChat/messagelist/ChatMsgView.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/messagelist/ChatMsgViewModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <QtDebug>

#include <limits>

namespace {

using namespace KivEngine;

// How the server answers the user's sends while the demo runs, unless a step says otherwise.
constexpr int UsualAnswerMs = 600;

ChatMsgPtr findMessage(const ClusterID &id, const QString &content)
{
    ChatMsgs msgs;
    ChatEngine::instance()->queryChatMsgs(id, msgs, 0, std::numeric_limits<quint64>::max());
    for (const ChatMsgPtr &msg : msgs) {
        if (msg->content() == content)
            return msg;
    }
    qWarning() << "the demo finds no message" << content << "in" << id.toString();
    return nullptr;
}

QString memberName(const ClusterID &id, quint64 uid)
{
    const auto names = ContactsEngine::instance()->memberDisplayNames(id, {uid});
    const auto found = names.find(uid);
    return found != names.end() ? found->second : QString::number(uid);
}

// What the user does in a composer: a reply to a message with a mention and some text; sent
// when the server is to answer as told (delayMs after the send), else left as a draft.
struct Writing
{
    ChatPage *page = nullptr;
    QString quoted;
    quint64 mention = 0;
    QString text;
    bool send = false;
    ChatEngine::SendAnswer answer = ChatEngine::SendAnswer::Succeed;
    uint errorCode = 0;
    int delayMs = UsualAnswerMs;
};

void writeInComposer(const Writing &writing)
{
    ChatSendWidget *composer = writing.page->composer();
    const ClusterID id = writing.page->model()->clusterID();
    if (!writing.quoted.isEmpty())
        composer->insertMessageQuote(findMessage(id, writing.quoted), false);
    if (writing.mention != 0)
        composer->mentionOne(memberName(id, writing.mention), writing.mention, false);
    auto *editor = composer->findChild<ChatTextEdit *>();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(writing.text);
    if (!writing.send)
        return;
    auto *engine = ChatEngine::instance();
    engine->setSendAnswer(writing.answer, writing.errorCode, writing.delayMs);
    for (QPushButton *button : composer->findChildren<QPushButton *>()) {
        if (button->accessibleName() == QLatin1String("btnSend"))
            button->click();
    }
    engine->setSendAnswer(ChatEngine::SendAnswer::Succeed, 0, UsualAnswerMs);
}

// What the other side does while the demo runs: the colleague of the sample chat writes now
// and then; and what the user does through the composers: in the sample chat a reply that the
// server refuses (the receiver's account is banned), so that the note under a failed message
// shows, and a line still on its way; in the club a reply with a quote and a mention, sent, and
// another being written.
void startTraffic(DemoWindow *window)
{
    QObject *context = window;
    const ClusterID chat = DemoWindow::SampleChat;
    const quint64 colleague = chat.id();
    const auto write = [chat, colleague](const QString &text) {
        ChatMsg msg;
        msg.setClusterID(chat);
        msg.setTalkerUID(colleague);
        if (const UserInfoPtr user = ContactsEngine::instance()->userInfo(colleague))
            msg.setStrTalker(user->nickname);
        msg.setTime(CoreEngine::instance()->serverTime());
        msg.setContent(text);
        ChatEngine::instance()->receiveMessage(msg);
    };
    QTimer::singleShot(150, context,
                       [write]() { write(QStringLiteral("One more thing: does period 3 start at 10:40?")); });
    ChatEngine::instance()->setSendAnswer(ChatEngine::SendAnswer::Succeed, 0, UsualAnswerMs);
    QTimer::singleShot(250, context, [window]() {
        Writing reply;
        reply.page = window->conversationPage();
        reply.quoted = QStringLiteral("Can we use baking soda?");
        reply.mention = 2001;
        reply.text = QStringLiteral("yes, one small box each.");
        reply.send = true;
        reply.delayMs = 150;
        writeInComposer(reply);
    });
    QTimer::singleShot(300, context, [window]() {
        Writing refused;
        refused.page = window->chatPage();
        refused.quoted = QStringLiteral("One more thing: does period 3 start at 10:40?");
        refused.text = QStringLiteral("Yes, 10:40 in room 12.");
        refused.send = true;
        refused.answer = ChatEngine::SendAnswer::Fail;
        refused.errorCode = 0x3060017;
        refused.delayMs = 100;
        writeInComposer(refused);
    });
    QTimer::singleShot(450, context, [window]() {
        Writing onItsWay;
        onItsWay.page = window->chatPage();
        onItsWay.text = QStringLiteral("See you there.");
        onItsWay.send = true;
        onItsWay.delayMs = 2000;
        writeInComposer(onItsWay);

        Writing draft;
        draft.page = window->conversationPage();
        draft.quoted = QStringLiteral("Can I bring <b>two</b> bottles? [rocket]");
        draft.mention = 2002;
        draft.text = QStringLiteral("two is fine, label them with your name.");
        writeInComposer(draft);
    });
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

// The message view's floating parts: a teacher pins a message of the class and the club's
// notice, the user sends a text that the engine finds sensitive (the warning tip), scrolls the
// class up by wheel, and two students write meanwhile (the jump button with its count).
void showPinsAndJumps(DemoWindow &window)
{
    auto *chat = ChatEngine::instance();
    const ClusterID classChat(501, ClusterType::Group);
    const ClusterID club(502, ClusterType::Group);
    chat->receivePin(classChat, 10001, 1001, true);
    chat->receivePin(club, 10012, 1002, true);
    chat->setSensitiveWords({QStringLiteral("password")});
    QTimer::singleShot(100, &window, [club]() {
        ChatEngine::instance()->sendText(club, QStringLiteral("The lab's wifi password is on the board."));
    });
    QTimer::singleShot(250, &window, [&window]() {
        QWidget *viewport = window.kindsPage()->view()->viewport();
        const QPoint at = viewport->rect().center();
        for (int notch = 0; notch < 20; ++notch) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
    });
    QTimer::singleShot(400, &window, [classChat]() {
        for (const auto &line : {qMakePair(quint64(2004), QStringLiteral("Can we bring a camera?")),
                                 qMakePair(quint64(2002), QStringLiteral("Is there a toilet stop on the way?"))}) {
            ChatMsg msg;
            msg.setClusterID(classChat);
            msg.setTalkerUID(line.first);
            if (const UserInfoPtr user = ContactsEngine::instance()->userInfo(line.first))
                msg.setStrTalker(user->nickname);
            msg.setTime(CoreEngine::instance()->serverTime());
            msg.setContent(line.second);
            ChatEngine::instance()->receiveMessage(msg);
        }
    });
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
    parser.process(app);

    // The service the plug-in talks to, on this machine only.
    LoopbackHttpServer service;
    if (!service.isListening()) {
        qWarning() << "cannot start the loopback service";
        return 1;
    }

    DemoSchool school;
    if (!school.load(QStringLiteral(":/demo/sample-school.json")))
        return 1;
    school.fillEngines(service.baseUrl().toString());

    // Pinned class notices ask the service for the user's confirmation.
    service.setReply(
        QStringLiteral("/kivbase/api/class/notice/confim"),
        QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}}, {"data", QJsonObject()}}));

    DemoWindow window;
    school.applyDrafts();
    window.show();
    // The messages module is the one in front.
    auto *bus = ImSignalObject::instance();
    emit bus->activeSubmodule(1);
    startTraffic(&window);
    showPinsAndJumps(window);

    if (parser.isSet(screenshots)) {
        const QString folder = parser.value(screenshots);
        // Give queued work (engine connections, first paints) a moment before the pictures.
        QTimer::singleShot(800, &window, [&window, folder]() {
            for (const QString &file : window.saveScreenshots(folder))
                qInfo().noquote() << "screenshot" << file;
            QApplication::quit();
        });
    }
    return app.exec();
}
