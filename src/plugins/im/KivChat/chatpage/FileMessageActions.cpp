/*
 * Carries out what the user picks on a file-like chat row by turning its model index into the
 * row's item and handing the message to the chat engine, a dialog, a web sub-window or the
 * courseware previewer. The actions that take an index go through usableItem, so a row without an
 * item ends them quietly. Around a nested dialog, values are copied out beforehand or the row is
 * read again afterwards, because the list goes on changing meanwhile. Homework, exam and
 * test-paper cards open as web pages, while plain files go by their local path and transfer state.
 */
#include "chatpage/FileMessageActions.h"

#include "common/PopupTimes.h"

#include "chatpage/ChatPageContext.h"
#include "mediaitems/ChatMessageFileItem.h"
#include "mediaitems/ChatMessageImageItem.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/ChatMessageFileTransferItem.h"
#include "messagelist/ChatMessageItem.h"
#include "textitems/ChatMessageMicrolectureShareItem.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ChatImagePreview.h>
#include <KivCommon/CloudFolderSelectWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivPluginPool/Extension.h>
#include <KivUtils/FileExplorer.h>
#include <KivUtils/FileTransferStatus.h>
#include <KivUtils/ICoursewareMgr.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/kivmessagebox>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSize>
#include <QtDebug>

using namespace KivEngine;
using ItemType = ChatMessageItem::ItemType;

namespace {

const QSize WebPreviewSize(740, 600);

// The state is a set of flags, so several can be set at once and one is tested by masking. The
// transfer kind, in contrast, is compared as a whole value.
bool hasBit(int state, FileTransferStatus bit)
{
    return state & int(bit);
}

// The "0" is handed over as the fallback for the key, and toULongLong gives 0 for text that is no
// unsigned decimal number. A result of 0 can therefore also mean that the message has no usable
// value.
quint64 contentNumber(const ChatMsg &msg, const char *key)
{
    return msg.decodeFromContent(QLatin1String(key), QStringLiteral("0")).toString().toULongLong();
}

// The picker and its title for the row's kind, and the texts of a row that changed meanwhile.
struct CloudTarget
{
    CloudFolderSelectWidget::FolderType folder;
    // The title and the two texts after it are translation keys, not texts: saveToCloud passes
    // them through tr when it shows them.
    const char *title;
    const char *recalled;
    const char *blocked;
};

// Exams and test papers share a title key but not a folder type. Files, images and kinds not named
// here go to the cloud disk through the default case.
CloudTarget cloudTarget(ItemType kind)
{
    switch (kind) {
    case ItemType::Homework:
        return {CloudFolderSelectWidget::Homework, "ID_CloudDisk_My", "ID_NewChat_TaskTemplateHasBeenRecalled",
                "ID_NewChat_TaskTemplateHasBeenBlocked"};
    case ItemType::Exam:
        return {CloudFolderSelectWidget::QuestionBank, "ID_MyQuestionBank", "ID_NewChat_QuestionHasBeenRecalled",
                "ID_NewChat_QuestionhasHasBeenBlocked"};
    case ItemType::TestPaper:
        return {CloudFolderSelectWidget::TestPaperBank, "ID_MyQuestionBank", "ID_NewChat_TestPaperHasBeenRecalled",
                "ID_NewChat_TestPaperHasBeenBlocked"};
    default:
        return {CloudFolderSelectWidget::MyCloudDisk, "ID_CloudDisk_My", "ID_NewChat_FileHasBeenRecalled",
                "ID_NewChat_FileHasBeenBlocked"};
    }
}

// The web preview of a homework, exam or test-paper card.
QString webPreviewPath(ItemType kind, const ChatMsg &msg)
{
    // The values reach the query as numbers, so whatever text the message content holds, only
    // digits are put into the address.
    const quint64 shareId = contentNumber(msg, "shareId");
    switch (kind) {
    case ItemType::Homework:
        // Each arg call replaces the lowest-numbered marker left, so the calls must keep the order
        // of %1, %2 and %3. With resourceId 7, shareId 8 and shareUid 9 the query begins
        // hwTemplateId=7&shareId=8&shareUid=9.
        return QStringLiteral("/client/homework_cloud/index_im.html#/hw_library?hwTemplateId=%1&shareId=%2&shareUid=%3"
                              "&isHwTemplateView=2&hiddenFooter=true")
            .arg(contentNumber(msg, "resourceId"))
            .arg(shareId)
            .arg(contentNumber(msg, "shareUid"));
    case ItemType::Exam:
        return QStringLiteral("/client/lmsbleach/exam-pc/#/question-preview/?shareId=%1").arg(shareId);
    case ItemType::TestPaper:
        return QStringLiteral("/client/lmsbleach/exam-pc/#/paper-preview/?shareId=%1").arg(shareId);
    default:
        return QString();
    }
}

// Both open and preview branch on this test. A kind added here also needs a path in
// webPreviewPath, which gives an empty string for kinds it does not know.
bool isWebCard(ItemType kind)
{
    return kind == ItemType::Homework || kind == ItemType::Exam || kind == ItemType::TestPaper;
}

} // namespace

// The page's widget is the QObject parent, so this object is destroyed together with it. That is
// why code that follows a nested event loop has to check that the object still exists.
FileMessageActions::FileMessageActions(ChatPageContext *page)
    : QObject(page->widget())
    , m_page(page)
{
}

FileMessageActions::~FileMessageActions()
{
    // The preview window has no parent, so the page's end would not take it along. Closing it also
    // deletes it, because it carries WA_DeleteOnClose; the pointer is already null when the user
    // closed it earlier.
    if (m_imagePreview)
        m_imagePreview->close();
}

ChatImagePreview *FileMessageActions::imagePreview() const
{
    return m_imagePreview;
}

ChatMessageItem *FileMessageActions::usableItem(const QModelIndex &index) const
{
    ChatMessageItem *item = ChatPageContext::itemAt(index);
    return item && !m_page->isConversationInvalid() ? item : nullptr;
}

// The icon comes as a plain int and is cast back, so callers must pass a QMessageBox icon value.
// Icons other than question and warning end in an information box, and only the question's result
// is used by the callers here.
int FileMessageActions::box(int icon, const QString &text) const
{
    const auto kind = QMessageBox::Icon(icon);
    const QString title = KivUtils::getMessageBoxTitle(kind);
    switch (kind) {
    case QMessageBox::Question:
        return ThemeMessageBox<1>::question(m_page->widget(), title, text, KivMessageBox::Yes | KivMessageBox::No,
                                            KivMessageBox::Yes);
    case QMessageBox::Warning:
        return ThemeMessageBox<1>::warning(m_page->widget(), title, text, KivMessageBox::Ok, KivMessageBox::NoButton);
    default:
        return ThemeMessageBox<1>::information(m_page->widget(), title, text, KivMessageBox::Ok,
                                               KivMessageBox::NoButton);
    }
}

void FileMessageActions::offerDownloadAgain(ChatMessageItem *item)
{
    auto *file = qobject_cast<ChatMessageFileItem *>(item);
    if (!file)
        return;
    // Everything the download needs is read before the box opens: the box runs its own event loop,
    // and the item may be gone from the list when it returns.
    const ChatMsgPtr msg = file->constChatMessage();
    const QString path = file->fileLocalPath();
    const int fileType = file->fileType();
    // The path can be empty here, since open and openFolder also come for a row that has no local
    // path. The engine then gets the same arguments as from download.
    if (box(QMessageBox::Question, tr("ID_NewChat_FileHasBeenCleared")) == KivMessageBox::Yes)
        ChatEngine::instance()->downloadFile(msg, fileType, path, 0);
}

void FileMessageActions::upload(const QModelIndex &index)
{
    ChatMessageItem *item = usableItem(index);
    if (!item)
        return;
    // Muting is checked before the row's state, so a muted user gets the warning even on a row
    // that has nothing to send again.
    if (m_page->isMuted(m_page->clusterId())) {
        box(QMessageBox::Warning, tr("ID_NewChat_PleaseUnmuteRetry"));
        return;
    }
    auto *row = qobject_cast<ChatMessageFileTransferItem *>(item);
    if (!row)
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    const int state = row->fileTransferStatus();
    const FileTransferStatus kind = row->fileTransferType();
    // The kind says which transfer the row is about and the state what became of it. Both must
    // agree: a ShareFailed bit on a row whose kind is Upload does not count as a failed share.
    const bool shareFailed = kind == FileTransferStatus::Share && hasBit(state, FileTransferStatus::ShareFailed);
    auto *chat = ChatEngine::instance();
    switch (item->type()) {
    case ItemType::File:
        if (kind == FileTransferStatus::Upload && hasBit(state, FileTransferStatus::UploadFailed)) {
            // The local file is looked for before the upload is tried again; when it is gone, the
            // user is told and the engine is not called. The share branch below makes no such
            // check.
            const auto *file = qobject_cast<ChatMessageFileItem *>(item);
            if (file && QFileInfo::exists(file->fileLocalPath()))
                chat->reuploadFile(msg);
            else
                box(QMessageBox::Information, tr("ID_NewChat_FilesHaveBeenCleanedUp"));
        } else if (shareFailed) {
            chat->reshareFile(msg);
        }
        break;
    case ItemType::Homework:
        if (shareFailed)
            chat->reshareHomework(msg);
        break;
    case ItemType::Exam:
        if (shareFailed)
            chat->reshareExam(msg);
        break;
    case ItemType::TestPaper:
        if (shareFailed)
            chat->reshareTestPaper(msg);
        break;
    default:
        break;
    }
}

// Accepts any row with a usable item, while cancelDownload is limited to file items. Both end in
// the same engine call, which gets only the message.
void FileMessageActions::cancelUpload(const QModelIndex &index)
{
    if (ChatMessageItem *item = usableItem(index))
        ChatEngine::instance()->cancelFileTransfer(item->constChatMessage());
}

void FileMessageActions::download(const QModelIndex &index)
{
    // qobject_cast passes null through, so an unusable row and a row of another class are both
    // turned away by this one test.
    if (auto *file = qobject_cast<ChatMessageFileItem *>(usableItem(index)))
        ChatEngine::instance()->downloadFile(file->constChatMessage(), file->fileType(), QString(), 0);
}

void FileMessageActions::cancelDownload(const QModelIndex &index)
{
    if (auto *file = qobject_cast<ChatMessageFileItem *>(usableItem(index)))
        ChatEngine::instance()->cancelFileTransfer(file->constChatMessage());
}

void FileMessageActions::reDownload(const QModelIndex &index)
{
    download(index);
}

// The row is read twice: before the dialog to choose the picker, and after it to decide what is
// saved. The save follows the type and message found at the end, while the title and the refusal
// texts stay those of the first reading.
void FileMessageActions::saveToCloud(const QModelIndex &index)
{
    ChatMessageItem *item = usableItem(index);
    if (!item)
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    m_page->trackMessageOperation(msg, QStringLiteral("保存至云盘"));
    const CloudTarget target = cloudTarget(item->type());
    const quint64 shareId = contentNumber(*msg, "shareId");

    auto *picker = new CloudFolderSelectWidget(target.folder, m_page->widget(), shareId);
    // On the heap: the page may go while the dialog runs, and its children with it.
    const QPointer<KivCustomNormalDialog> dialog = new KivCustomNormalDialog(1, m_page->widget());
    dialog->setTitleText(tr(target.title));
    dialog->setCenterWidget(picker, true);
    // The picker's own signals end the dialog: ok makes exec return Accepted, which is nonzero,
    // and cancel makes it return Rejected, which is 0 and saves nothing.
    connect(picker, &CloudFolderSelectBaseWidget::signalOk, dialog, &QDialog::accept);
    connect(picker, &CloudFolderSelectBaseWidget::signalCancel, dialog, &QDialog::reject);
    const QPointer<FileMessageActions> self(this);
    const int accepted = dialog->exec();
    // The page's widget is the parent of both this object and the dialog, so either may have gone
    // during exec. No member and nothing of the picker may be touched before this test.
    if (!self || !dialog)
        return;
    // The picker sits in the dialog and may go with it, so its choices are copied out before the
    // dialog is deleted.
    const qint64 folderId = picker->folderId();
    const QString categoryIds = picker->getSelectedCategoryIds();
    delete dialog;
    if (!accepted)
        return;

    // The list went on while the dialog was open: the row is read again.
    auto *now = index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    // A recall shows as a flag on the message and a block as a changed type of the row, so each
    // has its own test and its own text. A minor item skips both tests.
    if (now && !now->isMinor()) {
        if (now->constChatMessage() && now->constChatMessage()->isUndone()) {
            box(QMessageBox::Information, tr(target.recalled));
            return;
        }
        if (now->type() == ItemType::Shielding || now->type() == ItemType::Sensitive) {
            box(QMessageBox::Information, tr(target.blocked));
            return;
        }
    }
    if (!now || !now->constChatMessage())
        return;
    const ChatMsgPtr saved = now->constChatMessage();
    // This is the type the row has now, so a row that has meanwhile become another kind falls to
    // the default and nothing is saved. Files, images and homework use the chosen folder, exams
    // and test papers the chosen categories.
    switch (now->type()) {
    case ItemType::File:
    case ItemType::Image:
        ChatEngine::instance()->saveFileToCloud(saved, folderId);
        break;
    case ItemType::Homework:
        ChatEngine::instance()->saveHomeworkToCloud(saved, folderId);
        break;
    case ItemType::Exam:
    case ItemType::TestPaper:
        saveToQuestionBank(saved, categoryIds);
        break;
    default:
        break;
    }
}

void FileMessageActions::saveToQuestionBank(const ChatMsgPtr &msg, const QString &categoryIds)
{
    if (!msg)
        return;
    // The message type fills %1: an Exam gives a path ending in /userTopic/shareSave and a
    // TestPaper one ending in /userPaper/shareSave. Callers must pass a message of one of these
    // two types, as no other value is put in.
    QString address = CoreEngine::instance()->apiBaseUrl() + QStringLiteral("/question-bank-business-service/%1/shareSave");
    if (msg->type() == ChatMsgType::Exam)
        address = address.arg(QStringLiteral("userTopic"));
    else if (msg->type() == ChatMsgType::TestPaper)
        address = address.arg(QStringLiteral("userPaper"));
    const QMap<QString, QVariant> fields{{QStringLiteral("shareId"), contentNumber(*msg, "shareId")},
                                         {QStringLiteral("categoryIds"), categoryIds}};
    const quint64 msgId = msg->msgID();
    const QPointer<QWidget> page(m_page->widget());
    // The reply is tied to the page's widget and the lambda does not capture this object, so
    // handling it depends only on the page still being there. The message itself is not held
    // either, just its id for the log.
    KivNetworkUtil::instance()->getPostByUrlEncodeTask(address, fields)->run().then(
        QPointer<QObject>(m_page->widget()), [page, msgId](KivNetworkTask::ResultPtr result) {
            if (!page)
                return;
            if (result && result->isSuccess()) {
                SimpleMessagePopup::popupSimpleMessage(tr("ID_ChatMsg_Saved"), page, KivChat::TipPopupMs);
                return;
            }
            // A missing result counts as a failure too and is logged with the error number 0.
            qWarning() << "question bank save failed, msgID" << msgId << "errorNo"
                       << (result ? result->getErrorNo() : 0);
            SimpleMessagePopup::popupSimpleMessage(tr("ID_MsgSelect_AllSavingFailed"), page, KivChat::TipPopupMs);
        });
}

// When no application takes the file, openFolder gets the same index, looks the row up afresh and
// tracks its own operation in addition to the one tracked here.
void FileMessageActions::open(const QModelIndex &index)
{
    ChatMessageItem *item = usableItem(index);
    if (!item)
        return;
    const ChatMsgPtr msg = item->constChatMessage();
    m_page->trackMessageOperation(msg, QStringLiteral("打开"));
    const ItemType kind = item->type();
    // File items are recognised by class first, then web cards by type, and last a microlecture
    // share by class. A row that is none of these is tracked but opens nothing.
    if (auto *file = qobject_cast<ChatMessageFileItem *>(item)) {
        const QString path = file->fileLocalPath();
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            offerDownloadAgain(item);
            return;
        }
        // No application for its kind: the file shown in its folder.
        if (!FileExplorer::openFile(path))
            openFolder(index);
        return;
    }
    if (isWebCard(kind)) {
        const QString address =
            KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(), webPreviewPath(kind, *msg));
        auto *bus = ImSignalObject::instance();
        if (kind == ItemType::Homework) {
            emit bus->openHomeworkSubWidget(m_page->widget(), address, WebPreviewSize, msg->msgID(), false, true);
        } else {
            // Test papers come this way too: the log line and the exam window serve both kinds,
            // and only the address tells them apart.
            qInfo() << "open exam, resourceId:" << contentNumber(*msg, "resourceId");
            emit bus->openExamSubWidget(m_page->widget(), address, WebPreviewSize, msg->msgID(), false, true);
        }
        return;
    }
    if (auto *share = qobject_cast<ChatMessageMicrolectureShareItem *>(item))
        share->openMicrolecture(m_page->widget());
}

void FileMessageActions::openFolder(const QModelIndex &index)
{
    ChatMessageItem *item = usableItem(index);
    if (!item)
        return;
    // The operation is tracked before the cast, so choosing it on a row that is no file item is
    // still recorded.
    m_page->trackMessageOperation(item->constChatMessage(), QStringLiteral("在文件夹中显示"));
    auto *file = qobject_cast<ChatMessageFileItem *>(item);
    if (!file)
        return;
    QString path = file->fileLocalPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        offerDownloadAgain(item);
        return;
    }
    // Doubled slashes are joined before the separators are turned into the platform's own:
    // D:/a//b.txt becomes D:/a/b.txt, and on Windows D:\a\b.txt.
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    FileExplorer::showItem(QDir::toNativeSeparators(path));
}

void FileMessageActions::preview(const QModelIndex &index)
{
    ChatMessageItem *item = usableItem(index);
    if (!item)
        return;
    // A web card has a single view, so previewing it is the same as opening it, including the
    // tracked operation.
    if (isWebCard(item->type())) {
        open(index);
        return;
    }
    auto *file = qobject_cast<ChatMessageFileItem *>(item);
    if (!file)
        return;
    // The comparison is strict: a text whose size equals the limit of 1048576 is still previewed,
    // and 1048577 is refused. Files that are not text have no limit here.
    if (file->isKivText() && file->fileSize() > PreviewTextLimit) {
        box(QMessageBox::Information, tr("ID_NewChat_FileSizeOver"));
        return;
    }
    // Only a file on the server is previewed.
    if (!hasBit(file->fileTransferStatus(), FileTransferStatus::Shared))
        return;
    // The previewer is looked up in the plugin pool on each call, and when none is found the
    // preview does nothing.
    auto *courseware = findPoolObject<ICoursewareMgr>();
    if (!courseware)
        return;
    const ChatMsgPtr msg = file->constChatMessage();
    courseware->previewFile(file->fileId(), file->shareUid(), file->fileName(), file->fileLocalPath(), msg->content(),
                            ChatMessageFileItem::makeShareExtra(msg));
}

void FileMessageActions::previewImage(const QModelIndex &index)
{
    ChatMessageItem *item = usableItem(index);
    if (!item || item->constChatMessage()->type() != ChatMsgType::Image)
        return;
    // One image preview per page.
    if (m_imagePreview)
        m_imagePreview->deleteLater();
    // From here the pointer follows the new window, while the old one is deleted once control
    // returns to the event loop. When the user closes the new one it deletes itself, and
    // imagePreview then returns null.
    m_imagePreview = new ChatImagePreview;
    m_imagePreview->setAttribute(Qt::WA_DeleteOnClose);
    m_imagePreview->load(item->constChatMessage());
    m_imagePreview->raise();
    // The page's own screen is preferred, so on a desktop with several screens the preview appears
    // where the chat is. With no screen at all the area is an empty rectangle.
    const QScreen *screen = m_page->widget()->screen() ? m_page->widget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Centres the preview and lifts it by 30. For an area of 1920x1040 at 0,0 and a preview of
    // 800x600 the centres are (959,519) and (399,299), so the window's corner goes to (560,190).
    m_imagePreview->move(available.center() - m_imagePreview->rect().center() - QPoint(0, 30));
    m_imagePreview->showNormal();
}
