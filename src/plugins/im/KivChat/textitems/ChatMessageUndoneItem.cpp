#include "ChatMessageUndoneItem.h"

#include "common/MemberNames.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

using namespace KivEngine;
using namespace KivChat;

ChatMessageUndoneItem::ChatMessageUndoneItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageUndoneItem::analyzeMessage()
{
    m_text.clear();
    if (!m_chatMessage)
        return;
    if (m_chatMessage->talkerUID() == CoreEngine::instance()->myUid()) {
        m_text = tr("ID_YouRetractedAMessage");
        return;
    }
    const ClusterID &cid = m_chatMessage->clusterID();
    QString name;
    if (cid.type() == ClusterType::Private)
        name = ContactsEngine::instance()->displayName(cid, true);
    else
        name = memberName(cid, m_chatMessage->talkerUID(), MemberNameOptions::nickname().logged()).value_or(QString());
    if (name.isEmpty())
        name = m_chatMessage->strTalker();
    m_text = QStringLiteral("%1 %2").arg(name, tr("ID_RetractedAMessage"));
}

ChatMessageItem::ItemType ChatMessageUndoneItem::type() const
{
    return ItemType::Undone;
}

QMargins ChatMessageUndoneItem::margins() const
{
    return KivChat::RowStyle::NoticeMargins;
}
