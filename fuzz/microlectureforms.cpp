// The service's replies behind the collection and micro-lecture dialogs of a micro-lecture
// page: "@call slot=<createCollection|editCollection|editMicrolecture>" with the page's request
// as body, "@config", "@detail" and "@save" the replies of the limits, the collection's details
// and the save (each "status=<HTTP status>", one outside 200 to 599 reading as 200), "@cover"
// the cover's bytes behind "redirects=<0|1|2>" redirections. The user confirms the form once,
// and again after a failure. Whatever the replies: the dialog closes only after a save the
// service took, the page hears of nothing else, only collaborators the save named are
// invited, a reload stays on the service's site, at most one redirection is followed and the
// cover sent is a picture or nothing.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"
#include "MicrolectureTestPage.h"
#include "ModalAnswerer.h"

#include <KivChat/microlecture/CreateCollectionWidget.h>
#include <KivChat/microlecture/CreateMicrolectureWidget.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivWebControl/KivWebView.h>
#include <KivWidgets/KivMessageBox.h>

#include <QDialog>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using FuzzService::service;

const QString ApiPath = QStringLiteral("/api/microlecture.api.php");
const QStringList Slots{"createCollection", "editCollection", "editMicrolecture"};

void answer(const FuzzInput::Section &section, const QString &path)
{
    if (!section.present)
        return;
    const int status = int(section.number("status", 200));
    service().setReply(path, section.body, status >= 200 && status < 600 ? status : 200);
}

QStringList fieldValues(const LoopbackHttpRequest &request, const QString &name)
{
    for (const LoopbackHttpPart &part : request.parts) {
        if (part.name == name)
            return QString::fromUtf8(part.body).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    return QStringList();
}

QWidget *formOf(QDialog *dialog)
{
    if (auto *collection = dialog->findChild<CreateCollectionWidget *>())
        return collection;
    return dialog->findChild<CreateMicrolectureWidget *>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"call", "config", "detail", "save", "cover"});
    LoopbackHttpServer &server = service();
    server.clearReplies();
    server.clearRequests();
    const QString base = server.baseUrl().toString();
    KivEngine::CoreEngine::instance()->setBaseUrls(base + QStringLiteral("/web"), base);
    KivNetworkUtil::instance()->setBaseUrl(server.baseUrl());

    const FuzzInput::Section &call = input.section("call");
    const QString slot = QString::fromLatin1(call.fields.value("slot", "editCollection"));
    if (!Slots.contains(slot))
        return 0;
    QString request = call.present ? call.text() : input.unnamed().text();
    if (request.isEmpty())
        request = QStringLiteral("{\"collectionId\":31,\"microlectureId\":3,\"name\":\"Maths\",\"coverUrl\":\"covers/c\"}");

    answer(input.section("config"), ApiPath + QStringLiteral("?action=getConfig"));
    answer(input.section("detail"), KivHttpManager::MicroLectureDetailPath);
    const FuzzInput::Section &save = input.section("save");
    for (const char *action : {"editLecture", "createCollection", "editCollection"})
        answer(save, ApiPath + QStringLiteral("?action=") + QLatin1String(action));
    const FuzzInput::Section &cover = input.section("cover");
    const qint64 redirects = cover.number("redirects", 0);
    // Every cover address the page may ask for leads, through the redirections, to the bytes.
    server.setReply(QStringLiteral("/web/covers/bytes"), cover.body, 200, "application/octet-stream");
    server.redirectPath(QStringLiteral("/web/covers/second"), QStringLiteral("/web/covers/bytes"));

    int savesBeforeClose = -1;
    {
        MicrolectureTestPage page;
        // Whatever cover the request names is served under the redirections asked for.
        const QString coverPath = QStringLiteral("/web/") + QJsonDocument::fromJson(request.toUtf8())
                                                              .object()
                                                              .value(QStringLiteral("coverUrl"))
                                                              .toString();
        if (coverPath != QLatin1String("/web/covers/bytes") && coverPath != QLatin1String("/web/covers/second")) {
            if (redirects <= 0)
                server.setReply(coverPath, cover.body, 200, "application/octet-stream");
            else
                server.redirectPath(coverPath, redirects == 1 ? QStringLiteral("/web/covers/bytes")
                                                              : QStringLiteral("/web/covers/second"));
        }

        ModalAnswerer answers;
        bool opened = false;
        answers.answerDialog([&](QDialog *dialog) {
            opened = true;
            QWidget *form = formOf(dialog);
            KIV_FUZZ_CHECK(form);
            for (auto *field : form->findChildren<QLineEdit *>()) {
                if (field->text().trimmed().isEmpty())
                    field->setText(QStringLiteral("Named"));
            }
            QSignalSpy done(dialog, &QDialog::finished);
            auto *ok = form->findChild<QPushButton *>(QStringLiteral("okBtn"));
            for (int attempt = 0; attempt < 2 && done.isEmpty(); ++attempt) {
                ok->click();
                // A failure's box, or the agreement's prompt (declined), answered meanwhile.
                FuzzHost::waitUntil([&done] { return !done.isEmpty(); }, 5);
            }
            if (!done.isEmpty()) {
                KIV_FUZZ_CHECK(done.first().first().toInt() == QDialog::Accepted);
                savesBeforeClose = 0;
                for (const LoopbackHttpRequest &sent : service().requests())
                    savesBeforeClose += sent.parts.isEmpty() ? 0 : 1;
            }
            return int(QDialog::Rejected);
        });
        page.call(slot, {request, QStringLiteral("cb")});
        // The collection's dialog opens once its details came, whatever they were.
        if (slot == QLatin1String("editCollection"))
            KIV_FUZZ_CHECK(FuzzHost::waitUntil([&]() { return opened; }, 10000));

        // What the page heard: only after a save that closed the dialog.
        int answersToPage = 0;
        for (const EngineCall &seen : page.getWebView()->recorder().calls()) {
            if (seen.name == QLatin1String("callJs"))
                ++answersToPage;
            if (seen.name == QLatin1String("load")) {
                KIV_FUZZ_CHECK(KivWebView::isServiceAddress(seen.args.value(0).toUrl()));
                ++answersToPage;
            }
        }
        // The page's own first load.
        --answersToPage;
        KIV_FUZZ_CHECK(answersToPage == (savesBeforeClose > 0 ? 1 : 0));
    }

    // The saves: a picture or nothing as the cover; invitations only of collaborators sent.
    QStringList sentCollaborators;
    int coverFetches = 0;
    for (const LoopbackHttpRequest &sent : server.requests()) {
        if (sent.path.startsWith(QLatin1String("/web/covers/")) || sent.method == "GET")
            ++coverFetches;
        for (const LoopbackHttpPart &part : sent.parts) {
            if (part.name == QLatin1String("coverImg"))
                KIV_FUZZ_CHECK(part.body.isEmpty() || !QImage::fromData(part.body).isNull());
        }
        sentCollaborators += fieldValues(sent, QStringLiteral("collaboratorUids"));
    }
    KIV_FUZZ_CHECK(coverFetches <= 2);
    for (const EngineCall &invite : ShareToChatTool::instance()->recorder().calls(QStringLiteral("shareInviteMicrolecture"))) {
        KIV_FUZZ_CHECK(savesBeforeClose > 0);
        const QStringList invited = invite.args.value(3).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &uid : invited)
            KIV_FUZZ_CHECK(sentCollaborators.contains(uid));
        KIV_FUZZ_CHECK(invite.args.value(4).toString() == invited.join(QLatin1Char(',')));
    }
    // A held or slow reply of this input ends before the next one starts.
    QTest::qWait(1);
    FuzzHost::finishInput();
    return 0;
}
