#pragma once

#include "ChatMessageShareItem.h"

// A shared test paper: the share card with the paper's icon and label.
class KIVCHAT_EXPORT ChatMessageTestPaperItem : public ChatMessageShareItem
{
    Q_OBJECT
public:
    ChatMessageTestPaperItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    ItemType type() const override;
    QString iconPath() const override;
    QString templateText() const override;
    QColor failurePen() const override;

protected:
    // The share of a paper reports its sizes in a way of its own: the pie is done x 360 / total,
    // never past a full circle.
    int progressDegrees(qint64 transferred, qint64 total) const override;
};
