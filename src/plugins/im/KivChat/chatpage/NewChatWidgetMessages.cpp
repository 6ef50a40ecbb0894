// The chat page's message menu and what its entries do: the message actions, and saving,
// forwarding, files and resending, which the helpers act on and the page dispatches.
#include "chatpage/NewChatWidget.h"

#include "carditems/ChatMessageAssistantItem.h"
#include "carditems/ChatMessageTempClassroomItem.h"
#include "chatpage/AssistantMenuWidget.h"
#include "chatpage/ChatPageContext.h"
#include "chatpage/ClassroomActions.h"
#include "chatpage/ClusterNoticeActions.h"
#include "chatpage/FileMessageActions.h"
#include "chatpage/MemberActions.h"
#include "chatpage/OutsidePageActions.h"
#include "chatpage/MessageBatchActions.h"
#include "chatpage/MessageForwarder.h"
#include "chatpage/MessageMenuReader.h"
#include "chatpage/MessageMenuRules.h"
#include "chatpage/MessageResender.h"
#include "chatpage/MessageSaveAs.h"
#include "chatpage/MultiSelectWidget.h"
#include "chatpage/QRCodeRoute.h"
#include "chatpage/TempClassTip.h"
#include "common/EngineCodes.h"
#include "common/PopupTimes.h"
#include "composer/ChatSendWidget.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/ChatMessageItem.h"
#include "messageview/ChatMsgView.h"
#include "messageview/ChatMsgViewItem.h"
#include "messageview/ChatMsgViewModel.h"
#include "mediaitems/ChatMessageImageItem.h"
#include "textitems/ChatMessageTextItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivMenuEx.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/kivmessagebox>

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QtDebug>

using namespace KivEngine;

// ---- The message menu ----

namespace {

using MessageMenuRules::Entry;

// The entries' slots, and the texts the page translated once (Pin and Unpin are translated each
// time the menu opens).
struct EntryAction
{
    // The key that onShowMenu matches against the entries the rules return. Pin and Unpin have no
    // row in the table, because their handling also records the pin state.
    Entry entry;
    // A pointer to the page's member and not the text itself, so one table serves every page and
    // each menu reads the text from the page that opens it.
    QString NewChatWidget::*text;
    // The slots take no arguments. What they act on is what onShowMenu left in m_menuIndex,
    // m_menuMsgId, m_menuMsgPinned and m_qrCodeText, so they make sense only after a menu has been
    // opened.
    void (NewChatWidget::*slot)();
};

} // namespace

// Reads the row and the conversation, lets MessageMenuRules decide which entries apply, and turns
// those into menu actions. It also stores the row, its message id, the pin state and any QR text
// in members, which the entries' slots read when one is chosen.
void NewChatWidget::onShowMenu(QModelIndex index, QPoint pos)
{
    // Two entries may share a text or a slot: Recall and RecallNotice show the same words but run
    // different slots, while SaveToCloud and SaveToQuestionBank differ in words and run the same
    // slot. A new entry needs a row here, or the loop below passes over it and the menu silently
    // lacks it.
    static const EntryAction Actions[] = {
        {Entry::Copy, &NewChatWidget::m_textCopy, &NewChatWidget::onMenuActionCopy},
        {Entry::Recall, &NewChatWidget::m_textUndo, &NewChatWidget::onMenuActionUndo},
        {Entry::Forward, &NewChatWidget::m_textTransmit, &NewChatWidget::onMenuActionTransmit},
        {Entry::Reply, &NewChatWidget::m_textReply, &NewChatWidget::onMenuActionReply},
        {Entry::MultiSelect, &NewChatWidget::m_textMultiSelect, &NewChatWidget::onMenuActionSelect},
        {Entry::Resend, &NewChatWidget::m_textResend, &NewChatWidget::onMenuActionResend},
        {Entry::SaveAs, &NewChatWidget::m_textSaveAs, &NewChatWidget::onMenuActionSave},
        {Entry::SaveToCloud, &NewChatWidget::m_textSaveToCloud, &NewChatWidget::onMenuActionFileSaveToCloud},
        {Entry::SaveToQuestionBank, &NewChatWidget::m_textSaveToQuestionBank,
         &NewChatWidget::onMenuActionFileSaveToCloud},
        {Entry::Open, &NewChatWidget::m_textOpen, &NewChatWidget::onMenuActionFileOpen},
        {Entry::OpenFolder, &NewChatWidget::m_textOpenFolder, &NewChatWidget::onMenuActionFileOpenFolder},
        {Entry::Upload, &NewChatWidget::m_textUpload, &NewChatWidget::onMenuActionFileUpload},
        {Entry::CancelUpload, &NewChatWidget::m_textCancelUpload, &NewChatWidget::onMenuActionFileCancelUpload},
        {Entry::Download, &NewChatWidget::m_textDownload, &NewChatWidget::onMenuActionFileDownload},
        {Entry::CancelDownload, &NewChatWidget::m_textCancelDownload, &NewChatWidget::onMenuActionFileCancelDownload},
        {Entry::Redownload, &NewChatWidget::m_textRedownload, &NewChatWidget::onMenuActionFileReDownload},
        {Entry::IdentifyQRCode, &NewChatWidget::m_textIdentifyQRCode, &NewChatWidget::onMenuActionIdentifyQRCode},
        {Entry::Translate, &NewChatWidget::m_textTranslate, &NewChatWidget::onMenuActionTranslate},
        {Entry::Restore, &NewChatWidget::m_textRestoreOriginal, &NewChatWidget::onMenuActionRestore},
        {Entry::OpenLinkInClassroom, &NewChatWidget::m_textOpenLinkInClassroom,
         &NewChatWidget::onMenuOpenLinkInClassroom},
        {Entry::EnterClassroom, &NewChatWidget::m_textEnterClass, &NewChatWidget::onMenuActionEnterClassRoom},
        {Entry::EnterMeeting, &NewChatWidget::m_textEnterMeeting, &NewChatWidget::onMenuActionEnterMeeting},
        {Entry::Details, &NewChatWidget::m_textLookInfo, &NewChatWidget::onMenuActionDetail},
        {Entry::ShareNotice, &NewChatWidget::m_textShare, &NewChatWidget::onMenuShareClusterNotice},
        {Entry::EditNotice, &NewChatWidget::m_textEdit, &NewChatWidget::onMenuEditClusterNotice},
        {Entry::RecallNotice, &NewChatWidget::m_textUndo, &NewChatWidget::onMenuUndoClusterNotice},
        {Entry::Block, &NewChatWidget::m_textBlock, &NewChatWidget::onMenuActionShielding},
    };

    // A row without an item or a message gets no menu, nor does any row once the conversation is
    // invalid. Nothing stored by an earlier menu has been changed at this point.
    auto *item = index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    if (!item || !item->constChatMessage() || isConversationInvalid())
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    const MessageMenuRules::Context context = MessageMenuReader::readContext(m_clusterId, *msg);
    // Conversations with the assistant have no message menu.
    if (context.pageInfo && context.pageInfo->id.type() == ClusterType::Assistant)
        return;
    // The index and the message id are kept as a pair. The index says where the row was and the id
    // says what it held, and menuItem() needs both to notice that the row has since come to hold
    // another message.
    m_menuIndex = index;
    m_menuMsgId = msg->msgID();

    QString fullImage;
    MessageMenuRules::Row row = MessageMenuReader::readRow(index, item, &fullImage);
    // Only image rows are scanned. Besides setting the flag, the call leaves the decoded text in
    // m_qrCodeText, where onMenuActionIdentifyQRCode finds it later, so an image without a code
    // also clears what an earlier image left.
    if (msg->type() == ChatMsgType::Image)
        row.qrCode = hasQRCode(fullImage);
    const std::vector<Entry> entries = MessageMenuRules::entries(row, context);
    if (entries.empty())
        return;

    KivMenuEx menu(false);
    // The order of the menu is the order of the entries from the rules. The order of the Actions
    // table has no effect on it.
    for (const Entry entry : entries) {
        if (entry == Entry::Pin || entry == Entry::Unpin) {
            // Remembers which of the two entries was offered: true for Unpin, false for Pin.
            // onMenuActionMessageTop compares this with the pin state at the time of the click and
            // does nothing when they differ.
            m_menuMsgPinned = entry == Entry::Unpin;
            menu.addAction(m_menuMsgPinned ? tr("ID_MessageCancelToTop") : tr("ID_MessageToTop"), this,
                           &NewChatWidget::onMenuActionMessageTop);
            continue;
        }
        for (const EntryAction &action : Actions) {
            if (action.entry == entry)
                menu.addAction(this->*action.text, this, action.slot);
        }
    }
    // The position comes in this widget's coordinates, while a menu is placed in screen
    // coordinates.
    menu.exec(mapToGlobal(pos));
}

// Not a plain query: each call overwrites m_qrCodeText, with an empty text when nothing was
// decoded.
bool NewChatWidget::hasQRCode(const QString &path)
{
    m_qrCodeText = MessageMenuReader::qrCodeText(path);
    return !m_qrCodeText.isEmpty();
}

// A null message gives false. The rules get the cluster's info, the user's id and the engine's
// current time as arguments, so they need no engine of their own.
bool NewChatWidget::canShowUndo(const ChatMsgPtr &msg) const
{
    return msg
        && MessageMenuRules::canShowUndo(*msg, ContactsEngine::instance()->clusterInfo(msg->clusterID(), false),
                                         CoreEngine::instance()->myUid(), CoreEngine::instance()->currentDateTime());
}

// With a null message the rules are not reached and *limited is left untouched, so a caller that
// reads it must set it beforehand, as onMenuActionUndo does.
bool NewChatWidget::canUndo(const ChatMsgPtr &msg, bool *limited) const
{
    return msg
        && MessageMenuRules::canUndo(*msg, ContactsEngine::instance()->clusterInfo(msg->clusterID(), false),
                                     CoreEngine::instance()->myUid(), CoreEngine::instance()->currentDateTime(),
                                     limited);
}

bool NewChatWidget::isUndoTimeout(const ChatMsgPtr &msg) const
{
    return msg && MessageMenuRules::isUndoTimeout(*msg, CoreEngine::instance()->currentDateTime());
}

bool NewChatWidget::isMuted(const ClusterID &id) const
{
    return ChatPageContext::isMuted(id);
}

// Looks the row up afresh on each call and returns null unless it still holds the message the menu
// opened on. If the menu opened on message 500 and the row now holds 501, the result is null and
// the slot gives up instead of acting on 501. Call it again after anything that runs an event
// loop, such as a dialog, because the earlier pointer may no longer be good.
ChatMessageItem *NewChatWidget::menuItem() const
{
    auto *item = m_menuIndex.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    if (!item || !item->constChatMessage() || item->constChatMessage()->msgID() != m_menuMsgId)
        return nullptr;
    return item;
}

ChatMessageItem *NewChatWidget::itemAt(const QModelIndex &index, quint64 msgId)
{
    return ChatPageContext::itemAt(index, msgId);
}

// The counterpart of menuItem() for an index passed in by the caller. There is no remembered id to
// compare with, but the conversation must still be valid, which menuItem() does not check.
ChatMessageItem *NewChatWidget::clickedItem(const QModelIndex &index) const
{
    auto *item = index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    if (!item || !item->constChatMessage() || isConversationInvalid())
        return nullptr;
    return item;
}

// ---- Message actions ----

bool NewChatWidget::QRCodeIsUrl(QString qrCode)
{
    return KivUtils::stringIsUrl(qrCode);
}

// Acts on the text decoded when the menu was opened. The image is not scanned a second time, and
// QRCodeRoute alone decides what kind of code it is.
void NewChatWidget::onMenuActionIdentifyQRCode()
{
    const QRCodeRoute route = QRCodeRoute::of(m_qrCodeText);
    auto *bus = ImSignalObject::instance();
    switch (route.kind) {
    case QRCodeRoute::SearchClass:
        qInfo() << "clipboard has class sn:" << route.value;
        emit bus->menuSearchOpenClass(route.value, false);
        break;
    case QRCodeRoute::SearchCourse:
        qInfo() << "clipboard has cid:" << route.value;
        emit bus->menuSearchOpenCourse(route.value);
        break;
    case QRCodeRoute::AddContact:
        // The class and course branches log their value, but this one logs only that a key was
        // found. Keep the key itself out of the log.
        qInfo() << "clipboard has userSecretKey:";
        // Two signals in a fixed order: first the one for adding contacts, with both texts empty,
        // then the search by the key taken from the code.
        emit bus->menuAddContacts(QString(), QString());
        emit bus->menuSearchUserBySecretKey(route.value);
        break;
    case QRCodeRoute::KeyOnly:
        // This kind ends here, with nothing opened, searched or shown.
        break;
    case QRCodeRoute::OpenPage:
        QDesktopServices::openUrl(route.url);
        break;
    case QRCodeRoute::ShowText:
        // Logs the length and whether the text is a link, but not the text, which goes to the user
        // in the box below.
        qInfo() << "QR code shown as text, length" << m_qrCodeText.size() << "link" << QRCodeIsUrl(m_qrCodeText);
        ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information), m_qrCodeText,
                                        KivMessageBox::Ok, KivMessageBox::NoButton);
        break;
    }
}

// Puts the message on the clipboard in the form its type calls for. Types outside the switch leave
// the clipboard as it was.
void NewChatWidget::onMenuActionCopy()
{
    ChatMessageItem *item = menuItem();
    if (!item) {
        // menuItem() gives null for several reasons, so the row is read again just for the log: it
        // may have no item, an item without a message, or a message whose id differs from the
        // remembered one.
        const auto *row = m_menuIndex.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        const ChatMsgPtr rowMsg = row ? row->constChatMessage() : nullptr;
        qInfo() << "message copy:" << "item missing" << !row << "message missing" << !rowMsg << "menuMsgId"
                << m_menuMsgId << "msgId:" << (rowMsg ? rowMsg->msgID() : 0);
        return;
    }
    const ChatMsgPtr msg = item->constChatMessage();
    QClipboard *clipboard = QGuiApplication::clipboard();
    switch (msg->type()) {
    case ChatMsgType::Text:
        if (qobject_cast<ChatMessageTextItem *>(item))
            clipboard->setMimeData(item->createMimeDataFromSelection());
        break;
    case ChatMsgType::Image:
        if (auto *image = qobject_cast<ChatMessageImageItem *>(item)) {
            const QString path = ChatEngine::instance()->imagePath(image->fileId());
            qInfo() << "start cope image, fileName:" << path << "exists" << QFileInfo::exists(path);
            // The picture and its file in one piece of data: a second setMimeData would drop the
            // first.
            QMimeData *data = image->createMimeDataFromSelection();
            // QImage is null when the file is missing or can't be decoded. The clipboard then gets
            // only the data the item made, without picture data.
            const QImage picture(path);
            if (!picture.isNull())
                data->setImageData(picture);
            // The clipboard takes ownership of the data, so it must be complete by now and must
            // not be deleted here.
            clipboard->setMimeData(data);
        } else {
            qInfo() << "cope image error, item cast to ChatMessageImageItem error";
        }
        break;
    case ChatMsgType::File:
    case ChatMsgType::Homework:
    case ChatMsgType::Exam:
    case ChatMsgType::TestPaper:
        // An item may return null here. The clipboard then keeps what it had, since setMimeData is
        // not called.
        if (QMimeData *data = item->createMimeDataFromSelection())
            clipboard->setMimeData(data);
        break;
    default:
        qInfo() << "message copy, can't copy message, type:" << int(msg->type()) << "msgId:" << msg->msgID();
        // Returns instead of breaking, so a type that can't be copied is not tracked as a copy.
        return;
    }
    trackMessageOperation(msg, QStringLiteral("复制"));
}

void NewChatWidget::onMenuActionUndo()
{
    qInfo() << "on click undo chat msg menu, m_menuMsgId:" << m_menuMsgId;
    ChatMessageItem *item = menuItem();
    // Rows of the TempClassroom type are turned away here before anything is tracked or asked of
    // the rules.
    if (!item || item->type() == ChatMessageItem::ItemType::TempClassroom) {
        qInfo() << "return from Undo action, undo break";
        return;
    }
    const ChatMsgPtr msg = item->constChatMessage();
    // Tracked before the check, so a click that is then refused counts as well.
    trackMessageOperation(msg, QStringLiteral("撤回"));
    // Told only when the day's limit is what refuses it.
    bool limited = false;
    if (!canUndo(msg, &limited)) {
        qInfo() << "can't undo, msgId:" << msg->msgID();
        // Both conditions are needed for the tip: the limit must apply to this message and its
        // time must have run out. A refusal for another reason is only logged.
        if (limited && isUndoTimeout(msg))
            SimpleMessagePopup::popupSimpleMessage(tr("ID_NewChat_RetractionTimeOut"), this, KivChat::TipPopupMs);
        return;
    }
    qInfo() << "can undo, msgId:" << msg->msgID();
    // When the limit applies to this message its length in seconds goes along with the request.
    // Otherwise 0 is sent.
    ChatEngine::instance()->requestUndoChatMsg(msg, limited ? int(MessageMenuRules::RecallLimitSecs) : 0);
}

void NewChatWidget::onMenuActionReply()
{
    ChatMessageItem *item = menuItem();
    // The conditions are checked at the click and not only when the menu was built, because the
    // conversation may have become invalid or muted in between. A message that is not in the Sent
    // state can't be quoted.
    if (!item || isConversationInvalid() || item->constChatMessage()->sentStatus() != ChatMsg::Sent
        || isMuted(m_clusterId))
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    trackMessageOperation(msg, QStringLiteral("回复"));
    // The text was selected for the menu only: the selection goes with the action.
    m_model->setData(m_menuIndex, QVariant(), ChatItemModelRole::ClearSelectionRole);
    m_sendWidget->insertMessageQuote(msg, false);
}

// Has two ways: a message without a translation is sent to the engine for one, and a message that
// has one only gets its display status changed, with no new request.
void NewChatWidget::onMenuActionTranslate()
{
    ChatMessageItem *item = menuItem();
    if (!item)
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    trackMessageOperation(msg, QStringLiteral("翻译"));
    m_model->setData(m_menuIndex, QVariant(), ChatItemModelRole::ClearSelectionRole);
    if (!msg->isTranslated()) {
        // Emoji codes are taken out before translating. A message made up of nothing else becomes
        // empty, and no request is made for it.
        const QString text = MessageMenuReader::withoutEmojiCodes(msg->content());
        if (!text.isEmpty())
            ChatEngine::instance()->translateChatMsg(msg, text, QStringLiteral("auto"), KivUtils::baiduTranslateTo());
    } else if (qobject_cast<ChatMessageTextItem *>(item)) {
        ChatEngine::instance()->setTranslateDisplayStatus(msg, 1);
    }
}

void NewChatWidget::onMenuActionRestore()
{
    ChatMessageItem *item = menuItem();
    if (!item)
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    trackMessageOperation(msg, QStringLiteral("原文"));
    // Only hides the translation by changing the display status. It applies to text rows whose
    // message has been translated; in other cases the click is tracked and nothing more happens.
    if (item->type() == ChatMessageItem::ItemType::Text && qobject_cast<ChatMessageTextItem *>(item)
        && msg->isTranslated())
        ChatEngine::instance()->setTranslateDisplayStatus(msg, MessageMenuRules::TranslationHidden);
}

// Asks for confirmation first, then checks the class and the user's role, then finds the row
// again, and only then blocks. The click is tracked even if the user cancels.
void NewChatWidget::onMenuActionShielding()
{
    ChatMessageItem *item = menuItem();
    if (!item)
        return;
    trackMessageOperation(item->constChatMessage(), QStringLiteral("屏蔽"));
    auto *box = ThemeMessageBox<1>::create(this, KivUtils::getMessageBoxTitle(QMessageBox::Question),
                                           tr("ID_NewChat_IFBlockMessage"), KivMessageBox::Ok | KivMessageBox::Cancel,
                                           KivMessageBox::Ok);
    box->setProperty("NotCanCloseByNembrix", true);
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(item->constChatMessage()->clusterID(), false);
    // Rows may change or go while the box is open: the row is looked up again after it.
    if (box->exec() != KivMessageBox::Ok || !m_menuIndex.isValid())
        return;
    // The class must be known and not dissolved, and the user must be one of its teachers. If one
    // of these fails the user gets a tip and the message stays.
    if (!info || info->status == ClusterInfo::Dissolved || !MessageMenuRules::isClassTeacher(info, me)) {
        SimpleMessagePopup::popupSimpleMessage(tr("ID_You_NotTeacherOfClass"), this, KivChat::TipPopupMs);
        return;
    }
    // The pointer from before the box is replaced, not reused. A message deleted or recalled while
    // the box was open leaves nothing to block.
    item = menuItem();
    if (!item || item->constChatMessage()->isDeleted() || item->constChatMessage()->isUndone())
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    // A notice goes from the service first: its message is blocked once the students no longer
    // see it.
    if (msg->type() == ChatMsgType::ClusterNotice)
        m_noticeActions->withdraw(msg, ClusterNoticeActions::Withdrawal::Block);
    else
        ChatEngine::instance()->requestShieldingChatMsg(msg, false);
}

// One slot for both Pin and Unpin; the current pin state decides the direction. Unpinning asks for
// confirmation, pinning does not.
void NewChatWidget::onMenuActionMessageTop()
{
    ChatMessageItem *item = menuItem();
    if (!item)
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    // A pin names its message by server id: one not sent yet would pin the one before it.
    if (msg->sentStatus() != ChatMsg::Sent)
        return;
    const quint64 me = CoreEngine::instance()->myUid();
    // Pinning or unpinning a class notice is for the class's teachers only. Messages of other
    // types skip this check.
    if (msg->type() == ChatMsgType::ClusterNotice
        && !MessageMenuRules::isClassTeacher(ContactsEngine::instance()->clusterInfo(m_clusterId, false), me))
        return;
    m_model->setData(m_menuIndex, QVariant(), ChatItemModelRole::ClearSelectionRole);
    // The pin may have changed while the menu, and then the box, were open.
    const bool pinned = MessageMenuReader::isPinned(*msg);
    // Example: the menu offered Pin, so m_menuMsgPinned is false, and the message gets pinned
    // before the click. Now pinned is true, the two differ and the slot returns; without this the
    // click would go on to unpin it.
    if (pinned != m_menuMsgPinned)
        return;
    if (pinned) {
        auto *box = ThemeMessageBox<1>::create(this, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                               tr("ID_MessageToTopPromptInfo"), KivMessageBox::Yes | KivMessageBox::No,
                                               KivMessageBox::Yes);
        // The box deletes itself once closed, so it must not be touched after exec() returns.
        box->setAttribute(Qt::WA_DeleteOnClose);
        if (QPushButton *yes = box->button(KivMessageBox::Yes))
            yes->setText(tr("ID_Remove_MessageToped"));
        if (QPushButton *no = box->button(KivMessageBox::No))
            no->setText(tr("ID_Cancle"));
        // The state is compared once more after the box, since the pin may have been removed while
        // the question was on screen.
        if (box->exec() != KivMessageBox::Yes || MessageMenuReader::isPinned(*msg) != m_menuMsgPinned)
            return;
    }
    // Asks for the opposite of the current state. Tracking comes after it, so cancelled or
    // outdated clicks are not counted.
    ChatEngine::instance()->setMessageToTop(msg, !pinned);
    trackMessageOperation(msg, pinned ? QStringLiteral("移除置顶") : QStringLiteral("置顶"));
}

void NewChatWidget::onMenuActionEnterClassRoom()
{
    // The item goes on just as menuItem() returns it, null included when the row has changed.
    m_classroomActions->enterClassroom(menuItem());
}

void NewChatWidget::onViewQuoteMessage(QModelIndex index)
{
    ChatMessageItem *item = clickedItem(index);
    if (!item)
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    trackMessageOperation(msg, QStringLiteral("查看原消息"));
    const ChatMsgPtr &quoted = item->quoteMessage();
    // A quoted message that was recalled or blocked can't be jumped to, so the user is told. When
    // the item has no quoted message at hand, the jump below is still tried by its id.
    if (quoted && (quoted->isUndone() || quoted->type() == ChatMsgType::Shielded)) {
        SimpleMessagePopup::popupSimpleMessage(tr("ID_MsgReply_UnableLocate"), this, KivChat::TipPopupMs);
        return;
    }
    m_model->locateMsg(msg->quoteMsgID());
}

void NewChatWidget::onUndoneEdit(QModelIndex index)
{
    ChatMessageItem *item = clickedItem(index);
    if (!item)
        return;
    // Already put back: the cursor goes to the start of what came back.
    if (m_sendWidget->cursorPosition() == 0 && m_sendWidget->quotedMsgID() != 0) {
        m_sendWidget->setCursorPosition(0);
        return;
    }
    const ChatMsgPtr msg = item->constChatMessage();
    // An id of 0 means the message quoted nothing. Otherwise the quoted message is fetched from
    // the engine by id, and the quote goes in before the text.
    if (msg->quoteMsgID() != 0) {
        ChatMsgPtr quoted;
        ChatEngine::instance()->getChatMsg(m_clusterId, msg->quoteMsgID(), quoted);
        m_sendWidget->insertMessageQuote(quoted, true);
    }
    m_sendWidget->insertMsgContent(msg->content());
}

void NewChatWidget::onEnterClassRoom(QModelIndex index)
{
    // Reads the item directly instead of through clickedItem(), so a row whose item has no chat
    // message is not turned away here.
    ChatMessageItem *item = index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    if (!item || isConversationInvalid())
        return;
    // The page the user comes from is recorded before enter() runs, so it is already in place when
    // entering starts.
    KivTrack::instance()->setEnterClassForwardPage(m_clusterId.type() == ClusterType::Private
                                                       ? QStringLiteral("好友聊天页面")
                                                       : QStringLiteral("班级聊天页面"));
    if (auto *invitation = qobject_cast<ChatMessageTempClassroomItem *>(item))
        invitation->enter();
}

void NewChatWidget::onNeedAddTrackMessageToTop(ChatMsgPtr msg, QString operName)
{
    trackMessageOperation(msg, operName);
}

void NewChatWidget::trackMessageOperation(const ChatMsgPtr &message, const QString &operation,
                                          const QString &multiSelectId)
{
    m_context->trackMessageOperation(message, operation, multiSelectId);
}

// ---- Saving, forwarding, files and resending: the helpers act, the page dispatches ----

void NewChatWidget::onMenuActionSave()
{
    // Passes the remembered id along with the index, so the helper has both halves of what
    // menuItem() compares.
    m_saveAs->saveAs(m_menuIndex, m_menuMsgId);
}

void NewChatWidget::onSaveImage(QString fileName)
{
    m_saveAs->saveImageTo(fileName);
}

void NewChatWidget::onSaveFile(QString fileName)
{
    m_saveAs->saveFileTo(fileName);
}

void NewChatWidget::onMenuActionTransmit()
{
    // Joins the path of a forward started from the row itself, so both are tracked and forwarded
    // in the same way.
    onTransmit(m_menuIndex);
}

void NewChatWidget::onTransmit(QModelIndex index)
{
    ChatMessageItem *item = clickedItem(index);
    if (!item)
        return;
    trackMessageOperation(item->constChatMessage(), QStringLiteral("转发"));
    MessageForwarder::forward(item->constChatMessage(), this);
}

void NewChatWidget::onResend(QModelIndex index)
{
    if (!isConversationInvalid())
        MessageResender::resendByMsg(m_context, index);
}

void NewChatWidget::onMenuActionResend()
{
    // As every entry: the row must still hold the message the menu opened on.
    if (menuItem() && !isConversationInvalid())
        MessageResender::resendByMsg(m_context, m_menuIndex);
}

// This slot and the ones after it, down to onPreviewImage, pass the index on unchecked. Finding
// the item and deciding whether the action applies is left to m_fileActions.
void NewChatWidget::onFileUpload(QModelIndex index)
{
    m_fileActions->upload(index);
}

void NewChatWidget::onFileCancelUpload(QModelIndex index)
{
    m_fileActions->cancelUpload(index);
}

void NewChatWidget::onFileDownload(QModelIndex index)
{
    m_fileActions->download(index);
}

void NewChatWidget::onFileCancelDownload(QModelIndex index)
{
    m_fileActions->cancelDownload(index);
}

void NewChatWidget::onFileReDownload(QModelIndex index)
{
    m_fileActions->reDownload(index);
}

void NewChatWidget::onFileSaveToCloud(QModelIndex index)
{
    m_fileActions->saveToCloud(index);
}

void NewChatWidget::onFileOpen(QModelIndex index)
{
    m_fileActions->open(index);
}

void NewChatWidget::onFileOpenFolder(QModelIndex index)
{
    m_fileActions->openFolder(index);
}

void NewChatWidget::onFilePreview(QModelIndex index)
{
    m_fileActions->preview(index);
}

void NewChatWidget::onPreviewImage(QModelIndex index)
{
    m_fileActions->previewImage(index);
}

// From here on the menu's file entries call the matching row slot with the remembered index, so a
// change to a row slot reaches its menu entry too. The two previews have no menu entry.
void NewChatWidget::onMenuActionFileUpload()
{
    onFileUpload(m_menuIndex);
}

void NewChatWidget::onMenuActionFileCancelUpload()
{
    onFileCancelUpload(m_menuIndex);
}

void NewChatWidget::onMenuActionFileDownload()
{
    onFileDownload(m_menuIndex);
}

void NewChatWidget::onMenuActionFileCancelDownload()
{
    onFileCancelDownload(m_menuIndex);
}

void NewChatWidget::onMenuActionFileReDownload()
{
    onFileReDownload(m_menuIndex);
}

// Serves both the SaveToCloud and the SaveToQuestionBank entries; nothing here tells the helper
// which of them was clicked.
void NewChatWidget::onMenuActionFileSaveToCloud()
{
    onFileSaveToCloud(m_menuIndex);
}

void NewChatWidget::onMenuActionFileOpen()
{
    onFileOpen(m_menuIndex);
}

void NewChatWidget::onMenuActionFileOpenFolder()
{
    onFileOpenFolder(m_menuIndex);
}
