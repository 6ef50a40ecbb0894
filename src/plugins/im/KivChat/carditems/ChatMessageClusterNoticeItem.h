#pragma once

#include "messagelist/ChatMessageItem.h"

#include <KIVServerProxy/CustomMessageInformResponse.h>
#include <KivUtils/ResponsePod.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// A class notice as a card 320 pixels wide: a fixed heading, an excerpt of the notice of four
// lines (with a footer) or five (without), the attachment count, and either a footer with the
// confirm or read count and an action, or a link to view the whole notice. Teachers of the
// class get a menu mark. What the card shows follows the user's role in the class and the
// notice's counts; the excerpt and the card's size are laid out once, by analyzeMessage.
// The card keeps those counts and the user's own state up to date from the notice's details at
// the service, the service's pushes, the details window's confirmations and the user's role in
// the class, and reports a read-only notice read when it is seen.
class KIVCHAT_EXPORT ChatMessageClusterNoticeItem : public ChatMessageItem
{
    Q_OBJECT
public:
    // The hit areas of the card.
    enum ButtonIndex { MoreButton = 0, ActionButton = 1, ViewAllButton = 2, NoticeDetail = 3 };
    Q_ENUM(ButtonIndex)

    // parent: the widget that owns the message model (for dialogs), or null.
    ChatMessageClusterNoticeItem(const KivEngine::ChatMsgPtr &msg, QWidget *parent, QAbstractListModel *model);

    // Reads the message again: the excerpt, the counts and the card's size.
    void analyzeMessage() override;
    ItemType type() const override;
    // Seen on screen: marked read.
    void onShown(const KivEngine::ClusterID &conversation) override;

    // Marks a notice of another member read, once: tracking event and the extra "hasRead".
    void setNoticeReaded();
    // The page the notice's dialogs open over, or null.
    QWidget *parentWidget() const { return m_parentWidget; }

    // The user's role in the notice's class, decided afresh at every call: a teacher owns the
    // class or teaches in it; a student learns or audits in it. A user may be neither.
    bool isTeacher() const;
    bool isStudent() const;

    // What analyzeMessage laid out.
    QString getElideText() const { return m_elideText; }
    int getAttachCount() const { return m_attachCount; }
    bool isElided() const { return m_isElided; }
    QString noticeContent() const { return m_noticeContent; }
    QSize cardSize() const { return m_cardSize; }
    int footerHeight() const { return m_footerHeight; }
    // Whether the card has a footer now: always for a teacher; for anyone else while in the
    // recipient lists, on a notice to confirm, at most 7 days old by the core engine's clock.
    bool hasFooter() const;
    // The student's state: 1 still to confirm (or to report read), 0 done, -1 not known yet.
    int confirmState() const { return m_confirmState; }
    int readState() const { return m_readState; }
    // A confirmation is under way (its reply not in yet).
    bool isConfirmRequesting() const { return m_confirmRequesting; }
    // The user is in neither recipient list of the last details reply.
    bool isOutOfLists() const { return m_outOfLists; }
    // The counts the card shows.
    int confirmNum() const { return m_confirmNum; }
    int total() const { return m_total; }

    // The card's areas for a row at rect: the whole bubble, and the menu mark and the footer's
    // action, which only a teacher's card has (visible false and a null rectangle otherwise).
    QRect getNoticeDetailRect(const QRect &rect, QModelIndex index);
    QRect getMoreButtonRect(bool &visible, const QRect &rect, QModelIndex index);
    QRect getActionButtonRect(bool &visible, const QRect &rect, QModelIndex index);

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;

private:
    // The excerpt of the notice within the line limit, into m_elideText and m_textHeight.
    void layoutExcerpt(int lineLimit);
    // Days from the send date to the core engine's today.
    qint64 ageInDays() const;
    // The footer's action text for the user's role and the counts.
    QString actionText(bool teacher) const;
    QRect calcButtonRect(ButtonIndex button, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect buttonRectFor(ButtonIndex button, bool &visible, const QRect &rect, const QModelIndex &index) const;
    void drawFooter(QPainter *painter, const QRect &card, bool teacher) const;

    // ---- The notice's state at the service ----
    // Asks the service for the notice's details; every call sends a request.
    void requestClusterNoticeDetails();
    void onDetailsReply(const HandlerParam &reply);
    // Reports a read-only notice read (as confirmed), one request at a time.
    void requestStudentConfirmNotice();
    void onConfirmReply(const HandlerParam &reply);
    // The details window confirmed the notice.
    void onStudentConfirmed(quint64 contentId);
    // One key of the message, in memory and in the engine's store.
    void writeContent(const QString &key, const QVariant &value);
    void writeExtra(const QString &key, const QVariant &value);
    void logWritten(const char *where) const;

private slots:
    // A push of the service: every card hears every one and picks its own notice's.
    void onResponseNoticeRemindAndConfirmInform(CustomMessageInformResponse inform);
    // Classes added: the user's role in the notice's class may have changed.
    void onChangedCluster(const std::vector<KivEngine::ClusterID> &ids);

private:

    QSize m_cardSize;
    quint64 m_creatorUid = 0;
    quint64 m_contentId = 0;
    QString m_title;
    QString m_noticeContent;
    QString m_elideText;
    int m_hasComplete = -1;
    int m_isConfirm = -1;
    int m_confirmState = -1;
    int m_readState = -1;
    int m_total = 0;
    int m_confirmNum = 0;
    bool m_outOfLists = false;
    bool m_isElided = false;
    bool m_confirmRequesting = false;
    int m_userRole = 2; // 0 teacher, 1 student, 2 neither, as seen when the card was made
    bool m_becameStudent = false; // the user became a student of the class while the card lived
    int m_textHeight = 0;
    int m_footerHeight = 0;
    int m_bodyHeight = 0;
    int m_attachCount = 0;
    std::vector<quint64> m_confirmUids;   // of the last details reply
    std::vector<quint64> m_unconfirmUids; // of the last details reply
    QPointer<QWidget> m_parentWidget;
};
