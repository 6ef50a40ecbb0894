#include "ConversationPage.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/composer/ChatSendWidget.h>

#include <QVBoxLayout>

ConversationPage::ConversationPage(QWidget *messages, const KivEngine::ClusterID &cid, QWidget *parent)
    : QWidget(parent)
    , m_composer(new ChatSendWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(messages, 1);
    layout->addWidget(m_composer);
    m_composer->setMaximumHeight(170);
    m_composer->setCluster(cid);
    // The page hands the composer the draft kept for the conversation, as the messages page does.
    m_composer->restoreDraft(ChatListModel::instance()->draft(cid));
}
