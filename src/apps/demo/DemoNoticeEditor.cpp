/*
 * Drives the notice editor as a user would, by clicking its buttons and answering the dialogs they
 * open. One function fills the loopback service with notices, another clicks the composer's notice
 * button and fills in the editor that appears, and a third clicks that editor's green button. No
 * editor pointer is kept between calls: each step looks for a visible editor among the top-level
 * windows, so the editor must still be open when the notice is published. The last function
 * searches a conversation's messages for the notice that carries a given content id.
 */
#include "DemoNoticeEditor.h"
#include "DemoNoticeDetails.h"
#include "DemoToolbar.h"

#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticAttachToolBar.h>
#include <KivChat/notices/CreateClusterNoticeWidget.h>
#include <KivChat/notices/NoticeTextEdit.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/CloudFileSelectWidget.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivLoopbackHttp/LoopbackClassNotices.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivWidgets/KivModal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtDebug>

#include <limits>
#include <memory>

using namespace KivEngine;

namespace {

// Hidden editors are skipped, so one that was closed but not yet deleted is not picked up. With
// several visible, the first in Qt's list wins.
CreateClusterNoticeWidget *openEditor()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<CreateClusterNoticeWidget *>(top); editor && editor->isVisible())
            return editor;
    }
    qWarning() << "no notice editor open";
    return nullptr;
}

// The search goes through all nested children and clicks the first visible match.
// QAbstractButton::click() does nothing on a disabled button, and no warning is printed then.
void clickIn(QWidget *window, const QString &name)
{
    // By object name, or by accessible name as the attachment toolbar names its buttons.
    for (auto *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && (button->objectName() == name || button->accessibleName() == name)) {
            button->click();
            return;
        }
    }
    qWarning() << "no button" << name;
}

// The answer of the next dialog, put back afterwards.
void answeringDialog(KivModal::DialogAnswer answer, const std::function<void()> &ask)
{
    // The dialog has to open and finish inside ask(): the earlier answer is back in place as soon
    // as ask() returns, so a dialog shown later would not get this one.
    const KivModal::DialogAnswer previous = KivModal::dialogAnswer();
    KivModal::setDialogAnswer(std::move(answer));
    ask();
    KivModal::setDialogAnswer(previous);
}

} // namespace

namespace DemoNoticeEditor {

void serveNotices(LoopbackHttpServer &service)
{
    // Static, so the notices outlive this call and can go on answering requests. A further call
    // builds the new object before the old one is destroyed.
    static std::unique_ptr<LoopbackClassNotices> notices;
    notices = std::make_unique<LoopbackClassNotices>(&service);
    // "Room change" of the project class, with a link of its own.
    ClusterNoticAttachManager files;
    files.addAttachData(ClusterNoticAttachData::createLinkData(QStringLiteral("School map"),
                                                               QStringLiteral("https://school.example/map")));
    LoopbackClassNotices::Notice roomChange;
    roomChange.contentId = 5032;
    roomChange.classId = 503;
    roomChange.content = QStringLiteral("Thursday's lesson is in room 14.");
    roomChange.isConfirm = 0;
    roomChange.isTop = 1;
    roomChange.files = files.genJsonString();
    notices->addNotice(roomChange);
    // The notices whose details window the demo opens.
    DemoNoticeDetails::addNotices(*notices);
}

void writeNewNotice(QWidget *page)
{
    DemoToolbar::clickTool(page, QStringLiteral("btnNotice"));
    // Null when the click opened no editor; openEditor has already printed the warning.
    CreateClusterNoticeWidget *editor = openEditor();
    if (!editor)
        return;
    auto *text = editor->findChild<NoticeTextEdit *>(QStringLiteral("noticeTextEdit"));
    text->setFocus();
    text->insertPlainText(QStringLiteral("Field trip to the science museum on Friday.\n\n"
                                         "Meet at the main gate at 8:30. Bring a packed lunch and a coat; "
                                         "the route and the museum's hours are attached."));
    // The answer runs while the click on the attachment button is still in progress, with the
    // picker already built. The returns are cast to int so that the lambda has a single return
    // type.
    answeringDialog(
        [](QDialog *dialog) {
            auto *picker = dialog->findChild<CloudFileSelectWidget *>();
            if (!picker)
                return int(QDialog::Rejected);
            picker->choose(QStringLiteral(R"([{"fileId":7302,"name":"Museum route.pdf","size":420,)"
                                          R"("isFolder":false,"supportTransform":false,"alias":false}])"));
            picker->clickOk();
            return int(QDialog::Rejected); // the picker's OK has accepted it
        },
        [editor]() { clickIn(editor, QStringLiteral("btnAttachCloud")); });
    answeringDialog(
        [](QDialog *dialog) {
            auto *content = dialog->findChild<ClusterNoticLinkWidget *>();
            if (!content)
                return int(QDialog::Rejected);
            content->findChild<QLineEdit *>(QStringLiteral("linkTitleEdit"))->setText(QStringLiteral("Museum hours"));
            content->findChild<QLineEdit *>(QStringLiteral("linkAddressEdit"))
                ->setText(QStringLiteral("https://museum.example/hours"));
            content->findChild<QPushButton *>(QStringLiteral("IM_GreenBgWhiteText_Button"))->click();
            return int(QDialog::Rejected); // OK has accepted it
        },
        [editor]() { clickIn(editor, QStringLiteral("btnAttachLink")); });
    // Class 7B, its parents' group and the revision class.
    answeringDialog(
        [](QDialog *dialog) {
            auto *picker = dialog->findChild<ContactsSelectViewModel *>();
            const QList<ClusterID> classes{ClusterID(501, ClusterType::Group), ClusterID(504, ClusterType::Group),
                                           ClusterID(537, ClusterType::Group)};
            // Without a picker, or when the classes cannot be selected, the dialog is rejected and
            // OK is not clicked.
            if (!picker || !picker->selectContacts(classes))
                return int(QDialog::Rejected);
            picker->clickOk();
            // The result is read after the click, so it reports what OK did to the dialog.
            return dialog->result();
        },
        [editor]() { clickIn(editor, QStringLiteral("clusterSelectBtn")); });
}

void publish()
{
    if (CreateClusterNoticeWidget *editor = openEditor())
        clickIn(editor, QStringLiteral("IM_GreenBgWhiteText_Button"));
}

ChatMsgPtr noticeMessage(const ClusterID &id, quint64 contentId)
{
    ChatMsgs msgs;
    // The bounds run from 0 to the largest quint64, so the range itself excludes no message.
    ChatEngine::instance()->queryChatMsgs(id, msgs, 0, std::numeric_limits<quint64>::max());
    for (const ChatMsgPtr &msg : msgs) {
        if (msg->type() == ChatMsgType::ClusterNotice
            && msg->decodeFromExtra(QStringLiteral("contentID")).toULongLong() == contentId)
            return msg;
    }
    qWarning() << "no notice" << contentId << "in" << id.toString();
    return nullptr;
}

} // namespace DemoNoticeEditor
