#pragma once

#include "messagelist/ChatMessageFileTransferItem.h"

// An exam card.
class KIVCHAT_EXPORT ChatMessageExamItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    ChatMessageExamItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;


protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    QString m_text; // the one-line content shown until the row's own layout exists
};
