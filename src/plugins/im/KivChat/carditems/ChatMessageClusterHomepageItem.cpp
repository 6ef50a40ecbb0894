#include "ChatMessageClusterHomepageItem.h"

using namespace KivEngine;

ChatMessageClusterHomepageItem::ChatMessageClusterHomepageItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageClusterHomepageItem::analyzeMessage()
{
    if (!m_chatMessage) {
        m_text.clear();
        return;
    }
    checkJsonContent();
    const QString title = m_chatMessage->decodeFromContent(QStringLiteral("title"), QString()).toString();
    m_text = QStringLiteral("[%1] ").arg(tr("ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER")) + title;
    m_text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

ChatMessageItem::ItemType ChatMessageClusterHomepageItem::type() const
{
    return ItemType::ClusterHomepage;
}
