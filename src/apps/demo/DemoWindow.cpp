#include "DemoWindow.h"

#include "ChatPage.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatlist/ChatListWidget.h>
#include <KivCommon/ImSignalObject.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

namespace {

// The name the list shows for a conversation (a single lesson opens as its course).
QString conversationName(const ClusterID &id)
{
    ChatListModel *model = ChatListModel::instance();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const ClusterID rowId = index.data(ChatListRole::ClusterIdRole).value<ClusterID>();
        if (rowId == id || (rowId.type() == ClusterType::SingleLessonCourse && rowId.id() == id.id()))
            return index.data().toString();
    }
    return id.toString();
}

// The messages page as far as it is built: the conversation list on the left, and beside it
// the rows of the conversation the list opens (messagesOut). The demo plays the page's part: it
// answers the list's requests on the host bus.
QWidget *makeConversationPage(QStatusBar *status, ChatPage **messagesOut)
{
    auto *page = new QWidget;
    auto *list = new ChatListWidget(page);
    list->setFixedWidth(330);

    auto *right = new QWidget(page);
    auto *title = new QLabel(right);
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 16px; font-weight: bold; color: #232323;"
                                        " padding: 14px 16px; border-bottom: 1px solid #EBEBEB; }"));
    auto *messages = new ChatPage(right);
    *messagesOut = messages;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(title);
    rightLayout->addWidget(messages);

    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list);
    layout->addWidget(right);

    auto *bus = ImSignalObject::instance();
    QObject::connect(bus, &ImSignalObject::chatWith, page,
                     [list, messages, title](const ClusterID &id, bool bScroll, bool openHomework, bool, bool) {
                         list->chatWith(id, bScroll);
                         messages->open(id);
                         title->setText(conversationName(id));
                         if (openHomework)
                             qInfo() << "open the homework of" << id.toString();
                     });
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

    // The user opens the pinned club, as with a click on its row.
    QTimer::singleShot(0, list, [list]() {
        ChatListModel *model = ChatListModel::instance();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(ChatListRole::ClusterIdRole).value<ClusterID>() == ClusterID(502, ClusterType::Group))
                list->triggerChatWith(index, false, false);
        }
    });
    return page;
}

} // namespace

const ClusterID DemoWindow::SampleChat(1001, ClusterType::Private);

DemoWindow::DemoWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("KivChat demo host"));
    resize(1100, 720);
    setCentralWidget(m_tabs);
    m_tabs->addTab(makeConversationPage(statusBar(), &m_messages), QStringLiteral("Conversations"));
    m_chat = new ChatPage;
    m_tabs->addTab(m_chat, QStringLiteral("Chat"));
    m_chat->open(SampleChat);
    // Every kind of row, in a conversation of its own.
    m_kinds = new ChatPage;
    m_tabs->addTab(m_kinds, QStringLiteral("Message items"));
    m_kinds->open(ClusterID(501, ClusterType::Group));
    // The user is a student of the chess club, muted for a while.
    auto *muted = new ChatPage;
    m_tabs->addTab(muted, QStringLiteral("Muted student"));
    muted->open(ClusterID(507, ClusterType::Group));
}

void DemoWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        auto *bus = ImSignalObject::instance();
        emit bus->imWindowActivated();
    }
}

QStringList DemoWindow::saveScreenshots(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < m_tabs->count(); ++i) {
        m_tabs->setCurrentIndex(i);
        QApplication::processEvents();
        const QString file =
            QDir(folder).filePath(QStringLiteral("%1-%2.png")
                                      .arg(i + 1, 2, 10, QLatin1Char('0'))
                                      .arg(m_tabs->tabText(i).toLower().replace(QLatin1Char(' '), QLatin1Char('-'))));
        if (grab().save(file))
            files << file;
        else
            qWarning() << "cannot write the screenshot" << file;
    }
    return files;
}
