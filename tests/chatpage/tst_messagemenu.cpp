// The message menu of the chat page and its actions, driven as the user would: a right click
// on a row opens the menu (answered through the modal seam), an entry runs its action.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "LogCapture.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"
#include "QrPicture.h"
#include "UrlCapture.h"

#include <KivChat/chatpage/NewChatWidget.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using EngineFixture::MyUid;

namespace {

// Not a member role but a mark of its own: setRole() enters an owner as an ordinary student member
// and lets owner() alone make the difference, so a rule that looks at the member role sees a
// student here.
constexpr int Owned = -1; // my role: the class's owner
// Owns the class whenever the user does not. setRole() also enters this id as a teacher member of
// a conversation that is not private, even when the user is the owner.
constexpr quint64 OwnerUid = 2300;

// The class id with the user in a role (lesson identity, or Owned) among two students.
void setRole(const ClusterID &id, int role)
{
    // Builds the whole record anew on each call. blockNeedsATeacherAfterTheBox calls it a second
    // time with the menu open to take the teacher's role away, so it relies on addCluster()
    // putting the new record in the place of the old one.
    ClusterBuilder info(id);
    info.named(QStringLiteral("conversation %1").arg(id.id())).settings().school(31);
    info.owner(role == Owned ? MyUid : OwnerUid);
    info.member(MyUid, role == Owned ? int(ClusterMemberInfo::Student) : role);
    info.member(Peer, ClusterMemberInfo::Student);
    if (id.type() != ClusterType::Private)
        info.member(Classmate, ClusterMemberInfo::Student).member(OwnerUid, ClusterMemberInfo::Teacher);
    ContactsEngine::instance()->addCluster(info);
}

// A picture the engine keeps for a file id.
void cachePicture(const QString &fileId, const QImage &picture, bool full = true)
{
    // The engine is asked for the path, so the tests need no knowledge of how its cache is laid
    // out. The folder has to be made first, because QImage::save() creates none, and PNG is named
    // outright so that the format does not hang on the path's suffix. A failed QVERIFY here
    // returns from this helper; the calling test runs on.
    auto *chat = ChatEngine::instance();
    const QString path = full ? chat->imagePath(fileId) : chat->thumbnailPath(fileId);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(picture.save(path, "PNG"));
}

// Starts from a text message and turns it into an image: both type fields are set, and the content
// becomes compact JSON. File id "img1" gives {"fileId":"img1"}, which is how the message leads to
// the picture that cachePicture() saved under the same id.
ChatMsg imageMsg(const ClusterID &id, quint64 msgID, quint64 talker, const QString &fileId)
{
    ChatMsg msg = text(id, msgID, talker);
    msg.setType(ChatMsgType::Image);
    msg.setOriginnalType(ChatMsgType::Image);
    msg.setContent(QString::fromUtf8(QJsonDocument(QJsonObject{{"fileId", fileId}}).toJson(QJsonDocument::Compact)));
    return msg;
}

// The menu's entry of that text, or null.
QAction *entryOf(QMenu *menu, const QString &text)
{
    // The match is exact and the first one wins. The tests look entries up by their text ids, such
    // as ID_Copy, so an entry whose text carried anything more would not be found.
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Everything shown since clearShown(), which init() calls, in order of appearance. Several tests
// compare the whole list, so a popup they did not expect fails them too.
QStringList popups()
{
    QStringList out;
    for (const SimpleMessagePopup::Shown &shown : SimpleMessagePopup::shown())
        out << shown.text;
    return out;
}

// The properties of the tracked "MessageOperation" events. The tests compare with absolute counts,
// so an event left over from the set-up has to be cleared first, as unpin() does.
QList<QMap<QString, QVariant>> operations()
{
    QList<QMap<QString, QVariant>> out;
    for (const TrackEvent &event : KivTrack::instance()->events(QStringLiteral("MessageOperation")))
        out << event.properties;
    return out;
}

// Just the operation_type of each event, in order. An empty list means that no operation was
// reported, which is how the tests tell an action that gave up silently from one that was refused
// but still reported.
QStringList operationLabels()
{
    QStringList out;
    for (const auto &properties : operations())
        out << properties.value(QStringLiteral("operation_type")).toString();
    return out;
}

} // namespace

// Most tests take the same path: store messages, open() the conversation, select() the text if the
// row is a text, prepare an answer, then rightClick(). The results are read from the engine's
// recorded calls, the popups, the clipboard and the tracked events. select() sends real mouse
// events, while rightClick() goes through the model's menu role.
class TestMessageMenu : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each test function and around each data row of it,
    // so a row starts with a page of its own.
    void init();
    void cleanup();

    void studentsTextAsTheTeacherSeesIt();
    void noMenuWithoutEntriesNorWithTheAssistant();
    void rowReplacedWhileTheMenuIsOpenDoesNothing();
    // QtTest pairs a slot ending in _data with the slot of the same name without it, and runs the
    // latter once for each row. Renaming one of the two breaks the pair.
    void recall_data();
    void recall();
    void blockNeedsATeacherAfterTheBox();
    void blockOfANoticeDeletesIt_data();
    void blockOfANoticeDeletesIt();
    void unpin_data();
    void unpin();
    void pinChangedMeanwhileDoesNothing();
    void qrCodeRoutes_data();
    void qrCodeRoutes();
    void aPictureRewrittenInPlaceOffersItsOwnCode();
    void copyTextAndImage();
    void replyQuotesUnlessMuted();
    void actionsOnTheMessageLeaveNoSelection_data();
    void actionsOnTheMessageLeaveNoSelection();
    void translateAndRestore();
    void quoteRecalledOrNotLoaded();
    void reEditPutsTheQuoteBackFirst();
    void viewingAQuoteReportsTheQuotedKind();

private:
    // Looked up through the page's view on each call instead of being kept, so no pointer outlives
    // the page. It needs a live m_page, and init() therefore calls it after building the page.
    ChatMsgViewModel *model() const
    {
        return qobject_cast<ChatMsgViewModel *>(m_page->findChild<ChatMsgView *>()->model());
    }
    ChatSendWidget *composer() const { return m_page->findChild<ChatSendWidget *>(); }
    // The one place that calls chatWith(), so settle() runs between each change of conversation
    // and the first look at its rows. Tests that open a second conversation, or the same one
    // again, come through here as well.
    void open(const ClusterID &id)
    {
        m_page->chatWith(id, false, true);
        settle();
    }
    // Walks the rows from the top and skips those without an item or whose item has no message. An
    // id that is not loaded gives an invalid index, which quoteRecalledOrNotLoaded uses as its
    // proof that history is still missing. The index is not persistent: fetch it again after
    // anything that may insert, remove or replace rows.
    QModelIndex rowOf(quint64 msgID) const
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            const auto *item = model()->index(row).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
            if (item && item->constChatMessage() && item->constChatMessage()->msgID() == msgID)
                return model()->index(row);
        }
        return QModelIndex();
    }
    // A right click on the text's bubble selects the whole text (the menu it opens is dismissed).
    void select(quint64 msgID) const
    {
        // Works for text rows: for another kind the cast gives null and the check stops here. That
        // check, like the last one, returns from select() and not from the test that called it.
        const QModelIndex row = rowOf(msgID);
        auto *item = qobject_cast<ChatMessageTextItem *>(row.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>());
        QVERIFY(item);
        auto *view = m_page->findChild<ChatMsgView *>();
        // visualRect() depends on the scroll position, so the row is brought into view and the
        // events are processed before the point is worked out. Otherwise the click could fall
        // outside the viewport or on another row.
        view->scrollTo(row);
        QCoreApplication::processEvents();
        const QPoint at = item->getItemSize(view->visualRect(row), row).center();
        // Has to stand before the press, since the right click opens a modal menu that would wait
        // for an answer. Tests that already hold an answerer when they call select() give it their
        // answer again afterwards and do not count on the earlier one.
        ModalAnswerer dismiss;
        dismiss.answerMenu(QString());
        QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QVERIFY(item->hasSelection());
    }
    // Opens the menu of the row; the answerer says what it chooses.
    void rightClick(quint64 msgID) const
    {
        // Sets the menu role instead of clicking, so it serves rows of every kind used here and
        // makes no selection of its own. A text row therefore needs select() first, or it has no
        // entries. The menu, the chosen action and its box run inside setData(), which is why the
        // tests can check most results on the next line.
        const QModelIndex row = rowOf(msgID);
        QVERIFY2(row.isValid(), qPrintable(QString::number(msgID)));
        model()->setData(row, QPoint(5, 5), ChatItemModelRole::ShowMenuRole);
    }
    // The entries of the row's menu; empty when none opened.
    QStringList entriesOf(quint64 msgID) const
    {
        // The empty text picks no entry, so listing the entries runs no action. Whether a menu
        // opened is read from what the answerer was asked, and a menu that never came gives an
        // empty list, not a failure.
        ModalAnswerer answers;
        answers.answerMenu(QString());
        rightClick(msgID);
        const QList<KivModal::Asked> menus = answers.asked(KivModal::Kind::Menu);
        return menus.isEmpty() ? QStringList() : menus.last().choices;
    }

    // Declared before the tester, so the tester would be destroyed first even without cleanup():
    // members go in reverse order, and the tester watches the model of this page.
    std::unique_ptr<NewChatWidget> m_page;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestMessageMenu::init()
{
    addSchool();
    SimpleMessagePopup::clearShown();
    // The tester needs the model, and the model is reached through the page's view, so the page
    // comes first. In QtTest mode the tester turns a broken model rule, such as a row inserted
    // without its signals, into a failure of the test that caused it.
    m_page = std::make_unique<NewChatWidget>();
    m_tester =
        std::make_unique<QAbstractItemModelTester>(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // select() works with real geometry and mouse events, so the page gets a fixed size and the
    // test waits until the window is exposed.
    m_page->resize(PageWidth, 700);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestMessageMenu::cleanup()
{
    // The tester goes before the page whose model it watches, so that it does not check the model
    // while the page is being taken down.
    m_tester.reset();
    m_page.reset();
    settle();
}

void TestMessageMenu::studentsTextAsTheTeacherSeesIt()
{
    setRole(Group, ClusterMemberInfo::Teacher);
    storeRun(Group, 10001, 10003);
    open(Group);
    select(10002);
    // Block and ID_MessageToTop at the end come from the teacher's role; a student who selects the
    // same text gets the five entries before them. Recall is absent because the message is not the
    // user's own. The order counts in this comparison.
    QCOMPARE(entriesOf(10002), QStringList({"ID_Copy", "ID_imagepreviewmenu_Transmit", "ID_NewChat_MsgReply",
                                            "ID_NewChat_MultiSelect", "ID_translate", "ID_NewChat_Block",
                                            "ID_MessageToTop"}));
}

void TestMessageMenu::noMenuWithoutEntriesNorWithTheAssistant()
{
    storeRun(Group, 10001, 10002);
    open(Group);
    // A student's view of a text nobody selected: no entry, no menu.
    QCOMPARE(entriesOf(10002), QStringList());

    const ClusterID assistant(9000, ClusterType::Assistant);
    ContactsEngine::instance()->addCluster(ClusterBuilder(assistant).member(MyUid).member(Peer));
    ChatEngine::instance()->addSession(Session(assistant));
    storeRun(assistant, 10001, 10002);
    open(assistant);
    // Selected on purpose: without a selection the menu would be missing for the same reason as in
    // the first half, and the check would say nothing about the assistant.
    select(10002);
    QCOMPARE(entriesOf(10002), QStringList());
}

void TestMessageMenu::rowReplacedWhileTheMenuIsOpenDoesNothing()
{
    storeRun(Group, 10001, 10003);
    open(Group);
    select(10003);
    // The clipboard outlives a test, so a text copied by an earlier one would look like the result
    // of this one.
    QGuiApplication::clipboard()->clear();
    ModalAnswerer answers;
    // The message goes while the menu is open; Copy is chosen after.
    KivModal::setMenuAnswer([](QMenu *menu, const QPoint &) -> QAction * {
        // The row is gone, and settle() has run, before the answer is given. The entry is still
        // taken from the menu that was built for the old row, which is exactly the state the
        // action has to cope with.
        ChatEngine::instance()->deleteMessage(Group, 10003);
        settle();
        return entryOf(menu, QStringLiteral("ID_Copy"));
    });
    LogCapture log;
    rightClick(10003);
    // The log line shows that Copy was really run and then gave up. Without it the empty clipboard
    // and the missing event would also fit a menu whose entry was never triggered.
    QCOMPARE(log.containing(QStringLiteral("message copy:")).size(), 1);
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(!copied || !copied->hasText());
    QCOMPARE(operations().size(), 0);
}

void TestMessageMenu::recall_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("age");         // when the menu opens
    QTest::addColumn<int>("laterBy");     // seconds that pass while it is open
    QTest::addColumn<bool>("leaveClass"); // while it is open
    QTest::addColumn<QString>("request"); // the limit asked for, or "" when refused
    QTest::addColumn<bool>("timeOutTold");
    const int student = ClusterMemberInfo::Student;
    // The edge of the limit: a message exactly 86400 s old may still be recalled, and the request
    // carries the limit of 86400.
    QTest::newRow("student of a course, 86400 s") << Course << student << 86400 << 0 << false << "86400" << false;
    // The entry is offered at 86400 s. One second passes while the menu is open, so the message is
    // 86401 s old when Recall runs: no request goes out and the time-out is told.
    QTest::newRow("student of a course, past a day meanwhile")
        << Course << student << 86400 << 1 << false << "" << true;
    // Where no limit applies the request carries 0 instead of 86400. That holds for the owner and
    // the teaching staff of a course, and for conversations that are not courses, whatever the
    // user's role.
    QTest::newRow("owner of a course, a week") << Course << Owned << 604800 << 0 << false << "0" << false;
    QTest::newRow("teacher of a course, a week")
        << Course << int(ClusterMemberInfo::AssistantTeacher) << 604800 << 0 << false << "0" << false;
    QTest::newRow("one-to-one, a week") << Friend << student << 604800 << 0 << false << "0" << false;
    QTest::newRow("group, a week, left meanwhile: no time-out told")
        << Group << student << 604800 << 0 << true << "" << false;
}

void TestMessageMenu::recall()
{
    QFETCH(ClusterID, id);
    QFETCH(int, role);
    QFETCH(int, age);
    QFETCH(int, laterBy);
    QFETCH(bool, leaveClass);
    QFETCH(QString, request);
    QFETCH(bool, timeOutTold);
    setRole(id, role);
    ChatMsg mine = text(id, 10002, MyUid);
    // The age is counted back from the engine's clock and not the system's, because advanceClock()
    // moves the engine's clock while the menu is open.
    mine.setTime(uint(CoreEngine::instance()->currentDateTime().toSecsSinceEpoch() - age));
    store(text(id, 10001));
    store(mine);
    open(id);
    select(10002);

    ModalAnswerer answers;
    KivModal::setMenuAnswer([&](QMenu *menu, const QPoint &) -> QAction * {
        // All this happens between the building of the entries and the running of the chosen one.
        // The recall has to judge the message again when it runs, because the offer made a moment
        // ago may no longer hold.
        CoreEngine::instance()->advanceClock(laterBy);
        if (leaveClass)
            ContactsEngine::instance()->removeMember(id, MyUid);
        return entryOf(menu, QStringLiteral("ID_Undo_WithDraw"));
    });
    rightClick(10002);
    // A recorded call reads conversation id, message id, limit. A row with an empty request
    // expects no call at all, so the text built here is not used for it.
    const QString call = QStringLiteral("%1 10002 %2").arg(id.id()).arg(request);
    QCOMPARE(engineCalls(QStringLiteral("requestUndoChatMsg")), request.isEmpty() ? QStringList() : QStringList{call});
    QCOMPARE(popups().contains(QStringLiteral("ID_NewChat_RetractionTimeOut")), timeOutTold);
    // Sent whether the recall goes or not, while the user is still a member to report it.
    QCOMPARE(operationLabels(), leaveClass ? QStringList() : QStringList{QStringLiteral("撤回")});
}

void TestMessageMenu::blockNeedsATeacherAfterTheBox()
{
    setRole(Group, ClusterMemberInfo::Teacher);
    storeRun(Group, 10001, 10002);
    open(Group);
    select(10002);
    ModalAnswerer answers;
    // The user is no teacher any more by the time Block is chosen.
    KivModal::setMenuAnswer([](QMenu *menu, const QPoint &) -> QAction * {
        // The entry was offered rightly, to a teacher. The role goes while the menu is open, the
        // box is asked all the same, and the check after OK finds a student: a popup and no
        // request.
        setRole(Group, ClusterMemberInfo::Student);
        return entryOf(menu, QStringLiteral("ID_NewChat_Block"));
    });
    answers.answerDialog(KivMessageBox::Ok);
    rightClick(10002);
    const QList<KivModal::Asked> boxes = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("ID_NewChat_IFBlockMessage"));
    QCOMPARE(boxes.first().properties.value(QStringLiteral("NotCanCloseByNembrix")).toBool(), true);
    QCOMPARE(popups(), QStringList{QStringLiteral("ID_You_NotTeacherOfClass")});
    QCOMPARE(engineCalls(QStringLiteral("requestShieldingChatMsg")), QStringList());
    // The operation is reported although the block was refused, unlike a pin that was overtaken,
    // which reports nothing.
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("屏蔽")});
}

void TestMessageMenu::blockOfANoticeDeletesIt_data()
{
    // The errno the loopback server replies with. In these rows 1 stands for success and 4 for a
    // refusal.
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<bool>("told");
    QTest::newRow("deleted") << 1 << false;
    QTest::newRow("the service keeps it: told, the message stays") << 4 << true;
}

void TestMessageMenu::blockOfANoticeDeletesIt()
{
    QFETCH(int, errorNo);
    QFETCH(bool, told);
    // A local server takes the web service's place. The base URLs and the reply are set before the
    // click, as the request may be answered as soon as the event loop runs.
    LoopbackHttpServer server;
    QVERIFY(server.isListening());
    CoreEngine::instance()->setBaseUrls(server.baseUrl().toString() + "/web", server.baseUrl().toString());
    server.setReply(KivHttpManager::DeleteClusterNoticePath,
                    QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", errorNo}, {"error", "x"}}}}));

    setRole(Group, Owned);
    // Sent by Peer, so that the uid in the request can be told from the user's own: the form has
    // to name the notice's sender. The contentID put into the extra data comes back in the form as
    // cid.
    ChatMsg notice = text(Group, 10002, Peer);
    notice.setType(ChatMsgType::ClusterNotice);
    notice.setOriginnalType(ChatMsgType::ClusterNotice);
    notice.setContent(QStringLiteral("{\"title\":\"Trip\"}"));
    notice.encodeToExtra(QStringLiteral("contentID"), QStringLiteral("880021"));
    store(text(Group, 10001));
    store(notice);
    open(Group);

    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_NewChat_Block"));
    answers.answerDialog(KivMessageBox::Ok);
    rightClick(10002);
    // The notice goes from the service first.
    QCOMPARE(engineCalls(QStringLiteral("requestShieldingChatMsg")), QStringList());
    // The request travels through the event loop, so QTRY_COMPARE keeps it running until the
    // server has seen one. Blocking the message locally is expected after the reply, not here.
    QTRY_COMPARE(server.requestsTo(KivHttpManager::DeleteClusterNoticePath).size(), 1);
    const LoopbackHttpRequest sent = server.requestsTo(KivHttpManager::DeleteClusterNoticePath).first();
    QCOMPARE(sent.form.value(QStringLiteral("uid")), QString::number(Peer));
    QCOMPARE(sent.form.value(QStringLiteral("cid")), QStringLiteral("880021"));
    QCOMPARE(sent.form.value(QStringLiteral("group_id")), QString::number(Group.id()));
    if (told)
        QTRY_VERIFY(popups().filter(QStringLiteral("ID_WebProxyError_ClusterNotice")).size() == 1);
    else
        QTRY_COMPARE(engineCalls(QStringLiteral("requestShieldingChatMsg")), QStringList{"601 10002 false"});
    // QTRY stops at the first match. After settling, the counts are taken again, so that a second
    // popup, or a block that follows a refused deletion after all, would still be caught.
    settle();
    QCOMPARE(popups().filter(QStringLiteral("ID_WebProxyError_ClusterNotice")).size(), told ? 1 : 0);
    QCOMPARE(engineCalls(QStringLiteral("requestShieldingChatMsg")).size(), told ? 0 : 1);
    // Blocked once the notice is gone; a notice the service keeps keeps its message too.
    ChatMsgPtr stored;
    QVERIFY(ChatEngine::instance()->getChatMsg(Group, 10002, stored));
    QCOMPARE(stored->type(), told ? ChatMsgType::ClusterNotice : ChatMsgType::Shielded);
}

void TestMessageMenu::unpin_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("labels");
    // The box's cancel button answers No, not Cancel. Nothing is sent and nothing is reported.
    QTest::newRow("Cancel") << int(KivMessageBox::No) << QString() << QStringList();
    // The recorded call reads group id, message id and the wanted pin state; false takes the pin
    // away.
    QTest::newRow("Yes") << int(KivMessageBox::Yes) << "601 10002 false" << QStringList{"移除置顶"};
}

void TestMessageMenu::unpin()
{
    QFETCH(int, answer);
    QFETCH(QString, request);
    QFETCH(QStringList, labels);
    setRole(Group, ClusterMemberInfo::Teacher);
    storeRun(Group, 10001, 10002);
    // Pinned by someone else before the page opens, so that the menu offers to unpin and not to
    // pin.
    ChatEngine::instance()->receivePin(Group, 10002, Peer, true);
    open(Group);
    select(10002);
    // Cleared after the set-up, so that the labels compared at the end belong to the unpin alone.
    // The Cancel row depends on this, since it expects none.
    KivTrack::instance()->clear();
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_MessageCancelToTop"));
    answers.answerDialog(answer);
    rightClick(10002);
    const QList<KivModal::Asked> boxes = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("ID_MessageToTopPromptInfo"));
    QVERIFY(boxes.first().choices.contains(QStringLiteral("ID_Remove_MessageToped")));
    QVERIFY(boxes.first().choices.contains(QStringLiteral("ID_Cancle")));
    QCOMPARE(engineCalls(QStringLiteral("setMessageToTop")), request.isEmpty() ? QStringList() : QStringList{request});
    QCOMPARE(operationLabels(), labels);
}

void TestMessageMenu::pinChangedMeanwhileDoesNothing()
{
    setRole(Group, ClusterMemberInfo::Teacher);
    storeRun(Group, 10001, 10002);
    open(Group);
    select(10002);
    ModalAnswerer answers;
    // Someone else pins the message while the menu offers Pin.
    KivModal::setMenuAnswer([](QMenu *menu, const QPoint &) -> QAction * {
        // The menu was built while the message was unpinned, so its entry asks for a pin that
        // exists by the time it is chosen. The action is expected to notice the changed state and
        // stop before both the request and the report.
        ChatEngine::instance()->receivePin(Group, 10002, Peer, true);
        return entryOf(menu, QStringLiteral("ID_MessageToTop"));
    });
    rightClick(10002);
    QCOMPARE(engineCalls(QStringLiteral("setMessageToTop")), QStringList());
    QCOMPARE(operationLabels(), QStringList());
}

void TestMessageMenu::qrCodeRoutes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("bus");    // the bus signals, with their arguments
    QTest::addColumn<QString>("opened"); // the link the system opened
    QTest::addColumn<QString>("shown");  // the information box's text
    // The link has both sn and courseId, and sn decides: the class signal is sent and the course
    // signal is not.
    QTest::newRow("class serial") << "https://www.example.edu/class/join?sn=K7B2&courseId=55"
                                  << "menuSearchOpenClass K7B2 false" << "" << "";
    QTest::newRow("course") << "https://www.example.edu/course/detail?courseId=55" << "menuSearchOpenCourse 55" << ""
                            << "";
    // Two signals in this order, joined by "; ". menuAddContacts comes with two empty arguments,
    // which leaves the two blanks before the semicolon.
    QTest::newRow("user key") << "https://www.example.edu/add?userSecretKey=Zx81"
                              << "menuAddContacts  ; menuSearchUserBySecretKey Zx81" << "" << "";
    // A key parameter by itself is not a user key: no signal, no page opened and no box either,
    // although the code is a web link.
    QTest::newRow("key only: nothing") << "https://www.example.edu/share?key=Q9" << "" << "" << "";
    QTest::newRow("web page: opened") << "https://www.example.edu/about" << ""
                                      << "https://www.example.edu/about" << "";
    // Being a valid URL is not enough for it to be opened: a file link is treated like plain text
    // and shown in the box.
    QTest::newRow("file link: shown, not opened") << "file:///etc/hosts" << "" << "" << "file:///etc/hosts";
    QTest::newRow("plain text: shown") << "Bring a coat" << "" << "" << "Bring a coat";
}

void TestMessageMenu::qrCodeRoutes()
{
    QFETCH(QString, code);
    QFETCH(QString, bus);
    QFETCH(QString, opened);
    QFETCH(QString, shown);
    // A picture of its own for each code: the menu keeps what it read of a file.
    const QString fileId = QStringLiteral("qr%1").arg(qHash(code));
    // Both sizes are put in place before the page opens, so neither the row's picture nor the code
    // has to be fetched.
    cachePicture(fileId, QrPicture::draw(code));
    cachePicture(fileId, QrPicture::draw(code), false);
    store(text(Group, 10001));
    store(imageMsg(Group, 10002, Peer, fileId));
    open(Group);

    QStringList signalled;
    // The underscore keeps the name apart from signals, which Qt defines as a macro.
    auto *signals_ = ImSignalObject::instance();
    connect(signals_, &ImSignalObject::menuSearchOpenClass, this,
            [&](const QString &sn, bool flag) { signalled << "menuSearchOpenClass " + sn + (flag ? " true" : " false"); });
    connect(signals_, &ImSignalObject::menuSearchOpenCourse, this,
            [&](const QString &cid) { signalled << "menuSearchOpenCourse " + cid; });
    connect(signals_, &ImSignalObject::menuAddContacts, this,
            [&](const QString &a, const QString &b) { signalled << "menuAddContacts " + a + " " + b; });
    connect(signals_, &ImSignalObject::menuSearchUserBySecretKey, this,
            [&](const QString &key) { signalled << "menuSearchUserBySecretKey " + key; });
    UrlCapture urls;
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_imagepreviewmenu_IdentifyQRCode"));
    answers.answerDialog(KivMessageBox::Ok);
    rightClick(10002);
    // The lambdas write into a local list but are tied to this object, which outlives the
    // function. They are cut off before the checks, since a failing QCOMPARE returns at once and
    // would leave them with a dangling reference.
    disconnect(signals_, nullptr, this, nullptr);
    QCOMPARE(signalled.join(QStringLiteral("; ")), bus);
    QCOMPARE(urls.opened().isEmpty() ? QString() : urls.opened().first().toString(), opened);
    const QList<KivModal::Asked> boxes = answers.asked(KivModal::Kind::Dialog);
    QCOMPARE(boxes.isEmpty() ? QString() : boxes.first().text, shown);
}

void TestMessageMenu::aPictureRewrittenInPlaceOffersItsOwnCode()
{
    store(text(Group, 10001));
    store(imageMsg(Group, 10002, Peer, QStringLiteral("qr-note")));
    open(Group);
    const QString path = ChatEngine::instance()->imagePath(QStringLiteral("qr-note"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QDateTime written;
    QStringList shown;
    // Two codes of one length, kept as bitmaps of one size; the second file keeps the first's
    // time, as a copy that keeps times leaves it.
    for (const QString &code : {QStringLiteral("Room 12"), QStringLiteral("Room 34")}) {
        // Bitmaps are stored uncompressed, so two pictures of the same dimensions give files of
        // the same size. With the time put back below, path, size and time all agree, and just the
        // content differs.
        QVERIFY(QrPicture::draw(code).save(path, "BMP"));
        QFile file(path);
        // ReadWrite keeps the content, where WriteOnly would empty the file. The file has to be
        // open for setFileTime().
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (!written.isValid())
            written = file.fileTime(QFileDevice::FileModificationTime);
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();
        // A new answerer for each pass, so that the box read below belongs to the picture just
        // written.
        ModalAnswerer answers;
        answers.answerMenu(QStringLiteral("ID_imagepreviewmenu_IdentifyQRCode"));
        answers.answerDialog(KivMessageBox::Ok);
        rightClick(10002);
        const QList<KivModal::Asked> boxes = answers.asked(KivModal::Kind::Dialog);
        shown << (boxes.isEmpty() ? QString() : boxes.first().text);
    }
    // A result kept by path, size and time would give "Room 12" twice.
    QCOMPARE(shown, (QStringList{QStringLiteral("Room 12"), QStringLiteral("Room 34")}));
}

void TestMessageMenu::copyTextAndImage()
{
    const QImage picture = QrPicture::draw(QStringLiteral("no link"), 4, 120);
    cachePicture(QStringLiteral("img1"), picture);
    store(text(Group, 10001));
    store(imageMsg(Group, 10002, Peer, QStringLiteral("img1")));
    open(Group);

    ModalAnswerer answers;
    // No select() before this one: an image offers Copy because its full picture is cached, not
    // because something is selected.
    answers.answerMenu(QStringLiteral("ID_Copy"));
    rightClick(10002);
    // The picture and its file in one piece of data.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasImage());
    QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), picture.size());
    QCOMPARE(data->urls().size(), 1);
    QVERIFY(QFileInfo(data->urls().first().toLocalFile()).fileName().startsWith(QLatin1String("Nembrix")));

    // The text is copied over the image, so hasText() below can come only from this second copy.
    select(10001);
    answers.answerMenu(QStringLiteral("ID_Copy"));
    rightClick(10001);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasText());
    QCOMPARE(operationLabels(), QStringList({"复制", "复制"}));
}

void TestMessageMenu::replyQuotesUnlessMuted()
{
    storeRun(Group, 10001, 10002);
    open(Group);
    select(10002);
    ModalAnswerer answers;
    answers.answerMenu(QStringLiteral("ID_NewChat_MsgReply"));
    rightClick(10002);
    QCOMPARE(composer()->quotedMsgID(), quint64(10002));
    QCOMPARE(operationLabels(), QStringList{QStringLiteral("回复")});

    // Restoring an empty draft drops the quote of 10002. Without that, the 0 expected below would
    // not show that the muted reply set nothing.
    composer()->restoreDraft(QTextDocumentFragment());
    ContactsEngine::instance()->setClusterMute(Group, true);
    settle();
    select(10001);
    answers.answerMenu(QStringLiteral("ID_NewChat_MsgReply"));
    rightClick(10001);
    QCOMPARE(composer()->quotedMsgID(), quint64(0));
    // Still the one report from the first reply: a reply refused because the class is muted is not
    // reported.
    QCOMPARE(operationLabels().size(), 1);
}

void TestMessageMenu::actionsOnTheMessageLeaveNoSelection_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("reply") << QStringLiteral("ID_NewChat_MsgReply");
    QTest::newRow("translate") << QStringLiteral("ID_translate");
    QTest::newRow("pin") << QStringLiteral("ID_MessageToTop");
}

void TestMessageMenu::actionsOnTheMessageLeaveNoSelection()
{
    QFETCH(QString, entry);
    setRole(Group, ClusterMemberInfo::Teacher); // who may pin
    storeRun(Group, 10001, 10002);
    open(Group);
    // The right click selects the whole text before its menu opens.
    select(10002);
    ModalAnswerer answers;
    answers.answerMenu(entry);
    rightClick(10002);
    // Makes sure a menu really opened, so that the missing selection is the work of the action.
    QCOMPARE(answers.asked(KivModal::Kind::Menu).size(), 1);
    // The item is fetched again and not kept from before, because the action may have replaced the
    // row or its item.
    const auto *item = qobject_cast<ChatMessageTextItem *>(
        rowOf(10002).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>());
    QVERIFY(item);
    QVERIFY(!item->hasSelection());
}

void TestMessageMenu::translateAndRestore()
{
    store(text(Group, 10001));
    ChatMsg emojiOnly = text(Group, 10002);
    emojiOnly.setContent(QStringLiteral("[smile]"));
    store(emojiOnly);
    ChatMsg translated = text(Group, 10003);
    translated.setIsTranslated(true);
    translated.setTranslated(QStringLiteral("hello"));
    // Status 2 is a translation that exists but is hidden; the calls checked below switch it to 1
    // to show it and back to 2 to hide it.
    translated.encodeToExtra(QStringLiteral("translateStatus"), 2);
    store(translated);
    open(Group);

    // Emoji codes only: no Translate entry.
    select(10002);
    QVERIFY(!entriesOf(10002).contains(QStringLiteral("ID_translate")));

    ModalAnswerer answers;
    select(10001);
    answers.answerMenu(QStringLiteral("ID_translate"));
    rightClick(10001);
    QCOMPARE(engineCalls(QStringLiteral("translateChatMsg")).size(), 1);
    // The recorded call ends with the source and target languages: detected source, English
    // target.
    QVERIFY(engineCalls(QStringLiteral("translateChatMsg")).first().endsWith(QLatin1String(" auto en")));

    // A hidden translation is shown again, not asked for anew.
    select(10003);
    answers.answerMenu(QStringLiteral("ID_translate"));
    rightClick(10003);
    QCOMPARE(engineCalls(QStringLiteral("setTranslateDisplayStatus")), QStringList{"601 10003 1"});
    // Still the single request made for 10001, so showing 10003 again cost no new translation.
    QCOMPARE(engineCalls(QStringLiteral("translateChatMsg")).size(), 1);
    settle();
    // Selected again because the action before it leaves no selection, and without one the menu
    // has no entries.
    select(10003);
    answers.answerMenu(QStringLiteral("ID_restore_original"));
    rightClick(10003);
    QCOMPARE(engineCalls(QStringLiteral("setTranslateDisplayStatus")), QStringList({"601 10003 1", "601 10003 2"}));
    QCOMPARE(operationLabels(), QStringList({"翻译", "翻译", "原文"}));
}

void TestMessageMenu::quoteRecalledOrNotLoaded()
{
    // Forty messages, so that 10002 lies outside what the page loads on opening; the check after
    // open() confirms it. A shorter run could load it at once and leave the first half with
    // nothing to prove.
    storeRun(Group, 10001, 10040);
    ChatMsg reply = text(Group, 10041);
    reply.setQuoteMsgID(10002);
    store(reply);
    ChatMsg recentReply = text(Group, 10042);
    recentReply.setQuoteMsgID(10040);
    store(recentReply);
    open(Group);
    QVERIFY(!rowOf(10002).isValid());

    // Not loaded: history around it comes.
    model()->setData(rowOf(10041), QVariant(), ChatItemModelRole::ViewQuoteMessageRole);
    // Older history arrives through the event loop, so the row is waited for.
    QTRY_VERIFY(rowOf(10002).isValid());

    // Recalled meanwhile: it cannot be shown.
    open(OtherGroup);
    open(Group);
    // The reply 10042 still names 10040 by its id, but the recalled message can no longer be
    // shown. This has to end in the popup and not in another load of history.
    ChatEngine::instance()->recallMessage(Group, 10040);
    settle();
    model()->setData(rowOf(10042), QVariant(), ChatItemModelRole::ViewQuoteMessageRole);
    QCOMPARE(popups(), QStringList{QStringLiteral("ID_MsgReply_UnableLocate")});
    // Looking at the quoted message is reported in both cases, found or not.
    QCOMPARE(operationLabels(), QStringList({"查看原消息", "查看原消息"}));
}

void TestMessageMenu::reEditPutsTheQuoteBackFirst()
{
    store(text(Group, 10001));
    ChatMsg mine = text(Group, 10002, MyUid);
    mine.setContent(QStringLiteral("see above"));
    mine.setQuoteMsgID(10001);
    store(mine);
    open(Group);
    // Recalling the user's own message leaves a row that can be edited again; both the text and
    // the quoted id have to survive the recall for that.
    ChatEngine::instance()->recallMessage(Group, 10002);
    settle();

    model()->setData(rowOf(10002), QVariant(), ChatItemModelRole::UndoneEditRole);
    QCOMPARE(composer()->quotedMsgID(), quint64(10001));
    QVERIFY(composer()->draftFragment().toPlainText().contains(QLatin1String("see above")));
    // Asked again with the cursor before what came back: only the cursor moves.
    composer()->setCursorPosition(0);
    // Taken after the first re-edit. A second insertion of "see above" would make the later text
    // differ from it.
    const QString before = composer()->draftFragment().toPlainText();
    model()->setData(rowOf(10002), QVariant(), ChatItemModelRole::UndoneEditRole);
    QCOMPARE(composer()->draftFragment().toPlainText(), before);
    QCOMPARE(composer()->cursorPosition(), 0);
    QCOMPARE(operations().size(), 0);
}

void TestMessageMenu::viewingAQuoteReportsTheQuotedKind()
{
    setRole(Group, Owned);
    store(text(Group, 10001));
    store(imageMsg(Group, 10002, Peer, QStringLiteral("pic")));
    ChatMsg reply = text(Group, 10003);
    reply.setQuoteMsgID(10002);
    store(reply);
    open(Group);
    // The report mixes two messages: the kind is that of the quoted image 10002, while the id and
    // the reply mark are those of the reply 10003 on which the user acted.
    model()->setData(rowOf(10003), QVariant(), ChatItemModelRole::ViewQuoteMessageRole);
    QCOMPARE(operations().size(), 1);
    const QMap<QString, QVariant> properties = operations().first();
    QCOMPARE(properties.value(QStringLiteral("msg_type")).toString(), QStringLiteral("图片"));
    QCOMPARE(properties.value(QStringLiteral("is_reply_msg")), QVariant(true));
    QCOMPARE(properties.value(QStringLiteral("msg_id")).toString(), QStringLiteral("10003"));
    // The owner's label wins, although setRole() enters the user as a student member.
    QCOMPARE(properties.value(QStringLiteral("class_role")).toString(), QStringLiteral("班主任"));
}

// Supplies main() and the application object. The moc output is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMessageMenu)
#include "tst_messagemenu.moc"
