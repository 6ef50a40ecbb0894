#include "DemoWindow.h"
#include "DemoSchool.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/mainwindow/messagemainwidget.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtDebug>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace KivEngine;

namespace {

const ClusterID ClassChat(501, ClusterType::Group);
const ClusterID Club(502, ClusterType::Group);
const ClusterID ChessClub(507, ClusterType::Group);
const ClusterID FairJudges(506, ClusterType::Group);
const ClusterID Algebra(601, ClusterType::Course);

// The shown one of the widgets of that class on the page.
template<typename T>
T *visibleChild(QWidget *page)
{
    for (T *child : page->findChildren<T *>()) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

// What the user does: a left click on the conversation's row of the list.
void clickRow(QWidget *page, const ClusterID &id)
{
    auto *list = page->findChild<QListView *>(QStringLiteral("leftChatListView"));
    ChatListModel *model = ChatListModel::instance();
    for (int row = 0; list && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(ChatListRole::ClusterIdRole).value<ClusterID>() != id)
            continue;
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        const QPoint global = list->viewport()->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
        return;
    }
    qWarning() << "the list shows no row for" << id.toString();
}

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

// How the server answers the user's sends while the demo runs, unless a step says otherwise.
constexpr int UsualAnswerMs = 600;

// What the user does in the shown conversation's composer: a reply to a message with a mention
// and some text; sent when the server is to answer as told (delayMs after the send), else left
// as a draft.
struct Writing
{
    ClusterID id;
    QString quoted;
    quint64 mention = 0;
    QString text;
    bool send = false;
    ChatEngine::SendAnswer answer = ChatEngine::SendAnswer::Succeed;
    uint errorCode = 0;
    int delayMs = UsualAnswerMs;
};

void writeInComposer(QWidget *page, const Writing &writing)
{
    auto *composer = visibleChild<ChatSendWidget>(page);
    auto *editor = composer ? composer->findChild<ChatTextEdit *>() : nullptr;
    if (!editor) {
        qWarning() << "the demo finds no composer on the page";
        return;
    }
    if (!writing.quoted.isEmpty()) {
        if (const ChatMsgPtr quoted = findMessage(writing.id, writing.quoted))
            composer->insertMessageQuote(quoted, false);
    }
    if (writing.mention != 0) {
        const auto names = ContactsEngine::instance()->memberDisplayNames(writing.id, {writing.mention});
        const auto found = names.find(writing.mention);
        composer->mentionOne(found != names.end() ? found->second : QString::number(writing.mention), writing.mention,
                             false);
    }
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

// The user scrolls the shown conversation up by wheel.
void wheelUp(QWidget *page)
{
    auto *view = visibleChild<ChatMsgView>(page);
    if (!view)
        return;
    QWidget *viewport = view->viewport();
    const QPoint at = viewport->rect().center();
    for (int notch = 0; notch < 20; ++notch) {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
}

// The host's own answers to the requests the messages page sends it.
void answerHostRequests(QStatusBar *status)
{
    auto *bus = ImSignalObject::instance();
    QObject::connect(bus, &ImSignalObject::menuCreateOpenClass, status, [status]() {
        status->showMessage(QStringLiteral("The host would create a public class now."), 4000);
    });
    QObject::connect(bus, &ImSignalObject::menuCreateCourse, status,
                     [status]() { status->showMessage(QStringLiteral("The host would create a class now."), 4000); });
    QObject::connect(bus, &ImSignalObject::menuAddContacts, status, [status]() {
        status->showMessage(QStringLiteral("The host would open its contact search now."), 4000);
    });
    // The host starts the classroom; here the button only shows that it is starting.
    QObject::connect(bus, &ImSignalObject::signalStartupClassroom, status,
                     [status](quint64 schoolId, quint64 classId, quint64 courseId) {
                         qInfo() << "enter classroom" << schoolId << classId << courseId;
                         ChatListModel *model = ChatListModel::instance();
                         for (int row = 0; row < model->rowCount(); ++row) {
                             const QModelIndex index = model->index(row, 0);
                             if (index.data(ChatListRole::ClusterIdRole).value<ClusterID>().id() == courseId)
                                 model->setData(index, QVariant::fromValue(quint64(classId)),
                                                ChatListRole::EnterLessonRole);
                         }
                         status->showMessage(QStringLiteral("Starting the classroom of lesson %1.").arg(classId), 4000);
                     });
}

} // namespace

const ClusterID DemoWindow::SampleChat(1001, ClusterType::Private);

DemoWindow::DemoWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("KivChat demo host"));
    resize(1100, 720);
    // The host tells the page its size before it makes it.
    qApp->setProperty("ImStackedSize", QSize(1100, 720));
    m_messages = new MessageMainWidget(this);
    setCentralWidget(m_messages);
    answerHostRequests(statusBar());
}

void DemoWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        auto *bus = ImSignalObject::instance();
        emit bus->imWindowActivated();
    }
}

void DemoWindow::saveScreenshots(const QString &folder, std::function<void(const QStringList &)> done)
{
    QDir().mkpath(folder);
    QWidget *page = m_messages;
    // Each step acts; its picture is taken once the page has loaded the rows.
    using Step = std::pair<QString, std::function<void()>>;
    const std::vector<Step> steps = {
        {QStringLiteral("help-page"), []() {}},
        // The club shows its pinned notice; the user answers a student with a quote and a
        // mention, then sends a text holding a word the engine blocks, and starts another reply.
        {QStringLiteral("club-opened-by-click"),
         [page]() {
             clickRow(page, Club);
             QTimer::singleShot(100, page, [page]() {
                 Writing reply;
                 reply.id = Club;
                 reply.quoted = QStringLiteral("Can we use baking soda?");
                 reply.mention = 2001;
                 reply.text = QStringLiteral("yes, one small box each.");
                 reply.send = true;
                 reply.delayMs = 150;
                 writeInComposer(page, reply);
                 ChatEngine::instance()->sendText(Club, QStringLiteral("The lab's wifi password is on the board."));

                 Writing draft;
                 draft.id = Club;
                 draft.quoted = QStringLiteral("Can I bring <b>two</b> bottles? [rocket]");
                 draft.mention = 2002;
                 draft.text = QStringLiteral("two is fine, label them with your name.");
                 writeInComposer(page, draft);
             });
         }},
        // Every kind of row, with a pinned message; the user starts an answer, scrolls up, and
        // two students write meanwhile (the jump button counts them).
        {QStringLiteral("class-with-a-draft"),
         [page]() {
             clickRow(page, ClassChat);
             QTimer::singleShot(100, page, [page]() {
                 if (auto *editor = visibleChild<ChatTextEdit>(page))
                     editor->setPlainText(QStringLiteral("Don't forget the permission slips"));
                 wheelUp(page);
             });
             QTimer::singleShot(250, page, []() {
                 DemoSchool::receive(ClassChat, 2004, QStringLiteral("Can we bring a camera?"));
                 DemoSchool::receive(ClassChat, 2002, QStringLiteral("Is there a toilet stop on the way?"));
             });
         }},
        // The server refuses the user's quoted answer (the receiver's account is banned), so the
        // note under a failed message shows; a later line is still on its way.
        {QStringLiteral("one-to-one"),
         [page]() {
             clickRow(page, SampleChat);
             QTimer::singleShot(100, page, [page]() {
                 Writing refused;
                 refused.id = SampleChat;
                 refused.quoted = QStringLiteral("One more thing: does period 3 start at 10:40?");
                 refused.text = QStringLiteral("Yes, 10:40 in room 12.");
                 refused.send = true;
                 refused.answer = ChatEngine::SendAnswer::Fail;
                 refused.errorCode = 0x3060017;
                 refused.delayMs = 100;
                 writeInComposer(page, refused);

                 Writing onItsWay;
                 onItsWay.id = SampleChat;
                 onItsWay.text = QStringLiteral("See you there.");
                 onItsWay.send = true;
                 onItsWay.delayMs = 2000;
                 writeInComposer(page, onItsWay);
             });
         }},
        // Files as cards: names on one and two lines, a failed upload, a kivdoc with its author,
        // a tall and a wide video cover, and an upload whose pie the engine's reports advance.
        {QStringLiteral("file-cards"),
         [page]() {
             auto *chat = ChatEngine::instance();
             const ChatMsgPtr upload = findMessage(
                 FairJudges, QStringLiteral("{\"shareId\": \"0\", \"fileName\": \"Photos of the stands.zip\", "
                                            "\"fileSize\": \"31457280\"}"));
             if (!upload)
                 return;
             const quint64 localID = upload->localID();
             constexpr qint64 Total = 31457280;
             chat->reportTransferProgress(FairJudges, localID, FileTransferStatus::Upload, 0, Total);
             clickRow(page, FairJudges);
             auto *ticks = new QTimer(page);
             auto sent = std::make_shared<qint64>(0);
             QObject::connect(ticks, &QTimer::timeout, page, [chat, localID, sent, ticks]() {
                 *sent += Total / 12;
                 if (*sent >= Total) {
                     ticks->deleteLater();
                     chat->finishTransfer(FairJudges, localID, 1);
                     return;
                 }
                 chat->reportTransferProgress(FairJudges, localID, FileTransferStatus::Upload, *sent, Total);
             });
             ticks->start(120);
         }},
        // Further up: the PDF, the two-line name, the failed upload, the kivdoc and the tall cover.
        {QStringLiteral("file-cards-above"),
         [page]() {
             if (auto *view = visibleChild<ChatMsgView>(page))
                 view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - 520);
         }},
        {QStringLiteral("class-draft-back"), [page]() { clickRow(page, ClassChat); }},
        {QStringLiteral("muted-student"), [page]() { clickRow(page, ChessClub); }},
        // A course the user teaches: its head image over the tabs.
        {QStringLiteral("course-with-tabs"), [page]() { clickRow(page, Algebra); }},
        {QStringLiteral("course-lessons-tab"),
         [page]() {
             for (auto *button : page->findChildren<QAbstractButton *>(QStringLiteral("btnCourse"))) {
                 if (button->isVisible())
                     button->click();
             }
         }},
    };
    auto files = std::make_shared<QStringList>();
    // The walk is held by its pending timer only, so it goes once the last step is done.
    auto walk = std::make_shared<std::function<void(size_t)>>();
    *walk = [this, folder, steps, files, done, weak = std::weak_ptr<std::function<void(size_t)>>(walk)](size_t step) {
        if (step == steps.size()) {
            done(*files);
            return;
        }
        steps[step].second();
        QTimer::singleShot(600, this, [this, folder, steps, files, step, next = weak.lock()]() {
            const QString file = QDir(folder).filePath(
                QStringLiteral("%1-%2.png").arg(step + 1, 2, 10, QLatin1Char('0')).arg(steps[step].first));
            if (grab().save(file))
                *files << file;
            else
                qWarning() << "cannot write the screenshot" << file;
            (*next)(step + 1);
        });
    };
    (*walk)(0);
}
