#pragma once

#include "kivchat_export.h"
#include "notices/UpgradeTipWidget.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterInfo.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivUtils/ResponsePod.h>

#include <QJsonObject>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class ClusterNoticAttachManager;
class ClusterNoticAttachWidget;
class KivListView;
class NoticeStudentListModel;
class NoticeTextEdit;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class WaitingSpinnerWidget;

// The window of one class notice, opened by its content id: who published it, when and in which
// class, its text and attachments (read-only), and which students have read or confirmed it. The
// service's details reply fills it; a student confirms it there (a notice that asks only to be
// read is confirmed by opening it), a teacher reminds the others, shares it as a poster, edits
// or recalls it. Every action asks the service again first and checks the user's role. It is
// frameless (its 76 px header moves it) and deletes itself when closed.
class KIVCHAT_EXPORT ClusterNoticeDetailsWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int LoadingTimeoutMs = 300000;
    static constexpr int ClickTimerMs = 200;
    static constexpr int HeaderHeight = 76;
    static constexpr int ToolbarTop = 28;

    // The pages of the list stack and of the main stack.
    enum ListPage { ReadListPage = 0, UnreadListPage = 1, ReadEmptyPage = 2, UnreadEmptyPage = 3 };
    enum MainPage { LoadFailPage = 0, ContentPage = 1 };

    // fromPage names the entry point in the usage events (0 a chat, 1 a class's pinned notice,
    // 2 a notice card, 3 the host's to-do list).
    ClusterNoticeDetailsWidget(int fromPage, quint64 contentId, QWidget *parent = nullptr);
    ~ClusterNoticeDetailsWidget() override;

    int fromPage() const { return m_fromPage; }
    quint64 contentId() const { return m_contentId; }

    // The notice's class, given to both student lists.
    void chatWith(const KivEngine::ClusterID &clusterId);
    void setChatMsg(const KivEngine::ChatMsgPtr &msg);
    KivEngine::ChatMsgPtr chatMessage() const { return chatMsg; }
    KivEngine::ClusterID clusterID() const { return clusterId; }
    // Whether the loading overlay shows.
    bool isLoading() const;

    // When a notice was published, as the window writes it, on the core engine's clock and in
    // the interface's language; "" for 0.
    static QString formatNoticeTime(qint64 secs);

signals:
    // The window closes (sent before it goes).
    void closedThis(qulonglong contentId);

protected:
    // The text view's height follows its width.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onShowMaximized();
    void onClickedReloadBtn();
    void onClickedReadBtn();
    void onClickedUnreadBtn();
    void onShowMore();
    void onMenuActionShare();
    void onMenuActionEdit();
    void onMenuActionUndo();
    void onClickUnreadListItem(const QModelIndex &index);
    void onClickReadListItem(const QModelIndex &index);
    void onClickedConfirmBtn();
    void onClickedRemindBtn();
    void onPreviewItemError(QString error, bool isToast);

private:
    void initToolbar();
    void initCentralWidget();
    QWidget *createStudentListWidget();
    QWidget *createLoadingFailWidget();
    QWidget *createAttachWidget();
    QWidget *createEmptyPage(const QString &name, const QString &image, QLabel **label);
    KivListView *createListView(const QString &name);
    QPushButton *createTabButton(const QString &name);
    QPushButton *createToolButton(QWidget *parent, const QString &name, const QString &tip);
    void updateMaxButtonStyle(bool maximized);

    void requestClusterNoticeDetails();
    void onReplyClusterNoticeDetails(HandlerParam pod);
    void startLoading(const QString &text, QWidget *parent);
    void stopLoading();
    void loadingTimeOutSlot();
    void updateWidget(bool ok);
    // The load-failure page's words for what failed: the transfer, a notice the service does
    // not have, or another refusal of the service.
    void setLoadFailureTexts(int networkError, int errorNo);
    void updateTabTexts();
    bool isStudent() const;
    bool isTeacher() const;
    void viewNoticeDetailsTrack(const QString &operationType);
    void updateTextEditHeight();
    void popupToast(const QString &text);
    void showInformation(const QString &text);
    void onListClicked(KivListView *view);
    void showPersonCard();
    bool isMine(const std::vector<quint64> &uids) const;

    // The actions.
    // The class record when the user may still act as its teacher; else null (told when the
    // user is no longer one).
    KivEngine::ClusterInfoPtr teacherCheck(const KivEngine::ClusterInfoPtr &info);
    void requestStudentConfirmNotice();
    void onReplyStudentConfirm(HandlerParam pod);
    // Asks for the details again; done gets the reply only when the service answered with them.
    void requestFreshDetails(const QString &action, std::function<void(const QJsonObject &data)> done);
    void requestRemindStudents(const KivEngine::ClusterInfoPtr &info, const QJsonObject &data);
    void onReplyRemind(HandlerParam pod);
    void requestDeleteNotice();
    void onReplyDelete(HandlerParam pod);
    void showWarning(const QString &text);

    QPointer<WaitingSpinnerWidget> loadingSpinner;
    QTimer *loadingTimer = nullptr;
    QWidget *toolbarWidget = nullptr;
    QWidget *mainColumnWidget = nullptr;
    QWidget *centralwidget = nullptr;
    QPushButton *maxButton = nullptr;
    QLabel *senderNameLabel = nullptr;
    QLabel *sendTimeLabel = nullptr;
    QLabel *clusterNameLabel = nullptr;
    QLabel *confirmedEmptyLabel = nullptr;
    QLabel *unconfirmedEmptyLabel = nullptr;
    // read through contentId() and fromPage()
    quint64 m_contentId;
    quint64 creatorUid = 0;
    quint64 groupId = 0;
    uint createTime = 0;
    QString content;
    QString title;
    QString files;
    QString clusterName;
    int m_fromPage;
    int isConfim = -1;
    int confimTotal = -1;
    int total = -1;
    int isTop = -1;
    bool outOfLists = false;
    bool isReload = false;
    KivEngine::ChatMsgPtr chatMsg;
    std::vector<quint64> confirmedUids;
    std::vector<quint64> unconfirmedUids;
    KivEngine::ClusterID clusterId;
    NoticeTextEdit *noticeTextEdit = nullptr;
    UpgradeTipWidget *upgradeTipWidget = nullptr;
    QStackedWidget *listStack = nullptr;
    QStackedWidget *mainStack = nullptr;
    QWidget *loadFailCenterWidget = nullptr;
    QLabel *loadFailLabel = nullptr;
    QLabel *loadFailTipLabel = nullptr;
    QWidget *confirmBar = nullptr;
    QWidget *moreButtonContainer = nullptr;
    QWidget *remindBar = nullptr;
    QFrame *confirmBarLine = nullptr;
    QPushButton *readTabButton = nullptr;
    QPushButton *unreadTabButton = nullptr;
    QPushButton *moreBtn = nullptr;
    QPushButton *confirmButton = nullptr;
    QPushButton *remindButton = nullptr;
    NoticeStudentListModel *unreadListModel = nullptr;
    NoticeStudentListModel *readListModel = nullptr;
    KivListView *readListView = nullptr;
    KivListView *unreadListView = nullptr;
    QTimer *clickTimer = nullptr;
    QPointer<KivListView> clickedListView; // the list clicked last
    QPointer<QWidget> personCard;
    ClusterNoticAttachManager *attachManager = nullptr;
    ClusterNoticAttachWidget *attachListWidget = nullptr;
};
