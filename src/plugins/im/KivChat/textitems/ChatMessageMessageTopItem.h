#pragma once

#include "messagelist/ChatMessageItem.h"

// The notice that a message was pinned or unpinned: who did it, on the notice pill, centred in
// a flat row of the event kind. The conversation's name stands in for a member it cannot name.
class KIVCHAT_EXPORT ChatMessageMessageTopItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageMessageTopItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    ItemType type() const override;
    QMargins margins() const override;

    void processDisplay(const KivEngine::ChatMsgPtr &msg);

    QString text() const { return m_text; }

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    QString m_text;
    QSize m_size; // of the text on one line
};
