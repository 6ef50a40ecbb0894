// What the chat's class-notice cards read of the service: the details reply (the unnamed body;
// "@details status=" gives its HTTP status, 200 unless given), as the card reads its counts, its
// "is_confim" and its recipient lists, and the push of a notice's counts ("@push tag=11", its
// body the appendix), delivered through the server proxy to a card of the notice ("@card"
// fields: confirm, num, total, done, cid: the notice's content id, 88 unless given). The card
// asks the loopback service for the details when it is made. Counts read are never negative,
// listed uids never 0; through the details the card's counts never go down and change only
// after errno 1; the card takes a push's counts only when the push is one of its own notice with
// both counts.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"

#include <KIVServerProxy/ServerProxySignals.h>
#include <KivChat/carditems/ChatMessageClusterNoticeItem.h>
#include <KivChat/notices/ClusterNoticeReply.h>
#include <KivChat/notices/ClusterNoticeStateReply.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

using FuzzService::service;

const QString DetailsPath = QStringLiteral("/kivbase/api/class/notice/detail");

// The card's log lines that tell a details reply was read: taken, or refused.
int s_detailsRead = 0;
QtMessageHandler s_previousHandler = nullptr;

void watchLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("\"update content in ChatMessageClusterNoticeItem::requestClusterNoticeDetails"))
        || message.startsWith(QLatin1String("\"networkError=")))
        ++s_detailsRead;
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// Runs the event loop until done holds or a while has passed.
template <class Done>
void waitFor(Done done)
{
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// errno 1 in the reply's "error_info", as a whole number.
bool saysDone(const QByteArray &body)
{
    const QJsonValue errorNo =
        QJsonDocument::fromJson(body).object().value(QStringLiteral("error_info")).toObject().value(QStringLiteral("errno"));
    return errorNo.isDouble() && errorNo.toDouble() == 1.0;
}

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
    if (!s_previousHandler)
        s_previousHandler = qInstallMessageHandler(watchLog);
    const FuzzInput::Input input(data, size, {"details", "push", "card"});
    FuzzHost::resetWorld();
    using namespace KivEngine;
    const QByteArray body = input.unnamed().body;
    checkDetails(body);

    const FuzzInput::Section &detailsSection = input.section("details");
    const qint64 asked = detailsSection.number("status", 200);
    const int status = asked >= 200 && asked < 600 ? int(asked) : 200;
    service().clearReplies();
    service().clearRequests();
    service().setReply(DetailsPath, body, status);
    auto *core = CoreEngine::instance();
    core->setBaseUrls(core->webBaseUrl(), service().baseUrl().toString());

    const FuzzInput::Section &pushSection = input.section("push");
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
    msg->setTime(1772438400 - 30 * 86400);
    const int hasComplete = int(cardSection.number("done", -1));
    if (cardSection.fields.contains("done"))
        msg->encodeToExtra(QStringLiteral("hasComplete"), hasComplete);

    FuzzHost::RowsModel model;
    const QModelIndex index = model.addRow(false);
    {
        const int readBefore = s_detailsRead;
        ChatMessageClusterNoticeItem card(msg, nullptr, &model);
        // An old notice: a teacher's card asks while the counts differ, anyone else's while the
        // notice is not complete.
        const bool refreshes = card.isTeacher() ? confirmNum != total : hasComplete != 0;
        if (refreshes)
            waitFor([&] { return s_detailsRead > readBefore; });
        FuzzHost::settle();
        FuzzHost::sizeAndPaint(&card, index);
        // Through the details the counts never go down, and change only after errno 1.
        const bool taken = status >= 200 && status < 300 && saysDone(body) && s_detailsRead > readBefore;
        KIV_FUZZ_CHECK(card.confirmNum() >= confirmNum && card.total() >= total);
        if (!taken)
            KIV_FUZZ_CHECK(card.confirmNum() == confirmNum && card.total() == total);
        const int shownNum = card.confirmNum();
        const int shownTotal = card.total();

        if (pushSection.present) {
            const bool pushed = tag == ClusterNoticeStateReply::NoticeInformTag
                && push.option == ClusterNoticeStateReply::CountsOption && push.contentId != 0
                && push.contentId == contentId && push.hasCounts;
            const int readBeforePush = s_detailsRead;
            ServerProxySignals::instance()->deliverNoticeInform(CustomMessageInformResponse(tag, appendix));
            // A push the card takes asks for the details again; they may only raise its counts.
            if (pushed)
                waitFor([&] { return s_detailsRead > readBeforePush; });
            FuzzHost::settle();
            if (pushed) {
                KIV_FUZZ_CHECK(card.confirmNum() >= push.confirmNum && card.total() >= push.total);
                if (!taken)
                    KIV_FUZZ_CHECK(card.confirmNum() == push.confirmNum && card.total() == push.total);
            } else {
                KIV_FUZZ_CHECK(card.confirmNum() == shownNum && card.total() == shownTotal);
            }
            FuzzHost::sizeAndPaint(&card, index);
        }
    }
    FuzzHost::finishInput();
    return 0;
}
