#pragma once

#include "messagelist/ChatMessageItem.h"

// The note under a one-to-one message that failed because an account is banned.
class KIVCHAT_EXPORT ChatMessageBlockItem : public ChatMessageItem
{
    Q_OBJECT
public:
    // errorCode: the failed message's send error; a code without a note gives an empty text.
    ChatMessageBlockItem(int errorCode, QAbstractListModel *model);

    ItemType type() const override;

    QString text() const { return m_text; }

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    QString m_text;
};
