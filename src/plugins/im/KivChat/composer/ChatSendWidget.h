#pragma once

#include "kivchat_export.h"

#include "composer/RedDotLabel.h"
#include "composer/SlientLabel.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>
#include <KivWidgets/EmotionItem.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <vector>

class BlankMessageTip;
class ChatPublicClass;
class ChatSendPermission;
class ChatTempClassroom;
class ChatTextEdit;
class EmoteWidget;
class KivHoverButton;
class KivPopupButton;
class MentionsModel;
class MentionsSortFilterModel;
class MentionsWidget;
class QMimeData;
class QModelIndex;
class QPushButton;
class QTextBlock;
class QTextCursor;
class QTextDocument;
class QTimer;

// The message composer at the foot of a conversation page: the toolbar (by conversation type),
// the rich-text editor and the send button. It follows one conversation at a time: whether the
// user may write there (a bar over it says why not, with the countdown of a timed mute), the
// members to mention, drafts given and taken by its page. Sends into a conversation the engine
// has yet to resolve wait, with what was written, until it has.
//
// It draws two kinds of object into its editor itself: mentions of members and, first of all,
// the block of the message being replied to (kept first; removed when that message is recalled
// or blocked). An "@" typed opens the members to mention above the cursor, narrowed by what
// follows it. Send turns the editor's document, in order, into messages of the chat engine.
//
// It watches the whole application: Up and Down presses stay with the editor (and any pop-up or
// menu) while the editor holds something, instead of moving through the conversation list.
class KIVCHAT_EXPORT ChatSendWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ChatSendWidget(QWidget *parent = nullptr);
    ~ChatSendWidget() override;

    // Points the composer at a conversation (the editor is cleared, except while a send waits
    // for the conversation to be resolved). With openTempClass, opens the temporary classroom
    // when its button shows.
    void setCluster(const KivEngine::ClusterID &cid, bool openTempClass = false);
    const KivEngine::ClusterID &clusterID() const { return m_clusterID; }
    // Puts the keyboard into the editor unless the bar is up; with checkActivation, a non-empty
    // editor counts as the first activation.
    void activateInput(bool checkActivation);
    void openTempClassIfVisible();
    // Evaluates anew whether the user may write here.
    void refreshState();
    // Puts a recalled text message's content back into the editor.
    void insertMsgContent(const QString &content);

    // The whole editor (an empty fragment when it is empty), and putting a draft back.
    QTextDocumentFragment draftFragment() const;
    void restoreDraft(const QTextDocumentFragment &fragment);
    // Drops onto the page go to the editor.
    virtual bool canInsertFromMimeData(const QMimeData *source) const;
    virtual void insertFromMimeData(const QMimeData *source);
    // A composer in a window of its own keeps its own draft when it closes.
    void setDetached(bool detached) { m_detached = detached; }

    int cursorPosition() const;
    void setCursorPosition(int position);
    // msgID of the quoted message, 0 without a quote.
    quint64 quotedMsgID() const;

    // Inserts a mention of the member (uid 0: everyone) at the cursor; with replaceQuery, in
    // place of the "@" and the text typed after it.
    void mentionOne(const QString &name, quint64 uid, bool replaceQuery);
    // (Re)draws the block of msg at the start of the document, in place of any other quote.
    // Unless noMention, replying to another member in a course conversation mentions them too.
    void insertMessageQuote(KivEngine::ChatMsgPtr msg, bool noMention);

    // The throttle every composer shares: while it runs, pictures and files wait.
    static QTimer *fileSendingTimer() { return s_fileSendingTimer; }

signals:
    // The user activated the editor for the first time (again after a detached draft came back).
    void inputActived();
    void hideSendWidget();
    // Show (true) or hide the tip that the temporary classroom is not open to the user here.
    void forbitTempClassTip(bool show);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onBtnSend();
    void onBtnEmote();
    void onBtnShot(bool isHover);
    void onBtnShotClicked();
    void onBtnFile(bool isHover);
    void onBtnFileClicked();
    void onBtnCard();
    void onBtnAt();
    void onBtnNotice();
    void onBtnMute();
    void onBtnTempClass();
    void onBtnHideSendWidget();
    void onImageOverstep();
    void onScreenShotKeyChange();
    void onScreenShotShortcut(const QPixmap &grabPixmap);
    // Screenshots from the toolbar; the window hidden meanwhile with bHide.
    void onMenuShot();
    void onMenuShotWithHide();
    void onShot(bool bHide);
    void onGrabFinished(const QPixmap &grabPixmap);
    void onGrabCanceled();
    // Local files and the cloud disk.
    void onLocalFile();
    void onOpenLocalFiles(const QStringList &selected);
    void onCloudFile();
    // The picker's choices, and the sticker store's packages arriving.
    void onEmojiSelected(const QString &file);
    void onEmotionSelected(const PEmotionItem &item);
    void onEmotionPackagesReady();
    void onFocusChanged(bool isFocusIn);
    void onActived();
    void onUpdateClusterSetting(const std::vector<KivEngine::ClusterID> &clusters);
    void onUpdateClusterMemberSetting(const KivEngine::ClusterID &id, const std::vector<quint64> &members);
    void onChangedCluster(const std::vector<KivEngine::ClusterID> &clusters);
    void onViewListScrollValueChanged(int value);
    // A public class created for the conversation: its students added, its meeting posted.
    void onCreatePublicClassFinished(QByteArray replyJsonData, QVariant extra, int networkError, int errorNo,
                                     QString errorJsonString);

private:
    // Classes and groups: where the "@" button and notices belong.
    static bool isTeachingConversation(KivEngine::ClusterType type);
    void initUi();
    void initBlockingBar();
    void onBusChatWith(const KivEngine::ClusterID &id);

    // The editor's own changes: the quote kept first, the "@" trigger.
    void onEditorTextChanged();
    bool showMentions(int anchor);
    void onMentionClicked(const QModelIndex &index);
    static QString firstFragmentText(const QTextBlock &block);
    void onQuotedMessageChanged(const KivEngine::ChatMsgPtr &msg);
    void onScreenChanged();
    void removeMessageQuote();
    // The editor's cursor, moved behind the quote when it stands in front of it.
    QTextCursor cursorAfterQuote() const;
    // Draws the quote again (new width, screen or state of its message), if it is stored and
    // its picture changes.
    void redrawQuote();
    // The quote's picture of msg at width and ratio: the kept one, or drawn and saved now; null
    // when it cannot be saved.
    struct QuotePicture
    {
        QString key; // the message's state, the width and the ratio
        QString url;
        QImage image;
    };
    const QuotePicture *quotePicture(const KivEngine::ChatMsgPtr &msg, int width, qreal ratio);
    void trackToolClick(const QString &tool);

    // Sending.
    // Blank, or pictures and files within the pause: the tip says why, and nothing is sent.
    bool passesSendChecks(const QTextDocument &document);
    void sendDocument(const QTextDocument &document);
    void sendHeldText(const QTextDocumentFragment &content);
    void showTip(const QString &text);
    void insertGrabbedImage(const QPixmap &pixmap);
    void insertLocalFiles(const QStringList &paths);
    void sendCloudDiskFiles(const QString &json);
    void sendContactCards(const std::vector<quint64> &uids);

    // Toolbar pop-ups and pickers.
    void createEmoteWidget();
    // Hides (true) or shows again the window this composer is in, for a screenshot.
    void hideForScreenshot(bool hide);
    void warnMuted();

    // Whether and why the user may write.
    void updateSpeakPermission();
    void updateTempClassButton();
    void updateNoticeButton();
    void block(const QString &text);
    void unblock();
    void showBar();
    void openEditor();
    void setUnmuteCountdownText(qint64 seconds);

    EmoteWidget *m_emoteWidget = nullptr; // the emoji and sticker picker, made by its button on first use
    KivPopupButton *m_btnEmote = nullptr;
    KivHoverButton *m_btnShot = nullptr;
    KivHoverButton *m_btnShotMenu = nullptr;
    KivHoverButton *m_btnFile = nullptr;
    KivHoverButton *m_btnFileMenu = nullptr;
    KivPopupButton *m_btnCard = nullptr;
    KivPopupButton *m_btnAt = nullptr;
    KivPopupButton *m_btnMute = nullptr; // made hidden; nothing here shows it
    KivPopupButton *m_btnNotice = nullptr;
    QPushButton *m_btnTempClass = nullptr;
    QPushButton *m_btnHide = nullptr;
    QPushButton *m_btnSend = nullptr;
    ChatTextEdit *m_textEdit = nullptr;
    SlientLabel *m_blockingBar = nullptr;
    RedDotLabel *m_noticeRedDot = nullptr;
    BlankMessageTip *m_blankTip = nullptr;
    KivEngine::ClusterID m_clusterID;
    int m_atPosition = 0;       // the open mention query: its "@"
    int m_atCursorPosition = 0; // and the cursor at its end
    MentionsWidget *m_mentionsWidget = nullptr;
    MentionsModel *m_mentionsModel = nullptr;
    MentionsSortFilterModel *m_mentionsFilter = nullptr;
    // Whether and why the user may write; the sends held while a conversation is resolved.
    ChatSendPermission *m_permission = nullptr;
    QString m_unmuteRetryText; // what a muted user who tries a tool is told
    // The composer's own insertions (objects, drafts, content put back) open no pop-up.
    bool m_placingObjects = false;
    // A switch took the text of the send held for its conversation out of the editor.
    bool m_heldTextSwitchedOut = false;
    bool m_activated = false;
    bool m_detached = false;
    // The quote's pictures drawn last, the newest at the back; a picture that leaves takes its
    // file and the editor's copy with it.
    std::deque<QuotePicture> m_quotePictures;
    // The temporary classroom and the public class started from this conversation.
    ChatTempClassroom *m_tempClassroom = nullptr;
    ChatPublicClass *m_publicClass = nullptr;

    static QTimer *s_fileSendingTimer;
};
