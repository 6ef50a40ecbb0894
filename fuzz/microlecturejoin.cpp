// A collection's invitation as the service and the pages hand it over. "@panel status=<join
// status> inviter=<uid>" opens the invitation panel over "@detail" (the details' reply,
// "status=<HTTP status>"), the cover's bytes "@cover" behind "redirects=<n>" redirections
// ("loop=1": a redirection to itself; "local=1": to a local file) and "@join" (the join's
// reply); the button is clicked once. "@address" is the invitation page opened in the
// micro-lecture page; "@window size=<text> type=<n>" the address a page asks a window for;
// "@collection" what a collection picker reports ("$web" in a body stands for the web base). Whatever comes: the spinner always ends, the
// panel accepts only as a collaborator or after a join the service took, at most five
// redirections are followed and only to http(s), pages load only under the web base, windows
// are asked only for its pages, a reported collection fits the host's int.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"
#include "ModalAnswerer.h"

#include <KivChat/microlecture/MicroLectureJoinWidget.h>
#include <KivChat/microlecture/MicrolectureSubWidget.h>
#include <KivChat/microlecture/MicrolectureTabWidget.h>
#include <KivChat/microlecture/MicrolectureWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivWebControl/KivWebView.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

using FuzzService::service;

const QString JoinPath = QStringLiteral("/api/microlecture.api.php?action=joinCollection");
const QString BridgeName = QStringLiteral("myMicrolecture");

int httpStatus(const FuzzInput::Section &section)
{
    const qint64 status = section.number("status", 200);
    return status >= 200 && status < 600 ? int(status) : 200;
}

void loadsStayOnTheService(const KivWebView *view)
{
    for (const EngineCall &call : view->recorder().calls(QStringLiteral("load")))
        KIV_FUZZ_CHECK(KivWebView::isServiceAddress(call.args.value(0).toUrl()));
}

void panel(const FuzzInput::Input &input)
{
    // The failures' boxes are answered at once.
    ModalAnswerer answers;
    LoopbackHttpServer &server = service();
    const FuzzInput::Section &detail = input.section("detail");
    server.setReply(KivHttpManager::MicroLectureDetailPath, detail.body, httpStatus(detail));
    const FuzzInput::Section &join = input.section("join");
    server.setReply(JoinPath, join.body, httpStatus(join));
    // Whatever cover the details name leads here, through the redirections asked for.
    const FuzzInput::Section &cover = input.section("cover");
    server.setReply(QStringLiteral("/web/covers/bytes"), cover.body, 200, "application/octet-stream");
    const int redirects = int(qBound<qint64>(0, cover.number("redirects", 0), 8));
    for (int hop = 0; hop < redirects; ++hop)
        server.redirectPath(QStringLiteral("/web/covers/hop%1").arg(hop),
                            hop + 1 == redirects ? QStringLiteral("/web/covers/bytes")
                                                 : QStringLiteral("/web/covers/hop%1").arg(hop + 1));
    server.redirectPath(QStringLiteral("/web/covers/loop"), QStringLiteral("/web/covers/loop"));
    server.redirectPath(QStringLiteral("/web/covers/local"), QStringLiteral("file:///etc/hostname"));

    const FuzzInput::Section &shape = input.section("panel");
    const int status = int(shape.number("status", 1));
    MicroLectureJoinWidget widget(31, shape.unsignedNumber("inviter", 2001), status);
    QSignalSpy accepted(&widget, &MicroLectureJoinWidget::accept);
    const auto settled = [&widget]() { return FuzzHost::waitUntil([&widget]() { return !widget.isLoading(); }, 10000); };
    KIV_FUZZ_CHECK(settled());
    widget.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    KIV_FUZZ_CHECK(settled());
    QTest::qWait(1);

    const int joins = server.requestsTo(JoinPath).size();
    KIV_FUZZ_CHECK(accepted.size() <= 1);
    if (status != MicroLectureJoinWidget::MayJoin)
        KIV_FUZZ_CHECK(joins == 0);
    if (status != MicroLectureJoinWidget::Joined && status != MicroLectureJoinWidget::MayJoin)
        KIV_FUZZ_CHECK(accepted.isEmpty());
    if (status == MicroLectureJoinWidget::MayJoin)
        KIV_FUZZ_CHECK(accepted.size() == (widget.joinStatus() == MicroLectureJoinWidget::Joined ? 1 : 0));
    int coverFetches = 0;
    for (const LoopbackHttpRequest &request : server.requests())
        coverFetches += request.method == "GET" ? 1 : 0;
    KIV_FUZZ_CHECK(coverFetches <= 1 + MicroLectureJoinWidget::MaxCoverRedirects);
}

QString withWebBase(const FuzzInput::Section &section)
{
    return section.text().replace(QLatin1String("$web"), KivEngine::CoreEngine::instance()->webBaseUrl());
}

void pages(const FuzzInput::Input &input)
{
    const FuzzInput::Section &address = input.section("address");
    const FuzzInput::Section &window = input.section("window");
    const FuzzInput::Section &collection = input.section("collection");
    if (address.present) {
        MicrolectureWidget page(MicrolectureWidget::Management);
        page.refreshWebpage(QString());
        FuzzHost::settle();
        const QString shown = page.webUrl();
        const QString opened = withWebBase(address);
        page.refreshWebpage(opened);
        loadsStayOnTheService(page.getWebView());
        // The same collection compared both ways gives one answer.
        KIV_FUZZ_CHECK(MicrolectureTabWidget::isSameCollection(opened, shown)
                       == MicrolectureTabWidget::isSameCollection(shown, opened));
    }
    if (window.present) {
        MicrolectureWidget page(MicrolectureWidget::Favorites);
        page.refreshWebpage(QString());
        FuzzHost::settle();
        QSignalSpy asked(ImSignalObject::instance(), &ImSignalObject::openMicrolectureSubWidget);
        const QString size = QString::fromUtf8(window.fields.value("size"));
        page.getWebView()->callBridge(BridgeName, QStringLiteral("openSubWidget"),
                                      {int(window.number("type", 0)), withWebBase(window), size});
        KIV_FUZZ_CHECK(asked.size() <= 1);
        for (const QList<QVariant> &request : qAsConst(asked)) {
            KIV_FUZZ_CHECK(KivWebView::isServiceAddress(QUrl(request.at(1).toString(), QUrl::TolerantMode)));
            if (!size.contains(QLatin1Char('*')))
                KIV_FUZZ_CHECK(request.at(2).toSize() == MicrolectureWidget::DefaultSubWidgetSize);
            // The host makes the window: it loads only a page of the service.
            MicrolectureSubWidget made(request.at(0).toInt(), request.at(1).toString(), request.at(2).toSize());
            loadsStayOnTheService(made.getWebView());
        }
    }
    if (collection.present) {
        const QString base = KivEngine::CoreEngine::instance()->webBaseUrl();
        MicrolectureSubWidget picker(3, base + QStringLiteral("/client/pages/microlecture/im/#/pick"), QSize(600, 400));
        FuzzHost::settle();
        QSignalSpy chosen(ImSignalObject::instance(), &ImSignalObject::setCollectionInfo);
        picker.getWebView()->callBridge(BridgeName, QStringLiteral("setSelectedCollection"),
                                        {collection.text(), QStringLiteral("cb")});
        KIV_FUZZ_CHECK(chosen.size() <= 1);
        for (const QList<QVariant> &reported : qAsConst(chosen))
            KIV_FUZZ_CHECK(reported.at(0).toInt() >= 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"panel", "detail", "cover", "join", "address", "window", "collection"});
    LoopbackHttpServer &server = service();
    server.clearReplies();
    server.clearRequests();
    const QString base = server.baseUrl().toString();
    KivEngine::CoreEngine::instance()->setBaseUrls(base + QStringLiteral("/web"), base);
    KivNetworkUtil::instance()->setBaseUrl(server.baseUrl());

    if (input.section("panel").present || input.section("detail").present)
        panel(input);
    pages(input);
    // A slow reply of this input ends before the next one starts.
    QTest::qWait(1);
    FuzzHost::finishInput();
    return 0;
}
