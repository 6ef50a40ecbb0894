/*
 * Keeps the transfer state and progress of rows that carry a file. readTransferState copies the
 * state bits out of the message, and the status queries answer from that copy, so they are as
 * fresh as the last analysis. Progress reports change the pie's degrees alone; finishFileTransfer
 * reads the message again and clears them.
 */
#include "ChatMessageFileTransferItem.h"

#include "common/RowStyle.h"

#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/kivmessagebox>

#include <QtDebug>

using namespace KivEngine;

ChatMessageFileTransferItem::ChatMessageFileTransferItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
}

void ChatMessageFileTransferItem::readTransferState()
{
    // A row without a message and a message without the key both read as 0, which has no bit set.
    m_fileTransferStatus =
        m_chatMessage ? m_chatMessage->decodeFromExtra(QStringLiteral("transferState"), 0).toInt() : 0;
}

QSize ChatMessageFileTransferItem::sizeBelowQuote(const QSize &content) const
{
    const QMargins &pad = KivChat::RowStyle::File::QuoteMargins;
    // A quote 260 wide over content 200 wide gives 260 plus the side margins: the wider one
    // decides, while the heights add up.
    return QSize(qMax(content.width(), m_quoteSize.width()) + pad.left() + pad.right(),
                 content.height() + m_quoteSize.height() + pad.top() + KivChat::RowStyle::File::QuoteGap
                     + pad.bottom());
}

FileTransferStatus ChatMessageFileTransferItem::fileTransferType() const
{
    return FileTransferStatusOp::transferKind(m_fileTransferStatus);
}

bool ChatMessageFileTransferItem::fileIsSavedToCloud() const
{
    return hasTransferBit(FileTransferStatus::SavedToCloud);
}

bool ChatMessageFileTransferItem::isBusy() const
{
    // Any kind: a download's failure is not shown while an upload of the same file runs.
    return hasTransferBit(FileTransferStatus::Uploading) || hasTransferBit(FileTransferStatus::Downloading)
        || hasTransferBit(FileTransferStatus::Sharing) || hasTransferBit(FileTransferStatus::SavingToCloud);
}

QString ChatMessageFileTransferItem::transferStatusToString() const
{
    if (isBusy())
        return QString();
    // The failure bit is looked up for the current kind alone, so a failed download is not told
    // while the kind is Upload.
    switch (fileTransferType()) {
    case FileTransferStatus::Upload:
        return hasTransferBit(FileTransferStatus::UploadFailed) ? tr("ID_UploadFailed") : QString();
    case FileTransferStatus::Download:
        return hasTransferBit(FileTransferStatus::DownloadFailed) ? tr("ID_downloadfailed") : QString();
    case FileTransferStatus::Share:
        return hasTransferBit(FileTransferStatus::ShareFailed) ? tr("ID_ChatMessageExam_ShareFailed") : QString();
    case FileTransferStatus::SaveToCloud:
        return hasTransferBit(FileTransferStatus::SaveToCloudFailed) ? tr("ID_ChatMessageExam_SaveFailed")
                                                                     : QString();
    default:
        return QString();
    }
}

void ChatMessageFileTransferItem::updateFileTransfer(const QString &speed, const QString &remainingTime,
                                                     qint64 transferSize, qint64 totalSize)
{
    Q_UNUSED(speed)
    Q_UNUSED(remainingTime)
    m_progress = progressDegrees(transferSize, totalSize);
}

int ChatMessageFileTransferItem::progressDegrees(qint64 transferred, qint64 total) const
{
    return FileTransferStatusOp::transferProgress(transferred, total);
}

void ChatMessageFileTransferItem::finishFileTransfer()
{
    // The virtual call reaches the derived row's own analysis, so the message must have been
    // replaced before this runs.
    analyzeMessage();
    m_progress = 0;
}

void ChatMessageFileTransferItem::popupError(QWidget *parent, int errorNo)
{
    qInfo() << "file transfer failed, local id:" << (m_chatMessage ? m_chatMessage->localID() : 0)
            << "error:" << errorNo;
    // An unknown number ends without a box, but it has been logged by now. tellsError asks the
    // same translation: a row that overrides one of the two has to keep the other in agreement.
    const QString text = WebProxyError::translateCloudError(errorNo);
    if (text.isEmpty())
        return;
    ThemeMessageBox<1>::information(parent, KivUtils::getMessageBoxTitle(QMessageBox::Information), text,
                                    KivMessageBox::Ok, KivMessageBox::NoButton);
}

bool ChatMessageFileTransferItem::tellsError(int errorNo) const
{
    return !WebProxyError::translateCloudError(errorNo).isEmpty();
}
