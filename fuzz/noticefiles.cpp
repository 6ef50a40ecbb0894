// A class notice's attachments as peers and the service hand them over: the notice's "files"
// text (the unnamed body, or "@files readonly=<0|1> settle=<index>"), read into records,
// written back and read again; then the service's file infos ("@infos", the body of a
// getFiles reply) and conversion states ("@states", of a getFilesTransitionState reply) over
// those records. A record settled before the replies is left as it was. The attachment list
// shows the records throughout, its items moved on by every change and painted; "@upload
// net=<error>" is the reply to a local file's upload, which never leaves it uploading;
// "@source net=<error>" the service's answer to a file card's source-file request, for every
// file the text holds: the save dialog proposes the file's own name in the save folder, and
// what the host downloads is an address of the service into that folder.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/notices/ClusterNoticAttachFileItem.h>
#include <KivChat/notices/ClusterNoticAttachItemBase.h>
#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticAttachWidget.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/ResponsePod.h>
#include <KivWidgets/KivModal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtMath>

#include <memory>

namespace {

const QUrl ServiceUrl(QStringLiteral("http://127.0.0.1:1/cloudspace/api/appendix/getFiles"));

bool validStatus(int status)
{
    return status >= ClusterNoticAttachData::New && status <= ClusterNoticAttachData::Settled && status != 2;
}

void checkRecords(const ClusterNoticAttachManager &manager)
{
    for (const QSharedPointer<ClusterNoticAttachData> &data : manager.getAllAttachData()) {
        KIV_FUZZ_CHECK(data);
        KIV_FUZZ_CHECK(validStatus(data->status));
        KIV_FUZZ_CHECK(qIsFinite(data->fileSize) && data->fileSize >= 0);
        KIV_FUZZ_CHECK(!data->compressDir);
    }
}

// The text the manager writes: one object of four arrays, compact.
void checkWritten(const QString &json)
{
    KIV_FUZZ_CHECK(!json.contains(QLatin1Char('\n')));
    const QJsonObject files = QJsonDocument::fromJson(json.toUtf8()).object();
    for (const char *key : {"image", "video", "audio", "docs"})
        KIV_FUZZ_CHECK(files.value(QLatin1String(key)).isArray());
    KIV_FUZZ_CHECK(files.value(QStringLiteral("audio")).toArray().isEmpty());
}

// The list holds the manager's records, once each and in its order; every item paints.
void checkList(const ClusterNoticAttachWidget &list, const ClusterNoticAttachManager &manager)
{
    const QList<ClusterNoticAttachItemBase *> items = list.attachItems();
    const QList<QSharedPointer<ClusterNoticAttachData>> all = manager.getAllAttachData();
    KIV_FUZZ_CHECK(items.size() == all.size());
    for (int i = 0; i < items.size(); ++i) {
        KIV_FUZZ_CHECK(items.at(i)->getFileData() == all.at(i));
        ClusterNoticAttachItemBase *item = items.at(i);
        QImage image(item->size(), QImage::Format_ARGB32);
        item->render(&image);
        KIV_FUZZ_CHECK(item->uploadProgress() >= 0 && item->uploadProgress() <= 100);
    }
}

// A local file uploaded and answered with the body: it ends failed or in the cloud.
void uploadOnce(ClusterNoticAttachManager &manager, const ClusterNoticAttachWidget &list,
                const FuzzInput::Section &upload)
{
    const auto record = ClusterNoticAttachData::createLocalFileData(QStringLiteral("/fuzz/notice/plan.docx"));
    manager.addAttachData(record);
    KIV_FUZZ_CHECK(record->status == ClusterNoticAttachData::Uploading);
    const QString task = list.attachItems().last()->uploadTask();
    const int networkError = int(upload.number("net", 0));
    KIV_FUZZ_CHECK(FileUploadManager::instance()->answerNoticAttachUploadBody(task, upload.body, networkError));
    for (int turn = 0; turn < 3 && record->status == ClusterNoticAttachData::Uploading; ++turn)
        QCoreApplication::processEvents();
    KIV_FUZZ_CHECK(record->status == ClusterNoticAttachData::UploadFailed
                   || record->status == ClusterNoticAttachData::Settled
                   || record->status == ClusterNoticAttachData::Converting);
}

// A file card handed the service's answer to its source-file request.
class SourceSaver : public ClusterNoticAttachFileItem
{
public:
    using ClusterNoticAttachItemBase::handleDownloadSourceFile;
};

// Every file of the notice saved with the body as the service's answer; the user takes the
// name the dialog proposes.
void saveSources(const QList<QSharedPointer<ClusterNoticAttachData>> &records, const FuzzInput::Section &source)
{
    static QTemporaryDir folder;
    KIV_FUZZ_CHECK(folder.isValid());
    KivSettings::instance()->setSaveAsFilesPath(folder.path());
    const KivModal::FileAnswer previous = KivModal::fileAnswer();
    QStringList proposed;
    KivModal::setFileAnswer([&proposed](const KivModal::FileRequest &request) {
        proposed << request.dir;
        return QStringList{request.dir};
    });
    FileTransferState::instance()->recorder().clear();
    const QString webBase = KivEngine::CoreEngine::instance()->webBaseUrl();
    const int networkError = int(source.number("net", 0));
    for (const QSharedPointer<ClusterNoticAttachData> &record : records) {
        if (record->isImage || record->isVideo || record->isLink)
            continue;
        // A copy, settled: the card moves nothing of the list's record.
        auto shown = QSharedPointer<ClusterNoticAttachData>::create(*record);
        shown->status = ClusterNoticAttachData::Settled;
        SourceSaver card;
        card.setFileData(shown);
        card.handleDownloadSourceFile(HandlerParam::create(networkError, QString(), source.body, ServiceUrl));
    }
    KivModal::setFileAnswer(previous);
    for (const QString &path : proposed)
        KIV_FUZZ_CHECK(QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(folder.path()));
    const QList<EngineCall> downloads = FileTransferState::instance()->recorder().calls(
        QStringLiteral("signalAddDownloadFile"));
    KIV_FUZZ_CHECK(downloads.size() == proposed.size());
    for (const EngineCall &download : downloads) {
        KIV_FUZZ_CHECK(download.args.at(0).toString().startsWith(webBase + QLatin1Char('/')));
        KIV_FUZZ_CHECK(QDir::cleanPath(QFileInfo(download.args.at(1).toString()).absolutePath())
                       == QDir::cleanPath(folder.path()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, {"files", "infos", "states", "upload", "source"});
    const FuzzInput::Section &filesSection = input.section("files");
    const QString files = filesSection.present ? filesSection.text() : input.unnamed().text();
    const bool readOnly = filesSection.number("readonly", 0) != 0;
    FuzzHost::resetWorld();
    {
        auto manager = std::make_unique<ClusterNoticAttachManager>();
        ClusterNoticAttachWidget list(manager.get(), nullptr);
        manager->loadJsonString(files, readOnly);
        checkList(list, *manager);
        checkRecords(*manager);
        const QList<QSharedPointer<ClusterNoticAttachData>> loaded = manager->getAllAttachData();
        for (const QSharedPointer<ClusterNoticAttachData> &record : loaded)
            KIV_FUZZ_CHECK(record->fetchMode == (readOnly ? 1 : 2));

        // What is written reads back into as many records, and is written the same again.
        const QString written = manager->genJsonString();
        checkWritten(written);
        ClusterNoticAttachManager reader;
        reader.loadJsonString(written, readOnly);
        KIV_FUZZ_CHECK(reader.getAllAttachData().size() == loaded.size());
        KIV_FUZZ_CHECK(reader.genJsonString() == written);

        // The service's replies over the records.
        const qint64 settle = filesSection.number("settle", -1);
        QSharedPointer<ClusterNoticAttachData> settled;
        ClusterNoticAttachData before;
        if (settle >= 0 && settle < loaded.size()) {
            settled = loaded.at(int(settle));
            settled->status = ClusterNoticAttachData::Settled;
            before = *settled;
        }
        for (const QSharedPointer<ClusterNoticAttachData> &record : loaded) {
            if (record->status == ClusterNoticAttachData::New && record->isCloud)
                record->status = ClusterNoticAttachData::InfoRequested;
        }
        const FuzzInput::Section &infos = input.section("infos");
        if (infos.present)
            manager->handleGetFilesInfo(HandlerParam::create(0, QString(), infos.body, ServiceUrl));
        const FuzzInput::Section &states = input.section("states");
        if (states.present)
            manager->handlegetFilesTransitionState(HandlerParam::create(0, QString(), states.body, ServiceUrl));
        checkRecords(*manager);
        checkList(list, *manager);
        KIV_FUZZ_CHECK(manager->getAllAttachData() == loaded);
        if (settled) {
            KIV_FUZZ_CHECK(settled->status == ClusterNoticAttachData::Settled);
            KIV_FUZZ_CHECK(settled->fileSize == before.fileSize && settled->localPath == before.localPath
                           && settled->previewUrl == before.previewUrl && settled->previewImgUrl == before.previewImgUrl);
        }
        const FuzzInput::Section &source = input.section("source");
        if (source.present)
            saveSources(loaded, source);
        const FuzzInput::Section &upload = input.section("upload");
        if (upload.present) {
            uploadOnce(*manager, list, upload);
            checkList(list, *manager);
        }
        QString error;
        manager->isCheckCreate(error);
        checkWritten(manager->genJsonString());
        // Gone before the queued polls run: they are dropped with it.
    }
    FuzzHost::finishInput();
    return 0;
}
