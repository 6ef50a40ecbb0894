#pragma once

#include "messagelist/ChatMessageItem.h"

// The centred time above a message far enough from the one before it.
class KIVCHAT_EXPORT ChatMessageTimeItem : public ChatMessageItem
{
    Q_OBJECT
public:
    // seconds since the epoch; 0 gives an empty line.
    ChatMessageTimeItem(qint64 seconds, QAbstractListModel *model);

    ItemType type() const override;
    QMargins margins() const override;

    qint64 time() const { return m_time; }
    QString text() const { return m_text; }

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    qint64 m_time = 0;
    QString m_text;
};
