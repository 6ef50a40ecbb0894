#include "ChatMessageFileTransferItem.h"

#include <QtDebug>

using namespace KivEngine;

ChatMessageFileTransferItem::ChatMessageFileTransferItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
}

void ChatMessageFileTransferItem::readTransferState()
{
    m_fileTransferStatus =
        m_chatMessage ? m_chatMessage->decodeFromExtra(QStringLiteral("transferState"), 0).toInt() : 0;
}

FileTransferStatus ChatMessageFileTransferItem::fileTransferType() const
{
    return FileTransferStatusOp::transferKind(m_fileTransferStatus);
}

bool ChatMessageFileTransferItem::fileIsSavedToCloud() const
{
    return m_fileTransferStatus & int(FileTransferStatus::SavedToCloud);
}

void ChatMessageFileTransferItem::updateFileTransfer(const QString &speed, const QString &remainingTime,
                                                     qint64 transferSize, qint64 totalSize)
{
    Q_UNUSED(speed)
    Q_UNUSED(remainingTime)
    m_progress = FileTransferStatusOp::transferProgress(transferSize, totalSize);
}

void ChatMessageFileTransferItem::finishFileTransfer()
{
    analyzeMessage();
    m_progress = 0;
}

void ChatMessageFileTransferItem::popupError(QWidget *parent, int errorNo)
{
    Q_UNUSED(parent)
    // The themed error box comes with the card's own layout; until then the failure is logged.
    qWarning() << "file transfer failed, local id:" << (m_chatMessage ? m_chatMessage->localID() : 0)
               << "error:" << errorNo;
}
