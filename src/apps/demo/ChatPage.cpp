#include "ChatPage.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/composer/ChatSendWidget.h>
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
#include <QListView>
#include <QTimer>
#include <QVBoxLayout>

using namespace KivEngine;

ChatPage::ChatPage(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_view(new QListView(this))
    , m_composer(new ChatSendWidget(this))
{
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setMouseTracking(true);
    m_view->setItemDelegate(new ChatMsgViewItem(this));
    m_model = new ChatMsgViewModel(this, m_view);
    m_view->setModel(m_model);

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
    m_title->setText(name.isEmpty() ? id.toString() : name);
    // The drafts follow the switch, as on the messages page.
    const ClusterID previous = m_model->clusterID();
    if (!previous.isEmpty())
        ChatListModel::instance()->setDraft(previous, m_composer->draftFragment());
    m_composer->setCluster(id);
    m_composer->restoreDraft(ChatListModel::instance()->draft(id));
    ChatEngine::instance()->setCurrentChat(id, previous);
    m_model->setClusterID(id);
    QTimer::singleShot(0, this, [this, id]() { m_model->chatWith(id, false, true); });
}

void ChatPage::showMessageMenu(const QModelIndex &index, const QPoint &pos)
{
    auto *item = index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    if (!item || !item->constChatMessage())
        return;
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
        mention->setData(name);
    }
    QAction *chosen = menu.exec(m_view->viewport()->mapToGlobal(pos));
    if (chosen == reply)
        m_composer->insertMessageQuote(msg, false);
    else if (chosen && chosen == mention)
        m_composer->mentionOne(mention->data().toString(), talker, false);
}
