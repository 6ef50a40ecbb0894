/*
 * Joins a message view, its model and a composer into one page that shows a single conversation at
 * a time. Opening another one parks the old draft in the shared chat list model, moves composer,
 * engine, model and view to the new id in turn, and loads the messages from a later turn of the
 * event loop. Signals from the model drive the view's tools and open the message menu, whose
 * choice ends up in the composer.
 */
#include "ChatPage.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/mainwindow/GroupChatPageIndex.h>
#include <KivChat/messagelist/ChatMsgView.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messagelist/ChatMsgViewItem.h>
#include <KivChat/messagelist/ChatMsgViewModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivWidgets/KivMenuEx.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

ChatPage::ChatPage(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_view(new ChatMsgView(this))
    , m_composer(new ChatSendWidget(this))
{
    // The view as the chat page body sets it up, and the model's signals it follows.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setAutoScroll(false);
    // Without tracking, Qt delivers mouse moves only while a button is held.
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setFocusPolicy(Qt::ClickFocus);
    m_view->setStyleSheet(QStringLiteral("ChatMsgView{background: #F5F5F5; border: none;}"));
    // The model takes the view as an argument, so the view has to exist first. Qt's setModel and
    // setItemDelegate take no ownership.
    m_model = new ChatMsgViewModel(this, m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ChatMsgViewItem(this));
    connect(m_model, &ChatMsgViewModel::updateTopTool, m_view, &ChatMsgView::onUpdateTopTool);
    connect(m_model, &ChatMsgViewModel::updateNewTool, m_view, &ChatMsgView::onUpdateNewTool);
    connect(m_model, &ChatMsgViewModel::showMentions, m_view, &ChatMsgView::onUpdateMentionsTool);
    // Queued, so the view's slot runs from the event loop and not in the middle of the model's
    // emitting code.
    connect(m_model, &ChatMsgViewModel::scrollDownProcessOver, m_view, &ChatMsgView::onScrollDownProcessOver,
            Qt::QueuedConnection);
    connect(m_model, &ChatMsgViewModel::userGuidanceMessageAppend, m_view, &ChatMsgView::onUserGuidanceMessageAppend,
            Qt::QueuedConnection);
    connect(m_view, &ChatMsgView::needAddTrackMessageToTop, this, [](const ChatMsgPtr &msg, const QString &action) {
        qInfo() << "pinned message" << (msg ? msg->msgID() : 0) << action;
    });

    auto *multiSelect = new QCheckBox(QStringLiteral("Multi-select"), this);
    connect(multiSelect, &QCheckBox::toggled, this, [this](bool on) {
        ImSignalObject::instance()->setMultiSelectingState(on);
        m_view->viewport()->update();
    });
    auto *top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(multiSelect);

    m_composer->setMaximumHeight(170);
    connect(m_model, &ChatMsgViewModel::showMenu, this, &ChatPage::showMessageMenu);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_composer);
}

void ChatPage::open(const ClusterID &id)
{
    auto *contacts = ContactsEngine::instance();
    const QString name = id.type() == ClusterType::Private ? contacts->displayName(id)
                                                           : QString::fromStdString(contacts->clusterName(id));
    // A conversation without a known name shows its id instead.
    m_title->setText(name.isEmpty() ? id.toString() : name);
    // The drafts follow the switch, as on the messages page.
    const ClusterID previous = m_model->clusterID();
    // On the first open the model's id is empty and nothing is saved. The draft must be read
    // before setCluster moves the composer on; reopening the same conversation stores its draft
    // and then restores it.
    if (!previous.isEmpty())
        ChatListModel::instance()->setDraft(previous, m_composer->draftFragment());
    m_composer->setCluster(id);
    m_composer->restoreDraft(ChatListModel::instance()->draft(id));
    ChatEngine::instance()->setCurrentChat(id, previous);
    m_model->setClusterID(id);
    m_view->setClusterID(id);
    // A group page opens on its chat tab.
    if (id.type() == ClusterType::Group)
        m_view->setActiveItem(int(GroupChatPageIndex::Chat));
    // The lambda copies the id, since the reference may not outlive this call, and having the page
    // as context drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [this, id]() { m_model->chatWith(id, false, true); });
}

void ChatPage::showMessageMenu(const QModelIndex &index, const QPoint &pos)
{
    auto *item = index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    if (!item || !item->constChatMessage())
        return;
    // Message, id and sender are taken out before the menu opens: exec() runs a nested event loop
    // in which rows can change, and nothing after it touches item.
    const ChatMsgPtr msg = item->constChatMessage();
    const ClusterID id = m_model->clusterID();
    KivMenuEx menu(true, this);
    QAction *reply = menu.addAction(QStringLiteral("Reply"));
    QAction *mention = nullptr;
    const quint64 talker = msg->talkerUID();
    if (id.type() != ClusterType::Private && talker != CoreEngine::instance()->myUid()) {
        const auto names = ContactsEngine::instance()->memberDisplayNames(id, {talker});
        const auto found = names.find(talker);
        const QString name = found != names.end() ? found->second : msg->strTalker();
        mention = menu.addAction(QStringLiteral("Mention %1").arg(name));
        // The action carries the bare name, so the label's "Mention " prefix never reaches the
        // composer.
        mention->setData(name);
    }
    QAction *chosen = menu.exec(m_view->viewport()->mapToGlobal(pos));
    // A dismissed menu returns null, and mention is null too in a private chat or on one's own
    // message; the null test below keeps those two from matching.
    if (chosen == reply)
        m_composer->insertMessageQuote(msg, false);
    else if (chosen && chosen == mention)
        m_composer->mentionOne(mention->data().toString(), talker, false);
}
