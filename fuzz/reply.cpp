// The HTTP layer's reading of a reply: the body as the host's HTTP manager hands it over
// (ResponsePod), as a network task classifies it (KivNetworkResult) and as the named requests'
// parser reads it (KivHttpResponseParser), what a member's removal tells of it, and the reply to
// students added to a class with the warning it gives. The unnamed
// body is the reply's body; "@reply status=<HTTP status> failed=<0|1>" sets how the transfer
// ended.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatpage/MemberActions.h>
#include <KivTransferEngine/WebProxyError.h>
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

    // Students added to a class: the parser answers once, with the reply's numbers and the
    // "error_info" as a JSON object or nothing; every failure has words for the user.
    int added = 0;
    KivHttpResponseParser::parseRequestAddCourseStudent(
        HandlerParam::create(pod.networkError(), pod.errorString(), body, pod.requestUrl()),
        [&](int networkError, int errorNo, const QString &errorJson) {
            ++added;
            KIV_FUZZ_CHECK(networkError == pod.networkError());
            KIV_FUZZ_CHECK(errorNo == pod.pareseErrorNo());
            KIV_FUZZ_CHECK(errorJson.isEmpty() || QJsonDocument::fromJson(errorJson.toUtf8()).isObject());
            if (networkError != 0 || errorNo != 1)
                KIV_FUZZ_CHECK(
                    !KivEngine::WebProxyError::convertAddCourseStudentError(networkError, errorNo, errorJson).isEmpty());
        });
    KIV_FUZZ_CHECK(added == 1);
    return 0;
}
