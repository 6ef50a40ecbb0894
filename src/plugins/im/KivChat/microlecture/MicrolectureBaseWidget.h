#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class KivWebBridge;
class KivWebView;
class QTimer;
class QVBoxLayout;

// The base of the micro-lecture web pages: a web view whose page reaches these slots through
// a bridge derived from MicrolectureBaseWebBridge, which the subclass creates and registers.
// What the page sends is outside input: ids are read as non-negative whole numbers (a JSON
// number or a decimal text), a local id acts only when it is above 0 and fits an int, file
// names are reduced to their last part, and only http(s) addresses are handed on.
// The create and edit dialogs of collections and micro-lectures are not built yet.
class KIVCHAT_EXPORT MicrolectureBaseWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    // How long a loading indicator is shown at most.
    static constexpr int LoadingTimeoutMs = 300000;
    // A draft may be continued while it is shorter than this (the store's unit).
    static constexpr int ContinueLimit = 900;

    explicit MicrolectureBaseWidget(QWidget *parent = nullptr);
    ~MicrolectureBaseWidget() override;

    KivWebView *getWebView() const { return m_webView; }
    // The indicator shown, or null.
    WaitingSpinnerWidget *loadingWidget() const { return m_loadingWidget.data(); }
    // Shortens the indicator's watchdog (tests); applies to the next indicator.
    void setLoadingTimeout(int msecs) { m_loadingTimeoutMs = msecs; }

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

    int m_loadingTimeoutMs = LoadingTimeoutMs;
};
