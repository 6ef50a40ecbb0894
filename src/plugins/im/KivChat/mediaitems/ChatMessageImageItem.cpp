#include "ChatMessageImageItem.h"

#include "common/ChatPictureFolder.h"

#include <KivChatEngine/ChatEngine.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QtDebug>

using namespace KivEngine;

ChatMessageImageItem::ChatMessageImageItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageFileTransferItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageImageItem::analyzeMessage()
{
    readTransferState();
    m_text = m_chatMessage ? tr("ID_MeetingChatList_Image") : QString();
}

ChatMessageItem::ItemType ChatMessageImageItem::type() const
{
    return ItemType::Image;
}

void ChatMessageImageItem::popupError(QWidget *parent, int errorNo)
{
    // Image transfers report their failures in the row itself.
    Q_UNUSED(parent)
    Q_UNUSED(errorNo)
}

QString ChatMessageImageItem::fileId() const
{
    return m_chatMessage ? m_chatMessage->decodeFromContent(QStringLiteral("fileId"), QString()).toString() : QString();
}

QString ChatMessageImageItem::filePath() const
{
    const QString id = fileId();
    if (id.isEmpty())
        return QString();
    const QString full = ChatEngine::instance()->imagePath(id);
    return QFileInfo::exists(full) ? full : ChatEngine::instance()->thumbnailPath(id);
}

QMimeData *ChatMessageImageItem::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    const QString id = fileId();
    const QString full = id.isEmpty() ? QString() : ChatEngine::instance()->imagePath(id);
    const QString folder = ChatPictureFolder::path();
    if (full.isEmpty() || !QFileInfo::exists(full) || folder.isEmpty())
        return data;
    // Pasted elsewhere the picture keeps a name of its own, not the cache's key.
    const QString suffix = QFileInfo(full).suffix();
    const QString name = QStringLiteral("Nembrix_%1%2")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")),
                                  suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    const QString copy = QDir(folder).filePath(name);
    if (!QFile::exists(copy) && !QFile::copy(full, copy)) {
        qWarning() << "image copy for the clipboard failed, msgID" << m_chatMessage->msgID();
        return data;
    }
    data->setUrls({QUrl::fromLocalFile(copy)});
    return data;
}
