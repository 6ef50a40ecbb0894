#pragma once

#include "messagelist/ChatMessageItem.h"
#include "textitems/NoticeDocument.h"

class QTimer;

// The line left by a recalled message: who recalled it, on a faint pill. The user's own text
// message ends with a link that puts it back into the composer, for a day after it was sent by
// the engine's clock; a timer of the row takes the link away once that day is over.
class KIVCHAT_EXPORT ChatMessageUndoneItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageUndoneItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    // The notice's document goes when the view asks; it is written again when next needed.
    bool hasHeavyPart() const override;
    void unloadHeavyPart() override;
    ItemType type() const override;
    QMargins margins() const override;

    // Where the re-edit link is painted in a row of that rectangle; null without a link.
    QRect getLinkRect(const QRect &rowRect, QModelIndex index);
    // The line as it reads, the link's text included.
    QString text() const;
    bool hasLink() const { return !m_notice.links().isEmpty(); }

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;

private slots:
    void onCheckTimer();

private:
    // The line, centred, as wide as its text.
    QRect contentRect(const QStyleOptionViewItem &option) const;
    // Whether the message may no longer be edited again.
    bool isEnd() const;
    bool mayEdit() const;
    // Whether a view position lies on the link.
    bool onLink(const QPoint &pos, const QStyleOptionViewItem &option) const;

    QTimer *m_checkTimer = nullptr;
    NoticeDocument m_notice;
    QSize m_size;
};
