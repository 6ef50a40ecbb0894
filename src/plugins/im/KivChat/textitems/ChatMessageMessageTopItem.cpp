#include "ChatMessageMessageTopItem.h"

#include "common/MemberNames.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

using namespace KivEngine;
using namespace KivChat;

ChatMessageMessageTopItem::ChatMessageMessageTopItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    processDisplay(msg);
}

ChatMessageItem::ItemType ChatMessageMessageTopItem::type() const
{
    return ItemType::Event;
}

QMargins ChatMessageMessageTopItem::margins() const
{
    return KivChat::RowStyle::NoticeMargins;
}

void ChatMessageMessageTopItem::processDisplay(const ChatMsgPtr &msg)
{
    if (!msg)
        return;
    QString who = tr("ID_yours");
    if (msg->talkerUID() != CoreEngine::instance()->myUid()) {
        const std::optional<QString> name =
            memberName(msg->clusterID(), msg->talkerUID(), MemberNameOptions::plain().logged());
        who = name ? name->trimmed()
                   : QString::fromStdString(ContactsEngine::instance()->clusterName(msg->clusterID())).trimmed();
    }
    const bool pinned = msg->decodeFromExtra(QStringLiteral("operation"), 0).toInt() == 1;
    m_text = who + (pinned ? tr("ID_MessageToped") : tr("ID_MessageCancelToped"));
}
