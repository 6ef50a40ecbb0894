#include "mainwindow/AssistantChatWidget.h"

#include "chatpage/NewChatWidget.h"
#include "mainwindow/ChatWidgetHeader.h"

#include <KivContactsEngine/ContactsEngine.h>

using namespace KivEngine;

AssistantChatWidget::AssistantChatWidget(QWidget *parent)
    : ConversationPage(parent)
{
    ChatWidgetHeader::stackOver(this, m_header, m_chatWidget);
}

void AssistantChatWidget::chatWith(const ClusterID &id)
{
    m_clusterId = id;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    m_header->setTemporarySessionVisible(false);
    m_header->setOfficialTagVisible(true);
    m_header->setTitle(info ? info->name : QString());
    m_chatWidget->chatWith(id, false, true);
}
