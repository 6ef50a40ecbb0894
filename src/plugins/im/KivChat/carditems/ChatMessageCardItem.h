#pragma once

#include "messagelist/ChatMessageItem.h"

#include <QJsonObject>

// A contact card: the person's circular avatar and name over a thin rule, the card label and
// the menu dots. A click on the dots asks for the message menu; anywhere else on the card, to
// show the person.
class KIVCHAT_EXPORT ChatMessageCardItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageCardItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    ItemType type() const override;
    // The bubble for a row rectangle.
    QRect getItemSize(const QRect &rect, QModelIndex index) const;
    // The person the card names: "uid" and "name" of the content (0 and empty when missing).
    quint64 cardUid() const;
    QString cardName() const;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;

private:
    // The content object; empty when the content is not one.
    QJsonObject content() const;
};
