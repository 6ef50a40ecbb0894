#include "mainwindow/AssistantChatWidget.h"

#include "chatpage/NewChatWidget.h"
#include "mainwindow/ChatWidgetHeader.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivProfileCards/AssistantInfoWidget.h>

#include <QCursor>

using namespace KivEngine;

AssistantChatWidget::AssistantChatWidget(QWidget *parent)
    : ConversationPage(parent)
{
    setObjectName(QStringLiteral("AssistantChatWidget"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("AssistantChatWidget{background: #F5F5F5;}"));
    m_header->setHeaderMode(ChatWidgetHeader::Tall);
    // The product's own account, until a conversation names another.
    m_header->setTitle(QStringLiteral("Nembrix Assistant"));
    ChatWidgetHeader::stackOver(this, m_header, m_chatWidget);
    connect(m_header, &ChatWidgetHeader::clickTitle, this, &AssistantChatWidget::onClickTitle);
    connect(ContactsEngine::instance(), &ContactsEngine::updateClusterInfo, this,
            &AssistantChatWidget::onUpdateContactsInfo);
}

void AssistantChatWidget::chatWith(const ClusterID &id)
{
    m_clusterId = id;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    m_header->setTemporarySessionVisible(false);
    m_header->setTitle(info ? info->name : QString());
    m_header->setOfficialTagVisible(true);
    m_chatWidget->chatWith(id, false, true);
}

void AssistantChatWidget::onClickTitle()
{
    AssistantInfoWidget::showFloatWidget(QCursor::pos(), AssistantInfoWidget::AtPoint);
}

void AssistantChatWidget::onUpdateContactsInfo(const std::vector<ClusterID> &clusters)
{
    for (const ClusterID &cluster : clusters) {
        if (cluster.type() != ClusterType::Assistant || cluster != m_clusterId)
            continue;
        if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(cluster, false))
            m_header->setTitle(info->name);
    }
}
