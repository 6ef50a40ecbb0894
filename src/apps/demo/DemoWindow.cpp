#include "DemoWindow.h"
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

namespace {

const ClusterID ClassChat(501, ClusterType::Group);
const ClusterID Club(502, ClusterType::Group);
const ClusterID ChessClub(507, ClusterType::Group);
const ClusterID ProjectClass(503, ClusterType::Group);
const ClusterID FairJudges(506, ClusterType::Group);
const ClusterID PhotoClub(508, ClusterType::Group);
const ClusterID Algebra(601, ClusterType::Course);
const ClusterID TemporaryChat(2003, ClusterType::Private);
const ClusterID Assistant(9000, ClusterType::Assistant);
const ClusterID RevisionClass(537, ClusterType::Group);
const ClusterID Questionnaire(0, ClusterType::Questionnaire);

// The shown one of the widgets of that class on the page.
template<typename T>
T *visibleChild(QWidget *page)
{
    for (T *child : page->findChildren<T *>()) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

// The conversation's row in the list, scrolled to; invalid (with a warning) when it has none.
QModelIndex listRow(QWidget *page, const ClusterID &id, QListView **listView)
{
    auto *list = page->findChild<QListView *>(QStringLiteral("leftChatListView"));
    *listView = list;
    ChatListModel *model = ChatListModel::instance();
    for (int row = 0; list && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(ChatListRole::ClusterIdRole).value<ClusterID>() != id)
            continue;
        list->scrollTo(index);
        return index;
    }
    qWarning() << "the list shows no row for" << id.toString();
    return QModelIndex();
}

// What the user does: a left click on the conversation's row of the list.
void clickRow(QWidget *page, const ClusterID &id)
{
    QListView *list = nullptr;
    const QModelIndex index = listRow(page, id, &list);
    if (index.isValid()) {
        const QPoint at = list->visualRect(index).center();
        const QPoint global = list->viewport()->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
    }
}

ChatMsgPtr findMessage(const ClusterID &id, const QString &content)
{
    ChatMsgs msgs;
    ChatEngine::instance()->queryChatMsgs(id, msgs, 0, std::numeric_limits<quint64>::max());
    for (const ChatMsgPtr &msg : msgs) {
        if (msg->content() == content)
            return msg;
    }
    qWarning() << "the demo finds no message" << content << "in" << id.toString();
    return nullptr;
}

// What the walk does with the next message menu: show it in the picture (empty choice), or choose
// the entry of that text id.
struct MenuChoice
{
    QString entry;
    QPixmap shown;
    QPoint at; // global
    bool asked = false;
};

MenuChoice &menuChoice()
{
    static MenuChoice choice;
    return choice;
}

// Answers the message menus of the walk: the menu is drawn for the next picture instead of
// being run, or the chosen entry is triggered, as a user's click would.
QAction *answerMenu(QMenu *menu, const QPoint &at)
{
    MenuChoice &choice = menuChoice();
    choice.asked = true;
    if (choice.entry.isEmpty()) {
        menu->adjustSize();
        choice.shown = menu->grab();
        choice.at = at;
        return nullptr;
    }
    const QString text = QCoreApplication::translate("KivChat", choice.entry.toUtf8().constData());
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    qWarning() << "the menu offers no" << choice.entry;
    return nullptr;
}

// What the user does: a right click on the message's bubble in the shown conversation, with the
// menu answered by choosing entry (or only shown, for an empty entry).
void rightClickMessage(QWidget *page, const ChatMsgPtr &msg, const QString &entry)
{
    auto *view = visibleChild<ChatMsgView>(page);
    if (!view || !msg)
        return;
    QAbstractItemModel *model = view->model();
    QModelIndex row;
    for (int i = 0; i < model->rowCount() && !row.isValid(); ++i) {
        const auto *item = model->index(i, 0).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        if (item && item->constChatMessage() && item->constChatMessage()->msgID() == msg->msgID())
            row = model->index(i, 0);
    }
    if (!row.isValid()) {
        qWarning() << "the shown conversation has no row of message" << msg->msgID();
        return;
    }
    view->scrollTo(row);
    QCoreApplication::processEvents();
    auto *item = row.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    const QRect rect = view->visualRect(row);
    // A text tells where its bubble is; for other rows the pointer looks for it right of the avatar.
    std::vector<QPoint> tries;
    if (auto *text = qobject_cast<ChatMessageTextItem *>(item)) {
        tries.push_back(text->getItemSize(rect, row).center());
    } else {
        QStyleOptionViewItem option;
        option.rect = rect;
        const QRect avatar = item->avatarRect(option);
        for (int dy = 4; dy < 60; dy += 8) {
            for (int dx = 16; dx < 200; dx += 16)
                tries.push_back(QPoint(avatar.right() + dx, avatar.top() + dy));
        }
    }
    MenuChoice &choice = menuChoice();
    choice.entry = entry;
    choice.asked = false;
    QWidget *viewport = view->viewport();
    for (const QPoint &at : tries) {
        const QPoint global = viewport->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
        if (choice.asked)
            return;
    }
    qWarning() << "no menu opened on message" << msg->msgID();
}

// What the user does: a left click on the track of a voice message in the shown conversation,
// at that share of its length.
void clickVoiceTrack(QWidget *page, const ChatMsgPtr &msg, double share)
{
    auto *view = visibleChild<ChatMsgView>(page);
    if (!view || !msg)
        return;
    QAbstractItemModel *model = view->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex row = model->index(i, 0);
        auto *voice = qobject_cast<ChatMessageAudioItem *>(row.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>());
        if (!voice || voice->constChatMessage()->msgID() != msg->msgID())
            continue;
        view->scrollTo(row);
        view->viewport()->repaint(); // the row lays out its track as it paints
        const QRectF track = voice->trackArea();
        const QPoint at(int(track.left() + track.width() * share), int(track.center().y()));
        const QPoint global = view->viewport()->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
        return;
    }
    qWarning() << "the shown conversation has no voice row of message" << msg->msgID();
}

// How the server answers the user's sends while the demo runs, unless a step says otherwise.
constexpr int UsualAnswerMs = 600;

// What the user does in the shown conversation's composer: a reply to a message with a mention
// and some text; sent when the server is to answer as told (delayMs after the send), else left
// as a draft.
struct Writing
{
    ClusterID id;
    QString quoted;
    quint64 mention = 0;
    QString text;
    bool send = false;
    ChatEngine::SendAnswer answer = ChatEngine::SendAnswer::Succeed;
    uint errorCode = 0;
    int delayMs = UsualAnswerMs;
};

void writeInComposer(QWidget *page, const Writing &writing)
{
    auto *composer = visibleChild<ChatSendWidget>(page);
    auto *editor = composer ? composer->findChild<ChatTextEdit *>() : nullptr;
    if (!editor) {
        qWarning() << "the demo finds no composer on the page";
        return;
    }
    // A reply starts from the quoted message's menu.
    if (!writing.quoted.isEmpty())
        rightClickMessage(page, findMessage(writing.id, writing.quoted), QStringLiteral("ID_NewChat_MsgReply"));
    if (writing.mention != 0) {
        const auto names = ContactsEngine::instance()->memberDisplayNames(writing.id, {writing.mention});
        const auto found = names.find(writing.mention);
        composer->mentionOne(found != names.end() ? found->second : QString::number(writing.mention), writing.mention,
                             false);
    }
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(writing.text);
    if (!writing.send)
        return;
    auto *engine = ChatEngine::instance();
    engine->setSendAnswer(writing.answer, writing.errorCode, writing.delayMs);
    for (QPushButton *button : composer->findChildren<QPushButton *>()) {
        if (button->accessibleName() == QLatin1String("btnSend"))
            button->click();
    }
    engine->setSendAnswer(ChatEngine::SendAnswer::Succeed, 0, UsualAnswerMs);
}

// The user scrolls the shown conversation up by wheel.
void wheelUp(QWidget *page)
{
    auto *view = visibleChild<ChatMsgView>(page);
    if (!view)
        return;
    QWidget *viewport = view->viewport();
    const QPoint at = viewport->rect().center();
    for (int notch = 0; notch < 20; ++notch) {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
}

// What the user does on the shown conversation's top row, the show-more row: a click on its text.
void clickShowMore(QWidget *page)
{
    auto *view = visibleChild<ChatMsgView>(page);
    if (!view || !view->model() || view->model()->rowCount() == 0)
        return;
    view->scrollToTop();
    const QModelIndex top = view->model()->index(0, 0);
    const QPoint at = view->visualRect(top).center();
    QWidget *viewport = view->viewport();
    const QPoint global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// What the user does on the assistant's menu bar: a click on one of its cells.
void clickMenuCell(QWidget *page, int cell)
{
    auto *bar = visibleChild<AssistantMenuWidget>(page);
    if (!bar || cell >= bar->cellCount()) {
        qWarning() << "the demo finds no menu cell" << cell;
        return;
    }
    const QPoint at = bar->cellRect(cell).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
}

// The head-image picker the demo opens, while it is open.
QPointer<ClusterGroupImageSelectWidget> &imagePicker()
{
    static QPointer<ClusterGroupImageSelectWidget> picker;
    return picker;
}

// Opens the picker, framed as the host's dialog would be, over the window; the host's presets
// are pictures painted here.
void openImagePicker(QWidget *window)
{
    const auto preset = [](const QColor &colour, const QString &key) {
        QImage picture(236, 132, QImage::Format_RGB32);
        picture.fill(colour);
        QPainter painter(&picture);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Sans"), 18, QFont::Bold));
        painter.drawText(picture.rect(), Qt::AlignCenter, key);
        return CourseHeadManager::ImageInfo{true, picture, key, QStringLiteral("https://img.example/%1.jpg").arg(key)};
    };
    CourseHeadManager::CourseHeadInfo nature{true, QStringLiteral("Nature"), {}};
    const QList<QColor> greens{QColor(0x2E7D32), QColor(0x388E3C), QColor(0x43A047), QColor(0x66BB6A), QColor(0x1B5E20)};
    for (int i = 0; i < greens.size(); ++i)
        nature.images << preset(greens.at(i), QStringLiteral("Leaf %1").arg(i + 1));
    CourseHeadManager::CourseHeadInfo space{true, QStringLiteral("Space"), {}};
    space.images << preset(QColor(0x1A237E), QStringLiteral("Moon")) << preset(QColor(0x311B92), QStringLiteral("Stars"));
    CourseHeadManager::instance()->setDataInfoList({nature, space});

    auto *picker = new ClusterGroupImageSelectWidget(window);
    picker->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(picker, &ClusterGroupImageSelectWidget::clickedCancelButton, picker, &QWidget::close);
    QObject::connect(picker, &ClusterGroupImageSelectWidget::clickedOKButton, picker, &QWidget::close);
    picker->move(window->mapToGlobal(QPoint((window->width() - picker->width()) / 2, (window->height() - picker->height()) / 2)));
    picker->show();
    imagePicker() = picker;
}

// Chooses the second group's first image, then closes the picker after its screenshot.
void chooseImagePickerImage()
{
    ClusterGroupImageSelectWidget *picker = imagePicker();
    if (!picker || picker->groupItems().size() < 2)
        return;
    ClusterGroupImageSelectItem *space = picker->groupItems().at(1);
    const QPoint at = space->thumbnailRect(0).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, space->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(space, &press);
    QTimer::singleShot(700, picker, [picker]() { picker->close(); });
}

// The window as the user sees it: with the pop-ups open over it, which are windows of their own.
QPixmap grabWithPopups(QWidget *window)
{
    QPixmap shot = window->grab();
    QPainter painter(&shot);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The composer's picker is a frameless window of its own.
        if (top != window && top->isVisible()
            && (top->windowType() == Qt::Popup || top->windowFlags().testFlag(Qt::FramelessWindowHint)))
            painter.drawPixmap(window->mapFromGlobal(top->geometry().topLeft()), top->grab());
    }
    // The page's own windows over it, as on a screen: dialogs and the image preview.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && (qobject_cast<KivCustomNormalDialog *>(top) || qobject_cast<ChatImagePreview *>(top)))
            painter.drawPixmap(window->mapFromGlobal(top->geometry().topLeft()), top->grab());
    }
    return shot;
}

// ---- Saving, file actions and resending ----

// The first row of the shown conversation that holds an item of kind T (and, with localID, that
// message), or an invalid index.
template<typename T>
QModelIndex rowOfKind(QWidget *page, quint64 localID = 0)
{
    auto *view = visibleChild<ChatMsgView>(page);
    QAbstractItemModel *model = view ? view->model() : nullptr;
    for (int i = 0; model && i < model->rowCount(); ++i) {
        const QModelIndex row = model->index(i, 0);
        const auto *item = qobject_cast<T *>(row.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>());
        if (item && (localID == 0 || item->constChatMessage()->localID() == localID)) {
            view->scrollTo(row);
            return row;
        }
    }
    qWarning() << "the shown conversation has no such row";
    return QModelIndex();
}

// What a row's button or click asks its model for.
void askRow(const QModelIndex &row, int role)
{
    if (row.isValid())
        const_cast<QAbstractItemModel *>(row.model())->setData(row, QVariant(), role);
}

// Closes the windows the previous step opened over the page.
void closePageWindows()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<KivCustomNormalDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
        else if (auto *preview = qobject_cast<ChatImagePreview *>(top))
            preview->close();
    }
}

// A picture the user sends whose sending the server refuses, then sends again with a click on its
// resend mark: its copy is uploaded again (half way at the picture; the row keeps its mark until
// the server answers).
void sendFailingPicture(QWidget *page, const ClusterID &id)
{
    auto *chat = ChatEngine::instance();
    const QString fileId = QStringLiteral("demo-seedlings");
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(QStringLiteral("#6BA368")));
    chat->saveImage(chat->imagePath(fileId), picture);
    chat->cacheImage(fileId, picture.scaled(160, 100));
    chat->setSendAnswer(ChatEngine::SendAnswer::Fail, 0, 100);
    const ChatMsgPtr sent = chat->sendMsgContent(int(ChatMsgType::Image), id, CoreEngine::instance()->serverTime(),
                                                 QStringLiteral("{\"fileId\": \"%1\"}").arg(fileId));
    chat->setSendAnswer(ChatEngine::SendAnswer::Succeed, 0, 600);
    const quint64 localID = sent ? sent->localID() : 0;
    QTimer::singleShot(250, page, [page, id, localID]() {
        askRow(rowOfKind<ChatMessageImageItem>(page, localID), ChatItemModelRole::ResendRole);
        ChatEngine::instance()->reportTransferProgress(id, localID, FileTransferStatus::Upload, 12000, 24000);
    });
    // After the picture: the upload ends, and the server takes the message.
    QTimer::singleShot(1500, page, [id, localID]() { ChatEngine::instance()->finishTransfer(id, localID, 1); });
}

// The host's own answers to the requests the messages page sends it.
void answerHostRequests(QStatusBar *status)
{
    auto *bus = ImSignalObject::instance();
    QObject::connect(bus, &ImSignalObject::menuCreateOpenClass, status, [status]() {
        status->showMessage(QStringLiteral("The host would create a public class now."), 4000);
    });
    QObject::connect(bus, &ImSignalObject::menuCreateCourse, status,
                     [status]() { status->showMessage(QStringLiteral("The host would create a class now."), 4000); });
    QObject::connect(bus, &ImSignalObject::menuAddContacts, status, [status]() {
        status->showMessage(QStringLiteral("The host would open its contact search now."), 4000);
    });
    // The host starts the classroom; here the button only shows that it is starting.
    QObject::connect(bus, &ImSignalObject::signalStartupClassroom, status,
                     [status](quint64 schoolId, quint64 classId, quint64 courseId) {
                         qInfo() << "enter classroom" << schoolId << classId << courseId;
                         ChatListModel *model = ChatListModel::instance();
                         for (int row = 0; row < model->rowCount(); ++row) {
                             const QModelIndex index = model->index(row, 0);
                             if (index.data(ChatListRole::ClusterIdRole).value<ClusterID>().id() == courseId)
                                 model->setData(index, QVariant::fromValue(quint64(classId)),
                                                ChatListRole::EnterLessonRole);
                         }
                         status->showMessage(QStringLiteral("Starting the classroom of lesson %1.").arg(classId), 4000);
                     });
    // A screenshot from the composer hides the window it is in until the capture ends.
    QWidget *main = status->window();
    QObject::connect(bus, &ImSignalObject::hideImOnScreenshot, main, [main](bool hide) { main->setVisible(!hide); });
}

// ---- Detached windows ----

// Drags the conversation's row out of the list and lets it go at dropAt (global), as the user
// does to give the conversation a window of its own.
void dragRowOut(QWidget *page, const ClusterID &id, const QPoint &dropAt)
{
    QListView *list = nullptr;
    const QModelIndex index = listRow(page, id, &list);
    if (!index.isValid())
        return;
    QWidget *viewport = list->viewport();
    const QPoint at = list->visualRect(index).center();
    QCursor::setPos(viewport->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    // Held a moment, then moved: the row is dragged, and dropped where the pointer ends.
    QTimer::singleShot(200, viewport, [viewport, at, dropAt]() {
        const KivModal::DragAnswer before = KivModal::dragAnswer();
        KivModal::setDragAnswer([dropAt](QDrag *, Qt::DropActions, Qt::DropAction) {
            QCursor::setPos(dropAt);
            return Qt::MoveAction;
        });
        const QPoint moved = at + QPoint(12, 0);
        QMouseEvent move(QEvent::MouseMove, moved, viewport->mapToGlobal(moved), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        KivModal::setDragAnswer(before);
        QMouseEvent release(QEvent::MouseButtonRelease, moved, viewport->mapToGlobal(moved), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    });
}

// ---- The avatar menu ----

// What the user does: a right click on the avatar of the message's sender in the shown
// conversation; the menu is drawn into the next picture.
void rightClickAvatar(QWidget *page, const ChatMsgPtr &msg)
{
    auto *view = visibleChild<ChatMsgView>(page);
    if (!view || !msg)
        return;
    QAbstractItemModel *model = view->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex row = model->index(i, 0);
        auto *item = row.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        if (!item || !item->constChatMessage() || item->constChatMessage()->msgID() != msg->msgID())
            continue;
        view->scrollTo(row);
        QCoreApplication::processEvents();
        QStyleOptionViewItem option;
        option.rect = view->visualRect(row);
        const QPoint at = item->avatarRect(option).center();
        MenuChoice &choice = menuChoice();
        choice.entry.clear();
        choice.asked = false;
        QWidget *viewport = view->viewport();
        const QPoint global = viewport->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
        if (!choice.asked)
            qWarning() << "no avatar menu opened on message" << msg->msgID();
        return;
    }
    qWarning() << "the shown conversation has no row of message" << msg->msgID();
}

// ---- Multi-select ----

// The row of the message in the shown conversation; invalid when it has none.
QModelIndex rowOfMessage(QWidget *page, const ChatMsgPtr &msg)
{
    auto *view = visibleChild<ChatMsgView>(page);
    if (!view || !msg)
        return QModelIndex();
    QAbstractItemModel *model = view->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const auto *item = model->index(i, 0).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        if (item && item->constChatMessage() && item->constChatMessage()->msgID() == msg->msgID())
            return model->index(i, 0);
    }
    return QModelIndex();
}

// What the user does: a click on one item of the multi-select bar ("forward", "saveas",
// "savetocloud" or "close").
void clickMultiSelectItem(QWidget *page, const QString &id)
{
    auto *bar = visibleChild<MultiSelectWidget>(page);
    if (!bar) {
        qWarning() << "no multi-select bar shown";
        return;
    }
    for (const MultiSelectWidget::MenuItemUIInfo &item : bar->getMenuItemUIInfo()) {
        if (item.id != id)
            continue;
        const QPoint at = bar->mapFromGlobal(item.rect.center());
        QMouseEvent release(QEvent::MouseButtonRelease, at, item.rect.center(), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
        return;
    }
    qWarning() << "the multi-select bar has no item" << id;
}

// The engine reports the share of the revision class's "Mental maths sprint" paper, done of 500.
void reportPaperShare(qint64 done)
{
    const ChatMsgPtr sharing =
        findMessage(RevisionClass, QStringLiteral("{\"shareId\": \"82003\", \"resourceId\": \"5203\", \"fileName\": "
                                                  "\"Mental maths sprint\", \"shareUid\": \"1000\"}"));
    if (sharing)
        ChatEngine::instance()->reportTransferProgress(RevisionClass, sharing->localID(), FileTransferStatus::Share,
                                                       done, 500);
}

DetachWindow *detachedWindow(const ClusterID &id)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<DetachWindow *>(top); window && window->clusterId() == id && window->isVisible())
            return window;
    }
    qWarning() << "no detached window for" << id.toString();
    return nullptr;
}

// Clicks the visible button of that name in the conversation's detached window; without a name,
// the conversation's title over its messages.
void clickInDetachedWindow(const ClusterID &id, const QString &button)
{
    DetachWindow *window = detachedWindow(id);
    QList<QAbstractButton *> candidates;
    if (window && button.isEmpty()) {
        for (auto *page : window->findChildren<ConversationPage *>()) {
            if (page->isVisible() && page->header())
                candidates = page->header()->findChildren<QAbstractButton *>();
        }
    } else if (window) {
        candidates = window->findChildren<QAbstractButton *>(button);
    }
    for (QAbstractButton *found : candidates) {
        if (found->isVisible()) {
            found->click();
            return;
        }
    }
    qWarning() << "no button" << button << "in the detached window";
}

// A button of the help centre the user clicks, while it is open.
void clickInHelpCentre(const QString &button)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *help = qobject_cast<AssistantHelpWidget *>(top);
        if (!help || !help->isVisible())
            continue;
        if (auto *found = help->findChild<QAbstractButton *>(button)) {
            // The pointer is on the button as it clicks (the share pop-up stays while it is).
            QCursor::setPos(found->mapToGlobal(found->rect().center()));
            found->click();
            return;
        }
    }
    qWarning() << "no help centre button" << button;
}

} // namespace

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
    const std::vector<Step> steps = {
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
                                      "\"size\": 183211}"),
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
        {QStringLiteral("microlecture-favourites-chosen-last"), [page]() { DemoMicrolecture::openPage(page, 2); }},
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
        // cannot give (the load-failure page with Refresh).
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
        {QStringLiteral("notice-details-load-failed"),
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
