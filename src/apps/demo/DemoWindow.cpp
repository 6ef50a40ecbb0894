#include "DemoWindow.h"

#include "ChatPage.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatlist/ChatListViewItem.h>
#include <KivCommon/ImSignalObject.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QTimer>
#include <QtDebug>

using namespace KivEngine;

namespace {

// A list of the conversations as the messages page shows it, painted by the plug-in's row
// delegate; the current conversation follows the list model, and a click opens it in the chat.
QListView *makeConversationList(int width, ChatPage *chat)
{
    auto *view = new QListView;
    auto *tooltiper = new AbstractItemViewTooltiper(view);
    auto *delegate = new ChatListViewItem(tooltiper, view);
    view->setModel(ChatListModel::instance());
    view->setItemDelegate(delegate);
    view->setFixedWidth(width);
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->viewport()->installEventFilter(tooltiper);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setStyleSheet(QStringLiteral("QListView { background: #F7F8FA; border: none; }"));
    QObject::connect(ChatListModel::instance(), &ChatListModel::chatWith, view,
                     [view](const QModelIndex &index, bool bScroll) {
                         view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
                         view->setCurrentIndex(index);
                         if (bScroll && index.isValid())
                             view->scrollTo(index);
                     });
    QObject::connect(view, &QListView::clicked, view, [chat](const QModelIndex &index) {
        const ClusterID id = index.data(ChatListRole::ClusterIdRole).value<ClusterID>();
        ChatListModel::instance()->onChatWith(id, true);
        chat->open(id);
    });
    // The list widget starts the classroom; here the button only shows that it is starting.
    QObject::connect(delegate, &ChatListViewItem::enterClassRoom, view,
                     [view](qulonglong schoolId, qulonglong classId, qulonglong courseId) {
                         qInfo() << "enter classroom" << schoolId << classId << courseId;
                         for (int row = 0; row < view->model()->rowCount(); ++row) {
                             const QModelIndex index = view->model()->index(row, 0);
                             if (index.data(ChatListRole::ClusterIdRole).value<ClusterID>().id() == courseId)
                                 view->model()->setData(index, QVariant::fromValue(quint64(classId)),
                                                        ChatListRole::EnterLessonRole);
                         }
                     });
    return view;
}

// The list at the messages page's width from its top, and a narrower one from its end, where
// names and the add-friends row have to be shortened.
QWidget *makeConversationPage(ChatPage *chat)
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    auto *top = makeConversationList(330, chat);
    auto *end = makeConversationList(270, chat);
    layout->addWidget(top);
    layout->addWidget(end);
    layout->addStretch();
    QTimer::singleShot(0, end, [end]() { end->scrollToBottom(); });
    QObject::connect(ChatListModel::instance(), &QAbstractItemModel::modelReset, end,
                     [end]() { QTimer::singleShot(0, end, [end]() { end->scrollToBottom(); }); });
    return page;
}

} // namespace

const ClusterID DemoWindow::SampleChat(1001, ClusterType::Private);

DemoWindow::DemoWindow(QWidget *parent)
    : QTabWidget(parent)
{
    setWindowTitle(QStringLiteral("KivChat demo host"));
    resize(1100, 720);
    auto *chat = new ChatPage;
    addTab(makeConversationPage(chat), QStringLiteral("Conversations"));
    addTab(chat, QStringLiteral("Chat"));
    // The conversation with a colleague, where the demo's traffic goes.
    chat->open(DemoWindow::SampleChat);
    // Every kind of row, and the text messages, each in a conversation of its own.
    m_kinds = new ChatPage;
    addTab(m_kinds, QStringLiteral("Message items"));
    m_kinds->open(ClusterID(501, ClusterType::Group));
    m_texts = new ChatPage;
    addTab(m_texts, QStringLiteral("Text messages"));
    m_texts->open(ClusterID(502, ClusterType::Group));
}

void DemoWindow::changeEvent(QEvent *event)
{
    QTabWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        auto *bus = ImSignalObject::instance();
        emit bus->imWindowActivated();
    }
}

QStringList DemoWindow::saveScreenshots(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count(); ++i) {
        setCurrentIndex(i);
        QApplication::processEvents();
        const QString file =
            QDir(folder).filePath(QStringLiteral("%1-%2.png")
                                      .arg(i + 1, 2, 10, QLatin1Char('0'))
                                      .arg(tabText(i).toLower().replace(QLatin1Char(' '), QLatin1Char('-'))));
        if (grab().save(file))
            files << file;
        else
            qWarning() << "cannot write the screenshot" << file;
    }
    return files;
}
