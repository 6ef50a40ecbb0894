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

    // The picture's key for the engine's files (content "fileId").
    QString fileId() const;
    // The full-size picture when it is cached, else the thumbnail's file.
    QString filePath() const;
    // A copy of the cached picture, named for the user, as a file URL; empty data without a
    // cached picture.
    QMimeData *createMimeDataFromSelection() const override;

    KIV_UNFINISHED_ROW_WITH_QUOTE
};
