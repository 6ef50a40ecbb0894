#pragma once

#include "messagelist/ChatMessageItem.h"

// The separator above the first unread message.
class KIVCHAT_EXPORT ChatMessageSeparatorItem : public ChatMessageItem
{
    Q_OBJECT
public:
    explicit ChatMessageSeparatorItem(QAbstractListModel *model);

    ItemType type() const override;
    QMargins margins() const override;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    QString m_text; // the one-line content shown until the row's own layout exists
};
