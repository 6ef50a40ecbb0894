// The texts of system messages that the rows, the conversation list and the pinned-message bar
// build from a message alone: event lines, mute notices and the notes of blocked messages, in a
// class, a one-to-one chat and a conversation of the message's cluster type.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/textitems/ChatMessageEventItem.h>
#include <KivChat/textitems/ChatMessageMuteItem.h>
#include <KivChat/textitems/ChatMessageSensitiveItem.h>
#include <KivChat/textitems/ChatMessageShieldingItem.h>

using namespace KivEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, FuzzInput::messageSections());
    const ChatMsgPtr msg = FuzzInput::message(input);

    for (const ClusterID &cluster : {FuzzHost::Class, FuzzHost::PeerChat, msg->clusterID()}) {
        // What the callers pass in: flags false, strings empty.
        ChatMsg::EventMsgType eventType = ChatMsg::UnknownEvent;
        bool hasLink = false;
        bool linkDisabled = false;
        bool isOwnerCard = false;
        QString plainText;
        QString linkText;
        const QString rich = ChatMessageEventItem::generateDisplay(
            cluster, msg->msgID(), msg->content(), eventType, hasLink, linkDisabled, isOwnerCard, plainText, linkText);
        // The link's text stands in the line that carries it.
        KIV_FUZZ_CHECK(linkText.isEmpty() || (hasLink && plainText.contains(linkText)));
        KIV_FUZZ_CHECK(!rich.isEmpty() || linkText.isEmpty());

        ChatMessageMuteItem::generateDisplay(cluster, msg->content());
        ChatMessageShieldingItem::generateDisplay(msg->extra(), cluster);
    }
    ChatMessageSensitiveItem::systemBlockedText(msg->extra());
    return 0;
}
