/*
 * Returns at the first rule that fits; the user's own messages are tested first, because the
 * one-to-one rule would otherwise put the conversation's name on them.
 */
#include "common/CopySenderName.h"

#include "common/MemberNames.h"
#include "common/Translate.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

using namespace KivEngine;

namespace KivChat {

QString copySenderName(const ChatMsg &message)
{
    const quint64 talker = message.talkerUID();
    const ClusterID &cid = message.clusterID();
    if (talker == CoreEngine::instance()->myUid())
        return trId("ID_me");
    if (cid.type() == ClusterType::Private)
        return ContactsEngine::instance()->displayName(cid, true);
    // The message's own name steps in only when memberName() has no value; an empty name from it
    // would be kept.
    return memberName(cid, talker, MemberNameOptions::nickname()).value_or(message.strTalker());
}

} // namespace KivChat
