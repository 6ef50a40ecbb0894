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
    // The kind the state is about: the first kind bit set, in the order upload, download,
    // share, save to cloud; 0 when none is.
    FileTransferStatus fileTransferType() const;
    bool fileIsSavedToCloud() const;
    // A transfer of any kind is running.
    bool isBusy() const;
    // The failure line of the current kind ("ID_UploadFailed", ...), empty while busy or when
    // the last transfer of that kind did not fail.
    QString transferStatusToString() const;
    // A progress report; the model repaints the row.
    void updateFileTransfer(const QString &speed, const QString &remainingTime, qint64 transferSize, qint64 totalSize);
    // The model has just replaced the message: read it again and drop the progress.
    void finishFileTransfer();
    // Degrees of the transfer pie, 0..360 while the transferred size stays within the total.
    int progress() const { return m_progress; }
    // Tells the user that a transfer failed, in a themed box over parent; a number the cloud
    // storage has no text for shows nothing.
    virtual void popupError(QWidget *parent, int errorNo);
    // Whether popupError tells the user anything of that number.
    virtual bool tellsError(int errorNo) const;

protected:
    ChatMessageFileTransferItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    // Called by the rows' analyzeMessage.
    void readTransferState();
    // The bubble of a quoted message above content: both inside the quote margins, with the
    // gap between them.
    QSize sizeBelowQuote(const QSize &content) const;
    bool hasTransferBit(FileTransferStatus bit) const { return m_fileTransferStatus & int(bit); }
    // Degrees of the pie for a progress report.
    virtual int progressDegrees(qint64 transferred, qint64 total) const;

private:
    int m_fileTransferStatus = 0;
    int m_progress = 0;
};
