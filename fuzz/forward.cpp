// A message of a peer or the server forwarded and saved as: the share tool gets what its kind
// calls for, the "MessageForwarding" event names only the message's own values, and the names
// the save-as dialog proposes never leave the folder they are made in.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatpage/MessageForwarder.h>
#include <KivChat/chatpage/MessageSaveAs.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>

#include <QFileInfo>

using namespace KivEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, FuzzInput::messageSections());
    const ChatMsgPtr msg = FuzzInput::message(input);

    const bool forwarded = MessageForwarder::forward(msg, nullptr);
    const int shared = ShareToChatTool::instance()->recorder().calls().size();
    const int events = KivTrack::instance()->events(QStringLiteral("MessageForwarding")).size();
    KIV_FUZZ_CHECK(shared == (forwarded ? 1 : 0));
    KIV_FUZZ_CHECK(events == shared);
    KIV_FUZZ_CHECK(!forwarded || MessageForwarder::isForwarded(msg->type()));

    const QMap<QString, QVariant> properties = MessageForwarder::eventProperties(
        *msg, ContactsEngine::instance()->clusterInfo(msg->clusterID(), false), CoreEngine::instance()->myUid());
    KIV_FUZZ_CHECK(properties.value(QStringLiteral("msg_id")).toString() == QString::number(msg->msgID()));
    KIV_FUZZ_CHECK(properties.contains(QStringLiteral("school_id")) == (msg->clusterID().type() == ClusterType::Course));

    // The forwarded copy's extra reads back as an object.
    const QString extra = ChatMessageFileItem::makeShareExtra(msg);
    KIV_FUZZ_CHECK(extra.isEmpty() || extra.startsWith(QLatin1Char('{')));

    const QString name = MessageSaveAs::defaultImageName(msg->decodeFromExtra(QStringLiteral("fileName")).toString());
    KIV_FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                   && name.startsWith(QLatin1String("Nembrix_")));
    FuzzHost::finishInput();
    return 0;
}
