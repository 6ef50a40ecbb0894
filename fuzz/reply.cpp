// The HTTP layer's reading of a reply: the body as the host's HTTP manager hands it over
// (ResponsePod), as a network task classifies it (KivNetworkResult) and as the named requests'
// parser reads it (KivHttpResponseParser), and what a member's removal tells of it. The unnamed
// body is the reply's body; "@reply status=<HTTP status> failed=<0|1>" sets how the transfer
// ended.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatpage/MemberActions.h>
#include <KivUtils/KivHttpResponseParser.h>
#include <KivUtils/KivNetworkResult.h>
#include <KivUtils/ResponsePod.h>

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, {"reply", "body"});
    const FuzzInput::Section &reply = input.section("reply");
    const FuzzInput::Section &bodySection = input.section("body");
    const QByteArray body = bodySection.present ? bodySection.body : input.unnamed().body;
    const int status = int(reply.number("status", 200));
    const bool failed = reply.number("failed", 0) != 0;

    const ResponsePod pod(failed ? -1 : 0, failed ? QStringLiteral("Connection refused") : QString(), body,
                          QUrl(QStringLiteral("http://127.0.0.1:1/api/notice/detail")));
    pod.isOk();
    pod.pareseErrorNo();
    pod.pareseErrorString();
    pod.getDataJsonObject();
    pod.getDataJsonArray();
    pod.toString();

    // The parser answers once, with the reply's own numbers and a JSON object as data.
    int parsed = 0;
    KivHttpResponseParser::parseRequestGetSchoolAuthInfo(
        HandlerParam::create(pod.networkError(), pod.errorString(), body, pod.requestUrl()),
        [&](const QByteArray &data, int networkError, int errorNo, const QString &) {
            ++parsed;
            KIV_FUZZ_CHECK(networkError == pod.networkError());
            KIV_FUZZ_CHECK(errorNo == pod.pareseErrorNo());
            KIV_FUZZ_CHECK(QJsonDocument::fromJson(data).isObject());
        });
    KIV_FUZZ_CHECK(parsed == 1);

    const KivNetworkResult result = KivNetworkResult::fromReply(status, failed, QString(), body);
    // A success is a 2xx reply of JSON over a transfer that went through.
    if (result.isSuccess()) {
        KIV_FUZZ_CHECK(!failed && status >= 200 && status < 300);
        KIV_FUZZ_CHECK(!QJsonDocument::fromJson(body).isNull());
    }
    // The body and the status are kept whatever the outcome.
    KIV_FUZZ_CHECK(result.getBytesData() == body);
    KIV_FUZZ_CHECK(result.getHttpStatus() == status);

    // A member's removal from a class: only a reply that went through with errno 1 tells nothing.
    const HandlerParam removal = HandlerParam::create(pod.networkError(), pod.errorString(), body, pod.requestUrl());
    const bool removed = removal->networkError() == 0 && removal->pareseErrorNo() == 1;
    KIV_FUZZ_CHECK(MemberActions::removalFailure(removal).isEmpty() == removed);
    return 0;
}
