#pragma once

#include "messagelist/ChatMessageItem.h"

// The notice that a message was pinned or unpinned.
class KIVCHAT_EXPORT ChatMessageMessageTopItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageMessageTopItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    ItemType type() const override;
    QMargins margins() const override;

    void processDisplay(const KivEngine::ChatMsgPtr &msg);

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    QString m_text; // the one-line content shown until the row's own layout exists
};
