#pragma once

// The user's gestures the demo's walk makes on the messages page: clicks on rows, menus and
// buttons, writing in the composer, wheel steps, drags; and the conversations it goes to.
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class ClusterGroupImageSelectWidget;
class DetachWindow;
class QAction;
class QListView;
class QMenu;
class QStatusBar;

namespace DemoGestures {

using namespace KivEngine;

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

// What the walk does with the next message menu: show it in the picture (empty choice), or choose
// the entry of that text id.
struct MenuChoice
{
    QString entry;
    QPixmap shown;
    QPoint at; // global
    bool asked = false;
};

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

// The conversation's row in the list, scrolled to; invalid (with a warning) when it has none.
QModelIndex listRow(QWidget *page, const ClusterID &id, QListView **listView);

// What the user does: a left click on the conversation's row of the list.
void clickRow(QWidget *page, const ClusterID &id);

ChatMsgPtr findMessage(const ClusterID &id, const QString &content);

MenuChoice &menuChoice();

// Answers the message menus of the walk: the menu is drawn for the next picture instead of
// being run, or the chosen entry is triggered, as a user's click would.
QAction *answerMenu(QMenu *menu, const QPoint &at);

// What the user does: a right click on the message's bubble in the shown conversation, with the
// menu answered by choosing entry (or only shown, for an empty entry).
void rightClickMessage(QWidget *page, const ChatMsgPtr &msg, const QString &entry);

// What the user does: a left click on the track of a voice message in the shown conversation,
// at that share of its length.
void clickVoiceTrack(QWidget *page, const ChatMsgPtr &msg, double share);

void writeInComposer(QWidget *page, const Writing &writing);

// The user scrolls the shown conversation up by wheel.
void wheelUp(QWidget *page);

// What the user does on the shown conversation's top row, the show-more row: a click on its text.
void clickShowMore(QWidget *page);

// What the user does on the assistant's menu bar: a click on one of its cells.
void clickMenuCell(QWidget *page, int cell);

// The head-image picker the demo opens, while it is open.
QPointer<ClusterGroupImageSelectWidget> &imagePicker();

// Opens the picker, framed as the host's dialog would be, over the window; the host's presets
// are pictures painted here.
void openImagePicker(QWidget *window);

// Chooses the second group's first image, then closes the picker after its screenshot.
void chooseImagePickerImage();

// The window as the user sees it: with the pop-ups open over it, which are windows of their own.
QPixmap grabWithPopups(QWidget *window);

// What a row's button or click asks its model for.
void askRow(const QModelIndex &row, int role);

// Closes the windows the previous step opened over the page.
void closePageWindows();

// A picture the user sends whose sending the server refuses, then sends again with a click on its
// resend mark: its copy is uploaded again (half way at the picture; the row keeps its mark until
// the server answers).
void sendFailingPicture(QWidget *page, const ClusterID &id);

// The host's own answers to the requests the messages page sends it.
void answerHostRequests(QStatusBar *status);

// ---- Detached windows ----
// Drags the conversation's row out of the list and lets it go at dropAt (global), as the user
// does to give the conversation a window of its own.
void dragRowOut(QWidget *page, const ClusterID &id, const QPoint &dropAt);

// ---- The avatar menu ----
// What the user does: a right click on the avatar of the message's sender in the shown
// conversation; the menu is drawn into the next picture.
void rightClickAvatar(QWidget *page, const ChatMsgPtr &msg);

// ---- Multi-select ----
// The row of the message in the shown conversation; invalid when it has none.
QModelIndex rowOfMessage(QWidget *page, const ChatMsgPtr &msg);

// What the user does: a click on one item of the multi-select bar ("forward", "saveas",
// "savetocloud" or "close").
void clickMultiSelectItem(QWidget *page, const QString &id);

// The engine reports the share of the revision class's "Mental maths sprint" paper, done of 500.
void reportPaperShare(qint64 done);

DetachWindow *detachedWindow(const ClusterID &id);

// Clicks the visible button of that name in the conversation's detached window; without a name,
// the conversation's title over its messages.
void clickInDetachedWindow(const ClusterID &id, const QString &button);

// A button of the help centre the user clicks, while it is open.
void clickInHelpCentre(const QString &button);

} // namespace DemoGestures
