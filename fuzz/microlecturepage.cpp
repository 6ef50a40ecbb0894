// What a micro-lecture web page sends through its script bridge: "@call slot=<name>" sections
// in order, each body the request text ("$draft" and "$release" replaced by the ids of the rows
// that "@draft duration=<n> video=<0|1> project=<0|1>" and "@release status=<n>" stored; a call
// with "ok=1" answers its message box with Ok, one with "save=<name>" chooses that file in
// the save folder). Whatever is sent: ids refused unless above 0, nothing saved outside the
// save folder, only http(s) addresses handed to the host or shared, the getters' texts whole.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "MicrolectureTestPage.h"
#include "ModalAnswerer.h"

#include <KivChat/microlecture/MicrolectureBaseWidget.h>
#include <KivChat/microlecture/MicrolectureManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/MicrolecturePreviewWidget.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivMessageBox.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

QTemporaryDir &world()
{
    // Made on the first call and kept until the process ends, so what one input leaves in the
    // folder is there for the next unless it is removed.
    static QTemporaryDir folder;
    return folder;
}

MicrolectureManager &store()
{
    // The lambda runs once per process: the path is set before the manager is first fetched here
    // and initialised. Later inputs get the same store, rows included, so each input has to delete
    // its own rows.
    static MicrolectureManager &manager = []() -> MicrolectureManager & {
        KivUtils::setServer2path(world().filePath(QStringLiteral("server2")));
        MicrolectureManager &instance = MicrolectureManager::instance();
        instance.initMicrolecture();
        instance.release();
        return instance;
    }();
    return manager;
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text);
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// A file name of the input as a plain name in the folder.
QString inFolder(const QString &folder, const QByteArray &name)
{
    // Separators go before the test for special names: "../" turns into ".." and then "chosen",
    // while "../a" turns into "..a", a plain name that stays in the folder.
    QString plain = QString::fromUtf8(name);
    plain.remove(QLatin1Char('/'));
    plain.remove(QLatin1Char('\\'));
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
        plain = QStringLiteral("chosen");
    return QDir(folder).filePath(plain);
}

// These lists decide the arguments of a call: the slots here get only "cb", those in the next list
// only the request, and any other name gets the request followed by "cb".
const QStringList TwoArguments{"getDrafts", "getDraftsNumber", "getUploadList"};
const QStringList OneArgument{"shareMicrolecture", "downloadMicrolecture"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    MicrolectureManager &manager = store();
    const FuzzInput::Input input(data, size, {"call", "draft", "release"});
    const QString files = world().filePath(QStringLiteral("files"));
    const QString saved = world().filePath(QStringLiteral("saved"));
    // Both folders outlive an input, so they are emptied first. Only the first is made again; a
    // save folder that does not exist lists as empty in the checks below.
    QDir(files).removeRecursively();
    QDir(saved).removeRecursively();
    QDir().mkpath(files);
    KivSettings::instance(QString())->setSaveAsFilesPath(QDir(saved).filePath(QStringLiteral("x")));

    // Stays 0 without a stored draft, so "$draft" then becomes "0" and the request tries the
    // refused id; the draft's row check and deletion are skipped.
    int draftId = 0;
    const FuzzInput::Section &draftShape = input.section("draft");
    if (draftShape.present) {
        auto draft = std::make_shared<MicrolectureInfo>();
        draft->name = QStringLiteral("Draft");
        draft->duration = int(draftShape.number("duration", 60));
        draft->collectionId = draftShape.unsignedNumber("collection", 7);
        draft->videoPath = QDir(files).filePath(QStringLiteral("draft.mp4"));
        draft->kivdbFilePath = QDir(files).filePath(QStringLiteral("draft.kivdb"));
        // The row names both paths either way, so "video=0" or "project=0" gives a draft whose
        // file is missing.
        if (draftShape.number("video", 1) != 0) {
            QFile video(draft->videoPath);
            if (video.open(QIODevice::WriteOnly))
                video.write("video");
        }
        if (draftShape.number("project", 1) != 0) {
            QFile project(draft->kivdbFilePath);
            if (project.open(QIODevice::WriteOnly))
                project.write("project");
        }
        manager.updateDraftMicrolecture(draft);
        MicrolectureManager::Record stored;
        manager.queryDraftMicrolecture(0, stored);
        draftId = stored ? stored->id : 0;
    }
    int releaseId = 0;
    const FuzzInput::Section &releaseShape = input.section("release");
    if (releaseShape.present) {
        auto release = std::make_shared<MicrolectureInfo>();
        release->name = QStringLiteral("Release");
        release->collectionId = 5;
        release->uploadStatus = int(releaseShape.number("status", MicrolectureInfo::UploadFailed));
        release->videoPath = QDir(files).filePath(QStringLiteral("release.mp4"));
        manager.updateReleaseMicrolecture(release);
        // Asked right after the update, before another insert can change the answer.
        releaseId = manager.queryLastInsertId();
    }

    // The context of both connections. The signal object outlives the input, so without a local
    // context every input would add one more handler to it.
    QObject watcher;
    QObject::connect(ImSignalObject::instance(), &ImSignalObject::setMicrolectureInfo, &watcher,
                     [](int draft, int duration, int collection, const QString &, const QString &, const QString &) {
                         // A collection id too large for int can arrive negative: 2147483648 cut
                         // to 32 bits is -2147483648.
                         Q_UNUSED(draft)
                         Q_UNUSED(duration)
                         KIV_FUZZ_CHECK(collection >= 0);
                     });
    {
        // The block ends the page's life before the leftover previews and the stored rows are
        // removed.
        MicrolectureTestPage page;
        QObject::connect(&page, &MicrolectureBaseWidget::shareMicrolectureSignal, &watcher,
                         [](const QUrl &cover, bool, qulonglong, qulonglong, const QString &, qulonglong, QWidget *) {
                             KIV_FUZZ_CHECK(cover.isEmpty() || isWebAddress(cover.toString()));
                         });
        // Without a "@call" section the input's unnamed text is the request and the slot is
        // "editDraft", so plain bytes still reach the bridge.
        const FuzzInput::Section &call = input.section("call");
        const QString slot = QString::fromLatin1(call.fields.value("slot", "editDraft"));
        QString request = call.present ? call.text() : input.unnamed().text();
        // Replaced as plain text before the call: with draft id 12, {"id":$draft} becomes
        // {"id":12}. The row checks below search this final text.
        request.replace(QLatin1String("$draft"), QString::number(draftId));
        request.replace(QLatin1String("$release"), QString::number(releaseId));

        // Has to be ready before the slot runs, as a modal box opened inside the call would
        // otherwise wait for a user.
        ModalAnswerer answers;
        if (call.fields.value("ok") == "1")
            answers.answerDialog(KivMessageBox::Ok);
        if (call.fields.contains("save"))
            answers.answerFiles({inFolder(saved, call.fields.value("save"))});
        QVariantList args{request};
        if (!OneArgument.contains(slot))
            args << QStringLiteral("cb");
        if (TwoArguments.contains(slot))
            args = {QStringLiteral("cb")};
        const QVariant answer = page.call(slot, args);
        if (slot == QLatin1String("getDraftsNumber"))
            KIV_FUZZ_CHECK(answer.toInt() >= 0);
        // A text cut short does not parse, which gives a null document, and that is not an object.
        if (slot == QLatin1String("getDrafts"))
            KIV_FUZZ_CHECK(QJsonDocument::fromJson(answer.toString().toUtf8()).isObject());

        for (const EngineCall &download : FileTransferState::instance()->recorder().calls()) {
            KIV_FUZZ_CHECK(isWebAddress(download.args.value(0).toString()));
            // The parent folder must equal the save folder exactly, so a target in a subfolder,
            // such as "saved/a/b.mp4", fails too.
            KIV_FUZZ_CHECK(QFileInfo(download.args.value(1).toString()).absolutePath() == saved);
        }
        // Whatever was saved lies in the save folder; the draft's files are only ever removed.
        KIV_FUZZ_CHECK(QDir(world().path()).entryList(QDir::Files).isEmpty());
        // One call may leave one entry at most; folders count as well, so a directory made beside
        // the saved file is caught.
        KIV_FUZZ_CHECK(QDir(saved).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size() <= 1);
        const QStringList kept = QDir(files).entryList(QDir::Files);
        for (const QString &name : kept)
            KIV_FUZZ_CHECK(name == QLatin1String("draft.mp4") || name == QLatin1String("draft.kivdb"));
        // An id of 0 or none never reaches the store's id-0 forms: rows of other ids stay.
        if (releaseId > 0 && !request.contains(QString::number(releaseId))) {
            // The row is checked only if its id's digits appear nowhere in the request. With id 7,
            // a request holding "17" skips the check too, so a row that the request may have named
            // is never demanded.
            MicrolectureManager::Record release;
            manager.queryReleaseMicrolecture(releaseId, release);
            KIV_FUZZ_CHECK(release);
        }
        if (draftId > 0 && !request.contains(QString::number(draftId))) {
            MicrolectureManager::Record draft;
            manager.queryDraftMicrolecture(draftId, draft);
            KIV_FUZZ_CHECK(draft);
        }
    }
    // A preview found here was not deleted with the page, and would stay open into the next input.
    // The list is a copy, so deleting a widget does not disturb the loop.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MicrolecturePreviewWidget *>(widget))
            delete widget;
    }
    if (draftId > 0)
        manager.deleteDraftMicrolecture(draftId);
    // The 5 is the collection the release was stored under above; the two must change together.
    if (releaseId > 0)
        manager.deleteUploadTask(releaseId, 5);
    FuzzHost::finishInput();
    return 0;
}
