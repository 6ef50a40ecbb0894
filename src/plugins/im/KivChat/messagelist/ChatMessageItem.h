#pragma once

#include "kivchat_export.h"

#include "common/RowStyle.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QColor>
#include <QMargins>
#include <QModelIndex>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStyleOptionViewItem>

#include <functional>

class QAbstractItemModel;
class QAbstractListModel;
class QCursor;
class QEvent;
class QMimeData;
class QMouseEvent;
class QMovie;
class QPainter;
class QPropertyAnimation;
class QWidget;

// One row of a conversation's message list. The model owns the item and hands it to the view
// (ChatItemModelRole::ItemRole); the row delegate forwards size, painting and input to it. The
// base lays out the frame of a row (avatar, sender name with class-role badge, bubble, check
// box, send state); row classes supply the content. An item never touches the view: it asks
// its model through setData with a ChatItemModelRole.
class KIVCHAT_EXPORT ChatMessageItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor m_bgColor READ getBgColor WRITE setBgColor)

public:
    enum class ItemType : int {
        Text = 0,
        Image = 1,
        TempClassroom = 2,
        Card = 3,
        Audio = 4,
        File = 5,
        Event = 6,
        Time = 7,
        More = 8,
        Separator = 9,
        Emotion = 10,
        Undone = 11,
        Mute = 12,
        TrialClassroom = 13,
        Meeting = 14,
        Unsupported = 15,
        ClusterCard = 16,
        Shielding = 17,
        Sensitive = 18,
        Homework = 19,
        Exam = 20,
        TestPaper = 21,
        MicrolectureShare = 22,
        MicrolectureInvite = 23,
        Survey = 24,
        Block = 25,
        ClusterNotice = 26,
        Assistant = 27,
        LmsActivityCard = 28,
        ClusterHomepage = 29
    };
    Q_ENUM(ItemType)

    // A row that shows a message; msg must not be empty.
    ChatMessageItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    // A row without a message (time, "more", separator, blocked-account note).
    explicit ChatMessageItem(QAbstractListModel *model = nullptr);
    ~ChatMessageItem() override;

    // ---- The virtual protocol; the order of declaration is the order of the slots. ----
    virtual void analyzeMessage();
    virtual ItemType type() const = 0;
    virtual QMargins margins() const;
    virtual QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual bool processEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                              const QModelIndex &index);
    virtual QMimeData *createMimeDataFromSelection() const;
    virtual void playAnimation();
    virtual QColor getBgColor() const;
    virtual void setBgColor(const QColor &color);
    // The row came on screen in the conversation shown (the chat tab in front); rows that
    // count or track being seen do it here.
    virtual void onShown(const KivEngine::ClusterID &conversation);

protected:
    virtual void drawCheckBox(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual void drawBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual void drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual void drawAvatar(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual void drawSenderName(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual void drawSendStae(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    virtual void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const = 0;
    virtual bool mousePressEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index);
    virtual bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index);
    virtual bool mouseDoubleClickEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index);
    virtual bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                const QModelIndex &index);
    virtual QSize contentSize() const = 0;
    virtual QSize footSize() const;

public:
    virtual QRect resendIconRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // ---- What the message model asks of any row; a row of another kind does nothing ----
    // The text selection of text and assistant rows.
    virtual bool hasSelection() const;
    virtual bool clearSelection();
    virtual void clearSelectingState();
    // A translation of a text row started, failed or was hidden.
    virtual void updateTranslateStatus(KivEngine::TranslateState state);
    // A voice row's sound, a sticker row's movement.
    virtual void stopPlaying();
    virtual void setMoviePlaying(bool playing);
    // The More row's loading of older messages.
    virtual void startLoading();
    virtual void stopLoading();
    virtual bool isLoading() const;
    // What a row makes to be painted or hit and can make again the same (a laid-out document):
    // the view asks a row that is far off screen to let it go; the row makes it again, with the
    // same pixels and the same selection, when it is next painted or hit.
    virtual bool hasHeavyPart() const;
    virtual void unloadHeavyPart();

    // ---- Plain operations ----
    const KivEngine::ChatMsgPtr &constChatMessage() const { return m_chatMessage; }
    KivEngine::ChatMsgPtr &chatMessage() { return m_chatMessage; }
    KivEngine::ChatMsgPtr &quoteMessage() { return m_quoteMessage; }
    // Replaces the message only: no new analysis, quote or animation state.
    void resetChatMsg(const KivEngine::ChatMsgPtr &msg);
    // The row's content changed: sizeHint measures it again.
    void invalidateSize() { m_measure.known = false; }
    const QModelIndex &itemIndex() const { return m_itemIndex; }
    QAbstractItemModel *itemModel();
    Qt::CheckState checkState() const { return m_checkState; }
    void setItemCheckState(Qt::CheckState state) { m_checkState = state; }
    // Other people's messages are laid out on the left, the user's own on the right.
    bool isAlignLeft() const;
    bool isFlat() const;
    bool isMinor() const;
    QRect avatarRect(const QStyleOptionViewItem &option) const;
    void changeSendState(KivEngine::ChatMsg::SentStatus status);

protected:
    QRect availableRect(const QStyleOptionViewItem &option) const;
    QRect checkBoxRect(const QStyleOptionViewItem &option) const;
    // The one line of text of a flat row: the available area at the content's whole height.
    QRect flatLineRect(const QStyleOptionViewItem &option) const;
    QRect senderNameRect(const QStyleOptionViewItem &option) const;
    QRect shapeRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QPixmap makeClassRolePixmap(QPainter *painter, KivEngine::ClusterMemberInfo::Identity identity,
                                KivEngine::ClusterMemberInfo::LessonIdentity lessonIdentity, const QString &text) const;
    bool isVideo(const QString &suffix) const;
    void setIsAvatarPressed(bool pressed) { m_isAvatarPressed = pressed; }
    void updateCursor(const QWidget *widget, const QCursor &cursor);
    // The pointing hand where the row acts, the arrow elsewhere.
    void updateHandCursor(const QWidget *widget, bool hand);
    // The event as a left-button release, or null for any other event (rows act on the release).
    static const QMouseEvent *leftRelease(const QEvent *event);
    // For a row with one clickable area, after the base's handling: a left release is consumed
    // and runs act inside area; a mouse move is consumed and shows the hand over area.
    bool releaseInArea(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                       const QModelIndex &index, const QRect &area, const std::function<void()> &act);
    bool moveOverArea(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                      const QModelIndex &index, const QRect &area);

    // Whether the message's content is a JSON object; logs a warning when it is not.
    bool checkJsonContent() const;

protected slots:
    void update();

private:
    friend class QuoteWatcher;
    // Makes the loading animation when the message is being sent, drops it otherwise.
    void syncLoadingMovie();
    bool isQuoteMessage(const KivEngine::ChatMsgPtr &msg) const;
    void onQuoteUndone(const KivEngine::ChatMsgPtr &msg);
    void onQuoteShielded(const KivEngine::ChatMsgPtr &msg);

protected:
    KivEngine::ChatMsgPtr m_quoteMessage;
    QSize m_quoteSize;
    Qt::CheckState m_checkState = Qt::Unchecked;
    KivEngine::ChatMsgPtr m_chatMessage;
    bool m_isAvatarPressed = false;
    QMovie *m_loadingMovie = nullptr;
    mutable QModelIndex m_itemIndex;
    QPointer<QAbstractListModel> m_itemModel;
    mutable QPixmap m_classRolePixmap;
    QPropertyAnimation *m_bgAnimation = nullptr;
    QColor m_bgColor = KivChat::RowStyle::RowBackground;

private:
    // The last measured height, for one width and one state of the sender line.
    struct Measure
    {
        bool known = false;
        int width = 0;
        bool named = false;
        int height = 0;
    };
    mutable Measure m_measure;
    // The id the quote watcher tells this row about (0: none).
    quint64 m_watchedQuoteID = 0;
};
