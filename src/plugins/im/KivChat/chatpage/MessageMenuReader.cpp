/*
 * Gathers what the message menu's rules judge, so that the rules themselves touch no widget or
 * engine. readRow switches on the message's kind and fills the kind's own fields only after a cast
 * to the matching item class succeeds; otherwise they keep Row's defaults. readContext adds the
 * conversation records, the pin and the time. readRow hands out the picture's path and leaves the
 * row's qrCode unset, since qrCodeText is a separate and costly step. withoutEmojiCodes serves the
 * translation check of text rows.
 */
#include "chatpage/MessageMenuReader.h"

#include "carditems/ChatMessageTempClassroomItem.h"
#include "carditems/ChatMessageTrialClassroomItem.h"
#include "mediaitems/ChatMessageExamItem.h"
#include "mediaitems/ChatMessageFileItem.h"
#include "mediaitems/ChatMessageHomeworkItem.h"
#include "mediaitems/ChatMessageImageItem.h"
#include "messagelist/ChatItemModelRole.h"
#include "mediaitems/ChatMessageTestPaperItem.h"
#include "textitems/ChatMessageTextItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivUtils/IClassRoomMgr.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/EmoteManager.h>

#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

using namespace KivEngine;

namespace {

// The transfer state of a row that carries a file, when it is of the class its kind calls for.
template<typename Item>
bool readTransfer(ChatMessageItem *item, MessageMenuRules::Row &row)
{
    // A failed cast leaves transferStatus at 0, and the false returned here becomes the row's
    // kindItem, which makes paperEntries stop after Copy and Recall.
    const auto *transfer = qobject_cast<Item *>(item);
    if (!transfer)
        return false;
    row.transferStatus = transfer->fileTransferStatus();
    return true;
}

// Link and translation stay false unless exactly one text row holds a selection; textEntries does
// not look at them in the other cases.
void readText(const QModelIndex &index, ChatMessageItem *item, MessageMenuRules::Row &row)
{
    const ChatMsg &msg = *row.msg;
    row.selectedTextRows = index.data(ChatItemModelRole::SelectedTextRowsRole).value<QModelIndexList>().size();
    if (row.selectedTextRows != 1)
        return;
    const auto *text = qobject_cast<ChatMessageTextItem *>(item);
    if (text && text->isContainLink()) {
        // No manager in the pool counts as a classroom that cannot open links.
        const auto *classroom = findPoolObject<IClassRoomMgr>();
        row.linkInClassroom = classroom && classroom->canOpenLinkInClassroom();
    }
    // Only asked when Restore is not offered: the emoji walk is the dear part of a text's menu.
    const bool shown = msg.isTranslated()
        && msg.decodeFromExtra(QStringLiteral("translateStatus"), 0).toInt() != MessageMenuRules::TranslationHidden;
    // Has to match the choice between Restore and Translate in textEntries. A translated text with
    // status 2 is hidden, so translatable is worked out; with status 0 it stays false, because
    // Restore is offered instead.
    if (!shown)
        row.translatable = !MessageMenuReader::withoutEmojiCodes(msg.content()).isEmpty();
}

} // namespace

MessageMenuRules::Row MessageMenuReader::readRow(const QModelIndex &index, ChatMessageItem *item,
                                                 QString *fullImagePath)
{
    MessageMenuRules::Row row;
    // A row without a message makes entries return an empty menu.
    if (!item || !item->constChatMessage())
        return row;
    row.msg = item->constChatMessage();
    row.alignLeft = item->isAlignLeft();
    row.indexValid = index.isValid();
    switch (row.msg->type()) {
    case ChatMsgType::Text:
        readText(index, item, row);
        break;
    case ChatMsgType::Image:
        if (const auto *image = qobject_cast<ChatMessageImageItem *>(item)) {
            row.kindItem = true;
            const QString id = image->fileId();
            const QString full = ChatEngine::instance()->imagePath(id);
            // Both lookups also require an id, so a path built from an empty one never counts as a
            // cached picture.
            row.fullImage = !id.isEmpty() && QFileInfo::exists(full);
            row.thumbnail = !id.isEmpty() && QFileInfo::exists(ChatEngine::instance()->thumbnailPath(id));
            if (fullImagePath)
                *fullImagePath = id.isEmpty() ? QString() : full;
        }
        break;
    case ChatMsgType::File:
        if (const auto *file = qobject_cast<ChatMessageFileItem *>(item)) {
            row.kindItem = true;
            // The pointer is sampled once, here; when it is off the card, entries drops the file's
            // whole menu.
            row.atFileCard = file->mouseAtFileRect();
            row.kivdoc = file->isKivdoc();
            row.kivppt = file->isKivppt();
            row.transferStatus = file->fileTransferStatus();
        }
        break;
    case ChatMsgType::Homework:
        row.kindItem = readTransfer<ChatMessageHomeworkItem>(item, row);
        break;
    case ChatMsgType::Exam:
        row.kindItem = readTransfer<ChatMessageExamItem>(item, row);
        break;
    case ChatMsgType::TestPaper:
        row.kindItem = readTransfer<ChatMessageTestPaperItem>(item, row);
        break;
    case ChatMsgType::TempClassroom:
        if (const auto *invitation = qobject_cast<ChatMessageTempClassroomItem *>(item)) {
            row.kindItem = true;
            row.ended = invitation->isEnded();
        }
        break;
    case ChatMsgType::TrialClassroom:
        if (const auto *invitation = qobject_cast<ChatMessageTrialClassroomItem *>(item)) {
            row.kindItem = true;
            row.ended = invitation->isEnded();
        }
        break;
    default:
        break;
    }
    return row;
}

MessageMenuRules::Context MessageMenuReader::readContext(const ClusterID &page, const ChatMsg &msg)
{
    MessageMenuRules::Context context;
    auto *contacts = ContactsEngine::instance();
    context.me = CoreEngine::instance()->myUid();
    context.pageInfo = contacts->clusterInfo(page, false);
    // A message may belong to another conversation than the open page. Recall and blocking are
    // judged by the message's record, pinning and notices by the page's, so the two must not be
    // swapped.
    context.messageInfo = msg.clusterID() == page ? context.pageInfo : contacts->clusterInfo(msg.clusterID(), false);
    context.pinned = isPinned(msg);
    // The recall limit is measured against the core engine's time, not the one Qt reads from the
    // system.
    context.now = CoreEngine::instance()->currentDateTime();
    return context;
}

bool MessageMenuReader::isPinned(const ChatMsg &msg)
{
    // The call fills all three values, but only the first id is compared; a failed lookup means
    // not pinned.
    quint64 pinned = 0;
    quint64 second = 0;
    bool closed = true;
    return ContactsEngine::instance()->topMessageInfo(msg.clusterID(), pinned, second, closed) && pinned == msg.msgID();
}

QString MessageMenuReader::withoutEmojiCodes(QString text)
{
    const EmoteManager *emotes = EmoteManager::instance();
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::Chinese, QLocale::China),
                                  QLocale(QLocale::Chinese, QLocale::Taiwan)}) {
        // Held in a local so that both iterators of the loop belong to the same map.
        const QMap<QString, QString> codes = emotes->getEmotes(locale);
        for (auto it = codes.constBegin(); it != codes.constEnd() && !text.isEmpty(); ++it)
            text.remove(it.key(), Qt::CaseSensitive);
    }
    return text;
}

QString MessageMenuReader::qrCodeText(const QString &path)
{
    // The last pictures asked for, by their bytes: a picture rewritten in place is read again,
    // the same bytes under another name or time are not.
    static QCache<QString, QString> answers(16);
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // Hash and length together form the key: a hash of 123 over 2048 bytes gives "123/2048".
    const QString key = QStringLiteral("%1/%2").arg(qHash(bytes)).arg(bytes.size());
    // The cache owns the string, so it is copied out at once. An empty answer is kept too, which
    // spares a second search of a picture without a code.
    if (const QString *known = answers.object(key))
        return *known;
    // Read from the bytes the key names, never from the file again.
    const QString text = KivUtils::getQRCode(bytes);
    // The cache takes ownership and may delete the string at any insert, hence the local text is
    // returned.
    answers.insert(key, new QString(text));
    return text;
}
