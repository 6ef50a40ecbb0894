#pragma once

#include "chatpage/AssistantInputModes.h"
#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWidget>

#include <map>
#include <vector>

class AssistantMenuWidget;
class ChatMessageItem;
class ChatPageContext;
class ClassroomActions;
class ClusterNoticeActions;
class FileMessageActions;
class MemberActions;
class OutsidePageActions;
class MessageBatchActions;
class MessageSaveAs;
class ChatMsgView;
class ChatMsgViewModel;
class ChatSendWidget;
class MultiSelectWidget;
class TempClassTip;
class QSplitter;

// The body of every conversation page (one-to-one, group chat tab, assistant): the message
// view over the composer in a vertical splitter, and under the composer's place the assistant
// menu bar and the multi-select bar, which take its place in some states. Rows never act on the
// page: each action a row asks its model for becomes one model signal, and each signal one slot
// here. The page follows one conversation at a time (chatWith); the model loads its rows one
// event-loop turn after the switch. GUI thread only.
class KIVCHAT_EXPORT NewChatWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NewChatWidget(QWidget *parent = nullptr);
    ~NewChatWidget() override;

    // Switches composer, bars and view to the conversation at once; the rows follow on the next
    // turn (an open conversation is not reloaded). With openTempClass the composer opens the
    // temporary classroom when it offers one; with markRead the read position is reported.
    void chatWith(const KivEngine::ClusterID &id, bool openTempClass, bool markRead);
    void activateInput(bool checkDraft);
    void openTempClassIfVisible();
    void refreshSendState();
    QTextDocumentFragment draft() const;
    void setDraft(const QTextDocumentFragment &fragment);
    void setDetached(bool detached);
    // The group page's tab (GroupChatPageIndex), for the view.
    void setActiveItem(int index);
    void updateToolsPosition();

    // The tip over the composer's temporary-classroom button while it is not open to the user.
    void showTempClassTip(bool show);
    // The assistant menu bar in place of the composer, with or without the button that brings
    // the composer back.
    void showAssistantMenu(bool showInputSwitch);
    // Records the user's input mode of assistant conversations (AssistantInputModes).
    void setAIbotMode(int mode);

    // True when the user can no longer use the open conversation: no cluster information, or
    // no longer a member (a one-to-one conversation with a staff member of the school stays
    // usable). Actions and drops are refused while it holds.
    bool isConversationInvalid() const;

    // ---- What the page's action helpers know of it (they are given its ChatPageContext) ----
    KivEngine::ClusterID clusterId() const { return m_clusterId; }
    // Whether the user may not write in the conversation.
    bool isMuted(const KivEngine::ClusterID &id) const;
    // Sends "MessageOperation" for an action on message with its label.
    void trackMessageOperation(const KivEngine::ChatMsgPtr &message, const QString &operation,
                               const QString &multiSelectId = QString());
    // The item of a row while it holds a message (with msgId not 0: that message); else null.
    static ChatMessageItem *itemAt(const QModelIndex &index, quint64 msgId = 0);
    // The save-as and file actions (tests reach the image preview through them).
    FileMessageActions *fileActions() const { return m_fileActions; }
    MessageSaveAs *saveAs() const { return m_saveAs; }
    // The avatar menu and the members' cards.
    MemberActions *memberActions() const { return m_memberActions; }

signals:
    // The hosting page is asked to open the cluster's information drawer.
    void drawerClusterInfo();

public slots:
    // What rows ask for, one slot per model signal.
    void onEditInfo();
    void onInvitation(int index);
    void onVerify();
    void onLookInfo(QModelIndex index, bool isCardItem);
    void onTransmit(QModelIndex index);
    void onEnterClassRoom(QModelIndex index);
    void onEnterFreeMeeting(QModelIndex index);
    void onViewNoticeDetails(QModelIndex index);
    void onRemindStudentNotice(QModelIndex index);
    void onViewAssistantDetails(QModelIndex index);
    void onViewQuoteMessage(QModelIndex index);
    void onItemCheckStateChange(QModelIndex index);
    void onViewClusterHomepage(QModelIndex index);
    void onFraudComplaints(QModelIndex index);
    void onEnterMeeting(QModelIndex index);
    void onPreviewImage(QModelIndex index);
    void onResend(QModelIndex index);
    void onShowMenu(QModelIndex index, QPoint pos);
    void onHeadMenu(QModelIndex index, QPoint pos);
    void onFileUpload(QModelIndex index);
    void onFileCancelUpload(QModelIndex index);
    void onFileDownload(QModelIndex index);
    void onFileCancelDownload(QModelIndex index);
    void onFileReDownload(QModelIndex index);
    void onFileSaveToCloud(QModelIndex index);
    void onFileOpen(QModelIndex index);
    void onFileOpenFolder(QModelIndex index);
    void onFilePreview(QModelIndex index);
    void onUndoneEdit(QModelIndex index);
    // The pinned-message bar was used.
    void onNeedAddTrackMessageToTop(KivEngine::ChatMsgPtr msg, QString operName);

    // Input modes of assistant conversations.
    void onShowAssistantMenu();
    void onTrackShowAssistantMenu();
    void onShowSendTextEdit();
    void onTrackShowSendTextEditMenu();
    void onShowNone();

    // The multi-select bar.
    void onCloseSelectWidget();
    void onBatchForward();
    void onBatchSaveAs();
    void onBatchSaveToCloud();

    // A message was recalled or blocked, by anyone: it leaves the selection.
    void onUndoOrSheildingChatMsg(KivEngine::ChatMsgPtr msgPtr);
    // Clusters were deleted: leaving a course conversation ends multi-select there.
    void onChangedCluster(std::vector<KivEngine::ClusterID> clusters);

private slots:
    // The entries of the message menu. Each finds its row again through the menu state and does
    // nothing when that row no longer holds the message the menu opened on.
    bool QRCodeIsUrl(QString qrCode);
    void onMenuActionIdentifyQRCode();
    void onMenuActionCopy();
    void onMenuActionUndo();
    void onMenuActionReply();
    void onMenuActionTranslate();
    void onMenuActionRestore();
    void onMenuActionShielding();
    void onMenuActionMessageTop();
    void onMenuActionEnterClassRoom();
    // Forwarding, saving, files and resending; the entries whose actions come with classrooms,
    // member details, notices and multi-select.
    void onMenuActionTransmit();
    void onMenuActionSelect();
    void onMenuActionResend();
    void onMenuActionSave();
    // The save dialogs' chosen paths (the dialogs are window-modal on the page).
    void onSaveImage(QString fileName);
    void onSaveFile(QString fileName);
    void onMenuActionFileSaveToCloud();
    void onMenuActionFileOpen();
    void onMenuActionFileOpenFolder();
    void onMenuActionFileUpload();
    void onMenuActionFileCancelUpload();
    void onMenuActionFileDownload();
    void onMenuActionFileCancelDownload();
    void onMenuActionFileReDownload();
    void onMenuOpenLinkInClassroom();
    void onMenuActionEnterMeeting();
    void onMenuActionDetail();
    void onMenuShareClusterNotice();
    void onMenuEditClusterNotice();
    void onMenuUndoClusterNotice();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void initView();
    void initAssistantMenu();
    void initSendWidget();
    void initMultiSelect();
    void connectModel();
    void connectEngines();
    // The ticked messages in message-id order.
    std::vector<KivEngine::ChatMsgPtr> selectedMessages() const;
    // This page's multi-select: its model's state, and the host's flag while any page is in one.
    void setMultiSelecting(bool selecting);
    // Ends this page's multi-select: the ticks go, the bar hides.
    void endMultiSelect();
    // A failed transfer of the file whose menu opened last, told when its row does not tell it.
    void onTransferStatus(const KivEngine::ChatMsgPtr &msg, int status);

    // ---- The message menu and its actions ----
    // The item of the menu's row while it still holds the message the menu opened on, else null.
    ChatMessageItem *menuItem() const;
    // The item of a row a click came from, while the conversation is usable; else null.
    ChatMessageItem *clickedItem(const QModelIndex &index) const;
    // Whether a recall entry is offered for msg, and the recall rule itself (limited: the
    // day's limit applies to the user).
    bool canShowUndo(const KivEngine::ChatMsgPtr &msg) const;
    bool canUndo(const KivEngine::ChatMsgPtr &msg, bool *limited) const;
    bool isUndoTimeout(const KivEngine::ChatMsgPtr &msg) const;
    // Reads the QR code of the picture into m_qrCodeText; true when there is one.
    bool hasQRCode(const QString &path);

    // What the action helpers are given of the page: its widget and its conversation.
    ChatPageContext *m_context = nullptr;
    TempClassTip *m_tempClassTip = nullptr;
    // The menu state: the row and message the message menu opened on last, whether that message
    // was the pinned one (when Pin was offered) and the QR code of an image row's picture.
    QPersistentModelIndex m_menuIndex;
    quint64 m_menuMsgId = 0;
    bool m_menuMsgPinned = false;
    QString m_qrCodeText;
    KivEngine::ClusterID m_clusterId;
    ChatMsgViewModel *m_model = nullptr;
    ChatMsgView *m_view = nullptr;
    ChatSendWidget *m_sendWidget = nullptr;
    QWidget *m_sendContainer = nullptr;
    QWidget *m_sendHolder = nullptr;
    QWidget *m_multiSelectHolder = nullptr;
    QWidget *m_assistantMenuParent = nullptr;
    QWidget *m_assistantMenuHolder = nullptr;
    AssistantMenuWidget *m_assistantMenu = nullptr;
    MessageSaveAs *m_saveAs = nullptr;
    MessageBatchActions *m_batchActions = nullptr;
    FileMessageActions *m_fileActions = nullptr;
    MemberActions *m_memberActions = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_inputSwitch = nullptr;
    std::map<quint64, KivEngine::ChatMsgPtr> m_selectedMsgs;
    AssistantInputModes m_aiBotModes;

    // Texts of the menus and one warning, translated once.
    QString m_textIdentifyQRCode;
    QString m_textCopy;
    QString m_textUndo;
    QString m_textSaveAs;
    QString m_textTransmit;
    QString m_textResend;
    QString m_textLookInfo;
    QString m_textEnterClass;
    QString m_textTranslate;
    QString m_textRestoreOriginal;
    QString m_textUpload;
    QString m_textCancelUpload;
    QString m_textDownload;
    QString m_textCancelDownload;
    QString m_textRedownload;
    QString m_textSaveToCloud;
    QString m_textSaveToQuestionBank;
    QString m_textOpen;
    QString m_textOpenFolder;
    QString m_textEnterMeeting;
    QString m_textBlock;
    QString m_textShare;
    QString m_textEdit;
    QString m_textReply;
    QString m_textMultiSelect;
    QString m_textOpenLinkInClassroom;
    QString m_textPleaseUnmuteRetry;
    // Sharing, editing, details and reminders of class notices.
    ClusterNoticeActions *m_noticeActions = nullptr;
    // Classrooms, meetings and the event lines' invitation links.
    ClassroomActions *m_classroomActions = nullptr;
    OutsidePageActions *m_outsidePages = nullptr;
};
