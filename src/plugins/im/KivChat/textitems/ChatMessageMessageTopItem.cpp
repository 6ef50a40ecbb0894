#include "ChatMessageMessageTopItem.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QtDebug>

using namespace KivEngine;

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
    return QMargins(0, 8, 0, 8);
}

void ChatMessageMessageTopItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageMessageTopItem::contentSize() const
{
    return placeholderSize(m_text);
}

void ChatMessageMessageTopItem::processDisplay(const ChatMsgPtr &msg)
{
    if (!msg)
        return;
    QString who = tr("ID_yours");
    if (msg->talkerUID() != CoreEngine::instance()->myUid()) {
        qInfo() << "get cluster member nickname, cid" << msg->clusterID().toString() << "uid:" << msg->talkerUID();
        const std::map<quint64, QString> names = ContactsEngine::instance()->memberDisplayNames(
            msg->clusterID(), {msg->talkerUID()}, std::nullopt, false, false, false, false, false);
        const auto it = names.find(msg->talkerUID());
        if (it != names.end())
            who = it->second.trimmed();
        else
            who = QString::fromStdString(ContactsEngine::instance()->clusterName(msg->clusterID())).trimmed();
    }
    const bool pinned = msg->decodeFromExtra(QStringLiteral("operation"), 0).toInt() == 1;
    m_text = who + (pinned ? tr("ID_MessageToped") : tr("ID_MessageCancelToped"));
}
