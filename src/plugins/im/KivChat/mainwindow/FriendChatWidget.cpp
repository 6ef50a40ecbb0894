#include "mainwindow/FriendChatWidget.h"

#include "chatpage/NewChatWidget.h"
#include "mainwindow/ChatWidgetHeader.h"

#include <KivChatEngine/SurveyManager.h>
#include <KivContactsEngine/ContactsEngine.h>

#include <QtDebug>

using namespace KivEngine;

FriendChatWidget::FriendChatWidget(QWidget *parent)
    : ConversationPage(parent)
{
    setStyleSheet(QStringLiteral("FriendChatWidget{background: #F5F5F5;}"));
    ChatWidgetHeader::stackOver(this, m_header, m_chatWidget);
}

void FriendChatWidget::chatWith(const ClusterID &id, bool bCreateTempClassroom)
{
    m_clusterId = id;
    auto *contacts = ContactsEngine::instance();
    QString title;
    switch (id.type()) {
    case ClusterType::SchoolTeacher:
        if (const UserInfoPtr user = contacts->userInfo(id.id(), 0))
            title = user->displayName;
        else
            qInfo() << "can not find user info:" << id.toString();
        break;
    case ClusterType::Questionnaire:
        title = SurveyManager::instance()->desc(0);
        break;
    default:
        title = contacts->displayName(id, false);
        break;
    }
    m_header->setTitle(title);
    m_chatWidget->chatWith(id, bCreateTempClassroom, true);
}

void FriendChatWidget::reChatWith(const ClusterID &id, bool bCreateTempClassroom)
{
    Q_UNUSED(id)
    if (bCreateTempClassroom)
        m_chatWidget->openTempClassIfVisible();
}
