// The service's replies to the notice editor: the publish reply (the unnamed body: the new
// notices' content ids under the class ids of "data") and the details of a notice being edited
// ("@details"; "net=<n>" on either section's line, or "@net n=<n>", a failed transfer). A class
// gets a notice id only when the reply names one, a whole number from 1 up; the details give a
// class id from 1 up or nothing.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/notices/ClusterNoticeReply.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSharedPointer>
#include <QUrl>

#include <limits>

namespace {

HandlerParam replyOf(const QByteArray &body, int networkError)
{
    return HandlerParam::create(networkError, networkError ? QStringLiteral("failed") : QString(), body,
                                QUrl(QStringLiteral("http://127.0.0.1/kivbase/api/class/notice/multiCreate")));
}

void checkFrame(const ClusterNoticeReply &reply, const QByteArray &body, int networkError)
{
    KIV_FUZZ_CHECK(reply.networkError == networkError);
    if (networkError != 0) {
        KIV_FUZZ_CHECK(reply.errorNo == -1 && reply.data.isEmpty() && !reply.isSuccess());
        return;
    }
    const QJsonObject parsed = QJsonDocument::fromJson(body).object();
    const QJsonValue errorNo = parsed.value(QStringLiteral("error_info")).toObject().value(QStringLiteral("errno"));
    if (!errorNo.isDouble())
        KIV_FUZZ_CHECK(reply.errorNo == -1);
    KIV_FUZZ_CHECK(reply.isSuccess() == (reply.errorNo == 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, {"details", "net"});
    FuzzHost::resetWorld();
    const int networkError = int(input.section("net").number("n", 0));

    const QByteArray published = input.unnamed().body;
    const ClusterNoticeReply publish = ClusterNoticeReply::read(replyOf(published, networkError));
    checkFrame(publish, published, networkError);
    for (auto it = publish.data.constBegin(); it != publish.data.constEnd(); ++it) {
        bool number = false;
        const quint64 classId = it.key().toULongLong(&number);
        if (!number || it.key() != QString::number(classId))
            continue;
        const quint64 noticeId = ClusterNoticeReply::createdNoticeId(publish.data, classId);
        if (noticeId == 0)
            continue;
        const QJsonValue value = it.value();
        KIV_FUZZ_CHECK(value.isDouble() ? value.toDouble() == double(noticeId)
                                        : value.toString() == QString::number(noticeId));
    }
    // A class the reply does not name gets no notice.
    KIV_FUZZ_CHECK(publish.data.contains(QStringLiteral("18446744073709551615"))
                   || ClusterNoticeReply::createdNoticeId(publish.data, std::numeric_limits<quint64>::max()) == 0);

    const FuzzInput::Section &detailsSection = input.section("details");
    if (detailsSection.present) {
        const ClusterNoticeReply details = ClusterNoticeReply::read(replyOf(detailsSection.body, networkError));
        checkFrame(details, detailsSection.body, networkError);
        ClusterNoticeReply::Details notice;
        if (ClusterNoticeReply::readDetails(details.data, &notice)) {
            KIV_FUZZ_CHECK(notice.classId >= 1);
        } else {
            KIV_FUZZ_CHECK(notice.classId == 0 && notice.content.isEmpty());
        }
    }
    FuzzHost::finishInput();
    return 0;
}
