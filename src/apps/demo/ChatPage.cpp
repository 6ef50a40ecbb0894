#include "ChatPage.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/messagelist/ChatMsgViewItem.h>
#include <KivChat/messagelist/ChatMsgViewModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>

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
