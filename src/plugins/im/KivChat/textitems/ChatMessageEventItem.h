#pragma once

#include "messagelist/ChatMessageItem.h"
#include "textitems/NoticeDocument.h"

// A system event line of a conversation: grey text centred on a faint pill, wrapping at 475
// pixels, with at most one action link on a line of its own whose target names what it asks of
// the model (a friend verification, inviting friends, editing the class). For a class's new
// owner, the guide card with its two buttons (add members, create a course) instead. The text is
// laid out once, when the row is built; painting only draws it.
class KIVCHAT_EXPORT ChatMessageEventItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageEventItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    // The notice's document goes when the view asks; it is written again when next needed.
    bool hasHeavyPart() const override;
    void unloadHeavyPart() override;
    ItemType type() const override;
    QMargins margins() const override;

    // The event line in its rich form; the same line without markup is appended to plainText.
    // Content that is not a JSON object gives an empty line and leaves the out-parameters alone.
    static QString generateDisplay(const KivEngine::ClusterID &clusterId, quint64 msgId, const KivEngine::JsonText &content,
                                   KivEngine::ChatMsg::EventMsgType &eventType, bool &hasLink, bool &linkDisabled,
                                   bool &isOwnerCard, QString &plainText, QString &linkText);
    // The event line without markup, for one-line summaries.
    static QString plainLine(const KivEngine::ClusterID &clusterId, quint64 msgId, const KivEngine::JsonText &content);

    // The line as the row shows it (without markup); empty for the guide card.
    QString text() const;
    bool showsOwnerCard() const;
    bool isLinkDisabled() const { return m_linkDisabled; }

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;

private:
    enum CardButton { NoButton = 0, AddMembers = 1, CreateCourse = 2 };

    // The content's width, centred, at the line's whole height.
    QRect contentRect(const QStyleOptionViewItem &option) const;
    // The link under a view position; false off every link.
    bool hoverLink(const QPoint &pos, const QStyleOptionViewItem &option, QString *href) const;
    // The card's button under a position, as last painted.
    CardButton hoverBtns(const QPoint &pos) const;
    // Whether the link, or the card's buttons, answer the pointer.
    bool linkActive() const;
    bool cardActive() const;
    void onLinkClicked(const QString &href, QAbstractItemModel *model, const QModelIndex &index);
    void onCardClicked(CardButton button, QAbstractItemModel *model, const QModelIndex &index);

    void drawClusterOwnerCard(QPainter *painter, const QRect &card, const QStyleOptionViewItem &option) const;
    QRect getClusterOwnerTopRect(const QRect &card) const;
    QRect getClusterOwnerBottomRect(const QRect &card) const;
    void drawClusterOwnerCardItem(QPainter *painter, const QRect &button, const QString &icon, const QString &title,
                                  const QString &text, const QStyleOptionViewItem &option) const;

    NoticeDocument m_notice;
    QSize m_size;
    bool m_isOwnerCard = false;
    bool m_hasLink = false;
    bool m_linkDisabled = false;
    KivEngine::ChatMsg::EventMsgType m_eventType = KivEngine::ChatMsg::UnknownEvent;
    // How much taller than one line each card text is, measured once.
    int m_addMembersExtra = 0;
    int m_createCourseExtra = 0;
    // The card's buttons where they were last painted; empty until then.
    mutable QRect m_addMembersRect;
    mutable QRect m_createCourseRect;
};
