// What the class pages of a group read from the service: the homepage's bridge arguments
// ("@share", "@popup", "@title", "@created": each body one argument as the page gives it), a
// renamed class ("@rename", the new name), a file the page downloads ("@download", its
// address), and the storage state of the class files ("@webdata", the host's web data;
// "@school", the school's record). The homepage card is always an object of six texts, a
// pop-up opens only at the service's addresses, a name reaches the page only as one string,
// a download stays in the folder chosen, and the storage state reaches the page only from a
// "storage_info" member, always with its "sid".
#include "ClusterBuilder.h"
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "ModalAnswerer.h"

#include <KivChat/web/ClusterCloudDiskWidget.h>
#include <KivChat/web/ClusterHomepageWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivUtils/KivSettings.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace KivEngine;

namespace {

const ClusterID Class(5, ClusterType::Course);
const QString Prefix = QStringLiteral("window.kivClientAPI.callback('changeCourseName', ");

void checkCards()
{
    for (const EngineCall &send : ChatEngine::instance()->recorder().calls(QStringLiteral("sendCustomMsg"))) {
        KIV_FUZZ_CHECK(send.args.value(0).toInt() == 24);
        const QJsonDocument card = QJsonDocument::fromJson(send.args.value(2).toString().toUtf8());
        KIV_FUZZ_CHECK(card.isObject() && card.object().size() == 6);
        for (const QJsonValue &value : card.object())
            KIV_FUZZ_CHECK(value.isString());
    }
}

void checkRenames(const QStringList &scripts)
{
    for (const QString &script : scripts) {
        KIV_FUZZ_CHECK(script.startsWith(Prefix) && script.endsWith(QLatin1Char(')')));
        const QString literal = script.mid(Prefix.size()).chopped(1);
        const QJsonDocument wrapped = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(literal).toUtf8());
        KIV_FUZZ_CHECK(wrapped.isArray() && wrapped.array().size() == 1 && wrapped.array().first().isString());
        const QJsonObject data = QJsonDocument::fromJson(wrapped.array().first().toString().toUtf8()).object();
        KIV_FUZZ_CHECK(data.value(QStringLiteral("name")).isString());
    }
}

void checkStorageStates(const KivWebView *view)
{
    for (const EngineCall &call : view->recorder().calls(QStringLiteral("callJs"))) {
        if (call.args.value(0).toString() != QLatin1String("updateStorageState"))
            continue;
        const QJsonDocument state = QJsonDocument::fromJson(call.args.value(1).toString().toUtf8());
        KIV_FUZZ_CHECK(state.isObject() && state.object().value(QStringLiteral("sid")).isString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"share", "popup", "title", "created", "rename", "download", "webdata", "school"});
    ChatEngine::instance()->addSession(Session(Class));
    ContactsEngine::instance()->addCluster(ClusterBuilder(Class).named(QStringLiteral("Class 5")).school(7));

    {
        ClusterHomepageWidget homepage(ClusterHomepageWidget::Embedded);
        homepage.reset(Class, QString());
        QCoreApplication::processEvents();
        KivWebView *view = homepage.webView();
        const QString bridge = QStringLiteral("creation");
        QSignalSpy popups(ImSignalObject::instance(), &ImSignalObject::signalPopupClusterHomepage);
        const FuzzInput::Section &share = input.section("share");
        view->callBridge(bridge, QStringLiteral("shareToIm"), {share.present ? share.text() : input.unnamed().text()});
        view->callBridge(bridge, QStringLiteral("popupWindow"), {input.section("popup").text()});
        view->callBridge(bridge, QStringLiteral("changeTitle"), {input.section("title").text()});
        view->callBridge(bridge, QStringLiteral("notifyDocCreated"), {input.section("created").text()});
        view->callBridge(bridge, QStringLiteral("getCourseName"));
        checkCards();
        for (const QList<QVariant> &popup : qAsConst(popups))
            KIV_FUZZ_CHECK(KivWebView::isServiceAddress(QUrl(popup.value(1).toString(), QUrl::TolerantMode)));

        const FuzzInput::Section &rename = input.section("rename");
        if (rename.present) {
            ContactsEngine::instance()->addCluster(ClusterBuilder(Class).named(rename.text()).school(7));
            checkRenames(view->webPage()->scripts());
        }
        const FuzzInput::Section &download = input.section("download");
        if (download.present) {
            ModalAnswerer answers;
            answers.answerFiles({QStringLiteral("/nowhere/chosen")});
            QSignalSpy downloads(FileTransferState::instance(), &FileTransferState::signalAddDownloadFile);
            const QString folder = QFileInfo(KivSettings::instance(QString())->getSaveAsFilesPath()).absoluteFilePath();
            view->webPage()->requestDownload(download.text());
            // The page names the file, never its folder.
            for (const KivModal::FileRequest &request : answers.fileRequests())
                KIV_FUZZ_CHECK(QFileInfo(request.dir).absolutePath() == folder);
            for (const QList<QVariant> &saved : qAsConst(downloads))
                KIV_FUZZ_CHECK(saved.value(1).toString().startsWith(QStringLiteral("/nowhere/chosen")));
        }
    }

    {
        ClusterCloudDiskWidget files;
        files.reset(Class);
        if (input.section("webdata").present)
            CoreEngine::instance()->setWebData(input.section("webdata").text());
        if (input.section("school").present) {
            CourseEngine::instance()->setSchoolInfo(
                SchoolInfo{7, QStringLiteral("School"), input.section("school").text(), QString()});
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
        }
        checkStorageStates(files.webView());
    }
    FuzzHost::finishInput();
    return 0;
}
