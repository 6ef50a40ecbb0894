#include "ChatMessageUndoneItem.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

using namespace KivEngine;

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
    if (cid.type() == ClusterType::Private) {
        name = ContactsEngine::instance()->displayName(cid, false);
    } else {
        const std::map<quint64, QString> names = ContactsEngine::instance()->memberDisplayNames(
            cid, {m_chatMessage->talkerUID()}, std::nullopt, false, false, true, false, false);
        const auto it = names.find(m_chatMessage->talkerUID());
        if (it != names.end())
            name = it->second;
    }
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
    return QMargins(0, 8, 0, 8);
}

void ChatMessageUndoneItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageUndoneItem::contentSize() const
{
    return placeholderSize(m_text);
}
