#pragma once

#include "kivchat_export.h"

#include "messageview/ChatRows.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/Session.h>

#include <QAbstractListModel>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class ChatMessageItem;
class ChatMsgMerger;
class ChatMsgPager;
class QAbstractItemView;
class QTimer;

// The rows of one conversation page: one ChatMessageItem per row, owned here, built from the
// chat engine's local store and the server's answers, and kept in step with every change the
// engine reports. Rows ask for repaints and actions through setData with a ChatItemModelRole;
// each request role becomes one signal of this model. GUI thread, except where a member says
// otherwise: older pages are read from the store by a thread of their own, which may outlive the
// model (it then hands nothing back).
class KIVCHAT_EXPORT ChatMsgViewModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using ChatMsgPtr = KivEngine::ChatMsgPtr;
    using ChatMsgs = std::vector<KivEngine::ChatMsgPtr>;
    // Inclusive ranges of message ids.
    using IdRanges = std::vector<std::pair<quint64, quint64>>;

    // The view is not owned; it is watched for being shown and hidden.
    ChatMsgViewModel(QObject *parent, QAbstractItemView *view);
    ~ChatMsgViewModel() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // Opens a conversation with its newest page; with force false an open one is left alone.
    void chatWith(const KivEngine::ClusterID &id, bool force, bool markRead);
    // The conversation the page shows, set at once when the page switches (before chatWith).
    void setClusterID(const KivEngine::ClusterID &id);
    const KivEngine::ClusterID &clusterID() const { return m_clusterID; }
    QModelIndex separatorIndex() const;

    // The item factory: a new row for a message, owned by the caller.
    ChatMessageItem *CreateChatMessageItem(const ChatMsgPtr &msg);
    ChatMessageItem *createTimeItem(uint time);
    ChatMessageItem *createMoreItem();
    ChatMessageItem *createSeparatorItem();
    ChatMessageItem *createBlockItem(uint errorCode);

    // Missing ids of an ascending page expected to cover from .. to; only sent messages close
    // a gap. Safe from any thread.
    static IdRanges findHoles(const ChatMsgs &page, quint64 from, quint64 to);

    // Whether the page of this list is in multi-select: its rows show their ticks, a click
    // ticks, and the message menu is held back. Each page's list has its own.
    void setMultiSelecting(bool selecting);
    bool isMultiSelecting() const { return m_multiSelecting; }
    // Multi-select ticks kept for rows that are made again.
    void setMsgCheckState(const ChatMsgPtr &msg, Qt::CheckState state);
    void clearCheckState();

    // Centres the list on a message and highlights it; the list is reloaded around it when its
    // neighbourhood is not all shown (a search result, a quoted or pinned message).
    void locateMsg(quint64 msgID);
    // Shortens the wait for the server's answer to an older page (tests).
    void setOlderAnswerWait(int msecs);

    // Whether the end of a transfer the engine reports is told to the user by this model (its
    // row's prompt, box or tip), so that nobody else tells it again.
    bool tellsTransferEnd(const ChatMsgPtr &msg, int errorNo) const;

signals:
    void updateTopTool(int unreadCount);
    void updateNewTool(int unreadCount);
    void showMentions(const QString &display);
    // An older page is ready; emitted by the loading thread.
    void appendTop(const std::vector<KivEngine::ChatMsgPtr> &msgs, bool isInsertSeparator);
    void editInfo();
    void invitation(int index);
    void verify();
    void lookInfo(const QModelIndex &index, bool isCardItem = false);
    void transmit(const QModelIndex &index);
    void enterClassroom(const QModelIndex &index);
    void previewImage(const QModelIndex &index);
    void resend(const QModelIndex &index);
    void showMenu(const QModelIndex &index, const QPoint &pos);
    void headMenu(const QModelIndex &index, const QPoint &pos);
    void fileUpload(const QModelIndex &index);
    void fileCancelUpload(const QModelIndex &index);
    void fileDownload(const QModelIndex &index);
    void fileCancelDownload(const QModelIndex &index);
    void fileReDownload(const QModelIndex &index);
    void fileSaveToCloud(const QModelIndex &index);
    void fileOpen(const QModelIndex &index);
    void filePreview(const QModelIndex &index);
    void undoneEdit(const QModelIndex &index);
    void enterFreeMeeting(const QModelIndex &index);
    void enterMeeting(const QModelIndex &index);
    void viewNoticeDetails(const QModelIndex &index);
    void remindStudentNotice(const QModelIndex &index);
    void viewQuoteMessage(const QModelIndex &index);
    void viewAssistantDetails(const QModelIndex &index);
    void scrollDownProcessOver();
    void itemCheckStateChange(const QModelIndex &index);
    void viewClusterHomepage(const QModelIndex &index);
    void fraudComplaints(const QModelIndex &index);
    // A guidance message of the assistant arrived in a course conversation.
    void userGuidanceMessageAppend();
    // Opening a conversation has finished; queued to onActive.
    void chatWithFinihsed();

public slots:
    // Loads the next older page (the More row's click, the view's top); isScroll is the
    // model's own follow-up after a page without a shown message.
    void onShowMore(bool isScroll = false);
    // Merges a page of the conversation by message id: what is missing is inserted at its place,
    // what is there stays; no row is cut.
    void onAppendTop(const std::vector<KivEngine::ChatMsgPtr> &listMsg, bool isInsertSeparator);
    // The page is seen: the read position is reported when the last row is on screen.
    void onActive();
    // The next newer page below the last row, once the list shows an older stretch; the
    // argument has no effect.
    void loadNewerPage(bool isScroll = false);
    // The jump tools: to the first unread message, to the newest ones, to the next mention, and
    // their close buttons.
    void onShowTop();
    void onShowNew();
    void onShowMention();
    void onHideTop();
    void onHideNew();
    void onHideMention();

private slots:
    // An older page from the loading thread: merged unless the list has moved on since it was
    // asked for.
    void onOlderPageLoaded(const std::vector<KivEngine::ChatMsgPtr> &msgs, bool isInsertSeparator);
    void onResponseChatMsgs(const KivEngine::ClusterID &id, quint64 localMsgID, int num, bool isForward,
                            bool isIncludeTarget, uint key);
    void onResetChatMsg(const KivEngine::ClusterID &id);
    void onClearAllChatMessage();
    void onRecvBasicReconnected();
    void onSurveyInfoChanged();
    void onMentions(const KivEngine::ClusterID &id, const std::vector<quint64> &mentions);

    void onReceiveMsg(const KivEngine::ChatMsgPtr &msg, bool isNeedToBottom);
    void onUpdateChatMsgs(const std::vector<KivEngine::ChatMsgPtr> &msgs);
    void onDeleteMsg(const KivEngine::ChatMsgPtr &msgPtr);
    void onClearPlayedStatus(const KivEngine::ChatMsgPtr &msgPtr);
    void onUndoChatMsg(const KivEngine::ChatMsgPtr &msgPtr);
    void onShieldingChatMsg(const KivEngine::ChatMsgPtr &msgPtr);
    void onRecoverChatMsg(const KivEngine::ChatMsgPtr &msgPtr);
    void onMsgSendTimeout(const KivEngine::ChatMsgPtr &msgPtr, qulonglong bizLocalID);
    void onMsgSendSuccess(const KivEngine::ChatMsgPtr &msgPtr, qulonglong bizLocalID, bool replaceMsg = false);
    void onMsgSendFailure(const KivEngine::ChatMsgPtr &msgPtr, qulonglong bizLocalID);
    void onUpdateTranslate(const KivEngine::ChatMsgPtr &msgPtr, KivEngine::TranslateState state, const QString &dest);
    void onUpdateTranslateDisplayStatus(const KivEngine::ChatMsgPtr &msgPtr);
    void onUpdateFraudComplaintsTip(const KivEngine::ChatMsgPtr &msgPtr);
    void onUpdateMessageToTopAck(const KivEngine::ChatMsgPtr &msg, const KivEngine::ChatMsgPtr &destMsg);
    void onUpdateFileTransfer(const KivEngine::ChatMsgPtr &msgPtr, const QString &speed, const QString &remainingTime,
                              qlonglong transferSize, qlonglong totalSize);
    void onFinishFileTransfer(const KivEngine::ChatMsgPtr &msgPtr, int errorNo);
    void onAssistantRebotEvaluate(const KivEngine::ClusterID &clusterId, qulonglong contentId, qulonglong msgId,
                                  int isUseful);

private:
    // The pager reads the rows and the lowest id; the merger changes the rows. Both are this
    // model's own parts.
    friend class ChatMsgPager;
    friend class ChatMsgMerger;

    enum class SeparatorMode {
        Set,
        Shift
    };
    // How a row is found again for a message the engine reports.
    enum class Match {
        LocalID,   // same local id and send state
        AnyID,     // same local id or message id, and send state
        LocalOnly, // same local id, any send state
    };

    void connectSignals();

    // ---- Rows ----
    ChatMessageItem *itemAt(int row) const;
    static bool holdsMessage(const ChatMessageItem *item);
    bool isKind(int row, int kind) const;
    // Rows that are neither Time, More nor Separator rows.
    int messageRowCount() const;
    // The row of the sent message with that id, or -1.
    int indexOfMsgID(quint64 msgID) const;
    int findRow(const ChatMsgPtr &msg, Match match, const std::vector<int> &kinds = {}) const;
    // The row of one of the user's sends: the same message object, or its local id while unsent.
    int findOwnSend(const ChatMsgPtr &msg, quint64 bizLocalID) const;
    int lastMessageRow() const;
    const ChatMsgPtr *lastRowMessage() const;
    bool containsMsg(const ChatMsgPtr &msg) const;
    bool isMine(const ChatMsgPtr &msg) const;
    // Deletes every item at once; callers wrap it in a model reset.
    void clearItems();
    void resetToNoRows();
    void insertItems(int row, const QList<ChatMessageItem *> &items);
    // The rows' items are deleted later: one of them may be handling the event that removes it.
    void removeItems(int first, int last);
    // The row takes a new item; the old one is deleted later.
    void replaceItem(int row, ChatMessageItem *item);
    void rowChanged(int row, int role);
    void adjustSeparatorRow(SeparatorMode mode, int value);

    // The More row on top, or null.
    ChatMessageItem *moreRow() const;

    // ---- Opening ----
    void openQuestionnaire();
    // The rows of a page in order: Time rows at gaps, the factory's rows and, in one-to-one
    // conversations, Block rows after failed messages. Ignored and deleted messages are taken out
    // beforehand.
    QList<ChatMessageItem *> pageRows(const ChatMsgs &page, uint prev, bool timeAtLeast, bool blockFailedOnly);
    void refreshTopTool(const KivEngine::SessionPtr &record, bool scrollToBottom, bool pageComplete, bool clearUnread);
    QModelIndex insertUnreadSeparator(const QModelIndex &index);
    // The user is a member of the conversation still. Safe from any thread.
    static bool isValidMember(const KivEngine::ClusterID &id);

    // ---- Pages ----
    // Every page goes into the rows here, by message id (the merger).
    void mergePage(const ChatMsgs &page);
    // After a page was merged, read from the store or answered by the server alike.
    void pageMerged();

    // ---- Merging engine changes ----
    void clearMentions();
    void reportLastRow(const KivEngine::ClusterID &id);

    // ---- View ----
    bool isRowInViewport(int row) const;
    bool isViewVisible() const;
    void scrollViewToBottom();

    QPointer<QAbstractItemView> m_view;
    int m_separatorRow = -1;
    KivEngine::ClusterID m_clusterID;
    KivEngine::ClusterID m_pageClusterID;
    quint64 m_lowestMsgID = 0;
    QModelIndex m_pressedIndex;
    ChatRows m_items;
    std::vector<quint64> m_mentionMsgIDs;
    bool m_reportNow = false;
    QTimer *m_reportTimer = nullptr;
    std::map<quint64, ChatMsgPtr> m_checkedMsgs;
    bool m_multiSelecting = false;
    // Older and newer pages, locating, the loading thread and the server's answers.
    std::unique_ptr<ChatMsgPager> m_pager;
    // Pages and engine changes into the rows.
    std::unique_ptr<ChatMsgMerger> m_merger;
};
