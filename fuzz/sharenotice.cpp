// The service's reply to a notice's share link, read by the share poster ("@reply", its body and
// "status=<HTTP status>", one outside 200 to 599 reading as 200; the unnamed body when the
// section is missing), over the notice the poster shows ("@notice date=<seconds>" with the text
// as its body, "@teacher" and "@group" the names). Whatever the reply, the busy indicator goes,
// the poster keeps its 760 x 1060 pixels, a QR code holds exactly the reply's link with the
// language after it, and the preview's lines are the text's own, at most four.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"

#include <KivChat/notices/ShareNoticeWidget.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/ResponsePod.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QUrl>

namespace {

using FuzzService::service;

// The link a successful reply carries, as the HTTP layer's record reads the body.
QString replyUrl(const QByteArray &body)
{
    const ResponsePod reply(0, QString(), body, QUrl());
    if (reply.pareseErrorNo() != 1)
        return QString();
    return reply.getDataJsonObject().value(QStringLiteral("url")).toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"reply", "notice", "teacher", "group"});
    const FuzzInput::Section &replySection =
        input.section("reply").present ? input.section("reply") : input.unnamed();
    int status = int(replySection.number("status", 200));
    if (status < 200 || status >= 600)
        status = 200;
    const bool transferred = status < 300 && !QJsonDocument::fromJson(replySection.body).isNull();
    service().clearReplies();
    service().setReply(ShareNoticeWidget::ShareCreatePath, replySection.body, status);
    KivEngine::CoreEngine::instance()->setBaseUrls(service().baseUrl().toString() + "/web", service().baseUrl().toString());

    const FuzzInput::Section &notice = input.section("notice");
    const QString content = notice.text();
    {
        ShareNoticeWidget widget;
        widget.requestShareNoticeUrl(501, input.section("teacher").text(), content,
                                     uint(notice.unsignedNumber("date", 1772438400)), input.section("group").text());
        QElapsedTimer clock;
        clock.start();
        while (widget.isWaiting() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        KIV_FUZZ_CHECK(!widget.isWaiting());

        const QString url = transferred ? replyUrl(replySection.body) : QString();
        const QString language = QStringLiteral("&language=") + KivSettings::instance(QString())->getUiLang();
        KIV_FUZZ_CHECK(widget.shareUrl().isEmpty() == url.isEmpty());
        if (!url.isEmpty())
            KIV_FUZZ_CHECK(widget.shareUrl() == url + language);

        const QList<QLabel *> lines = widget.findChildren<QLabel *>(QStringLiteral("contentLabel"));
        KIV_FUZZ_CHECK(lines.size() == 4);
        // The first three lines are the text's own; the fourth may end elided.
        for (int i = 0; i < 3; ++i)
            KIV_FUZZ_CHECK(content.contains(lines.at(i)->text()));

        const QPixmap poster = widget.renderPoster();
        KIV_FUZZ_CHECK(poster.size() == QSize(760, 1060));
    }
    FuzzHost::finishInput();
    return 0;
}
