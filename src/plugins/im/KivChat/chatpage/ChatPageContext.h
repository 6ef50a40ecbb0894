#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QObject>
#include <QString>

class ChatMessageItem;
class QModelIndex;
class QWidget;

// What the chat page's action helpers know of the page they act for, given to each of them when
// it is made: the page's widget (the parent of their dialogs and pop-ups, and the context of
// their requests, whose replies are dropped once it is gone), the conversation the page shows,
// and what follows from it: whether the user can still use it, whether the user may write
// there, the usage event of message actions. The page makes it over its own conversation and
// hears through it when a helper asks for the cluster's drawer, so that no helper reaches the
// page itself. GUI thread only.
class KIVCHAT_EXPORT ChatPageContext : public QObject
{
    Q_OBJECT
public:
    // clusterId: the page's own record of the conversation it shows, read whenever asked.
    ChatPageContext(QWidget *page, const KivEngine::ClusterID &clusterId);

    QWidget *widget() const { return m_page; }
    KivEngine::ClusterID clusterId() const { return m_clusterId; }

    // True when the user can no longer use the conversation: no cluster information, or no
    // longer a member (a one-to-one conversation with a staff member of the school stays
    // usable). Actions are refused while it holds.
    bool isConversationInvalid() const;
    // Whether the user may not write in the conversation id.
    static bool isMuted(const KivEngine::ClusterID &id);
    // Sends "MessageOperation" for an action on message with its label.
    void trackMessageOperation(const KivEngine::ChatMsgPtr &message, const QString &operation,
                               const QString &multiSelectId = QString()) const;
    // The item of a row while it holds a message (with msgId not 0: that message); else null.
    static ChatMessageItem *itemAt(const QModelIndex &index, quint64 msgId = 0);

    // A helper asks the hosting page for the cluster's information drawer.
    void askForClusterDrawer();

signals:
    void clusterDrawerAsked();

private:
    QWidget *m_page;
    const KivEngine::ClusterID &m_clusterId;
};
