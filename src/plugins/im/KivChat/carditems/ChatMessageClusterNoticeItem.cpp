#include "ChatMessageClusterNoticeItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>

#include <QtDebug>

using namespace KivEngine;

ChatMessageClusterNoticeItem::ChatMessageClusterNoticeItem(const ChatMsgPtr &msg, QWidget *parent,
                                                           QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , m_parentWidget(parent)
{
    analyzeMessage();
}

void ChatMessageClusterNoticeItem::analyzeMessage()
{
    if (!m_chatMessage) {
        m_text.clear();
        return;
    }
    checkJsonContent();
    const QString notice = m_chatMessage->decodeFromContent(QStringLiteral("noticeContent"), QString()).toString();
    m_text = QStringLiteral("[%1]").arg(tr("ID_Cluster_Notice_Title_Notice")) + notice;
    m_text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

ChatMessageItem::ItemType ChatMessageClusterNoticeItem::type() const
{
    return ItemType::ClusterNotice;
}

void ChatMessageClusterNoticeItem::setNoticeReaded()
{
    if (!m_chatMessage)
        return;
    if (m_chatMessage->talkerUID() == CoreEngine::instance()->myUid())
        return;
    if (m_chatMessage->decodeFromExtra(QStringLiteral("hasRead"), false).toBool())
        return;
    m_chatMessage->encodeToExtra(QStringLiteral("hasRead"), true);
    clusterNoticeReadTrack(QStringLiteral("聊天页面"));
    qInfo() << "update extra in ChatMessageClusterNoticeItem::setNoticeReaded, extra:" << m_chatMessage->extra();
    ChatEngine::instance()->saveChatMsgExtra(m_chatMessage->clusterID(), m_chatMessage->localID(),
                                             QStringLiteral("hasRead"), true);
}

void ChatMessageClusterNoticeItem::clusterNoticeReadTrack(const QString &forwardPage) const
{
    const quint64 myUid = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_chatMessage->clusterID(), false);
    const ClusterMemberInfoPtr me = info ? info->getMember(myUid) : nullptr;
    if (!me)
        return;
    QString role;
    switch (me->lessonIdentity) {
    case ClusterMemberInfo::Student:
        role = QStringLiteral("学生");
        break;
    case ClusterMemberInfo::Auditor:
        role = QStringLiteral("旁听生");
        break;
    case ClusterMemberInfo::Teacher:
    case ClusterMemberInfo::AssistantTeacher:
        role = QStringLiteral("教师");
        break;
    default:
        break;
    }
    if (info->ownerUID == myUid)
        role = QStringLiteral("班主任");
    const int isConfirm = m_chatMessage->decodeFromContent(QStringLiteral("isConfirm"), 0).toInt();
    KivTrack::instance()->track(
        QStringLiteral("CheckSetAnnouncement"),
        {{QStringLiteral("school_id"), QString::number(info->schoolId)},
         {QStringLiteral("class_id"), QString::number(m_chatMessage->clusterID().id())},
         {QStringLiteral("class_name"), info->name},
         {QStringLiteral("forward_page"), forwardPage},
         {QStringLiteral("is_needconfirm"), isConfirm == 0},
         {QStringLiteral("is_settop"), m_chatMessage->decodeFromExtra(QStringLiteral("isTop"), false).toBool()},
         {QStringLiteral("class_role"), role},
         {QStringLiteral("operation_type"), QStringLiteral("聊天页面已读通知")}});
}
