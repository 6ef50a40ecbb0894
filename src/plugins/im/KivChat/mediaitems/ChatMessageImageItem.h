#pragma once

#include "messagelist/ChatMessageFileTransferItem.h"

// An image message.
class KIVCHAT_EXPORT ChatMessageImageItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    ChatMessageImageItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // Image transfers report their failures in the row itself.
    void popupError(QWidget *parent, int errorNo) override;

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    QString m_text; // the one-line content shown until the row's own layout exists
};
