/*
 * Plays a user's actions on the running chat windows: it finds a widget, works out a point on it
 * and sends mouse or wheel events, or calls the engine where no pointer is involved.
 * QApplication::sendEvent runs the handlers before it returns, so a gesture can read the outcome
 * on its next line. Steps that need time to pass use single-shot timers bound to a widget and are
 * dropped if it dies. Right-click gestures share one record with answerMenu, which must be written
 * before the click. The target must already be shown; otherwise a gesture does nothing, often with
 * a warning.
 */
#include "DemoGestures.h"


#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatpage/AssistantMenuWidget.h>
#include <KivChat/chatpage/MultiSelectWidget.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/mainwindow/ChatWidgetHeader.h>
#include <KivChat/mainwindow/ConversationPage.h>
#include <KivChat/mainwindow/DetachWindow.h>
#include <KivChat/mediaitems/ChatMessageAudioItem.h>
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
#include <KivCommon/ShareChooserDialog.h>
#include <KivCourseEngine/CourseHeadManager.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivModal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtDebug>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace KivEngine;


namespace DemoGestures {

// Looks the conversation up in the chat list model, scrolls its row into view and hands the view
// back through listView, which is null when the page has no list. The view must show that model
// directly, since a Qt view accepts only indexes of its own model.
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

// The row's rectangle is read after listRow has scrolled, so it is the place where the row now
// stands. The events go to the viewport, the child that receives a list view's mouse input, and
// the release names no held button because Qt reports the state after the event.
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

// Returns the first message whose content equals the given string exactly, or null with a warning.
// For JSON content that includes key order and spacing, so a text that differs by one blank is not
// found.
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

// One record for the whole process: the right-click gestures set entry and clear asked, and
// answerMenu sets asked and, for an empty entry, the picture and position.
MenuChoice &menuChoice()
{
    static MenuChoice choice;
    return choice;
}

// Answers an open menu in the user's place. An empty entry means look only: the menu is grabbed
// into the record and nothing is chosen. Otherwise the entry is a translation key, and the action
// whose text equals its translation is returned; null means no choice was made.
QAction *answerMenu(QMenu *menu, const QPoint &at)
{
    MenuChoice &choice = menuChoice();
    choice.asked = true;
    if (choice.entry.isEmpty()) {
        // The menu may not have been laid out yet, so it gets its size before it is drawn into the
        // picture.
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

// Right-clicks the row that carries the message's id and leaves the choice of the entry to
// answerMenu. Several points may be tried, and the record's asked flag tells when one of them has
// opened a menu.
void rightClickMessage(QWidget *page, const ChatMsgPtr &msg, const QString &entry)
{
    auto *view = visibleChild<ChatMsgView>(page);
    if (!view || !msg)
        return;
    QAbstractItemModel *model = view->model();
    QModelIndex row;
    // A valid row is both the result and the stop condition, so the first match wins.
    for (int i = 0; i < model->rowCount() && !row.isValid(); ++i) {
        const auto *item = model->index(i, 0).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
        if (item && item->constChatMessage() && item->constChatMessage()->msgID() == msg->msgID())
            row = model->index(i, 0);
    }
    if (!row.isValid()) {
        qWarning() << "the shown conversation has no row of message" << msg->msgID();
        return;
    }
    // Scrolling can leave layout work queued; the pending events run now so that the rectangle
    // read below matches the row's final place.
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
        // The grid has 7 heights, 4 to 52 pixels below the avatar's top, and 12 columns, 16 to 192
        // pixels right of its edge, so up to 84 points are tried, from the top left onwards.
        for (int dy = 4; dy < 60; dy += 8) {
            for (int dx = 16; dx < 200; dx += 16)
                tries.push_back(QPoint(avatar.right() + dx, avatar.top() + dy));
        }
    }
    MenuChoice &choice = menuChoice();
    choice.entry = entry;
    // Cleared before the first press, because a flag left over from an earlier gesture would end
    // the loop at the first point whether or not a menu opened.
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

// Clicks a voice message's track at a fraction of its length, 0 being the start and 1 the end: on
// a track that begins at x = 100 and is 200 wide, a share of 0.25 clicks at x = 150.
void clickVoiceTrack(QWidget *page, const ChatMsgPtr &msg, double share)
{
    auto *view = visibleChild<ChatMsgView>(page);
    if (!view || !msg)
        return;
    const QModelIndex row = rowOfMessage(page, msg);
    // An invalid row gives an empty QVariant and so a null item, which lets the one check below
    // cover both a missing message and a row of another kind.
    auto *voice = qobject_cast<ChatMessageAudioItem *>(row.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>());
    if (!voice) {
        qWarning() << "the shown conversation has no voice row of message" << msg->msgID();
        return;
    }
    view->scrollTo(row);
    view->viewport()->repaint(); // the row lays out its track as it paints
    const QRectF track = voice->trackArea();
    const QPoint at(int(track.left() + track.width() * share), int(track.center().y()));
    const QPoint global = view->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

// Works in the order a user would: the reply is started first, then the mention is added, and the
// text goes in at the end of the editor, after whatever is already there. Without the send flag
// the draft is left standing.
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
        // A member with no display name here is mentioned by the uid written as a number.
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
    // The answer is a setting of the shared engine, so it is changed only around the click, which
    // runs its directly connected slots before returning. It then goes back to success with the
    // usual delay for later sends.
    engine->setSendAnswer(writing.answer, writing.errorCode, writing.delayMs);
    for (QPushButton *button : composer->findChildren<QPushButton *>()) {
        if (button->accessibleName() == QLatin1String("btnSend"))
            button->click();
    }
    engine->setSendAnswer(ChatEngine::SendAnswer::Succeed, 0, UsualAnswerMs);
}

// Turns the wheel 20 notches over the middle of the messages. Each event carries an angle of 120,
// one notch of an ordinary wheel, and a positive y scrolls up; together they make 2400, handled
// notch by notch rather than as one jump.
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

// Scrolls up first so that row 0 lies in the viewport, then clicks its centre. The kind of row is
// not checked: whatever stands at index 0 gets the click.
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

// Cells count from 0, so the last one is cellCount() - 1. The events go to the bar itself, and the
// cell's rectangle is used in the bar's own coordinates.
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

// The picker deletes itself on close, which turns this pointer null; chooseImagePickerImage then
// does nothing.
QPointer<ClusterGroupImageSelectWidget> &imagePicker()
{
    static QPointer<ClusterGroupImageSelectWidget> picker;
    return picker;
}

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
    // The manager gets the groups before the picker is created, so they are in place when its
    // constructor runs.
    CourseHeadManager::instance()->setDataInfoList({nature, space});

    auto *picker = new ClusterGroupImageSelectWidget(window);
    // These flags make the child widget a window of its own. They come before show() because
    // changing a widget's window flags hides it.
    picker->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(picker, &ClusterGroupImageSelectWidget::clickedCancelButton, picker, &QWidget::close);
    QObject::connect(picker, &ClusterGroupImageSelectWidget::clickedOKButton, picker, &QWidget::close);
    // Half of the spare space is the offset: a window 1000 wide and a picker 600 wide give 200
    // pixels, mapped to the screen because a window is moved in screen coordinates.
    picker->move(window->mapToGlobal(QPoint((window->width() - picker->width()) / 2, (window->height() - picker->height()) / 2)));
    picker->show();
    imagePicker() = picker;
}

// Presses the first thumbnail of the second group, then closes the picker after a pause that
// leaves the selection on show. With fewer than two groups nothing is pressed and the picker stays
// open.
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
    // The picker is also the timer's context, so if it is destroyed within the 700 ms the call is
    // dropped and the captured raw pointer is not used.
    QTimer::singleShot(700, picker, [picker]() { picker->close(); });
}

// grab() draws a widget and its children but no other window, so the visible windows over it are
// painted in afterwards at their relative place: a popup at (300, 200) over a window whose
// contents start at (100, 50) lands at (200, 150).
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
        // A frameless dialog was already painted in the first pass; painting it again here puts it
        // above the popups.
        if (top->isVisible() && (qobject_cast<KivCustomNormalDialog *>(top) || qobject_cast<ChatImagePreview *>(top)
                                 || qobject_cast<ShareChooserDialog *>(top)))
            painter.drawPixmap(window->mapFromGlobal(top->geometry().topLeft()), top->grab());
    }
    return shot;
}

// Uses setData as a request to the model: the role says what is asked and the value stays empty.
// An index gives out its model only as const, hence the cast. An invalid row is ignored.
void askRow(const QModelIndex &row, int role)
{
    if (row.isValid())
        const_cast<QAbstractItemModel *>(row.model())->setData(row, QVariant(), role);
}

// Visible dialogs are rejected, so they end as if cancelled, while image previews are simply
// closed.
void closePageWindows()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<KivCustomNormalDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
        else if (auto *preview = qobject_cast<ChatImagePreview *>(top))
            preview->close();
    }
}

// Takes a picture message through failure, resend and upload on one timeline: the first send is
// answered with a failure after 100 ms, the resend and a half-done upload (12000 of 24000) come at
// 250 ms, and the transfer finishes at 1500 ms. Moving one of these times must keep that order.
void sendFailingPicture(QWidget *page, const ClusterID &id)
{
    auto *chat = ChatEngine::instance();
    const QString fileId = QStringLiteral("demo-seedlings");
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(QStringLiteral("#6BA368")));
    chat->saveImage(chat->imagePath(fileId), picture);
    // The cached copy is half as large each way, 160 by 100 from 320 by 200, so the proportions
    // are kept.
    chat->cacheImage(fileId, picture.scaled(160, 100));
    chat->setSendAnswer(ChatEngine::SendAnswer::Fail, 0, 100);
    const ChatMsgPtr sent = chat->sendMsgContent(int(ChatMsgType::Image), id, CoreEngine::instance()->serverTime(),
                                                 QStringLiteral("{\"fileId\": \"%1\"}").arg(fileId));
    // Set back right after the first send, so that the resend at 250 ms finds the engine set to
    // succeed.
    chat->setSendAnswer(ChatEngine::SendAnswer::Succeed, 0, 600);
    const quint64 localID = sent ? sent->localID() : 0;
    QTimer::singleShot(250, page, [page, id, localID]() {
        askRow(rowOfKind<ChatMessageImageItem>(page, localID), ChatItemModelRole::ResendRole);
        ChatEngine::instance()->reportTransferProgress(id, localID, FileTransferStatus::Upload, 12000, 24000);
    });
    // After the picture: the upload ends, and the server takes the message.
    QTimer::singleShot(1500, page, [id, localID]() { ChatEngine::instance()->finishTransfer(id, localID, 1); });
}

// Answers what the chat asks of its host, mostly with a status bar text shown for 4 seconds. The
// status bar is the context of those connections, so they end when it is destroyed.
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
                             // Only the numeric id is compared and the loop does not stop at a
                             // match, so each row with that id is told which class is starting.
                             if (index.data(ChatListRole::ClusterIdRole).value<ClusterID>().id() == courseId)
                                 model->setData(index, QVariant::fromValue(quint64(classId)),
                                                ChatListRole::EnterLessonRole);
                         }
                         status->showMessage(QStringLiteral("Starting the classroom of lesson %1.").arg(classId), 4000);
                     });
    // A screenshot from the composer hides the window it is in until the capture ends.
    QWidget *main = status->window();
    // The window was looked up once, above, so the status bar must already sit in its main window
    // when this function is called.
    QObject::connect(bus, &ImSignalObject::hideImOnScreenshot, main, [main](bool hide) { main->setVisible(!hide); });
}

// Drags a conversation out of the list to dropAt, given in screen coordinates. Only the press
// happens during the call; the move and the release follow 200 ms later, so a caller must let the
// event loop run before it looks for the result.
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
        // For the one move event below, this function answers the drag: it puts the cursor on the
        // drop point and reports a move. The earlier answer is restored straight afterwards, so
        // other drags are not affected.
        KivModal::setDragAnswer([dropAt](QDrag *, Qt::DropActions, Qt::DropAction) {
            QCursor::setPos(dropAt);
            return Qt::MoveAction;
        });
        // 12 pixels is more than Qt's default drag start distance of 10, so the move counts as a
        // drag and not as a shaky click.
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

// Right-clicks the sender's avatar with an empty entry, so answerMenu takes a picture of the menu
// and chooses nothing. The caller finds the picture and its position in menuChoice().
void rightClickAvatar(QWidget *page, const ChatMsgPtr &msg)
{
    auto *view = visibleChild<ChatMsgView>(page);
    if (!view || !msg)
        return;
    const QModelIndex row = rowOfMessage(page, msg);
    auto *item = row.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
    if (!item) {
        qWarning() << "the shown conversation has no row of message" << msg->msgID();
        return;
    }
    view->scrollTo(row);
    QCoreApplication::processEvents();
    QStyleOptionViewItem option;
    // Read after the scroll and the pending events, because the avatar's place is worked out from
    // this rectangle.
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
}

// Finds the row by message id and passes over rows that have no item or whose item has no message.
// A miss gives an invalid index without a warning, so the callers report it themselves.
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
        // The item rectangles are in screen coordinates, while the event needs the bar's own. Only
        // a release is sent, so this relies on the bar acting on the release alone.
        const QPoint at = bar->mapFromGlobal(item.rect.center());
        QMouseEvent release(QEvent::MouseButtonRelease, at, item.rect.center(), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
        return;
    }
    qWarning() << "the multi-select bar has no item" << id;
}

// Progress counts towards a total of 500, so a done of 250 reports half. The message is found by
// its whole JSON text, which must stay the same, character for character, as the content it was
// stored with.
void reportPaperShare(qint64 done)
{
    const ChatMsgPtr sharing =
        findMessage(RevisionClass, QStringLiteral("{\"shareId\": \"82003\", \"resourceId\": \"5203\", \"fileName\": "
                                                  "\"Mental maths sprint\", \"shareUid\": \"1000\"}"));
    if (sharing)
        ChatEngine::instance()->reportTransferProgress(RevisionClass, sharing->localID(), FileTransferStatus::Share,
                                                       done, 500);
}

// Hidden windows do not count, so a detached window that was closed but still exists is reported
// as missing.
DetachWindow *detachedWindow(const ClusterID &id)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<DetachWindow *>(top); window && window->clusterId() == id && window->isVisible())
            return window;
    }
    qWarning() << "no detached window for" << id.toString();
    return nullptr;
}

// An empty name stands for the first visible button in the header of the window's visible page;
// any other name is matched against object names. Without a window the candidates stay empty, and
// the warning here follows the one from detachedWindow.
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

// Looks through the visible help windows and clicks the first button with that object name. A
// window without such a button does not end the search, and the warning comes only when none has
// it.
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

} // namespace DemoGestures
