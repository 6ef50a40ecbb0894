/*
 * Answers the action helpers' questions about the page by asking the engines anew at each call, so
 * no answer is cached. The conversation is kept as a reference: when the page changes its record,
 * later calls follow. Requests going the other way, to the page, leave as a signal.
 */
#include "chatpage/ChatPageContext.h"

#include "chatpage/MessageOperationEvent.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/ChatMessageItem.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivContactsEngine/SchoolChartManager.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QModelIndex>
#include <QWidget>

using namespace KivEngine;

// Pass a variable that lives on, not a temporary: only a reference to clusterId is stored.
ChatPageContext::ChatPageContext(QWidget *page, const ClusterID &clusterId)
    : QObject(page)
    , m_page(page)
    , m_clusterId(clusterId)
{
}

bool ChatPageContext::isConversationInvalid() const
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterId, false);
    if (!info)
        return true;
    const quint64 me = CoreEngine::instance()->myUid();
    if (info->isValid(me))
        return false;
    // A one-to-one conversation with someone on the school's staff stays open to the user.
    if (m_clusterId.type() == ClusterType::Private) {
        // Without a peer the conversation falls through to invalid.
        if (const ClusterMemberInfoPtr peer = info->targetMember(me))
            return !SchoolChartManager::instance()->isEmployee(peer->id, 0);
    }
    return true;
}

bool ChatPageContext::isMuted(const ClusterID &id)
{
    // One-to-one conversations are never muted, and a cluster without information counts as not
    // muted.
    if (id.type() == ClusterType::Private)
        return false;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    return info && info->isMute(CoreEngine::instance()->myUid());
}

void ChatPageContext::trackMessageOperation(const ChatMsgPtr &message, const QString &operation,
                                            const QString &multiSelectId) const
{
    MessageOperationEvent::track(message, operation, multiSelectId, m_clusterId);
}

ChatMessageItem *ChatPageContext::itemAt(const QModelIndex &index, quint64 msgId)
{
    // An invalid index or a row without an item gives null here, so callers need no check of their
    // own.
    auto *item = index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    if (!item || !item->constChatMessage() || (msgId != 0 && item->constChatMessage()->msgID() != msgId))
        return nullptr;
    return item;
}

void ChatPageContext::askForClusterDrawer()
{
    emit clusterDrawerAsked();
}
