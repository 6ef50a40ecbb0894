#include "microlecture/MicrolectureBaseWidget.h"

#include "common/Translate.h"
#include "microlecture/MicrolectureManager.h"
#include "microlecture/MicrolectureRequest.h"

#include <KivCommon/ImSignalObject.h>
#include <KivCommon/MicrolecturePreviewWidget.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/KivModal.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>
#include <KivWidgets/kivmessagebox>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include <limits>
#include <optional>

using KivChat::trId;

namespace {

constexpr int NonClientHeight = 60;

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The last part of a name the page proposes, whichever separator it uses; never a folder step.
QString lastPart(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

} // namespace

MicrolectureBaseWidget::MicrolectureBaseWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MicrolectureBaseWidget"));
    m_webView = new KivWebView(this);
    m_webView->setTheme(KivWebView::Light);
    m_webView->setAcceptDrops(true);
    m_webView->captureNonClientArea(NonClientHeight, QString());
    m_webView->setEnableFullScreen(true);
    m_mainLayout = new QVBoxLayout;
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addWidget(m_webView);
    setLayout(m_mainLayout);
    m_draftList = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("list"), QJsonArray()}}).toJson(QJsonDocument::Compact));
}

MicrolectureBaseWidget::~MicrolectureBaseWidget() = default;

QString MicrolectureBaseWidget::getDrafts(QString)
{
    return m_draftList;
}

int MicrolectureBaseWidget::getDraftsNumber(QString)
{
    int count = 0;
    MicrolectureManager::instance().queryDraftsNumber(count);
    return qMax(count, 0);
}

QString MicrolectureBaseWidget::getUploadList(QString)
{
    return m_uploadList;
}

void MicrolectureBaseWidget::recordMicrolecture(QString requestData, QString)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    // No collection: the user's own micro-lectures (collection 0).
    const std::optional<int> collectionId =
        request.has("collectionId") ? request.intId("collectionId") : std::optional<int>(0);
    if (!collectionId) {
        qWarning() << "micro-lecture page: recording refused, the collection id is not an int";
        return;
    }
    startRecording(0, 0, *collectionId, request.text("collectionName"), QString(), QString());
}

void MicrolectureBaseWidget::createCollection(QString requestData, QString)
{
    qInfo() << "micro-lecture page: the collection form is not built yet; request of length" << requestData.size();
}

void MicrolectureBaseWidget::editMicrolecture(QString requestData, QString)
{
    qInfo() << "micro-lecture page: the micro-lecture form is not built yet; request of length" << requestData.size();
}

void MicrolectureBaseWidget::editCollection(QString requestData, QString)
{
    qInfo() << "micro-lecture page: the collection form is not built yet; request of length" << requestData.size();
}

void MicrolectureBaseWidget::editDraft(QString requestData, QString)
{
    const int draftId = MicrolectureRequest(jsonStrConvertToJsonObject(requestData)).localId("microlectureId", "editDraft");
    if (draftId == 0)
        return;
    MicrolectureManager::Record record;
    MicrolectureManager::instance().queryDraftMicrolecture(draftId, record);
    if (!record || !fileExists(record->videoPath) || !fileExists(record->kivdbFilePath)) {
        qInfo() << "micro-lecture page: draft" << draftId << (record ? "has lost a file" : "not found");
        offerDraftDeletion(draftId);
        return;
    }
    // The host bus carries a collection as an int; a draft beyond it is shown, not continued.
    const bool collectionFits = record->collectionId <= quint64(std::numeric_limits<int>::max());
    const int collectionId = collectionFits ? int(record->collectionId) : 0;
    const bool canContinue = record->duration < ContinueLimit && collectionFits;
    auto *preview = new MicrolecturePreviewWidget(false);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    connect(preview, &MicrolecturePreviewWidget::closeBtnClicked, this, [preview]() { preview->close(); });
    connect(preview, &MicrolecturePreviewWidget::completeRecord, this, [this, preview, draftId]() {
        preview->close();
        emit completeDraftRecord(qulonglong(draftId));
    });
    connect(preview, &MicrolecturePreviewWidget::continueRecording, this, [this, preview, record, collectionId]() {
        preview->close();
        startRecording(record->id, record->duration, collectionId, record->collectionName, record->videoPath,
                       record->kivdbFilePath);
    });
    preview->setMicrolectureInfo(draftId, record->duration, collectionId, record->collectionName, record->videoPath,
                                 record->kivdbFilePath, canContinue);
    preview->show();
}

void MicrolectureBaseWidget::reUpload(QString requestData, QString)
{
    const int id = MicrolectureRequest(jsonStrConvertToJsonObject(requestData)).localId("microlectureId", "reUpload");
    if (id == 0)
        return;
    auto &store = MicrolectureManager::instance();
    MicrolectureManager::Record record;
    store.queryReleaseMicrolecture(id, record);
    if (!record) {
        qInfo() << "micro-lecture page: no release" << id << "to upload again";
        return;
    }
    if (record->uploadStatus == MicrolectureInfo::Uploading) {
        qInfo() << "micro-lecture page: release" << id << "is uploading already";
        return;
    }
    if (!FileUploadManager::instance()->uploadMicrolectureVideo(record->taskId, record->videoPath)) {
        qWarning() << "micro-lecture page: release" << id << "could not start its upload; it stays failed";
        return;
    }
    record->uploadProgress = 0.0;
    record->uploadStatus = MicrolectureInfo::Uploading;
    store.updateReleaseMicrolecture(record);
    store.newUploadTask(record);
}

void MicrolectureBaseWidget::deleteMicrolecture(QString requestData, QString)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    const int id = request.localId("microlectureId", "deleteMicrolecture");
    if (id == 0)
        return;
    const std::optional<int> collectionId =
        request.has("collectionId") ? request.intId("collectionId") : std::optional<int>(0);
    if (!collectionId) {
        qWarning() << "micro-lecture page: deleteMicrolecture with a collection id that is not an int - ignored";
        return;
    }
    MicrolectureManager::instance().deleteUploadTask(id, *collectionId);
}

void MicrolectureBaseWidget::deleteDraft(QString requestData, QString)
{
    const int draftId = MicrolectureRequest(jsonStrConvertToJsonObject(requestData)).localId("microlectureId", "deleteDraft");
    if (draftId == 0)
        return;
    auto &store = MicrolectureManager::instance();
    MicrolectureManager::Record record;
    store.queryDraftMicrolecture(draftId, record);
    if (record) {
        store.deleteFile(record->videoPath);
        store.deleteFile(record->kivdbFilePath);
    }
    store.deleteDraftMicrolecture(draftId);
    m_webView->reload();
}

void MicrolectureBaseWidget::shareMicrolecture(QString requestData)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    QUrl cover(request.text("coverUrl"), QUrl::TolerantMode);
    // The cover travels to other people: only a web address, never a local file.
    if (!isWebAddress(cover))
        cover = QUrl();
    emit shareMicrolectureSignal(cover, request.flag("isCollection"), request.id("collectionId").value_or(0),
                                 request.id("lectureId").value_or(0), request.text("title"),
                                 request.id("authorUid").value_or(0), this);
}

void MicrolectureBaseWidget::downloadMicrolecture(QString requestData)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    const std::optional<int> draftId = request.has("lectureId") ? request.intId("lectureId") : std::optional<int>(0);
    if (!draftId) {
        qWarning() << "micro-lecture page: downloadMicrolecture with a lecture id that is not a local id - ignored";
        return;
    }
    QString videoPath;
    QUrl address;
    if (*draftId != 0) {
        MicrolectureManager::Record record;
        MicrolectureManager::instance().queryDraftMicrolecture(*draftId, record);
        if (!record || !fileExists(record->videoPath)) {
            qInfo() << "micro-lecture page: draft" << *draftId << "has no video to save";
            offerDraftDeletion(*draftId);
            return;
        }
        videoPath = record->videoPath;
    } else {
        address = QUrl(request.text("downloadUrl"), QUrl::StrictMode);
        if (!isWebAddress(address)) {
            qWarning() << "micro-lecture page: download refused, not an http(s) address";
            return;
        }
    }

    const QString fileName = lastPart(request.text("fileName"));
    const QString folder = KivSettings::instance(QString())->getSaveAsFilesPath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    const QString proposed =
        fileName.isEmpty() ? folder : KivUtils::handleSameFileName(QDir(folder).filePath(fileName), false);

    QString extension = QFileInfo(fileName).suffix();
    if (KivUtils::isNumber(extension))
        extension.clear();
    const QString pattern = extension.isEmpty() ? QStringLiteral(" (*)") : QStringLiteral(" (*.%1)").arg(extension);
    const QString filter = trId("ID_XFiles").arg(extension) + pattern + QStringLiteral(";;") + trId("ID_AllFiles")
        + QStringLiteral(" (*)");

    const QString chosen = KivModal::getSaveFileName(this, trId("ID_SaveFile"), QStringLiteral("%1").arg(proposed),
                                                     filter, nullptr, QFileDialog::Options());
    if (chosen.isEmpty())
        return;
    QString error;
    if (!KivUtils::folderIsWriteable(chosen, error)) {
        ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information), error,
                                        KivMessageBox::Ok, KivMessageBox::NoButton);
        return;
    }
    KivSettings::instance(QString())->setSaveAsFilesPath(chosen);

    QString target = chosen;
    bool replaceAgreed = true;
    if (!extension.isEmpty() && QFileInfo(chosen).suffix() != extension) {
        target += QLatin1Char('.') + extension;
        // The user agreed to replace the file they chose, not the one the suffix names.
        target = KivUtils::handleSameFileName(target, false);
        replaceAgreed = false;
    }
    if (*draftId == 0) {
        auto *transfers = FileTransferState::instance();
        emit transfers->signalAddDownloadFile(address.toString(), target, QString(), 0, QString(), QString());
        return;
    }
    copyDraftVideo(videoPath, target, replaceAgreed);
}

void MicrolectureBaseWidget::copyDraftVideo(const QString &videoPath, const QString &target, bool replaceAgreed)
{
    const QFileInfo source(videoPath);
    const QFileInfo destination(target);
    bool copied = false;
    if (destination.exists() && source.canonicalFilePath() == destination.canonicalFilePath()) {
        copied = true; // already there
    } else {
        if (replaceAgreed && destination.isFile())
            QFile::remove(target);
        copied = QFile::copy(videoPath, target);
    }
    if (copied) {
        SimpleMessagePopup::popupSimpleMessage(trId("ID_Microlecture_DownloadSucc"), this, 0);
        return;
    }
    qWarning() << "micro-lecture page: the draft's video could not be copied";
    ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information),
                                    trId("ID_Microlecture_SaveFailed"), KivMessageBox::Ok, KivMessageBox::NoButton);
}

void MicrolectureBaseWidget::startRecording(int draftId, int duration, int collectionId, const QString &collectionName,
                                            const QString &videoPath, const QString &kivdbPath)
{
    qInfo() << "micro-lecture page: recording starts, draft" << draftId << "collection" << collectionId;
    auto *bus = ImSignalObject::instance();
    emit bus->signalStartupLocalClassroom(0, 0, 0, QString(), RoomType::LocalRecording,
                                          QSharedPointer<OpaqueCommonPod>());
    emit bus->setMicrolectureInfo(draftId, duration, collectionId, collectionName, videoPath, kivdbPath);
}

void MicrolectureBaseWidget::offerDraftDeletion(int draftId)
{
    const auto answer = ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information),
                                                        trId("ID_Microlecture_IFDeleteDraft"),
                                                        KivMessageBox::Ok | KivMessageBox::Cancel, KivMessageBox::Ok);
    if (answer != KivMessageBox::Ok)
        return;
    MicrolectureManager::instance().deleteDraftMicrolecture(draftId);
    m_webView->reload();
}

void MicrolectureBaseWidget::initLoadingWidget(QWidget *parent)
{
    m_loadingWidget = new WaitingSpinnerWidget(parent ? parent : this, true, true);
    m_loadingWidget->setInnerRadius(4);
    m_loadingWidget->setLineLength(15);
    m_loadingWidget->setLineWidth(6);
    m_loadingWidget->setBorderRaius(4.0);
    m_loadingWidget->setOpacity(0.5);
    m_loadingTimer = new QTimer(this);
    m_loadingTimer->setSingleShot(true);
    m_loadingTimer->setInterval(m_loadingTimeoutMs);
    connect(m_loadingTimer, &QTimer::timeout, this, &MicrolectureBaseWidget::loadingTimeOutSlot);
}

void MicrolectureBaseWidget::startLoading(QString Text, QWidget *parent)
{
    // A nested action's indicator takes the place of the one shown.
    stopLoading();
    initLoadingWidget(parent);
    m_loadingWidget->stop();
    m_loadingWidget->setText(Text, true);
    m_loadingWidget->start();
    m_loadingTimer->start();
}

void MicrolectureBaseWidget::stopLoading()
{
    if (!m_loadingWidget)
        return;
    if (m_loadingTimer && m_loadingTimer->isActive())
        m_loadingTimer->stop();
    m_loadingWidget->stop();
    m_loadingWidget->hide();
    m_loadingWidget->repaint();
    m_loadingWidget->deleteLater();
    m_loadingWidget = nullptr;
    if (m_loadingTimer)
        m_loadingTimer->deleteLater();
    m_loadingTimer = nullptr;
}

void MicrolectureBaseWidget::loadingTimeOutSlot()
{
    stopLoading();
}

void MicrolectureBaseWidget::runJs(QString script)
{
    m_webView->webPage()->runJavaScript(script);
}

QJsonObject MicrolectureBaseWidget::jsonStrConvertToJsonObject(QString text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "micro-lecture page: a request that is not a JSON object, length" << text.size();
        return QJsonObject();
    }
    return document.object();
}
