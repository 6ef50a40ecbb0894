#include "mainwindow/FriendChatWidget.h"

#include "chatpage/NewChatWidget.h"
#include "mainwindow/ChatWidgetHeader.h"

#include <KivChatEngine/SurveyManager.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivProfileCards/PersonInfoWidget.h>

#include <QCursor>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

FriendChatWidget::FriendChatWidget(QWidget *parent)
    : ConversationPage(parent)
{
    setStyleSheet(QStringLiteral("FriendChatWidget{background: #F5F5F5;}"));
    m_header->setHeaderMode(ChatWidgetHeader::Tall);
    m_header->setTitle(QStringLiteral("Friend"));
    ChatWidgetHeader::stackOver(this, m_header, m_chatWidget);

    connect(m_header, &ChatWidgetHeader::clickTitle, this, &FriendChatWidget::onClickTitle);
    auto *contacts = ContactsEngine::instance();
    connect(contacts, &ContactsEngine::updateClusterInfo, this, &FriendChatWidget::onUpdateClusterInfo);
    connect(contacts, &ContactsEngine::updateClusterInformation, this, &FriendChatWidget::onUpdateClusterInfo);
    connect(contacts, &ContactsEngine::signalAddCluster, this, &FriendChatWidget::onUpdateClusterInfo,
            Qt::QueuedConnection);
    connect(contacts, &ContactsEngine::signalDelCluster, this, &FriendChatWidget::onUpdateClusterInfo,
            Qt::QueuedConnection);
}

bool FriendChatWidget::isTemporary(const ClusterID &id)
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    return info && info->isValid(CoreEngine::instance()->myUid()) && !info->isFriendly;
}

void FriendChatWidget::chatWith(const ClusterID &id, bool bCreateTempClassroom)
{
    m_clusterId = id;
    QString title;
    bool temporary = false;
    auto *contacts = ContactsEngine::instance();
    switch (id.type()) {
    case ClusterType::SchoolTeacher:
        temporary = true;
        if (const UserInfoPtr user = contacts->userInfo(id.id(), 0))
            title = user->displayName;
        else
            qInfo() << "can not find user info:" << id.toString();
        break;
    case ClusterType::Questionnaire:
        title = SurveyManager::instance()->desc(SurveyManager::Name);
        break;
    default:
        temporary = isTemporary(id);
        title = contacts->displayName(id, false);
        break;
    }
    m_header->setTemporarySessionVisible(temporary);
    m_header->setTitle(title);
    m_chatWidget->chatWith(id, bCreateTempClassroom, true);
}

void FriendChatWidget::reChatWith(const ClusterID &id, bool bCreateTempClassroom)
{
    Q_UNUSED(id)
    if (bCreateTempClassroom)
        m_chatWidget->openTempClassIfVisible();
}

void FriendChatWidget::onClickTitle()
{
    if (m_clusterId.type() == ClusterType::Questionnaire)
        return;
    quint64 uid = m_clusterId.id();
    if (m_clusterId.type() != ClusterType::SchoolTeacher) {
        if (const UserInfoPtr peer = ContactsEngine::instance()->targetUserInfo(m_clusterId))
            uid = peer->uid;
    }
    PersonInfoWidget::showFloatWidget(uid, QCursor::pos(), PersonInfoWidget::AtPoint, 0, false, false);
}

void FriendChatWidget::onUpdateClusterInfo(std::vector<ClusterID> clusters)
{
    const auto shown = std::find_if(clusters.begin(), clusters.end(), [this](const ClusterID &id) {
        return id.type() == ClusterType::Private && id == m_clusterId;
    });
    if (shown == clusters.end())
        return;
    m_header->setTemporarySessionVisible(isTemporary(*shown));
    m_header->setTitle(ContactsEngine::instance()->displayName(*shown, false));
}
