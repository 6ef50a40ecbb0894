#include "ChatMessageClusterNoticeItem.h"

#include "common/NoticeTracking.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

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

void ChatMessageClusterNoticeItem::onShown(const ClusterID &conversation)
{
    Q_UNUSED(conversation)
    setNoticeReaded();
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
    KivChat::clusterNoticeReadTrack(m_chatMessage, QStringLiteral("聊天页面"));
    qInfo() << "update extra in ChatMessageClusterNoticeItem::setNoticeReaded, extra:" << "msg id:"
            << m_chatMessage->msgID() << "extra length:" << m_chatMessage->extra().size();
    ChatEngine::instance()->saveChatMsgExtra(m_chatMessage->clusterID(), m_chatMessage->localID(),
                                             QStringLiteral("hasRead"), true);
}
