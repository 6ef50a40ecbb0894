// The service's replies that reach the micro-lecture store: a finished upload asks the service
// to create the micro-lecture ("@create", the reply's body and "status=<HTTP status>", one
// outside 200 to 599 reading as 200) and then reports the upload ("@report" likewise);
// "@upload collection=<id> public=<0|1> duration=<seconds>" shapes the record. Whatever the
// replies, the upload ends: its task is dropped, and it is either gone from the store and its
// list (created, or a draft again at the limit) or kept there as failed. Only a micro-lecture
// the service named (a "lectureId" from 1 up) is reported and gives up its video and lesson
// files; a success that names none keeps the upload failed with its files.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "FuzzService.h"
#include "ModalAnswerer.h"

#include <KivChat/microlecture/MicrolectureManager.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivUtils/KivUtils.h>

#include <QFile>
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
    // The recording's files, which only a created micro-lecture gives up.
    QTemporaryDir files;
    KIV_FUZZ_CHECK(files.isValid());
    record->videoPath = files.filePath(QStringLiteral("lesson.mp4"));
    record->kivdbFilePath = files.filePath(QStringLiteral("lesson.kivdb"));
    for (const QString &path : {record->videoPath, record->kivdbFilePath}) {
        QFile file(path);
        KIV_FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write("recording") == 9);
    }
    auto *uploads = FileUploadManager::instance();
    uploads->uploadMicrolectureVideo(record->taskId, record->videoPath);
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
    const bool filesKept = QFile::exists(record->videoPath) && QFile::exists(record->kivdbFilePath);
    const QList<LoopbackHttpRequest> reports = service().requestsTo(ReportPath);
    if (row) {
        // Kept for another try, shown as failed, with its files.
        KIV_FUZZ_CHECK(row->uploadStatus == MicrolectureInfo::UploadFailed);
        KIV_FUZZ_CHECK(row->videoPath == record->videoPath);
        KIV_FUZZ_CHECK(entry.value(QStringLiteral("uploadStatus")).toString() == QStringLiteral("3"));
        KIV_FUZZ_CHECK(reports.isEmpty());
        KIV_FUZZ_CHECK(filesKept);
        KIV_FUZZ_CHECK(draftsAfter == draftsBefore);
        manager.deleteUploadTask(record->id, int(record->collectionId));
    } else {
        KIV_FUZZ_CHECK(entry.isEmpty());
        KIV_FUZZ_CHECK(draftsAfter == draftsBefore || draftsAfter == draftsBefore + 1);
        if (draftsAfter != draftsBefore) {
            // A draft again: it was not created, nothing was reported, its files stay.
            KIV_FUZZ_CHECK(reports.isEmpty());
            KIV_FUZZ_CHECK(filesKept);
            MicrolectureManager::Record draft;
            manager.queryDraftMicrolecture(0, draft);
            KIV_FUZZ_CHECK(draft && draft->name == record->name);
            manager.deleteDraftMicrolecture(draft->id);
        } else {
            // Created: the service named it, the upload was reported under that id, and only
            // then the files went.
            KIV_FUZZ_CHECK(reports.size() == 1);
            KIV_FUZZ_CHECK(reports.first().form.value(QStringLiteral("lectureId")).toULongLong() >= 1);
            KIV_FUZZ_CHECK(!QFile::exists(record->videoPath) && !QFile::exists(record->kivdbFilePath));
        }
    }
    KIV_FUZZ_CHECK(service().requestsTo(CreatePath).size() == 1);
    KIV_FUZZ_CHECK(service().requestsTo(ReportPath).size() <= 1);
    FuzzHost::finishInput();
    return 0;
}
