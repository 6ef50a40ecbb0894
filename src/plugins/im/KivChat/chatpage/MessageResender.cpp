/*
 * Sends a failed message again by repeating only the step that is still missing. resendByMsg
 * reports the attempt, stops if the conversation is muted, and then chooses by the item's type and
 * transfer bits: content already shared needs just the message, a failed share is repeated, and a
 * picture or file that never got that far is uploaded anew. Pictures take their own path through
 * resendImage, which uploads a fresh copy placed where pictureCopyPath reserved a name.
 */
#include "chatpage/MessageResender.h"

#include "carditems/ChatMessageClusterNoticeItem.h"
#include "chatpage/ChatPageContext.h"
#include "chatpage/SafeFileCopy.h"
#include "common/ChatPictureFolder.h"
#include "mediaitems/ChatMessageFileItem.h"
#include "mediaitems/ChatMessageImageItem.h"
#include "messagelist/ChatMessageFileTransferItem.h"
#include "messagelist/ChatMessageItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivUtils/FileTransferStatus.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/kivmessagebox>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QTemporaryFile>
#include <QUrl>
#include <QtDebug>

using namespace KivEngine;
using ItemType = ChatMessageItem::ItemType;

namespace {

// A state of 0, used for rows that carry no transfer, has no bit set and so matches none of the
// shared or failed branches.
bool hasBit(int state, FileTransferStatus bit)
{
    return state & int(bit);
}

// A picture's way back: the thumbnail kept when it is on the server, a share repeated, or an
// upload of a copy of the local file.
void resendImage(ChatMessageImageItem *image)
{
    auto *chat = ChatEngine::instance();
    ChatMsgPtr &msg = image->chatMessage();
    const int state = image->fileTransferStatus();
    // Tested before ShareFailed, so a picture that has both bits is not shared a second time.
    if (hasBit(state, FileTransferStatus::Shared)) {
        if (QFileInfo::exists(chat->thumbnailPath(image->fileId())))
            chat->resendChatMsg(msg, 0);
        else
            chat->resendImage(msg);
        return;
    }
    if (hasBit(state, FileTransferStatus::ShareFailed)) {
        chat->reshareFile(msg);
        return;
    }
    const QString source = QUrl::fromLocalFile(image->filePath()).toLocalFile();
    const QString target = MessageResender::pictureCopyPath(source);
    // An empty target means no picture, no folder or no file could be made; the resend ends here
    // without a message box.
    if (target.isEmpty())
        return;
    // pictureCopyPath has already created the target as an empty file, so a failed copy must
    // remove it or it would stay in the picture folder.
    if (!SafeFileCopy::copy(source, target)) {
        qWarning() << "copy failed:" << source;
        QFile::remove(target);
        return;
    }
    // Set before the upload starts, so that the message already names the copy by then.
    msg->encodeToExtra(QStringLiteral("localPath"), target);
    chat->reuploadFile(msg);
}

} // namespace

QString MessageResender::pictureCopyPath(const QString &source)
{
    // Judged by the bytes, not the name: a text file renamed to .png is turned away.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(source, QMimeDatabase::MatchContent);
    if (!type.name().startsWith(QLatin1String("image/"))) {
        qInfo() << "resend: the local file holds no picture, type" << type.name();
        return QString();
    }
    QString suffix = QFileInfo(source).suffix();
    const QStringList suffixes = type.suffixes();
    // The copy's suffix follows the content: PNG bytes in a file named a.jpg get "png". The
    // comparison is case-sensitive, so "PNG" becomes "png" as well. A type that lists no suffixes
    // keeps the source's.
    if (!suffixes.contains(suffix) && !suffixes.isEmpty())
        suffix = suffixes.first();
    const QString folder = ChatPictureFolder::path();
    if (folder.isEmpty())
        return QString();
    // A file of its own: two resends in one second do not meet.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("resend-XXXXXX.") + suffix));
    // Without this the destructor would delete the file on return and free the name again. Opening
    // it is what creates the file and replaces the XXXXXX.
    file.setAutoRemove(false);
    if (!file.open()) {
        qWarning() << "resend: no file for the picture's copy," << file.errorString();
        return QString();
    }
    return QUrl::fromLocalFile(file.fileName()).toLocalFile();
}

void MessageResender::resendByMsg(ChatPageContext *page, const QModelIndex &index)
{
    ChatMessageItem *item = ChatPageContext::itemAt(index);
    if (!item)
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    // Reported before the mute check, so an attempt that is refused counts too.
    page->trackMessageOperation(msg, QStringLiteral("消息重新发送"));
    if (page->isMuted(page->clusterId())) {
        ThemeMessageBox<1>::warning(page->widget(), KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                    QObject::tr("ID_NewChat_PleaseUnmuteRetry"), KivMessageBox::Ok,
                                    KivMessageBox::NoButton);
        return;
    }
    auto *chat = ChatEngine::instance();
    auto *row = qobject_cast<ChatMessageFileTransferItem *>(item);
    // Rows that are no transfer items get 0; their types end in the notice or default case, which
    // do not use the state.
    const int state = row ? row->fileTransferStatus() : 0;
    switch (item->type()) {
    case ItemType::Image:
        if (auto *image = qobject_cast<ChatMessageImageItem *>(item))
            resendImage(image);
        break;
    case ItemType::File: {
        auto *file = qobject_cast<ChatMessageFileItem *>(item);
        if (!file)
            break;
        // Only the last step needs the file on disk: if it was neither shared nor failed in
        // sharing, it must be uploaded again, and the user is told when it is gone.
        if (hasBit(state, FileTransferStatus::Shared))
            chat->resendChatMsg(msg, 0);
        else if (hasBit(state, FileTransferStatus::ShareFailed))
            chat->reshareFile(msg);
        else if (!QFileInfo::exists(file->fileLocalPath()))
            ThemeMessageBox<1>::information(page->widget(), KivUtils::getMessageBoxTitle(QMessageBox::Information),
                                            QObject::tr("ID_NewChat_FilesHaveBeenCleanedUp"), KivMessageBox::Ok,
                                            KivMessageBox::NoButton);
        else
            chat->reuploadFile(msg);
        break;
    }
    case ItemType::Homework:
    case ItemType::Exam:
    case ItemType::TestPaper:
        if (!row)
            break;
        // Each kind has its own call for repeating the share, with test papers as the remaining
        // case. There is no upload to fall back on here, so with neither bit set nothing is sent.
        if (hasBit(state, FileTransferStatus::Shared))
            chat->resendChatMsg(msg, 0);
        else if (hasBit(state, FileTransferStatus::ShareFailed) && item->type() == ItemType::Homework)
            chat->reshareHomework(msg);
        else if (hasBit(state, FileTransferStatus::ShareFailed) && item->type() == ItemType::Exam)
            chat->reshareExam(msg);
        else if (hasBit(state, FileTransferStatus::ShareFailed))
            chat->reshareTestPaper(msg);
        break;
    case ItemType::ClusterNotice:
        // The cast serves only as a check that the row is a notice item; the message is all that
        // is passed on.
        if (qobject_cast<ChatMessageClusterNoticeItem *>(item))
            chat->resendClusterNotice(msg);
        break;
    default:
        chat->resendChatMsg(msg, 0);
        break;
    }
}
