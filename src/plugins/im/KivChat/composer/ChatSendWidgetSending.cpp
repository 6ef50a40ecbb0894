// The composer's attachments (screenshots, files, emoji and stickers), its events, the sending
// itself, and whether and why the user may write.
#include "ChatSendWidget.h"

#include "common/UploadFolder.h"
#include "composer/ChatSendAttachments.h"
#include "composer/ChatDocumentSender.h"
#include "composer/ChatSendDocument.h"
#include "composer/ChatToolTracking.h"
#include "composer/ChatSendPermission.h"
#include "composer/ChatPublicClass.h"
#include "composer/ChatTempClassroom.h"
#include "composer/EmoteWidget.h"
#include "composer/MentionsSortFilterModel.h"
#include "composer/MentionsView.h"
#include "composer/MentionsWidget.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/PrScrnHelper.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/BlankMessageTip.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/KivHoverButton.h>
#include <KivWidgets/KivModal.h>
#include <KivWidgets/KivPopupButton.h>
#include <KivWidgets/kivmessagebox>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

namespace {

// Each picture or file sent holds further ones back this long.
constexpr int FileSendingPauseMs = 3000;

} // namespace

// ---- Attachments: screenshots, files, emoji and stickers ----

void ChatSendWidget::onMenuShot()
{
    onShot(false);
}

void ChatSendWidget::onMenuShotWithHide()
{
    onShot(true);
}

// The capture runs asynchronously: this method only starts it, and the picture comes back later
// through onGrabFinished, where a null pixmap means the user cancelled.
void ChatSendWidget::onShot(bool bHide)
{
    trackToolClick(bHide ? QStringLiteral("截图时隐藏当前窗口") : QStringLiteral("截图"));
    // A capture that runs already belongs to another receiver, which would never show the
    // window again: a refused request hides nothing.
    PrScrnHelper *tool = PrScrnHelper::instance();
    if (tool->isCapturing()) {
        qInfo() << "screenshot refused, a capture runs already; hide asked:" << bHide;
        return;
    }
    if (bHide)
        hideForScreenshot(true);
    // The hidden windows go before the capture starts.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    // The receiving slot is named by a string, so renaming onGrabFinished or changing its
    // signature still compiles and the finished picture would then no longer arrive.
    tool->start(QSize(2147483647, 2147483647), false, false, this, SLOT(onGrabFinished(const QPixmap &)), false);
}

// A detached composer names its conversation in the signal because only its own window is to go;
// otherwise the main window is meant. Each call with true must be followed by one with false, or
// the window stays hidden.
void ChatSendWidget::hideForScreenshot(bool hide)
{
    auto *bus = ImSignalObject::instance();
    if (m_detached)
        emit bus->hideDetachWindowOnScreenshot(m_clusterID, hide);
    else
        emit bus->hideImOnScreenshot(hide);
}

// Both endings of a capture show the window again, even when onMenuShot started it and nothing was
// hidden. That comes before the warning or the insertion, so the user sees the composer when
// either happens.
void ChatSendWidget::onGrabFinished(const QPixmap &grabPixmap)
{
    if (grabPixmap.isNull()) {
        onGrabCanceled();
        return;
    }
    hideForScreenshot(false);
    // The mute is tested here and not when the capture starts, since it can begin while the user
    // is still selecting an area.
    if (m_permission->isSelfMuted(m_clusterID))
        warnMuted();
    else
        insertGrabbedImage(grabPixmap);
}

void ChatSendWidget::onGrabCanceled()
{
    hideForScreenshot(false);
}

void ChatSendWidget::onLocalFile()
{
    auto *dialog = new QFileDialog(this, tr("ID_OpenFile"), KivChat::uploadDialogStart(), QString());
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // The dialog is opened without waiting for its result and frees itself on closing, so nothing
    // keeps a pointer to it. The chosen paths arrive in onOpenLocalFiles.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    KivModal::open(dialog, this, SLOT(onOpenLocalFiles(QStringList)));
    trackToolClick(QStringLiteral("发送本地文件"));
}

void ChatSendWidget::onOpenLocalFiles(const QStringList &selected)
{
    // The dialog has closed by the next turn.
    QMetaObject::invokeMethod(this, [this, selected]() { insertLocalFiles(selected); }, Qt::QueuedConnection);
}

void ChatSendWidget::insertLocalFiles(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    // An empty selection stops here, because first() below needs at least one element. The path of
    // the first chosen file is then stored in the settings, and all the files go into the editor,
    // not straight to the conversation.
    if (urls.isEmpty())
        return;
    KivSettings::instance()->setUploadFilesPath(urls.first().toLocalFile());
    m_textEdit->insertUrls(urls);
}

// Unlike local files, cloud files bypass the editor: once the chooser is confirmed they are sent
// at once, or held while the conversation is being resolved. Whatever is typed in the editor stays
// there.
void ChatSendWidget::onCloudFile()
{
    trackToolClick(QStringLiteral("发送云盘文件"));
    QString json;
    if (!ChatSendAttachments::pickCloudFiles(this, ChatSendAttachments::cloudChooserParameters(m_clusterID), json))
        return;
    // A true result from holdSend means the callback has been taken over and will run later, so
    // the caller must stop here or the files would go out twice. The JSON is captured by value
    // because the local variable is gone by then.
    if (m_permission->holdSend(QStringLiteral("cloud %1").arg(json), [this, json]() { sendCloudDiskFiles(json); }))
        return;
    // A muted user's choice is dropped without a word.
    if (!m_permission->isSelfMuted(m_clusterID))
        sendCloudDiskFiles(json);
}

void ChatSendWidget::sendCloudDiskFiles(const QString &json)
{
    ChatSendAttachments::sendCloudDiskFiles(m_clusterID, json);
}

void ChatSendWidget::onEmojiSelected(const QString &file)
{
    if (m_permission->isSelfMuted(m_clusterID))
        return;
    // The picker hands over a picture's path, and the code for it is looked up in English whatever
    // language the interface uses. The editor receives both, the picture to show and the code that
    // stands for it.
    const QString code =
        EmoteManager::instance()->getShortByPath(file, QLocale(QLocale::English, QLocale::AnyCountry));
    if (code.isEmpty()) {
        qWarning() << "the picker chose a picture that is no emoji, length" << file.size();
        return;
    }
    m_textEdit->insertEmoji(file, code);
}

// A sticker is sent as a message of its own and never enters the editor. When it is held, the
// callback runs this whole method again, so the mute and null checks are made at the time of
// sending.
void ChatSendWidget::onEmotionSelected(const PEmotionItem &item)
{
    // The item may still be null at this point, hence the zeros in the key: a null item gives
    // "sticker 0 0" and is dropped by the check below.
    if (m_permission->holdSend(QStringLiteral("sticker %1 %2").arg(item ? item->pkgId() : 0).arg(item ? item->id() : 0),
                               [this, item]() { onEmotionSelected(item); }))
        return;
    if (m_permission->isSelfMuted(m_clusterID) || !item)
        return;
    ChatEngine::instance()->sendCustomMsg(8, m_clusterID, ChatSendAttachments::stickerContent(*item), QString(), {}, 0);
    m_textEdit->setFocus();
    m_textEdit->ensureCursorVisible();
}

void ChatSendWidget::onBtnAt()
{
    trackToolClick(QStringLiteral("@"));
    // The insertion is left unmarked as the composer's own, so the editor's change handling treats
    // it like a typed "@" and opens the member list.
    m_textEdit->insertPlainText(QStringLiteral("@"));
    m_textEdit->setFocus();
    m_textEdit->ensureCursorVisible();
}

void ChatSendWidget::onBtnNotice()
{
    KivSettings *settings = KivSettings::instance();
    // The red dot is shown until the first click. The flag lives in the settings, so
    // updateNoticeButton keeps the dot hidden afterwards in other conversations too.
    if (settings->getIsShowNoticeNewIcon()) {
        m_noticeRedDot->hide();
        settings->setIsShowNoticeNewIcon(false);
    }
    trackToolClick(QStringLiteral("通知"));
    auto *bus = ImSignalObject::instance();
    emit bus->signalCreateClusterNotice(false, 0, m_clusterID, nullptr);
}

void ChatSendWidget::trackToolClick(const QString &tool)
{
    ChatToolTracking::track(m_clusterID, tool);
}

// ---- Events ----

bool ChatSendWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The tip follows the mouse over the button while the classroom is forbidden. The pointer is
    // tested first because the filter can receive events while no classroom object exists.
    if (watched == m_btnTempClass && m_tempClassroom && m_tempClassroom->isForbidden()) {
        if (type == QEvent::Enter || type == QEvent::MouseButtonPress)
            emit forbitTempClassTip(true);
        else if (type == QEvent::Leave)
            emit forbitTempClassTip(false);
    }
    // Only a press on the composer's own surface counts here; one on a child widget arrives with
    // that child as the watched object.
    if (type == QEvent::MouseButtonPress && watched == this && !m_permission->isSelfMuted(m_clusterID))
        onActived();
    if (type == QEvent::KeyPress && isVisible()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const auto popupShows = [](KivHoverButton *button) {
                return button->popupWidget() && button->popupWidget()->isVisible();
            };
            // The emote picker is null until its button is first used, and a hover button may have
            // no pop-up, so both are tested before they are asked for visibility. With an empty
            // editor and nothing open, the key takes the ordinary route below.
            if ((m_emoteWidget && m_emoteWidget->isVisible()) || QApplication::activePopupWidget()
                || QApplication::activeModalWidget() || popupShows(m_btnShot) || popupShows(m_btnFile)
                || !m_textEdit->isEmpty()) {
                // Still delivered, but no longer a move through the conversation list.
                event->setAccepted(false);
                // Returning true would swallow the key, and the cursor in the editor or the
                // selection in a menu could no longer move.
                return false;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatSendWidget::resizeEvent(QResizeEvent *event)
{
    // The bar covers the whole composer and is sized by hand here. The quote is a picture drawn
    // for one width, so it is redrawn after the base class has handled the resize.
    m_blockingBar->resize(size());
    QWidget::resizeEvent(event);
    redrawQuote();
}

void ChatSendWidget::onBusChatWith(const ClusterID &id)
{
    if (id == m_clusterID)
        m_textEdit->setFocus();
}

// The signal goes out once per activation; later presses do nothing while the flag is set.
void ChatSendWidget::onActived()
{
    if (m_activated)
        return;
    m_activated = true;
    emit inputActived();
}

void ChatSendWidget::onBtnHideSendWidget()
{
    emit hideSendWidget();
}

void ChatSendWidget::onBtnTempClass()
{
    if (m_tempClassroom->isForbidden())
        return;
    trackToolClick(QStringLiteral("临时教室"));
    // A conversation being resolved starts its classroom once it is.
    if (m_permission->holdSend(QStringLiteral("tempclass"), [this]() { onBtnTempClass(); }))
        return;
    // isStrangerSession fills this flag as well as returning its answer, and the engine needs both
    // to tell the user what to do about the stranger.
    bool clusterValid = false;
    if (m_permission->isStrangerSession(clusterValid)) {
        ChatEngine::instance()->notifyStrangerAction(m_clusterID, clusterValid);
        return;
    }
    if (m_permission->isSelfMuted(m_clusterID)) {
        warnMuted();
        return;
    }
    m_tempClassroom->start();
}

void ChatSendWidget::onCreatePublicClassFinished(QByteArray replyJsonData, QVariant extra, int networkError,
                                                 int errorNo, QString errorJsonString)
{
    m_publicClass->onCreatePublicClassFinished(replyJsonData, extra, networkError, errorNo, errorJsonString);
}

void ChatSendWidget::onViewListScrollValueChanged(int value)
{
    const QScrollBar *bar = m_mentionsWidget->view()->verticalScrollBar();
    // A list that fits without scrolling has equal ends, and the ratio below would divide by zero.
    // Otherwise the ratio runs from 0 to 1: with a range of 0 to 400, a value of 100 gives 0.25.
    if (bar->maximum() == bar->minimum())
        return;
    m_mentionsFilter->onScrollRatio(double(value - bar->minimum()) / double(bar->maximum() - bar->minimum()));
}

// ---- Sending ----

void ChatSendWidget::onBtnSend()
{
    // The checks come before holding, so blank content is never queued.
    if (!passesSendChecks(*m_textEdit->document()))
        return;
    // The fragment is a copy, so the held send keeps this text even if a switch of conversation
    // clears the editor. On holding, the method returns before clear() and the text stays visible.
    const QTextDocumentFragment content = draftFragment();
    if (m_permission->holdSend(content.toHtml(), [this, content]() { sendHeldText(content); })) {
        // What waits is in the editor again.
        m_heldTextSwitchedOut = false;
        return;
    }
    sendDocument(*m_textEdit->document());
    m_textEdit->clear();
}

bool ChatSendWidget::passesSendChecks(const QTextDocument &document)
{
    if (ChatSendDocument::isContentBlank(document)) {
        showTip(tr("ID_ChatSend_CannotSendBlankInformation"));
        return false;
    }
    // The pause applies only to documents with a picture or file in them; plain text goes through
    // while the timer runs.
    if (ChatSendDocument::hasImageOrFileObject(document) && s_fileSendingTimer->isActive()) {
        // Whole seconds, rounded down but at least 1: 2500 ms left shows 2, and 400 ms is raised
        // to 1000 and shows 1, so the tip never says 0.
        const int seconds = qMax(s_fileSendingTimer->remainingTime(), 1000) / 1000;
        showTip(tr("ID_ChatSend_FileSendingFrequencyTooFast").arg(seconds));
        return false;
    }
    return true;
}

void ChatSendWidget::sendHeldText(const QTextDocumentFragment &content)
{
    // Still in the editor: it goes as any send, with what the editor holds now.
    if (!m_heldTextSwitchedOut) {
        onBtnSend();
        return;
    }
    // A switch took it out of the editor: it goes as it was, through the same checks; refused,
    // it comes back into the editor to be sent again.
    m_heldTextSwitchedOut = false;
    // A document of its own carries the held text through the checks and the sender, leaving alone
    // whatever the editor holds by now. For the same reason nothing is cleared after sending.
    QTextDocument held;
    QTextCursor(&held).insertFragment(content);
    if (passesSendChecks(held))
        sendDocument(held);
    else
        restoreDraft(content);
}

void ChatSendWidget::sendDocument(const QTextDocument &document)
{
    const int filesSent = ChatDocumentSender::send(document, m_clusterID);
    if (filesSent >= 1) {
        // The pause grows with the number sent: two files hold the next ones back for 6000 ms.
        // Starting a running timer restarts it with the new length, while a text-only send leaves
        // it untouched.
        s_fileSendingTimer->setInterval(filesSent * FileSendingPauseMs);
        s_fileSendingTimer->start();
    }
}

void ChatSendWidget::showTip(const QString &text)
{
    // The text is set first because the position depends on the tip's size. Its right edge ends 10
    // pixels beyond the button's: with the button at x 500 and 80 wide, a tip 200 wide starts at
    // 390 and ends at 590. Its bottom touches the button's top.
    m_blankTip->setText(text);
    const QPoint at(m_btnSend->x() - (m_blankTip->width() - m_btnSend->width()) + 10,
                    m_btnSend->y() - m_blankTip->height());
    m_blankTip->showWidget(at);
}

void ChatSendWidget::onImageOverstep()
{
    showTip(tr("ID_ChatSend_ImageOverstep"));
}

void ChatSendWidget::onScreenShotKeyChange()
{
    KivSettings *settings = KivSettings::instance();
    if (!settings->getIsScreenShotShortcut())
        return;
    // Both values are passed in one arg call, so a percent sign in the translated text or the key
    // name is not taken for a placeholder.
    m_btnShot->setToolTip(
        QStringLiteral("%1 %2").arg(tr("ID_Capture"), settings->getScreenShotKey().toString(QKeySequence::NativeText)));
}

void ChatSendWidget::onScreenShotShortcut(const QPixmap &grabPixmap)
{
    // Every composer hears the shortcut; the one in sight takes the picture.
    if (isVisible())
        insertGrabbedImage(grabPixmap);
}

void ChatSendWidget::insertGrabbedImage(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    // Both screenshot routes, toolbar and shortcut, end here, so the limit is enforced for either.
    // At the limit the picture is dropped and the tip says so.
    if (m_textEdit->hasFileOverstep()) {
        onImageOverstep();
        return;
    }
    // Not while the bar is up.
    if (m_textEdit->isEnabled())
        m_textEdit->insertImage(pixmap);
}

// ---- Whether and why the user may write ----

void ChatSendWidget::block(const QString &text)
{
    // A block discards what was typed. A timed mute goes through showBar alone, so the text
    // survives until the user may write again.
    m_blockingBar->setText(text);
    m_textEdit->clear();
    showBar();
}

void ChatSendWidget::showBar()
{
    m_btnSend->setEnabled(false);
    // The disabled state does more than stop typing: insertGrabbedImage reads it to refuse
    // pictures while the bar is up.
    m_textEdit->setEnabled(false);
    m_blockingBar->resize(size());
    m_blockingBar->show();
    // The bar is a sibling of the toolbar and editor, and must be raised to lie over them.
    m_blockingBar->raise();
}

void ChatSendWidget::openEditor()
{
    m_blockingBar->hide();
    m_textEdit->setEnabled(true);
    m_btnSend->setEnabled(true);
}

// Use openEditor where the keyboard focus should stay where it is; this one moves it into the
// editor.
void ChatSendWidget::unblock()
{
    openEditor();
    m_textEdit->setFocus();
}

// The verdict is worked out afresh on each call and nothing is remembered from the last one, so it
// can be called after any change that might affect the right to write.
void ChatSendWidget::updateSpeakPermission()
{
    const ChatSendPermission::Verdict verdict = m_permission->evaluate();
    switch (verdict.kind) {
    case ChatSendPermission::Verdict::Open:
        unblock();
        break;
    case ChatSendPermission::Verdict::Blocked:
        if (verdict.leftClass)
            m_noticeRedDot->hide();
        block(verdict.reason);
        break;
    case ChatSendPermission::Verdict::Counting:
        setUnmuteCountdownText(verdict.secondsLeft);
        showBar();
        break;
    }
}

void ChatSendWidget::setUnmuteCountdownText(qint64 seconds)
{
    // With no time left only the bar goes; enabling the editor and the button is the work of
    // openEditor.
    if (seconds <= 0) {
        m_blockingBar->hide();
        return;
    }
    // Rounded up: 90 seconds are 2 minutes, 61 minutes 2 hours, 60 minutes stay 60 minutes.
    int count = int(seconds / 60 + (seconds % 60 > 0 ? 1 : 0));
    QString unit = tr("ID_minutes");
    // Minutes are rounded up before hours are, so one second can add an hour: 7200 seconds are 120
    // minutes and 2 hours, but 7201 are 121 minutes and 3 hours.
    if (count > 60) {
        count = count / 60 + (count % 60 > 0 ? 1 : 0);
        unit = tr("ID_hours");
    }
    // The number fills the lowest placeholder and the unit the next, so a translation may put them
    // in either order as long as the numbering is kept.
    m_blockingBar->setText(tr("ID_ChatSend_UnmuteLater").arg(count, 0).arg(unit));
}

void ChatSendWidget::updateTempClassButton()
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterID, false);
    // Without information on the conversation, the button keeps its present state.
    if (!info)
        return;
    m_btnTempClass->setVisible(!m_permission->isOutsider(*info) && m_clusterID.type() != ClusterType::Assistant);
}

void ChatSendWidget::updateNoticeButton()
{
    const bool notices = isTeachingConversation(m_clusterID.type()) && m_permission->canPublishNotice();
    m_btnNotice->setVisible(notices);
    // The dot is tied to the button's visibility, or it would be left showing without its button.
    m_noticeRedDot->setVisible(notices && KivSettings::instance()->getIsShowNoticeNewIcon());
}

void ChatSendWidget::onUpdateClusterSetting(const std::vector<ClusterID> &clusters)
{
    if (std::find(clusters.begin(), clusters.end(), m_clusterID) == clusters.end())
        return;
    updateSpeakPermission();
    updateTempClassButton();
}

void ChatSendWidget::onUpdateClusterMemberSetting(const ClusterID &id, const std::vector<quint64> &members)
{
    const quint64 me = CoreEngine::instance()->myUid();
    // Changes to other members' settings cannot alter this user's right to write and are ignored.
    if (id == m_clusterID && std::find(members.begin(), members.end(), me) != members.end())
        updateSpeakPermission();
}

void ChatSendWidget::onChangedCluster(const std::vector<ClusterID> &clusters)
{
    // This runs whichever conversations changed; the rest is for the current one only.
    updateNoticeButton();
    if (std::find(clusters.begin(), clusters.end(), m_clusterID) == clusters.end())
        return;
    m_tempClassroom->updateTempClassForbidden();
    updateSpeakPermission();
    updateTempClassButton();
}
