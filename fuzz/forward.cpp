// A message of a peer or the server forwarded and saved as: the share tool gets what its kind
// calls for, the "MessageForwarding" event names only the message's own values, and the names
// the save-as dialog proposes never leave the folder they are made in. With "@batchsave", the
// message is ticked among others and the body is the cloud service's reply to their batch save:
// every message of the task is counted once, saved or not.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatpage/MessageBatchActions.h>
#include <KivChat/chatpage/MessageForwarder.h>
#include <KivChat/chatpage/MessageSaveAs.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace KivEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, FuzzInput::messageSections() << QByteArray("batchsave"));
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
    const FuzzInput::Section &batch = input.section("batchsave");
    if (batch.present) {
        // The message among copies of itself, as many as the header asks (at most 60).
        const int copies = int(qBound<qint64>(1, batch.number("copies", 2), 60));
        const std::vector<ChatMsgPtr> ticked(std::size_t(copies), msg);
        const std::vector<ChatMsgPtr> cloud = MessageBatchActions::takenForCloud(ticked);
        const std::vector<ChatMsgPtr> files = MessageBatchActions::takenForSaveAs(ticked);
        KIV_FUZZ_CHECK(cloud.empty() || cloud.size() == ticked.size());
        KIV_FUZZ_CHECK(files.size() <= cloud.size());
        const QString shareIds = MessageBatchActions::shareIdList(cloud);
        KIV_FUZZ_CHECK(cloud.empty() ? shareIds.isEmpty() : shareIds.count(QLatin1Char(',')) == int(cloud.size()) - 1);
        const QJsonObject reply = QJsonDocument::fromJson(batch.body).object();
        const auto answer = MessageBatchActions::readCloudAnswer(reply, int(cloud.size()));
        KIV_FUZZ_CHECK(answer.saved >= 0 && answer.failed >= 0);
        KIV_FUZZ_CHECK(answer.saved + answer.failed == int(cloud.size()));
        const QString text = MessageBatchActions::resultText(answer.failed > 0, answer.saved > 0);
        KIV_FUZZ_CHECK(!text.isEmpty());
    }
    FuzzHost::finishInput();
    return 0;
}
