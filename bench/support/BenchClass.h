#pragma once

#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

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

} // namespace KivBench
