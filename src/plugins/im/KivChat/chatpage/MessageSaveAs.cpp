/*
 * Carries one image or file message from the chat page to a place the user picks. With the source
 * at hand, saveAs opens a dialog, the page passes its answer to saveImageTo or saveFileTo, and
 * afterDialog holds the work back until that dialog is destroyed. An uncached image goes another
 * way: a Pending entry moves from Downloading through Choosing to Chosen, driven by queued engine
 * signals. Both ways end in copyTo, save for a file with no local copy, which the engine writes
 * straight to the target. The first way finds its row again through m_index and m_msgId, which the
 * latest saveAs call sets.
 */
#include "chatpage/MessageSaveAs.h"

#include "common/PopupTimes.h"

#include "chatpage/ChatPageContext.h"
#include "chatpage/SafeFileCopy.h"
#include "mediaitems/ChatMessageFileItem.h"
#include "mediaitems/ChatMessageImageItem.h"
#include "messagelist/ChatMessageItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivUtils/FileTransferStatus.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivModal.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/kivmessagebox>

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

namespace {


void inform(QWidget *page, const QString &text)
{
    ThemeMessageBox<1>::information(page, KivUtils::getMessageBoxTitle(QMessageBox::Information), text,
                                    KivMessageBox::Ok, KivMessageBox::NoButton);
}

// A message without a stored state reads as 0, so no bit is set and onStatus passes it over.
int transferState(const ChatMsgPtr &msg)
{
    return msg ? msg->decodeFromExtra(QStringLiteral("transferState"), 0).toInt() : 0;
}

} // namespace

MessageSaveAs::MessageSaveAs(ChatPageContext *page)
    : QObject(page->widget())
    , m_page(page)
{
}

MessageSaveAs::~MessageSaveAs()
{
    // The slots behind these connections hold iterators into m_pending. The list is destroyed
    // before the QObject base drops its connections, so they are cut here, while the list still
    // exists.
    for (Pending &request : m_pending) {
        disconnect(request.ready);
        disconnect(request.status);
    }
}

QString MessageSaveAs::uniqueFilePath(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The name up to its first dot, past a leading one (".profile" is all name).
    const int dot = name.indexOf(QLatin1Char('.'), name.startsWith(QLatin1Char('.')) ? 1 : 0);
    // For ".profile" the search starts at 1 and finds no dot, so the copy is ".profile(1)";
    // ".a.txt" splits at its second dot and gives ".a(1).txt".
    const QString base = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    const QDir folder = info.dir();
    // The first gap wins, not the number after the highest: with "a.txt" and "a(2).txt" on disk
    // the answer is "a(1).txt".
    for (int n = 1;; ++n) {
        const QString candidate = folder.filePath(QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString MessageSaveAs::defaultImageName(const QString &fileName)
{
    const QString name = QStringLiteral("%1_%2").arg(QStringLiteral("Nembrix"),
                                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    // A peer's name gives only a plain suffix: no separator of any system gets into the path.
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,10}")));
    // QFileInfo takes what follows the last dot: "x.tar.gz" yields "gz". A suffix such as "b c",
    // or one longer than ten characters, fails the pattern and is dropped, leaving the bare
    // time-stamped name.
    const QString suffix = QFileInfo(fileName).suffix();
    return plain.match(suffix).hasMatch() ? name + QLatin1Char('.') + suffix : name;
}

QString MessageSaveAs::imageFilter(const QString &suffix, const QString &cachedPath)
{
    QString pattern = suffix;
    if (pattern.isEmpty())
        pattern = QString::fromLatin1(QImageReader::imageFormat(cachedPath));
    return QStringLiteral("%1 (*.%2)").arg(tr("ID_Imagefiles"), pattern);
}

// Looks the item up afresh at each call instead of keeping a pointer, because the row can change
// or go while a dialog is open. Null is a normal answer that callers must expect.
ChatMessageItem *MessageSaveAs::resolve() const
{
    return ChatPageContext::itemAt(m_index, m_msgId);
}

void MessageSaveAs::saveAs(const QModelIndex &index, quint64 msgId)
{
    // Both members must be set before resolve(), which reads them. They stay set afterwards, for
    // the dialog's answer that comes on a later turn.
    m_index = index;
    m_msgId = msgId;
    ChatMessageItem *item = resolve();
    if (!item)
        return;
    // Tracked before the type is looked at, so the operation counts even when nothing is saved, as
    // for another message type or an image while m_isSaving holds.
    m_page->trackMessageOperation(item->constChatMessage(), QStringLiteral("另存为"));
    switch (item->constChatMessage()->type()) {
    case ChatMsgType::Image:
        saveImage(item);
        break;
    case ChatMsgType::File:
        saveFile(item);
        break;
    default:
        break;
    }
}

void MessageSaveAs::saveImage(ChatMessageItem *item)
{
    if (m_isSaving)
        return;
    auto *image = qobject_cast<ChatMessageImageItem *>(item);
    const ChatMsgPtr msg = item->constChatMessage();
    const QString cachedPath = image ? ChatEngine::instance()->imagePath(image->fileId()) : QString();
    if (image && !QFileInfo::exists(cachedPath)) {
        downloadFirst(msg, cachedPath);
        return;
    }
    const QString name = defaultImageName(image ? msg->decodeFromExtra(QStringLiteral("fileName")).toString() : QString());
    // Two saves within one second get the same time in their names; once the first file exists,
    // the second proposal becomes name(1).
    const QString start =
        uniqueFilePath(QStringLiteral("%1/%2").arg(KivSettings::instance()->getSaveAsFilesPath(), name));
    openDialog(tr("ID_SaveImageAs"), start, imageFilter(QFileInfo(name).suffix(), cachedPath),
               SLOT(onSaveImage(QString)));
}

void MessageSaveAs::saveImageTo(const QString &fileName)
{
    // The checks run in this order because mayWrite can show a box, during which rows may change:
    // the row is resolved last, and the source path comes from the item as it is then. An empty
    // name means no place was chosen.
    afterDialog([this, fileName]() {
        if (fileName.isEmpty() || !mayWrite(fileName))
            return;
        // The row may have changed while the dialog was open.
        auto *now = qobject_cast<ChatMessageImageItem *>(resolve());
        if (!now)
            return;
        copyTo(ChatEngine::instance()->imagePath(now->fileId()), fileName);
    });
}

// Called while the dialog is still closing, this ties work to its destroyed signal, queued so that
// it runs after the destructor. If the dialog is gone already, m_dialog is null and work is simply
// posted. With this object as context, the work is dropped if the object goes first.
void MessageSaveAs::afterDialog(std::function<void()> work)
{
    // Files are touched once the dialog that gave the name is gone: its end writes its own
    // settings, whose sync would wait for the disk a copy keeps busy.
    if (m_dialog)
        connect(m_dialog, &QObject::destroyed, this, std::move(work), Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void MessageSaveAs::saveFile(ChatMessageItem *item)
{
    auto *file = qobject_cast<ChatMessageFileItem *>(item);
    if (!file)
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    const QString local = file->fileLocalPath();
    if (!local.isEmpty() && !QFileInfo::exists(local)) {
        // The question box lets events through, so this object may be gone when it returns. self
        // is tested first, since resolve() reads members, and the item's pointer is used again
        // only if the row still gives the same one.
        const QPointer<MessageSaveAs> self(this);
        const int answer = ThemeMessageBox<1>::question(
            m_page->widget(), KivUtils::getMessageBoxTitle(QMessageBox::Question),
            tr("ID_NewChat_FileHasBeenCleared"),
            KivMessageBox::Yes | KivMessageBox::No, KivMessageBox::Yes);
        if (self && answer == KivMessageBox::Yes && resolve() == item)
            ChatEngine::instance()->downloadFile(msg, file->fileType(), local, 0);
        return;
    }
    // The peer's name, cleaned as every name the plug-in proposes.
    const QString start =
        QStringLiteral("%1/%2").arg(KivSettings::instance()->getSaveAsFilesPath(),
                                    KivUtils::toPathEscaped(QFileInfo(file->fileName()).fileName()));
    openDialog(tr("ID_NewChat_SaveFileAs"), start,
               QStringLiteral("%1 (*.%2)").arg(tr("ID_MeetingChatList_File"), file->fileSuffix()),
               SLOT(onSaveFile(QString)));
}

void MessageSaveAs::saveFileTo(const QString &fileName)
{
    afterDialog([this, fileName]() {
        if (fileName.isEmpty() || !mayWrite(fileName))
            return;
        auto *now = qobject_cast<ChatMessageFileItem *>(resolve());
        if (!now)
            return;
        const QString source = now->fileLocalPath();
        // The local copy is looked for again, as it may have come or gone while the dialog was
        // open. The state at this moment decides between a copy and a download.
        if (!source.isEmpty() && QFileInfo::exists(source)) {
            copyTo(source, fileName);
            return;
        }
        // Never downloaded: straight to the chosen place.
        KivSettings::instance()->setSaveAsFilesPath(fileName);
        // This branch emits none of the copy signals, because no copy of ours runs.
        ChatEngine::instance()->downloadFile(now->constChatMessage(), now->fileType(), fileName, 0);
    });
}

void MessageSaveAs::openDialog(const QString &caption, const QString &start, const QString &filter, const char *slot)
{
    auto *dialog = new QFileDialog(m_page->widget(), caption, start, filter);
    // Deletion on close is what sets off the work that afterDialog has tied to the destroyed
    // signal; a dialog merely hidden would leave that work waiting.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Recorded before the dialog is shown, so that afterDialog finds it whenever the answer comes.
    m_dialog = dialog;
    KivModal::open(dialog, m_page->widget(), slot);
}

bool MessageSaveAs::mayWrite(const QString &target)
{
    QString error;
    if (KivUtils::folderIsWriteable(target, error))
        return true;
    // The log gets the path's length and not the path, which would show the user's folder names.
    qInfo() << "save as: the chosen folder takes no files, path length" << target.size();
    inform(m_page->widget(), error);
    return false;
}

void MessageSaveAs::copyTo(const QString &source, const QString &target)
{
    // The next dialog opens where this one saved. The settings are written before the copy
    // starts: their file's sync waits for the disk, which the copy keeps busy while it runs.
    KivSettings::instance()->setSaveAsFilesPath(target);
    KivSettings::instance()->saveSettings();
    // Whatever touches the disk from here on (the source, a copy onto itself, the target) is
    // left to the copying thread.
    SafeFileCopy::start(
        source, target, this,
        [this, target](bool ok) {
            if (!ok)
                SimpleMessagePopup::popupSimpleMessage(tr("ID_NewChat_SaveAsFailed"), m_page->widget(),
                                                       KivChat::TipPopupMs);
            emit copyFinished(target, ok);
        },
        [this, target](qint64 copied, qint64 total) { emit copyProgress(target, copied, total); });
    // Emitted after start() returns, which relies on the callbacks coming through the event loop:
    // called from inside start(), they would let listeners hear of progress or the end before the
    // beginning.
    emit copyStarted(target);
}

// ---- Download first ----

void MessageSaveAs::downloadFirst(const ChatMsgPtr &msg, const QString &cachedPath)
{
    Pending pending;
    pending.msg = msg;
    pending.cachedPath = cachedPath;
    m_pending.push_back(pending);
    // A std::list keeps this iterator valid while other requests are added or erased, so the slots
    // can hold it until finish() erases this very entry.
    const PendingIt request = std::prev(m_pending.end());
    auto *chat = ChatEngine::instance();
    const ClusterID id = msg->clusterID();
    const quint64 msgId = msg->msgID();
    // The engine's signals cover other messages too, and may bring another object for the same
    // message, so identity is the pair of conversation and message id, not the pointer.
    auto same = [id, msgId](const ChatMsgPtr &other) {
        return other && other->clusterID() == id && other->msgID() == msgId;
    };
    // Both connections are made before downloadImage, so an early signal is not missed. They are
    // queued because onReady opens a dialog with its own event loop, which should not run inside
    // the engine's emit.
    request->ready = connect(
        chat, &ChatEngine::updateTransferReady, this,
        [this, request, same](const ChatMsgPtr &other, const QString &fileName) {
            if (same(other))
                onReady(request, other, fileName);
        },
        Qt::QueuedConnection);
    request->status = connect(
        chat, &ChatEngine::updateTransferStatus, this,
        [this, request, same](const ChatMsgPtr &other, int) {
            if (same(other))
                onStatus(request, other);
        },
        Qt::QueuedConnection);
    qInfo() << "save as: the picture is downloaded first, msgID" << msgId;
    chat->downloadImage(msg, 0);
}

void MessageSaveAs::onReady(PendingIt request, const ChatMsgPtr &msg, const QString &fileName)
{
    // One request shows one dialog: a repeated ready signal must not open a second.
    disconnect(request->ready);
    request->phase = Pending::Choosing;
    m_isSaving = true;
    // The engine may report the picture ready once it is whole: no later status then comes.
    const int done = int(FileTransferStatus::Download) | int(FileTransferStatus::Downloaded);
    // Both bits are required, because onStatus shows that Download alone also goes with a download
    // still running or failed.
    if ((transferState(msg) & done) == done)
        request->downloaded = true;
    // The engine's name, never a folder of its own: the dialog opens in the remembered one.
    const QString engineName = QFileInfo(fileName).fileName();
    const QString given = engineName.isEmpty() ? QString() : KivUtils::toPathEscaped(engineName);
    const QString name = given.isEmpty() ? tr("ID_Untitledimage") : given;
    const QString start =
        uniqueFilePath(QStringLiteral("%1/%2").arg(KivSettings::instance()->getSaveAsFilesPath(), name));
    // The download may end while the dialog is open: onStatus then leaves the rest to us.
    const QPointer<MessageSaveAs> self(this);
    // Events go on while this dialog is open. In the Choosing phase onStatus sets flags and leaves
    // the entry in the list, so request is still valid afterwards, provided self is. self is
    // tested again below because mayWrite may have shown a box.
    const QString chosen = KivModal::getSaveFileName(m_page->widget(), tr("ID_SaveImageAs"), start,
                                                     imageFilter(QFileInfo(given).suffix(), request->cachedPath));
    const bool usable = self && !chosen.isEmpty() && mayWrite(chosen);
    if (!self)
        return;
    request->phase = Pending::Chosen;
    request->saveAsPath = usable ? chosen : QString();
    // With neither flag set, the entry waits in the Chosen phase and onStatus ends it. A cancelled
    // dialog also goes through here: its empty path makes complete() tidy up without copying.
    if (request->failed) {
        finish(request);
        inform(m_page->widget(), tr("ID_downloadfailed"));
    } else if (request->downloaded) {
        complete(request);
    }
}

void MessageSaveAs::onStatus(PendingIt request, const ChatMsgPtr &msg)
{
    const int state = transferState(msg);
    if (!(state & int(FileTransferStatus::Download)))
        return;
    if (state & int(FileTransferStatus::Downloaded)) {
        request->downloaded = true;
        // Before the dialog's answer the copy waits for it.
        if (request->phase == Pending::Chosen)
            complete(request);
    } else if (state & int(FileTransferStatus::DownloadFailed)) {
        // Finishing here would erase the entry whose iterator onReady still holds beneath its open
        // dialog. The flag lets onReady do it once the dialog returns.
        if (request->phase == Pending::Choosing) {
            request->failed = true;
            return;
        }
        // The entry is removed before the box appears, so events handled while the box is open do
        // not find a request that has already failed.
        finish(request);
        inform(m_page->widget(), tr("ID_downloadfailed"));
    }
}

void MessageSaveAs::complete(PendingIt request)
{
    // Both paths are copied out first, since finish() erases the entry that holds them.
    const QString chosen = request->saveAsPath;
    const QString source = request->cachedPath;
    finish(request);
    if (!chosen.isEmpty())
        copyTo(source, chosen);
}

void MessageSaveAs::finish(PendingIt request)
{
    disconnect(request->ready);
    disconnect(request->status);
    m_pending.erase(request);
    // Another request may still be at its dialog or waiting for its download, so the flag is
    // worked out from the remaining entries instead of being set to false. An empty list gives
    // false.
    m_isSaving = std::any_of(m_pending.begin(), m_pending.end(),
                             [](const Pending &other) { return other.phase != Pending::Downloading; });
}
