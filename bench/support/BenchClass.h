#pragma once

#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>

#include <memory>

namespace KivBench {

// Empty stand-ins, then a class of the user and one peer with its conversation open, at a
// frozen clock: what the message list benchmarks fill their stores into.
inline void setUpClassOfTwo(const KivEngine::ClusterID &id, quint64 me, quint64 peer, uint now)
{
    using namespace KivEngine;
    StandIn::resetAll();
    CoreEngine::instance()->setMe(me, QStringLiteral("Me"));
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(now, Qt::UTC));
    ClusterInfo info;
    info.id = id;
    info.name = QStringLiteral("Class 7B");
    info.userConfig = std::make_shared<ClusterUserConfig>();
    for (quint64 uid : {me, peer}) {
        auto member = std::make_shared<ClusterMemberInfo>();
        member->id = uid;
        info.members[uid] = member;
    }
    ContactsEngine::instance()->addCluster(info);
    auto *chat = ChatEngine::instance();
    chat->addSession(Session(id));
    chat->setCurrentChat(id, ClusterID());
}

// What a Qt developer would write first: a conversation's messages in a vector, their texts as
// the display role; following the engine, each new message is appended.
class StockMessageModel : public QAbstractListModel
{
public:
    explicit StockMessageModel(const KivEngine::ClusterID &id)
        : m_id(id)
    {
    }
    void open(KivEngine::ChatMsgs msgs)
    {
        beginResetModel();
        m_msgs = std::move(msgs);
        endResetModel();
    }
    void followNewMessages()
    {
        using namespace KivEngine;
        connect(ChatEngine::instance(), &ChatEngine::receiveChatMsg, this, [this](const ChatMsgPtr &msg, bool) {
            if (!msg || msg->clusterID() != m_id)
                return;
            for (const ChatMsgPtr &held : m_msgs) {
                if (held->msgID() == msg->msgID())
                    return;
            }
            beginInsertRows(QModelIndex(), int(m_msgs.size()), int(m_msgs.size()));
            m_msgs.push_back(msg);
            endInsertRows();
        });
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_msgs.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= int(m_msgs.size()))
            return QVariant();
        return m_msgs[size_t(index.row())]->content();
    }

private:
    KivEngine::ClusterID m_id;
    KivEngine::ChatMsgs m_msgs;
};

} // namespace KivBench
