#pragma once

#include "kivchat_export.h"
#include "microlecture/CollectionInfo.h"
#include "microlecture/MicrolectureInfo.h"

#include <KivUtils/KivHttpManager.h>

#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class KivCustomNormalDialog;
class KivWebBridge;
class KivWebView;
class QTimer;
class QVBoxLayout;

// The base of the micro-lecture web pages: a web view whose page reaches these slots through
// a bridge derived from MicrolectureBaseWebBridge, which the subclass creates and registers.
// What the page sends is outside input: ids are read as non-negative whole numbers (a JSON
// number or a decimal text), a local id acts only when it is above 0 and fits an int, file
// names are made safe by KivUtils::toPathEscaped, and only http(s) addresses are handed on.
// The create and edit dialogs of collections and micro-lectures wait for the service in local
// event loops; the page may go meanwhile (every wait checks that it is still there after).
class KIVCHAT_EXPORT MicrolectureBaseWidget : public QWidget
{
    Q_OBJECT
public:
    // How long a loading indicator is shown at most.
    static constexpr int LoadingTimeoutMs = 300000;
    // How long an edit form waits for its cover at most.
    static constexpr int CoverTimeoutMs = 10000;
    // A draft may be continued while it is shorter than this (the store's unit).
    static constexpr int ContinueLimit = 900;

    explicit MicrolectureBaseWidget(QWidget *parent = nullptr);
    ~MicrolectureBaseWidget() override;

    KivWebView *getWebView() const { return m_webView; }
    // The indicator shown, or null.
    WaitingSpinnerWidget *loadingWidget() const { return m_loadingWidget.data(); }
    // Shortens the indicator's watchdog (tests); applies to the next indicator.
    void setLoadingTimeout(int msecs) { m_loadingTimeoutMs = msecs; }
    // Shortens the wait for a cover (tests).
    void setCoverTimeout(int msecs) { m_coverTimeoutMs = msecs; }

public slots:
    // The bridge's contract; cbkey is accepted and not used.
    QString getDrafts(QString cbkey);
    int getDraftsNumber(QString cbkey);
    QString getUploadList(QString cbkey);
    void recordMicrolecture(QString requestData, QString cbkey);
    void createCollection(QString requestData, QString cbkey);
    void editMicrolecture(QString requestData, QString cbkey);
    void editCollection(QString requestData, QString cbkey);
    void editDraft(QString requestData, QString cbkey);
    void reUpload(QString requestData, QString cbkey);
    void deleteMicrolecture(QString requestData, QString cbkey);
    void deleteDraft(QString requestData, QString cbkey);
    void shareMicrolecture(QString requestData);
    void downloadMicrolecture(QString requestData);

signals:
    // A save from one of the edit dialogs succeeded.
    void agreeSignal();
    // The user finished the recording of the local draft in its preview window.
    void completeDraftRecord(qulonglong id);
    // The page asked to share a micro-lecture or a collection.
    void shareMicrolectureSignal(const QUrl &imgUrl, bool isCollection, qulonglong collectionId, qulonglong lectureId,
                                 const QString &title, qulonglong authorUid, QWidget *parent = nullptr);

protected slots:
    void initLoadingWidget(QWidget *parent = nullptr);
    // One indicator per page: a second start replaces the first.
    void startLoading(QString Text, QWidget *parent = nullptr);
    void stopLoading();
    void loadingTimeOutSlot();

protected:
    // The page's shares go to the host's share tool on a later turn; a share of a page that
    // went meanwhile is dropped rather than handed its dangling parent.
    void shareThroughHostTool();
    void runJs(QString script);
    // The object the text holds (UTF-8 JSON); empty for anything else.
    QJsonObject jsonStrConvertToJsonObject(QString text);

    QVBoxLayout *m_mainLayout = nullptr;
    KivWebView *m_webView = nullptr;
    KivWebBridge *m_webBridge = nullptr;
    // Guarded: a dialog it was shown over may take it along when it goes.
    QPointer<WaitingSpinnerWidget> m_loadingWidget;
    QTimer *m_loadingTimer = nullptr;
    QString m_uploadList;
    QString m_draftList;

private:
    // The host records a new micro-lecture of the collection, or continues a draft.
    void startRecording(int draftId, int duration, int collectionId, const QString &collectionName,
                        const QString &videoPath, const QString &kivdbPath);
    // A draft whose files are gone: the user may delete its row (the files left stay).
    void offerDraftDeletion(int draftId);
    // The draft's video copied to the chosen path; replaceAgreed: the user chose that existing file.
    void copyDraftVideo(const QString &videoPath, const QString &target, bool replaceAgreed);

    // ---- The service's requests of the edit dialogs ----
    // Saves an edited micro-lecture ("editLecture"); parent: the dialog the spinner covers.
    void requestMicrolecture(std::shared_ptr<MicrolectureInfo> &info, QWidget *parent);
    // Creates or saves a collection, then invites the collaborators added.
    void requestCollection(std::shared_ptr<CollectionInfo> &info, QWidget *parent);
    // The service's limits; true when they were read. Only collaboratorMax is used.
    bool getConfig(int &collectionMax, int &lectureMax, int &collaboratorMax);
    // The collection's details arrived: its collaborators, its cover and the limit, then the
    // edit dialog.
    void onCollectionDetail(HandlerParam reply, std::shared_ptr<CollectionInfo> info);
    // The cover at the web base's path into cover (left as it was when it cannot be had).
    void fetchCover(const QString &coverPath, QPixmap &cover, bool logFailure);
    // Sends through send and waits in a local event loop for the reply: null when the page went
    // meanwhile (the caller then touches nothing of it).
    HandlerParam waitForReply(
        const std::function<void(KivHttpManager::Done, QSharedPointer<CommonPostParamPod>)> &send);
    // The page's answer after a save: its video page again, or its list.
    void reloadAfterSave(int isVideoPage);
    // A dialog of the kit over the page with the form in its centre, accepted by agreeSignal.
    KivCustomNormalDialog *makeFormDialog(QWidget *form, const QString &title);
    // Runs it until a save succeeds or the user cancels; it goes with the page if the page goes.
    void runFormDialog(KivCustomNormalDialog *dialog);
    // request with the dialog, after the user agreement when isAgree is 0 (asked on every OK).
    void sendAgreed(int isAgree, QWidget *dialog, const std::function<void(QWidget *dialog)> &request);
    void showSaveFailure(int errorNo, const HandlerParam &reply);
    // Posts the fields (texts; a QByteArray is a picture) as a multipart form to path with the
    // spinner over parent, and waits: the reply's data when the save succeeded; none when it
    // failed (logged and shown; the dialog stays open) or when the page went meanwhile.
    std::optional<QJsonObject> postSave(const QString &path, QWidget *parent,
                                        const QList<QPair<QString, QVariant>> &fields);

    int m_loadingTimeoutMs = LoadingTimeoutMs;
    int m_coverTimeoutMs = CoverTimeoutMs;
};
