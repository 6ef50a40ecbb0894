// What the chat's class-notice cards read of the service: the details reply (the unnamed body),
// as the card reads its counts, its "is_confim" and its recipient lists, and the push of a
// notice's counts ("@push tag=11", its body the appendix), delivered through the server proxy
// to a card of the notice ("@card" fields: confirm, num, total, done, cid: the notice's content
// id, 88 unless given). Counts read are never negative, listed uids never 0, and the card takes a
// push's counts only when the push is one of its own notice with both counts.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KIVServerProxy/ServerProxySignals.h>
#include <KivChat/carditems/ChatMessageClusterNoticeItem.h>
#include <KivChat/notices/ClusterNoticeReply.h>
#include <KivChat/notices/ClusterNoticeStateReply.h>
#include <KivCommonEngine/ChatMsg.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <memory>

namespace {

void checkDetails(const QByteArray &body)
{
    const ClusterNoticeReply frame = ClusterNoticeReply::read(HandlerParam::create(0, QString(), body, QUrl()));
    const ClusterNoticeStateReply::Details details = ClusterNoticeStateReply::readDetails(frame.data);
    KIV_FUZZ_CHECK(details.isConfirm >= -1 && details.isConfirm <= 1);
    KIV_FUZZ_CHECK(details.confirmTotal >= -1 && details.total >= -1);
    for (const auto *list : {&details.confirmUids, &details.unconfirmUids}) {
        for (quint64 uid : *list)
            KIV_FUZZ_CHECK(uid != 0);
    }
    if (!QJsonDocument::fromJson(body).isObject()) {
        KIV_FUZZ_CHECK(details.confirmTotal == -1 && details.total == -1 && details.confirmUids.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, {"push", "card"});
    FuzzHost::resetWorld();
    using namespace KivEngine;
    checkDetails(input.unnamed().body);

    const FuzzInput::Section &pushSection = input.section("push");
    if (!pushSection.present) {
        FuzzHost::finishInput();
        return 0;
    }
    const QByteArray appendix = pushSection.body;
    const int tag = int(pushSection.number("tag", ClusterNoticeStateReply::NoticeInformTag));
    const ClusterNoticeStateReply::Push push = ClusterNoticeStateReply::readPush(appendix);
    KIV_FUZZ_CHECK(!push.hasCounts || (push.confirmNum >= 0 && push.total >= 0));
    if (!push.isObject)
        KIV_FUZZ_CHECK(push.option == -1 && push.contentId == 0 && !push.hasCounts);

    const FuzzInput::Section &cardSection = input.section("card");
    const quint64 contentId = cardSection.unsignedNumber("cid", 88);
    const int confirmNum = int(cardSection.number("num", 1));
    const int total = int(cardSection.number("total", 3));
    const QJsonObject content{{QStringLiteral("noticeContent"), QStringLiteral("Trip")},
                              {QStringLiteral("isConfirm"), int(cardSection.number("confirm", 0))},
                              {QStringLiteral("confirmNum"), confirmNum},
                              {QStringLiteral("total"), total}};
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(FuzzHost::Class);
    msg->setMsgID(20001);
    msg->setLocalID(501);
    msg->setTalkerUID(FuzzHost::Teacher);
    msg->setType(ChatMsgType::ClusterNotice);
    msg->setOriginnalType(ChatMsgType::ClusterNotice);
    msg->setContent(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    msg->encodeToExtra(QStringLiteral("contentID"), QString::number(contentId));
    if (cardSection.fields.contains("done"))
        msg->encodeToExtra(QStringLiteral("hasComplete"), int(cardSection.number("done", -1)));

    FuzzHost::RowsModel model;
    const QModelIndex index = model.addRow(false);
    {
        ChatMessageClusterNoticeItem card(msg, nullptr, &model);
        FuzzHost::sizeAndPaint(&card, index);
        // What the first refresh asked runs into no service and fails: the counts stay.
        FuzzHost::settle();
        KIV_FUZZ_CHECK(card.confirmNum() == confirmNum && card.total() == total);

        ServerProxySignals::instance()->deliverNoticeInform(CustomMessageInformResponse(tag, appendix));
        FuzzHost::settle();
        const bool taken = tag == ClusterNoticeStateReply::NoticeInformTag
            && push.option == ClusterNoticeStateReply::CountsOption && push.contentId != 0
            && push.contentId == contentId && push.hasCounts;
        KIV_FUZZ_CHECK(card.confirmNum() == (taken ? push.confirmNum : confirmNum));
        KIV_FUZZ_CHECK(card.total() == (taken ? push.total : total));
        FuzzHost::sizeAndPaint(&card, index);
    }
    FuzzHost::finishInput();
    return 0;
}
