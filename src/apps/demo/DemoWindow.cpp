#include "DemoWindow.h"
#include "DemoGestures.h"
#include "DemoNoticeAttach.h"
#include "DemoNoticeAttachStates.h"
#include "DemoNoticeDetails.h"
#include "DemoNoticeEditor.h"
#include "DemoSchool.h"
#include "DemoCards.h"
#include "DemoToolbar.h"
#include "DemoForms.h"
#include "DemoTempClassroom.h"
#include "DemoMembers.h"
#include "DemoMicrolecture.h"
#include "DemoHomepage.h"
#include "DemoNoticeSync.h"
#include "DemoWebPages.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatpage/AssistantMenuWidget.h>
#include <KivChat/chatpage/MultiSelectWidget.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/mainwindow/ChatWidgetHeader.h>
#include <KivChat/mainwindow/ConversationPage.h>
#include <KivChat/mainwindow/DetachWindow.h>
#include <KivChat/mainwindow/messagemainwidget.h>
#include <KivChat/mediaitems/ChatMessageAudioItem.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChat/mediaitems/ChatMessageImageItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChat/web/AssistantHelpWidget.h>
#include <KivChat/web/ClusterGroupImageSelectItem.h>
#include <KivChat/web/ClusterGroupImageSelectWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCommon/ChatImagePreview.h>
#include <KivCourseEngine/CourseHeadManager.h>
#include <KivCourseEngine/SchoolInfoAbnormalManager.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivModal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QtDebug>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace KivEngine;

using namespace DemoGestures;

const ClusterID DemoWindow::SampleChat(1001, ClusterType::Private);

DemoWindow::DemoWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("KivChat demo host"));
    resize(1100, 720);
    // The host tells the page its size before it makes it.
    qApp->setProperty("ImStackedSize", QSize(1100, 720));
    m_messages = new MessageMainWidget(this);
    setCentralWidget(m_messages);
    answerHostRequests(statusBar());
    DemoMicrolecture::answerHost(this);
}

void DemoWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        auto *bus = ImSignalObject::instance();
        emit bus->imWindowActivated();
    }
}

void DemoWindow::saveScreenshots(const QString &folder, std::function<void(const QStringList &)> done)
{
    QDir().mkpath(folder);
    QWidget *page = m_messages;
    KivModal::setMenuAnswer(answerMenu);
    // Each step acts; its picture is taken once the page has loaded the rows.
    using Step = std::pair<QString, std::function<void()>>;
    std::vector<Step> steps = {
        {QStringLiteral("help-page"), []() {}},
        // The club shows its pinned notice; the user answers a student with a quote and a
        // mention, then sends a text holding a word the engine blocks, and starts another reply.
        {QStringLiteral("club-opened-by-click"),
         [page]() {
             clickRow(page, Club);
             QTimer::singleShot(100, page, [page]() {
                 Writing reply;
                 reply.id = Club;
                 reply.quoted = QStringLiteral("Can we use baking soda?");
                 reply.mention = 2001;
                 reply.text = QStringLiteral("yes, one small box each.");
                 reply.send = true;
                 reply.delayMs = 150;
                 writeInComposer(page, reply);
                 ChatEngine::instance()->sendText(Club, QStringLiteral("The lab's wifi password is on the board."));

                 Writing draft;
                 draft.id = Club;
                 draft.quoted = QStringLiteral("Can I bring <b>two</b> bottles? [rocket]");
                 draft.mention = 2002;
                 draft.text = QStringLiteral("two is fine, label them with your name.");
                 writeInComposer(page, draft);
             });
         }},
        // The menu of a student's text as the teacher sees it, then of a picture holding a QR code.
        {QStringLiteral("club-menu-of-a-students-text"),
         [page]() {
             rightClickMessage(page, findMessage(Club, QStringLiteral("Thanks [heart]\nSee you on Friday!")),
                               QString());
         }},
        {QStringLiteral("club-menu-of-a-qr-picture"),
         [page]() {
             rightClickMessage(page, findMessage(Club, QStringLiteral("{\"fileId\": \"club-join-qr\"}")), QString());
         }},
        // Pin from the menu: the pinned bar shows the student's text.
        {QStringLiteral("club-pinned-after-pin"),
         [page]() {
             rightClickMessage(page, findMessage(Club, QStringLiteral("Thanks [heart]\nSee you on Friday!")),
                               QStringLiteral("ID_MessageToTop"));
         }},
        // The student's text translated from its menu: the demo has no translation service, so
        // the badge under the bubble says that the translation failed.
        {QStringLiteral("club-translation-failed"),
         [page]() {
             rightClickMessage(page, findMessage(Club, QStringLiteral("Thanks [heart]\nSee you on Friday!")),
                               QStringLiteral("ID_translate"));
         }},
        // Every kind of row, with a pinned message; the user starts an answer, scrolls up, and
        // two students write meanwhile (the jump button counts them).
        {QStringLiteral("class-with-a-draft"),
         [page]() {
             clickRow(page, ClassChat);
             QTimer::singleShot(100, page, [page]() {
                 if (auto *editor = visibleChild<ChatTextEdit>(page))
                     editor->setPlainText(QStringLiteral("Don't forget the permission slips"));
                 wheelUp(page);
             });
             QTimer::singleShot(250, page, []() {
                 DemoSchool::receive(ClassChat, 2004, QStringLiteral("Can we bring a camera?"));
                 DemoSchool::receive(ClassChat, 2002, QStringLiteral("Is there a toilet stop on the way?"));
             });
         }},
        // The server refuses the user's quoted answer (the receiver's account is banned), so the
        // note under a failed message shows; a later line is still on its way.
        {QStringLiteral("one-to-one"),
         [page]() {
             clickRow(page, SampleChat);
             QTimer::singleShot(100, page, [page]() {
                 Writing refused;
                 refused.id = SampleChat;
                 refused.quoted = QStringLiteral("One more thing: does period 3 start at 10:40?");
                 refused.text = QStringLiteral("Yes, 10:40 in room 12.");
                 refused.send = true;
                 refused.answer = ChatEngine::SendAnswer::Fail;
                 refused.errorCode = 0x3060017;
                 refused.delayMs = 100;
                 writeInComposer(page, refused);

                 Writing onItsWay;
                 onItsWay.id = SampleChat;
                 onItsWay.text = QStringLiteral("See you there.");
                 onItsWay.send = true;
                 onItsWay.delayMs = 2000;
                 writeInComposer(page, onItsWay);
             });
         }},
        // Files as cards: names on one and two lines, a failed upload, a kivdoc with its author,
        // a tall and a wide video cover, and an upload whose pie the engine's reports advance.
        {QStringLiteral("file-cards"),
         [page]() {
             auto *chat = ChatEngine::instance();
             const ChatMsgPtr upload = findMessage(
                 FairJudges, QStringLiteral("{\"shareId\": \"0\", \"fileName\": \"Photos of the stands.zip\", "
                                            "\"fileSize\": \"31457280\"}"));
             if (!upload)
                 return;
             const quint64 localID = upload->localID();
             constexpr qint64 Total = 31457280;
             chat->reportTransferProgress(FairJudges, localID, FileTransferStatus::Upload, 0, Total);
             clickRow(page, FairJudges);
             auto *ticks = new QTimer(page);
             auto sent = std::make_shared<qint64>(0);
             QObject::connect(ticks, &QTimer::timeout, page, [chat, localID, sent, ticks]() {
                 *sent += Total / 12;
                 if (*sent >= Total) {
                     ticks->deleteLater();
                     chat->finishTransfer(FairJudges, localID, 1);
                     return;
                 }
                 chat->reportTransferProgress(FairJudges, localID, FileTransferStatus::Upload, *sent, Total);
             });
             ticks->start(120);
         }},
        // Further up: the PDF, the two-line name, the failed upload, the kivdoc and the tall cover.
        {QStringLiteral("file-cards-above"),
         [page]() {
             if (auto *view = visibleChild<ChatMsgView>(page))
                 view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - 520);
         }},
        // Pictures as rows: wide, tall, tiny and a panorama strip; an answer under its quote, one
        // saved to the cloud disk, a cloud picture whose thumbnail the service serves after a
        // redirection, and an upload under its pie, which the engine's reports shrink.
        {QStringLiteral("picture-rows"),
         [page]() {
             auto *chat = ChatEngine::instance();
             const ChatMsgPtr upload =
                 findMessage(PhotoClub, QStringLiteral("{\"fileId\": \"demo-photo-upload\", \"shareId\": \"0\"}"));
             if (!upload)
                 return;
             const quint64 localID = upload->localID();
             constexpr qint64 Total = 2457600;
             chat->reportTransferProgress(PhotoClub, localID, FileTransferStatus::Upload, 0, Total);
             clickRow(page, PhotoClub);
             auto *ticks = new QTimer(page);
             auto sent = std::make_shared<qint64>(0);
             // A third of the way, where the picture is taken.
             QObject::connect(ticks, &QTimer::timeout, page, [chat, localID, sent, ticks]() {
                 *sent += Total / 12;
                 if (*sent > Total / 3) {
                     ticks->deleteLater();
                     return;
                 }
                 chat->reportTransferProgress(PhotoClub, localID, FileTransferStatus::Upload, *sent, Total);
             });
             ticks->start(60);
             // The cloud picture grew when its thumbnail came: the user scrolls down to the upload.
             QTimer::singleShot(400, page, [page]() {
                 if (auto *view = visibleChild<ChatMsgView>(page))
                     view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
             });
         }},
        // Further up: the wide, tall and tiny pictures, the strip and the answer under its quote.
        {QStringLiteral("picture-rows-above"),
         [page]() {
             if (auto *view = visibleChild<ChatMsgView>(page))
                 view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - 900);
         }},
        // Save a file to the cloud disk: the folder picker over the file cards.
        {QStringLiteral("file-save-to-cloud"),
         [page]() {
             QTimer::singleShot(0, page, [page]() {
                 askRow(rowOfKind<ChatMessageFileItem>(page), ChatItemModelRole::FileSaveToCloudRole);
             });
         }},
        // The picker is cancelled; a click on the club's picture opens its preview.
        {QStringLiteral("club-image-preview"),
         [page]() {
             closePageWindows();
             clickRow(page, Club);
             QTimer::singleShot(150, page, [page]() {
                 askRow(rowOfKind<ChatMessageImageItem>(page), ChatItemModelRole::PreviewImageRole);
             });
         }},
        // A picture whose upload failed is sent again: it is on its way once more.
        {QStringLiteral("club-image-resent"),
         [page]() {
             closePageWindows();
             sendFailingPicture(page, Club);
         }},
        {QStringLiteral("class-draft-back"), [page]() { clickRow(page, ClassChat); }},
        // The teacher unpins the message and the user asks for the class's older messages; the
        // engine's store is slow to answer, so the show-more row turns into its animation meanwhile.
        {QStringLiteral("class-older-page-loading"),
         [page]() {
             ChatEngine::instance()->receivePin(ClassChat, 10027, 1001, false);
             ChatEngine::instance()->holdWorkerQueries(true);
             clickShowMore(page);
         }},
        // The store answers: the class's beginning, with its events and the owner's guide card.
        {QStringLiteral("class-beginning"),
         [page]() {
             ChatEngine::instance()->holdWorkerQueries(false);
             QTimer::singleShot(150, page, [page]() {
                 if (auto *view = visibleChild<ChatMsgView>(page))
                     view->scrollToTop();
             });
         }},
        // A student who is not a friend yet: the temporary chat offers the verification.
        {QStringLiteral("temporary-chat"), [page]() { clickRow(page, TemporaryChat); }},
        // The chess club, where the user is muted: mute and pin notices, messages blocked by the
        // system and by the teacher, and one of a kind this version cannot show.
        {QStringLiteral("muted-student"), [page]() { clickRow(page, ChessClub); }},
        // Further up: the message the teacher blocked yesterday.
        {QStringLiteral("muted-student-above"),
         [page]() {
             if (auto *view = visibleChild<ChatMsgView>(page))
                 view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - 300);
         }},
        // Class notices as cards. In the chess club the user learns: below, one to confirm (the
        // arrow) and one confirmed (the mark); at the top, a notice of last week whose footer is
        // gone and whose cut text offers the whole notice.
        {QStringLiteral("notice-cards-student"),
         [page]() {
             if (auto *view = visibleChild<ChatMsgView>(page))
                 view->scrollToTop();
         }},
        // In a class the user owns: a notice three of five confirmed (the reminder) and one that
        // all five confirmed (the mark).
        {QStringLiteral("notice-cards-teacher"), [page]() { clickRow(page, ProjectClass); }},
        // The teacher types an "@": the picker is as wide as its longest name; Escape closes it
        // and the "@" stays as typed.
        {QStringLiteral("mention-picker-whole-names"),
         [page]() {
             if (auto *editor = visibleChild<ChatTextEdit>(page)) {
                 editor->setFocus();
                 editor->moveCursor(QTextCursor::End);
                 editor->insertPlainText(QStringLiteral("@"));
             }
         }},
        {QStringLiteral("mention-picker-closed-by-escape"),
         [page]() {
             if (auto *editor = visibleChild<ChatTextEdit>(page)) {
                 QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                 QApplication::sendEvent(editor, &escape);
             }
         }},
        // A course the user teaches: its head image over the tabs.
        {QStringLiteral("course-with-tabs"), [page]() { clickRow(page, Algebra); }},
        {QStringLiteral("course-lessons-tab"),
         [page]() {
             for (auto *button : page->findChildren<QAbstractButton *>(QStringLiteral("btnCourse"))) {
                 if (button->isVisible())
                     button->click();
             }
         }},
        // The course's class files: the school's storage nearly full, so its teacher sees the
        // banner over the page with the upgrade link.
        {QStringLiteral("course-class-files-tab"),
         [page]() {
             for (auto *button : page->findChildren<QAbstractButton *>(QStringLiteral("btnFile"))) {
                 if (button->isVisible())
                     button->click();
             }
             SchoolInfoAbnormalManager::Abnormal full;
             full.abnormalType = 3;
             full.serviceType = 1;
             full.text = QStringLiteral("The school's cloud storage is nearly full.");
             full.linkText = QStringLiteral("Upgrade now");
             full.borderColor = QStringLiteral("#FFB800");
             full.backgroundColor = QStringLiteral("#FFF8E6");
             full.animationColor = QStringLiteral("#FFB800");
             full.animate = true;
             SchoolInfoAbnormalManager::instance()->reportAbnormal(1, full);
         }},
        // The picker of a class's new head image over the course page, as its teacher opens
        // it: two groups of the host's presets, then an image of the second one chosen.
        {QStringLiteral("class-image-picker"), [this]() { openImagePicker(this); }},
        {QStringLiteral("class-image-picker-chosen"), []() { chooseImagePickerImage(); }},
        // Shares of an exam and of a homework (its share failed), voice messages (others' unplayed
        // ones with red dots), an animated, a still and a downloading sticker; the user starts the
        // 65 s voice message two fifths in, with a click on its track.
        {QStringLiteral("media-rows"),
         [page]() {
             reportPaperShare(0);
             clickRow(page, RevisionClass);
             QTimer::singleShot(200, page, [page]() {
                 clickVoiceTrack(page, findMessage(RevisionClass,
                                                   QStringLiteral("{\"audioID\": \"demo-voice-2\", \"length\": 65}")),
                                 0.4);
                 if (auto *view = visibleChild<ChatMsgView>(page))
                     view->scrollToBottom();
             });
         }},
        // Further up: the exam and the homework shares, the 5 s voice message with its red dot and
        // the 65 s one playing.
        {QStringLiteral("media-rows-above"),
         [page]() {
             if (auto *view = visibleChild<ChatMsgView>(page))
                 view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - 400);
         }},
        // Further up still: test papers shared, failed and being shared, a shared micro-lecture
        // and a shared collection.
        {QStringLiteral("card-rows-shares"),
         [page]() {
             if (auto *view = visibleChild<ChatMsgView>(page))
                 view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - 700);
         }},
        // Above them, the test papers: shared, its share failed (Upload), being shared.
        {QStringLiteral("card-rows-test-papers"),
         [page]() {
             if (auto *view = visibleChild<ChatMsgView>(page))
                 view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - 250);
             // Half of the paper being shared is through: its pie shows the half still to go.
             reportPaperShare(250);
         }},
        // An invitation to a collection, then clicked: the service says the user may join, so
        // the collection's panel opens in its dialog; then the questionnaire conversation's card.
        {QStringLiteral("card-rows-invitation"), [page]() { DemoCards::showInvitation(page); }},
        {QStringLiteral("card-rows-invitation-dialog"), [page]() { DemoCards::clickInvitation(page); }},
        {QStringLiteral("questionnaire-card"),
         [page]() {
             closePageWindows();
             clickRow(page, Questionnaire);
         }},
        // The official account: its name and tag over its messages, its menu bar in the composer's
        // place, then the pop-up of an entry with sub-entries.
        {QStringLiteral("assistant"), [page]() { clickRow(page, Assistant); }},
        {QStringLiteral("assistant-menu-open"), [page]() { clickMenuCell(page, 1); }},
        // The menu's direct entry opens the help centre on its document; its share button shows
        // the page's address as a QR code; the entry again while the network is down (the pointer
        // back on the messages page) shows the load-failed page; the help centre is closed.
        {QStringLiteral("help-centre-document"),
         [this, page]() {
             clickMenuCell(page, 0);
             // The user puts the help centre over the messages page, as large.
             for (QWidget *top : QApplication::topLevelWidgets()) {
                 if (qobject_cast<AssistantHelpWidget *>(top) && top->isVisible())
                     top->setGeometry(geometry());
             }
         }},
        {QStringLiteral("help-centre-share"), []() { clickInHelpCentre(QStringLiteral("sharedButton")); }},
        {QStringLiteral("help-centre-network-down"),
         [page]() {
             QCursor::setPos(page->mapToGlobal(QPoint(20, page->height() - 20)));
             QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Fail);
             clickMenuCell(page, 0);
         }},
        // The pointer away, the share pop-up has gone by its next look.
        {QStringLiteral("help-centre-load-failed"), []() {}},
        {QStringLiteral("help-centre-closed"),
         []() {
             QCefWebPage::setLoadAnswer(QCefWebPage::LoadAnswer::Succeed);
             clickInHelpCentre(QStringLiteral("closeButton"));
         }},
        // The composer's toolbar in the club: the picker on its emoji page, then a sticker page;
        // a sticker and a contact card sent; the file button's menu; a screenshot and a local
        // file put into the editor.
        {QStringLiteral("toolbar-picker-emoji"),
         [page]() {
             clickRow(page, Club);
             QTimer::singleShot(150, page, [page]() { DemoToolbar::clickTool(page, QStringLiteral("btnemote")); });
         }},
        {QStringLiteral("toolbar-picker-stickers"), []() { DemoToolbar::chooseTab(1); }},
        {QStringLiteral("toolbar-sticker-sent"), []() { DemoToolbar::clickSticker(0); }},
        {QStringLiteral("toolbar-card-sent"), [page]() { DemoToolbar::sendCard(page, 1001); }},
        {QStringLiteral("toolbar-file-menu"), [page]() { DemoToolbar::hoverFileButton(page, true); }},
        {QStringLiteral("toolbar-screenshot-and-file-in-editor"),
         [this, page]() {
             DemoToolbar::hoverFileButton(page, false);
             clickRow(page, SampleChat);
             QTimer::singleShot(150, page, [this, page]() {
                 DemoToolbar::takeScreenshot(page, this);
                 DemoToolbar::chooseLocalFile(page, DemoToolbar::sampleFile());
             });
         }},
        // A notice's attachments, the toolbar above the list as the notice editor places them:
        // the link dialog first, its OK disabled while the address is the prefilled
        // "http://www."; then two pictures, a document, a cloud-disk file and a link added.
        {QStringLiteral("notice-attach-link-dialog"),
         [this]() {
             DemoNoticeAttach::showPanel(this);
             DemoNoticeAttach::openLinkDialog(this);
         }},
        {QStringLiteral("notice-attach-list"),
         [this]() {
             closePageWindows();
             DemoNoticeAttach::addSamples(this);
         }},
        {QStringLiteral("notice-attach-closed"), [this]() { DemoNoticeAttach::hidePanel(this); }},
        // The micro-lecture forms as the micro-lecture page opens them: a collection edited
        // with three collaborators, then a published micro-lecture with its collection locked.
        {QStringLiteral("collection-form"), [this]() { DemoForms::showCollectionForm(this); }},
        {QStringLiteral("microlecture-form"),
         [this]() {
             DemoForms::closeForms();
             DemoForms::showMicrolectureForm(this);
         }},
        // The avatar menu: the class's owner right-clicks a student's avatar.
        {QStringLiteral("class-avatar-menu-of-a-student"),
         [page]() {
             DemoForms::closeForms();
             clickRow(page, ClassChat);
             QTimer::singleShot(150, page, [page]() {
                 rightClickAvatar(page, findMessage(ClassChat, QStringLiteral("Is there a toilet stop on the way?")));
             });
         }},
        // Multi-select from a text's menu, then two more rows ticked (one a file): the bar in
        // the composer's place; its close button ends it.
        {QStringLiteral("class-multi-select"),
         [page]() {
             rightClickMessage(page, findMessage(ClassChat, QStringLiteral("Thanks for the form!")),
                               QStringLiteral("ID_NewChat_MultiSelect"));
             QTimer::singleShot(100, page, [page]() {
                 for (const QString &content :
                      {QStringLiteral("{\"fileId\": \"file_form\", \"fileName\": \"trip-consent-form.pdf\", "
                                      "\"fileSize\": \"183211\"}"),
                       QStringLiteral("Is there a toilet stop on the way?")})
                     askRow(rowOfMessage(page, findMessage(ClassChat, content)),
                            ChatItemModelRole::ItemCheckStateChangeRole);
             });
         }},
        {QStringLiteral("class-multi-select-closed"), [page]() { clickMultiSelectItem(page, QStringLiteral("close")); }},
        // The course's LMS tab: the host's view named by the address it loaded, with the
        // teacher's role and the school.
        {QStringLiteral("course-lms-tab"),
         [page]() {
             clickRow(page, Algebra);
             QTimer::singleShot(150, page, [page]() {
                 for (auto *button : page->findChildren<QAbstractButton *>(QStringLiteral("btnLMS"))) {
                     if (button->isVisible())
                         button->click();
                 }
             });
         }},
        // The class dragged out of the list into a window of its own (its left edge past the
        // screen's, so that the drawer fits beside it), then its drawer from a click on its
        // title, then closed: the class is back in the list.
        {QStringLiteral("detached-class-window"), [page]() { dragRowOut(page, ClassChat, QPoint(188, 110)); }},
        {QStringLiteral("detached-class-with-its-drawer"), []() { clickInDetachedWindow(ClassChat, QString()); }},
        {QStringLiteral("detached-class-closed"),
         []() { clickInDetachedWindow(ClassChat, QStringLiteral("closeButton")); }},
        // A notice's attachments in every state: above as the teacher edits (an upload under its
        // ring, a failed upload, a document converting, a file without conversion, a link),
        // below read-only as the class reads it (a picture, a moderated picture, a deleted
        // video, a document, a link); then a click on the picture still uploading, and the
        // pointer resting on the read-only document.
        {QStringLiteral("notice-attachments-states"), [this]() { DemoNoticeAttachStates::showPanel(this); }},
        {QStringLiteral("notice-attachments-clicked"),
         [this]() { DemoNoticeAttachStates::clickUploadingAndHoverDocument(this); }},
        {QStringLiteral("notice-attachments-states-closed"), [this]() { DemoNoticeAttachStates::hidePanel(this); }},
        // A temporary classroom from the course: its form in its dialog with two students
        // chosen, then the classroom's card and the text that invites them; then the course
        // forbids teachers to start one: the button's forbidden look, and its tip on hover.
        {QStringLiteral("tempclass-form"),
         [page]() {
             clickRow(page, Algebra);
             QTimer::singleShot(150, page, [page]() { DemoTempClassroom::startFromButton(page); });
         }},
        {QStringLiteral("tempclass-posted"), []() {}},
        {QStringLiteral("tempclass-forbidden-tip"), [page]() { DemoTempClassroom::forbidAndHover(page); }},
        // The owner of the parents' class asks to invite from its event line (the new owner's
        // guide): once the course engine told that anyone may join, the member picker opens over
        // the page, the class's members ticked and greyed.
        {QStringLiteral("class-member-picker"),
         [page]() {
             clickRow(page, DemoMembers::ParentsClass);
             DemoMembers::knowCourse(DemoMembers::ParentsClass);
             QTimer::singleShot(150, page, [page]() {
                 DemoMembers::showNextDialogFor(900);
                 DemoMembers::inviteFrom(
                     rowOfMessage(page, findMessage(DemoMembers::ParentsClass,
                                                    QStringLiteral("{\"type\": 3, \"oldOwner\": 0, "
                                                                   "\"newOwner\": 1000}"))),
                     askRow);
             });
         }},
        // A class notice from the class's composer: a text, a cloud file and a link, three
        // classes picked. Then it is published into them, and the project class's "Room change"
        // opened for editing from its card's menu dots: its text, switches and link loaded.
        {QStringLiteral("notice-editor-new"),
         [page]() {
             clickRow(page, ClassChat);
             QTimer::singleShot(150, page, [page]() { DemoNoticeEditor::writeNewNotice(page); });
         }},
        {QStringLiteral("notice-editor-edit"),
         [page]() {
             DemoNoticeEditor::publish();
             QTimer::singleShot(150, page, [page]() {
                 clickRow(page, ProjectClass);
                 QTimer::singleShot(150, page, [page]() {
                     // The card's menu dots, then Edit.
                     MenuChoice &choice = menuChoice();
                     choice.entry = QStringLiteral("ID_Edit");
                     choice.asked = false;
                     askRow(rowOfMessage(page, DemoNoticeEditor::noticeMessage(ProjectClass, 5032)),
                            ChatItemModelRole::ShowMenuRole);
                 });
             });
         }},
        // The micro-lecture page asked for on the host bus without a tab: it opens on the tab
        // the user chose last (favourites), then the other two tabs are clicked.
        {QStringLiteral("microlecture-favourites-chosen-last"),
         [page]() {
             // The editor of the step before steps aside.
             DemoNoticeDetails::closeAll();
             DemoMicrolecture::openPage(page, 2);
         }},
        {QStringLiteral("microlecture-management"),
         [page]() { DemoMicrolecture::clickTab(page, "myAdminBtn"); }},
        {QStringLiteral("microlecture-local-drafts"),
         [page]() { DemoMicrolecture::clickTab(page, "localDrafts"); }},
        // The management page plays a micro-lecture: the host makes the player window.
        {QStringLiteral("microlecture-player-window"), [page]() { DemoMicrolecture::askForPlayer(page); }},
        // An invitation to collaborate on a collection: its panel, the details and the cover
        // from the service. (Opened here by the host; the invitation card opens it on a click.)
        {QStringLiteral("microlecture-invitation-panel"),
         [this]() {
             DemoMicrolecture::closePlayer();
             DemoMicrolecture::showInvitation(this);
         }},
        {QStringLiteral("microlecture-invitation-joined"), []() { DemoMicrolecture::joinCollection(); }},
        // The course with a preset head image from the cache, its homepage tab with the rights
        // guidance the course's collection brings, its teaching-plan menu (closed again), then a
        // homepage card from a classmate, which opens the class's homepage pop-up.
        {QStringLiteral("course-with-a-preset-head-image"),
         [page]() {
             DemoHomepage::cachePresetHeadImage();
             clickRow(page, Algebra);
         }},
        {QStringLiteral("course-homepage-tab"), [page]() { DemoHomepage::openHomepageTab(page); }},
        {QStringLiteral("course-teaching-plan-menu"), [page]() { DemoHomepage::clickTeachPlanButton(page); }},
        {QStringLiteral("course-homepage-card"),
         [page]() {
             DemoHomepage::clickTeachPlanButton(page);
             DemoHomepage::receiveHomepageCard(page);
         }},
        {QStringLiteral("course-homepage-card-popup"), [page]() { DemoHomepage::clickHomepageCard(page); }},
        // A class notice's details from its card: as the teacher who published it (who read,
        // who did not, the reminder), as a student still to confirm one, and one the service
        // does not have (the page says it is gone, with Refresh).
        {QStringLiteral("notice-details-teacher"),
         [page]() {
             DemoNoticeDetails::closeAll();
             clickRow(page, ProjectClass);
             QTimer::singleShot(150, page, [page]() {
                 askRow(rowOfMessage(page, DemoNoticeEditor::noticeMessage(ProjectClass, 5031)),
                        ChatItemModelRole::ViewNoticeDetailsRole);
             });
         }},
        // The teacher reminds the one who has not confirmed.
        {QStringLiteral("notice-details-teacher-reminded"),
         []() { DemoNoticeDetails::clickInWindow(QStringLiteral("remindBar")); }},
        {QStringLiteral("notice-details-student"),
         [page]() {
             DemoNoticeDetails::closeAll();
             clickRow(page, ChessClub);
             QTimer::singleShot(150, page, [page]() {
                 askRow(rowOfMessage(page, DemoNoticeEditor::noticeMessage(ChessClub, 5073)),
                        ChatItemModelRole::ViewNoticeDetailsRole);
             });
         }},
        // The student confirms: the button says so, the user moves to the confirmed list.
        {QStringLiteral("notice-details-student-confirmed"),
         []() { DemoNoticeDetails::clickInWindow(QStringLiteral("confirmBar")); }},
        {QStringLiteral("notice-details-missing"),
         [page]() {
             DemoNoticeDetails::closeAll();
             clickRow(page, Club);
             QTimer::singleShot(150, page, [page]() {
                 askRow(rowOfMessage(page, DemoNoticeEditor::noticeMessage(Club, 5021)),
                        ChatItemModelRole::ViewNoticeDetailsRole);
             });
         }},
        // The project class's notice cards as its teacher sees them, then the service's push
        // moves "Project groups" from three to four of five confirmed.
        {QStringLiteral("notice-count-before-push"),
         [this, page]() {
             DemoNoticeSync::closeOtherWindows(this);
             clickRow(page, ProjectClass);
         }},
        {QStringLiteral("notice-count-pushed"), []() { DemoNoticeSync::pushCounts(5031, 4, 5); }},
    };
    // The service's web pages, the share tool and the screenshot tool.
    for (Step &step : DemoWebPages::steps(page))
        steps.push_back(std::move(step));
    auto files = std::make_shared<QStringList>();
    // The walk is held by its pending timer only, so it goes once the last step is done.
    auto walk = std::make_shared<std::function<void(size_t)>>();
    *walk = [this, folder, steps, files, done, weak = std::weak_ptr<std::function<void(size_t)>>(walk)](size_t step) {
        if (step == steps.size()) {
            KivModal::setMenuAnswer({});
            done(*files);
            return;
        }
        steps[step].second();
        QTimer::singleShot(600, this, [this, folder, steps, files, step, next = weak.lock()]() {
            const QString file = QDir(folder).filePath(
                QStringLiteral("%1-%2.png").arg(step + 1, 2, 10, QLatin1Char('0')).arg(steps[step].first));
            QPixmap shot = grabWithPopups(this);
            // A menu shown by the step is drawn where it opened.
            MenuChoice &menu = menuChoice();
            if (!menu.shown.isNull()) {
                // Near the bottom a menu opens upwards, as on a screen.
                QPoint at = mapFromGlobal(menu.at);
                if (at.y() + menu.shown.height() > shot.height())
                    at.ry() -= menu.shown.height();
                QPainter painter(&shot);
                painter.drawPixmap(at, menu.shown);
                menu.shown = QPixmap();
            }
            if (shot.save(file))
                *files << file;
            else
                qWarning() << "cannot write the screenshot" << file;
            (*next)(step + 1);
        });
    };
    (*walk)(0);
}
