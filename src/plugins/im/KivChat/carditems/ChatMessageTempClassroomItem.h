#pragma once

#include "messagelist/ChatMessageItem.h"

// The invitation to a temporary classroom.
class KIVCHAT_EXPORT ChatMessageTempClassroomItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageTempClassroomItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    QString m_text; // the one-line content shown until the row's own layout exists
};
