// The service's replies that reach the micro-lecture store: a finished upload asks the service
// to create the micro-lecture ("@create", the reply's body and "status=<HTTP status>", one
// outside 200 to 599 reading as 200) and then reports the upload ("@report" likewise);
// "@upload collection=<id> public=<0|1> duration=<seconds>" shapes the record. Whatever the
// replies, the upload ends: its task is dropped, and it is either gone from the store and its
// list (created, or a draft again at the limit) or kept there as failed.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"
#include "ModalAnswerer.h"

#include <KivChat/microlecture/MicrolectureManager.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivUtils/KivUtils.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using FuzzService::service;

const QString CreatePath = QStringLiteral("/api/microlecture.api.php?action=createLecture");
const QString ReportPath = QStringLiteral("/api/microlecture.api.php?action=syncUploadStatus");

// The tables exist once the store's load ran; its draft list is not needed here.
MicrolectureManager &store()
{
    static MicrolectureManager &manager = []() -> MicrolectureManager & {
        // The store's file lives as long as the run, in a folder of its own.
        static QTemporaryDir folder;
        KivUtils::setServer2path(folder.path());
        MicrolectureManager &instance = MicrolectureManager::instance();
        instance.initMicrolecture();
        instance.release();
        return instance;
    }();
    return manager;
}

void answer(const FuzzInput::Section &section, const QString &path)
{
    const int status = int(section.number("status", 200));
    service().setReply(path, section.body, status >= 200 && status < 600 ? status : 200);
}

// The entry of the row in the upload list, or an empty object.
QJsonObject listed(const QString &text, int id)
{
    const QJsonDocument list = QJsonDocument::fromJson(text.toUtf8());
    KIV_FUZZ_CHECK(list.isObject());
    for (const QJsonValue &entries : list.object()) {
        KIV_FUZZ_CHECK(entries.isArray() && !entries.toArray().isEmpty());
        for (const QJsonValue &entry : entries.toArray()) {
            if (entry.toObject().value(QStringLiteral("microlectureId")).toString() == QString::number(id))
                return entry.toObject();
        }
    }
    return QJsonObject();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"create", "report", "upload"});
    KivNetworkUtil::instance()->setBaseUrl(service().baseUrl());
    service().clearReplies();
    service().clearRequests();
    const FuzzInput::Section &create = input.section("create");
    answer(create.present ? create : input.unnamed(), CreatePath);
    answer(input.section("report"), ReportPath);
    ModalAnswerer answers;

    MicrolectureManager &manager = store();
    int draftsBefore = 0;
    manager.queryDraftsNumber(draftsBefore);

    const FuzzInput::Section &shape = input.section("upload");
    auto record = std::make_shared<MicrolectureInfo>();
    record->collectionId = shape.unsignedNumber("collection", 0) % 1000;
    record->isPublic = int(shape.number("public", 1));
    record->duration = int(shape.number("duration", 60));
    record->name = QStringLiteral("Lesson");
    record->isNewRecord = 1;
    auto *uploads = FileUploadManager::instance();
    uploads->uploadMicrolectureVideo(record->taskId, QStringLiteral("/nowhere/lesson.mp4"));
    record->videoPath = QStringLiteral("/nowhere/lesson.mp4");
    manager.updateReleaseMicrolecture(record);
    record->id = manager.queryLastInsertId();
    manager.newUploadTask(record);
    const QString taskId = record->taskId;

    uploads->finishUpload(taskId, QStringLiteral("https://cdn.example/v/lesson.mp4"));

    // The task ended whatever the service said.
    KIV_FUZZ_CHECK(!uploads->tasks().contains(taskId));
    MicrolectureManager::Record row;
    manager.queryReleaseMicrolecture(record->id, row);
    const QJsonObject entry = listed(manager.uploadListText(), record->id);
    int draftsAfter = 0;
    manager.queryDraftsNumber(draftsAfter);
    if (row) {
        // Kept for another try, shown as failed.
        KIV_FUZZ_CHECK(row->uploadStatus == MicrolectureInfo::UploadFailed);
        KIV_FUZZ_CHECK(entry.value(QStringLiteral("uploadStatus")).toString() == QStringLiteral("3"));
        KIV_FUZZ_CHECK(service().requestsTo(ReportPath).isEmpty());
        KIV_FUZZ_CHECK(draftsAfter == draftsBefore);
        manager.deleteUploadTask(record->id, int(record->collectionId));
    } else {
        KIV_FUZZ_CHECK(entry.isEmpty());
        KIV_FUZZ_CHECK(draftsAfter == draftsBefore || draftsAfter == draftsBefore + 1);
        // A draft again: it was not created, nothing was reported.
        if (draftsAfter != draftsBefore) {
            KIV_FUZZ_CHECK(service().requestsTo(ReportPath).isEmpty());
            MicrolectureManager::Record draft;
            manager.queryDraftMicrolecture(0, draft);
            KIV_FUZZ_CHECK(draft && draft->name == record->name);
            manager.deleteDraftMicrolecture(draft->id);
        }
    }
    KIV_FUZZ_CHECK(service().requestsTo(CreatePath).size() == 1);
    KIV_FUZZ_CHECK(service().requestsTo(ReportPath).size() <= 1);
    FuzzHost::finishInput();
    return 0;
}
