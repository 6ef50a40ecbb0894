#pragma once

#include "messagelist/ChatMessageItem.h"

#include <KivUtils/FileTransferStatus.h>

class QWidget;

// The transfer members shared by every row that carries a file (file, image, exam, homework and
// test-paper rows): the state bits of the message's extra "transferState" and the progress.
class KIVCHAT_EXPORT ChatMessageFileTransferItem : public ChatMessageItem
{
    Q_OBJECT
public:
    // Transfer state as read by the last analysis (the message's extra "transferState").
    int fileTransferStatus() const { return m_fileTransferStatus; }
    FileTransferStatus fileTransferType() const;
    bool fileIsSavedToCloud() const;
    // A progress report; the model repaints the row.
    void updateFileTransfer(const QString &speed, const QString &remainingTime, qint64 transferSize, qint64 totalSize);
    // The model has just replaced the message: read it again and drop the progress.
    void finishFileTransfer();
    // Tells the user that a transfer failed.
    virtual void popupError(QWidget *parent, int errorNo);

protected:
    ChatMessageFileTransferItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    // Called by the rows' analyzeMessage.
    void readTransferState();
    int progress() const { return m_progress; }

private:
    int m_fileTransferStatus = 0;
    int m_progress = 0; // degrees of the transfer pie, 0..360
};
