#pragma once

#include "messagelist/ChatMessageItem.h"

// The new-messages line above the first unread message: its text between two rules.
class KIVCHAT_EXPORT ChatMessageSeparatorItem : public ChatMessageItem
{
    Q_OBJECT
public:
    explicit ChatMessageSeparatorItem(QAbstractListModel *model);

    ItemType type() const override;
    QMargins margins() const override;

    QString text() const { return m_text; }

protected:
    // The rules keep their length whatever the row's width: a narrow view cuts them.
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    QString m_text;
};
