#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>
#include <KivUtils/ResponsePod.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ClusterNoticAttachManager;
class ClusterNoticAttachToolBar;
class ClusterNoticAttachWidget;
class KivSwitchButton;
class NoticeTextEdit;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class WaitingSpinnerWidget;

// The window in which a teacher writes a class notice (plain text up to 5000 characters, its
// attachments, the classes that receive it, whether students confirm it and whether it is
// pinned) and publishes it into every chosen class; in edit mode it first loads a published
// notice, and publishing sends the edited notice anew. It deletes itself when closed and asks
// before unsaved changes are dropped.
class KIVCHAT_EXPORT CreateClusterNoticeWidget : public QWidget
{
    Q_OBJECT
public:
    // Where the notice is published, under the service's base address.
    static const QString PublishPath;
    static constexpr int MaxTextLength = 5000;
    static constexpr int MaxClasses = 50;
    static constexpr int WaitingTimeoutMs = 300000;

    // A class that receives the notice and the number of its students (counted when the
    // request is made).
    struct Recipient
    {
        KivEngine::ClusterID id;
        int studentCount = 0;
    };

    CreateClusterNoticeWidget(bool isEdit, quint64 contentId, const KivEngine::ClusterID &clusterId,
                              QWidget *parent = nullptr);
    ~CreateClusterNoticeWidget() override;

    bool isEdit() const { return m_isEdit; }
    quint64 contentId() const { return m_contentId; }
    // The class the notice is written for (in edit mode, once loaded, the notice's own class).
    KivEngine::ClusterID target() const { return m_clusterId; }
    QList<Recipient> selectedClusters() const { return m_selectedClusters; }
    bool isWaiting() const { return m_waitingSpinner; }
    // A publish request is under way (its reply not in yet, whatever the busy indicator shows).
    bool isPublishing() const { return m_publishing; }
    // Shortens the busy indicator's watchdog (tests); applies to the next indicator.
    void setWaitingTimeout(int msecs) { m_waitingTimeoutMs = msecs; }

    // The recipient label: the names of the classes the engine knows (the user's alias where
    // set), separated; and those names fitted into the label with the count of classes.
    static QString getClusterNames(const QList<KivEngine::ClusterID> &ids);
    static QString getReceivingClassText(int count, const QString &names);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onShowMaximized();
    void onClickedPublichBtn();
    void onReplyCreateClusterNotice(HandlerParam pod);
    void onClickedClusterSelectBtn();
    void updatePublishBtnState();
    void onPreviewItemError(QString error, bool isToast);
    void onSelectFileError(QString error, bool isToast);
    void onRecvSeekScrollValue(double value);

private:
    void initToolbarWidget();
    void initUi();
    QWidget *initEditArea();
    QWidget *switchRow(const char *name, const char *labelName, const QString &text, KivSwitchButton *toggle);
    void showWaiting(const QString &text, QWidget *parent);
    void hideWaiting();
    void showToast(const QString &text);
    void showInformation(const QString &text);
    void updatePublishBtnEnabled();
    void adjustTextEditHeight();
    void onTextChanged();
    void updateMaxButton(bool maximized);
    void placeToolbar();
    void setClassLabel(const QList<KivEngine::ClusterID> &ids);
    // Attachment changes count only while the window listens (not while a notice loads).
    void listenToAttachments(bool listen);
    // The class the usage event and the first checks are about.
    KivEngine::ClusterID referenceClass() const;
    // Whether the user may still publish to the class as a teacher (its owner, or a teacher of
    // its lessons).
    static bool teaches(const KivEngine::ClusterInfo &info, quint64 me);
    bool hasUnsavedChanges() const;
    void closeDirectly();

    // The service exchanges.
    void requestClusterNoticeDetails();
    void onReplyClusterNoticeDetails(HandlerParam pod);
    void requestCreateClusterNotice();
    void trackPublish();

    WaitingSpinnerWidget *m_waitingSpinner = nullptr;
    QTimer *m_waitingTimer = nullptr;
    KivEngine::ClusterID m_clusterId;
    bool m_isEdit;
    bool m_attachChanged = false;
    quint64 m_contentId;
    QString m_noticeContent;
    QString m_originContent;
    QList<Recipient> m_selectedClusters;

    QPushButton *m_maxButton = nullptr;
    QPushButton *m_publishBtn = nullptr;
    QLabel *m_clusterNameLabel = nullptr;
    QPushButton *m_clusterSelectBtn = nullptr;
    KivSwitchButton *m_confirmSwitch = nullptr;
    KivSwitchButton *m_stickSwitch = nullptr;
    QWidget *m_toolbarWidget = nullptr;
    QWidget *m_centralWidget = nullptr;
    QWidget *m_mainWidget = nullptr;
    NoticeTextEdit *m_noticeTextEdit = nullptr;
    ClusterNoticAttachManager *m_attachManager = nullptr;
    ClusterNoticAttachWidget *m_attachWidget = nullptr;
    ClusterNoticAttachToolBar *m_attachToolBar = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_attachRow = nullptr;
    QList<QMetaObject::Connection> m_attachConnections;

    bool m_closeDirectly = false;
    // One publish per user action: set from the request to its reply.
    bool m_publishing = false;
    int m_waitingTimeoutMs = WaitingTimeoutMs;
};
