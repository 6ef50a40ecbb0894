// Changes the chat engine reports while a conversation is open: new, changed, deleted,
// recalled, blocked and restored messages, send results, translations, fraud tips and file
// transfers.
#include "EngineFixture.h"
#include "LogCapture.h"
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include "MessageModelFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageFileTransferItem.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChat/textitems/ChatMessageBlockItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;
using Kind = ChatMessageItem::ItemType;

namespace {

// Takes the path of an arriving message, which the open list hears about. The fixture's store()
// only puts a message into the store; sendAfterAMessageTheListMissed() depends on that difference.
ChatMsgPtr receive(const ChatMsg &msg)
{
    return ChatEngine::instance()->receiveMessage(msg);
}

// The rows whose dataChanged carried that role.
QList<int> changedRows(const QSignalSpy &spy, int role)
{
    // The first row of each change is noted, once per signal, so a row that changed twice appears
    // twice. A signal with an empty role list, which in Qt means all roles, is not counted.
    QList<int> out;
    for (const QList<QVariant> &args : spy) {
        if (args.at(2).value<QVector<int>>().contains(role))
            out << args.at(0).value<QModelIndex>().row();
    }
    return out;
}

int transferStateOf(const ChatMsgPtr &msg)
{
    // A message without transfer data gives 0, so it compares as a message with no bit set.
    return msg->decodeFromExtra(QStringLiteral("transferState"), 0).toInt();
}

} // namespace

// Each test opens a conversation, lets the engine report a change and compares the whole list of
// rows. Comparing everything, and not just the changed row, also catches Time, separator or "More"
// rows that were left behind or added by mistake.
class TestMsgModelMerge : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messageDeliveredTwiceMakesOneRow();
    void timeRowOnReceive_data();
    void timeRowOnReceive();
    void messagesNotShownHereGetNoRow_data();
    void messagesNotShownHereGetNoRow();
    void deleteTakesItsTimeAndSeparatorRows();
    void deleteBelowKeepsTheSeparatorInStep();
    void recallMatchedById();
    void recallElsewhereLeavesTheRows();
    void blockAndRestore();
    void sendResults_data();
    void sendResults();
    void sendingOwnMessageHidesTheTools();
    void sendAfterAMessageTheListMissed();
    void newMessageOnScreenIsReported();
    void newMessageOutOfSightIsUnread();
    void newMessageInABackgroundWindowIsNotReported();
    void mentionIsCounted();
    void guidanceMessageOfACourse();
    void changedMessagesAreReadAgain();
    void translation();
    void fraudTipOnlyForOthers();
    void staleTransferBitsFailInMemoryOnly_data();
    void staleTransferBitsFailInMemoryOnly();
    void transferProgressRepaintsTheRow();
    void transferEnd_data();
    void transferEnd();
    void clearedStoreEmptiesTheList();
    void badInputNeverLandsInTheWrongList_data();
    void badInputNeverLandsInTheWrongList();

private:
    std::unique_ptr<Page> m_page;
};

void TestMsgModelMerge::init()
{
    addSchool();
    m_page = std::make_unique<Page>();
    // In sight: what arrives is seen.
    m_page->show();
}

void TestMsgModelMerge::cleanup()
{
    m_page.reset();
}

// The same message can be delivered again, for instance after a reconnection; its id decides that
// it already has a row.
void TestMsgModelMerge::messageDeliveredTwiceMakesOneRow()
{
    storeRun(Group, 10001, 10003);
    m_page->open(Group);
    receive(text(Group, 10004));
    receive(text(Group, 10004));
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10004));
}

// The limit is exclusive: a gap of exactly 120 s still belongs to the same Time row, and 121 s
// starts a new one.
void TestMsgModelMerge::timeRowOnReceive_data()
{
    QTest::addColumn<uint>("gap");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("120 s") << 120u << QStringList{"Time", "Text 10001", "Text 10002"};
    QTest::newRow("121 s") << 121u << QStringList{"Time", "Text 10001", "Time", "Text 10002"};
}

void TestMsgModelMerge::timeRowOnReceive()
{
    QFETCH(uint, gap);
    QFETCH(QStringList, expected);
    store(text(Group, 10001));
    m_page->open(Group);
    ChatMsg next = text(Group, 10002);
    // The time is set from that of 10001, the last row, so the gap is exact whatever spacing the
    // fixture gives its messages.
    next.setTime(timeOf(10001) + gap);
    receive(next);
    QCOMPARE(rows(m_page->model()), expected);
}

void TestMsgModelMerge::messagesNotShownHereGetNoRow_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("another conversation") << "other";
    QTest::newRow("ignored") << "ignored";
    QTest::newRow("deleted") << "deleted";
}

void TestMsgModelMerge::messagesNotShownHereGetNoRow()
{
    QFETCH(QString, what);
    storeRun(Group, 10001, 10002);
    storeRun(OtherGroup, 10001, 10002);
    m_page->open(Group);
    // The message of the other conversation has the id that would come next here, 10003, so the id
    // alone cannot keep it out.
    ChatMsg msg = text(what == QLatin1String("other") ? OtherGroup : Group, 10003);
    msg.setIsIgnore(what == QLatin1String("ignored"));
    msg.setIsDeleted(what == QLatin1String("deleted"));
    receive(msg);
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10002));
}

void TestMsgModelMerge::deleteTakesItsTimeAndSeparatorRows()
{
    // 10003 comes ten minutes after 10002 and is the first unread message.
    storeRun(Group, 10001, 10002);
    for (quint64 msgID : {10003, 10004}) {
        ChatMsg later = text(Group, msgID);
        // Both messages are moved by the same 600 s, so a Time row is due before 10003 but none
        // between 10003 and 10004.
        later.setTime(timeOf(msgID) + 600);
        store(later);
    }
    ChatEngine::instance()->session(Group)->setTopMsgID(10003);
    ChatEngine::instance()->session(Group)->setUnreadCount(2);
    m_page->open(Group, false);
    QCOMPARE(rows(m_page->model()),
             (QStringList{"Time", "Text 10001", "Text 10002", "Separator", "Time", "Text 10003", "Text 10004"}));

    // 10004, ten minutes after 10002, is dated in its turn.
    QVERIFY(ChatEngine::instance()->deleteMessage(Group, 10003));
    // Removing 10003 takes three rows away and adds one: its separator, its Time row and its own
    // row go, and 10004, now more than 120 s after its new neighbour 10002, gets a Time row.
    QCOMPARE(rows(m_page->model()), (QStringList{"Time", "Text 10001", "Text 10002", "Time", "Text 10004"}));
    QVERIFY(!m_page->model()->separatorIndex().isValid());

    // The Time row in row 0 goes with its message; a message between two keeps the others.
    QVERIFY(ChatEngine::instance()->deleteMessage(Group, 10001));
    QCOMPARE(rows(m_page->model()), (QStringList{"Text 10002", "Time", "Text 10004"}));
}

// Removing 10001 takes two rows from above the separator, the message and its Time row. The
// separator moves from row 3 to row 1, and the index the model keeps for it must move along.
void TestMsgModelMerge::deleteBelowKeepsTheSeparatorInStep()
{
    storeRun(Group, 10001, 10003);
    ChatEngine::instance()->session(Group)->setTopMsgID(10003);
    ChatEngine::instance()->session(Group)->setUnreadCount(1);
    m_page->open(Group, false);
    QCOMPARE(rows(m_page->model()), (QStringList{"Time", "Text 10001", "Text 10002", "Separator", "Text 10003"}));

    QVERIFY(ChatEngine::instance()->deleteMessage(Group, 10001));
    QCOMPARE(rows(m_page->model()), (QStringList{"Text 10002", "Separator", "Text 10003"}));
    QCOMPARE(m_page->model()->separatorIndex().row(), 1);
}

void TestMsgModelMerge::recallMatchedById()
{
    storeRun(Group, 10001, 10003);
    m_page->open(Group);
    QSignalSpy changed(m_page->model(), &QAbstractItemModel::dataChanged);
    QVERIFY(ChatEngine::instance()->recallMessage(Group, 10002));
    QCOMPARE(rows(m_page->model()), (QStringList{"Time", "Text 10001", "Undone 10002", "Text 10003"}));
    // Row 2 is 10002, after the Time row and 10001. The size role must be in the change, because
    // the notice that replaces the text may have another height and the view would otherwise keep
    // the old one.
    QCOMPARE(changedRows(changed, Qt::SizeHintRole), QList<int>{2});
}

void TestMsgModelMerge::recallElsewhereLeavesTheRows()
{
    // Ids are counted per conversation: 10002 of the other class is another message.
    storeRun(Group, 10001, 10003);
    storeRun(OtherGroup, 10001, 10003);
    m_page->open(Group);
    QVERIFY(ChatEngine::instance()->recallMessage(OtherGroup, 10002));
    QVERIFY(ChatEngine::instance()->shieldMessage(OtherGroup, 10003));
    QVERIFY(ChatEngine::instance()->deleteMessage(OtherGroup, 10001));
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10003));
}

void TestMsgModelMerge::blockAndRestore()
{
    storeRun(Group, 10001, 10002);
    m_page->open(Group);
    QVERIFY(ChatEngine::instance()->shieldMessage(Group, 10002));
    QCOMPARE(rows(m_page->model()), (QStringList{"Time", "Text 10001", "Shielding 10002"}));
    QVERIFY(ChatEngine::instance()->recoverMessage(Group, 10002));
    QCOMPARE(rows(m_page->model()), QStringList{"Time"} + texts(10001, 10002));
    // The same call with true gives the "Sensitive" row instead of the "Shielding" one.
    QVERIFY(ChatEngine::instance()->shieldMessage(Group, 10001, true));
    QCOMPARE(rows(m_page->model()), (QStringList{"Time", "Sensitive 10001", "Text 10002"}));
}

// A message being sent has no id of its own yet and carries that of the last message, hence "Text
// 10001~", then "Text 10001!" when it fails. A "Block" row is added only when a one-to-one message
// is refused; a timeout or a failure in a class gives none.
void TestMsgModelMerge::sendResults_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("answer");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("note");
    using A = ChatEngine::SendAnswer;
    QTest::newRow("one-to-one, failed, banned")
        << Friend << int(A::Fail) << 0x3060017u << QStringList{"Time", "Text 10001", "Time", "Text 10001!", "Block"}
        << "ID_ChatMessageBlock_OtherPartHasBeenBanned";
    QTest::newRow("one-to-one, failed, code 0")
        << Friend << int(A::Fail) << 0u << QStringList{"Time", "Text 10001", "Time", "Text 10001!", "Block"} << "";
    QTest::newRow("one-to-one, timed out")
        << Friend << int(A::TimeOut) << 0u << QStringList{"Time", "Text 10001", "Time", "Text 10001!"} << "";
    QTest::newRow("class, failed") << Group << int(A::Fail) << 0x3060017u
                                   << QStringList{"Time", "Text 10001", "Time", "Text 10001!"} << "";
    QTest::newRow("one-to-one, sent") << Friend << int(A::Succeed) << 0u
                                      << QStringList{"Time", "Text 10001", "Time", "Text 10002"} << "";
}

void TestMsgModelMerge::sendResults()
{
    QFETCH(ClusterID, id);
    QFETCH(int, answer);
    QFETCH(uint, code);
    QFETCH(QStringList, expected);
    QFETCH(QString, note);

    auto *chat = ChatEngine::instance();
    store(text(id, 10001));
    m_page->open(id);
    // The answer is arranged before sending, and it arrives only when the event loop runs.
    chat->setSendAnswer(ChatEngine::SendAnswer(answer), code);
    chat->sendText(id, QStringLiteral("hello"));
    // Compared before settle(), while the answer is still outstanding: the user sees the message
    // at once, marked as being sent.
    QCOMPARE(rows(m_page->model()), (QStringList{"Time", "Text 10001", "Time", "Text 10001~"}));
    chat->recorder().clear();
    settle();
    QCOMPARE(rows(m_page->model()), expected);
    // The "Block" row is the fifth, row 4, and its text depends on the code that came with the
    // failure.
    if (expected.last() == QLatin1String("Block"))
        QCOMPARE(qobject_cast<ChatMessageBlockItem *>(m_page->item(4))->text(), note);
    // Success gives the message its real id, 10002, and the conversation's last id has to follow
    // it.
    if (ChatEngine::SendAnswer(answer) == ChatEngine::SendAnswer::Succeed)
        QCOMPARE(engineCalls(QStringLiteral("setLastMsgID")), QStringList{"2101 10002"});
}

// Sending takes the user to the end of the conversation, so both jump tools lose their purpose.
// Their signals and the engine's marks are checked without settling, since they must change during
// the call to sendText().
void TestMsgModelMerge::sendingOwnMessageHidesTheTools()
{
    store(text(Group, 10001));
    m_page->open(Group);
    QSignalSpy top(m_page->model(), &ChatMsgViewModel::updateTopTool);
    QSignalSpy fresh(m_page->model(), &ChatMsgViewModel::updateNewTool);
    ChatEngine::instance()->recorder().clear();
    ChatEngine::instance()->sendText(Group, QStringLiteral("mine"));
    QCOMPARE(intsOf(top), QList<int>{0});
    QCOMPARE(intsOf(fresh), QList<int>{0});
    QCOMPARE(engineCalls(QStringLiteral("setTopMsgID")), QStringList{"601 0"});
    QCOMPARE(engineCalls(QStringLiteral("setNewMsgPending")), QStringList{"601 false"});
}

void TestMsgModelMerge::sendAfterAMessageTheListMissed()
{
    // 10041 reached the store without reaching the open list; the user's message goes after it
    // and shares its id, so the list is brought to the newest messages with both.
    storeRun(Group, 10001, 10040);
    m_page->open(Group);
    // Stored behind the list's back: the engine has 10041 while the last row is still 10040.
    store(text(Group, 10041));
    // Holding the answer keeps the message in the sending state, so its row is "Text 10041~" for
    // certain when the rows are compared.
    ChatEngine::instance()->setSendAnswer(ChatEngine::SendAnswer::Hold);
    ChatEngine::instance()->sendText(Group, QStringLiteral("mine"));
    settle();
    const QStringList shown = rows(m_page->model());
    QCOMPARE(shown.last(), QStringLiteral("Text 10041~"));
    QVERIFY(shown.contains(QStringLiteral("Text 10040")));
    // The missed message must stand directly after 10040. Merely appending the user's message
    // would leave a hole that nothing fills later.
    QCOMPARE(shown.indexOf(QStringLiteral("Text 10041")), shown.indexOf(QStringLiteral("Text 10040")) + 1);
}

// Three arrivals within one window: the first is reported, the second is held back, and the third
// is reported early because the server has moved too far ahead.
void TestMsgModelMerge::newMessageOnScreenIsReported()
{
    auto *chat = ChatEngine::instance();
    storeRun(Group, 10001, 10003);
    chat->setCurrentChat(Group, ClusterID());
    m_page->open(Group, false);
    // Opening the conversation may report as well; the comparisons below start from an empty
    // record.
    chat->recorder().clear();

    // The first message seen after a quiet spell is reported; the next one inside the
    // window is not, unless the server is five or more ahead of the last row.
    receive(text(Group, 10004));
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList{"601 10004"});
    receive(text(Group, 10005));
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList{"601 10004"});
    // These exist on the server only and bring its newest id to 10011. When 10006 becomes the last
    // row the difference is 5, just enough for a report before the window ends.
    storeRun(Group, 10007, 10011, false);
    receive(text(Group, 10006));
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), (QStringList{"601 10004", "601 10006"}));
}

void TestMsgModelMerge::newMessageOutOfSightIsUnread()
{
    auto *chat = ChatEngine::instance();
    storeRun(Group, 10001, 10030);
    chat->setCurrentChat(Group, ClusterID());
    m_page->open(Group, false);
    // The end of the list leaves the view, so a message added there has not been seen, although
    // the page itself is visible.
    m_page->view()->scrollToTop();
    QSignalSpy fresh(m_page->model(), &ChatMsgViewModel::updateNewTool);
    chat->recorder().clear();

    ChatMsg late = text(Group, 10031);
    // The extra 600 s force a Time row, which lets the test see that the separator goes above it
    // and not between it and the message.
    late.setTime(timeOf(10031) + 600);
    receive(late);
    // The new message is the first unread one, with the separator above its Time row.
    QCOMPARE(rows(m_page->model()).mid(30), (QStringList{"Text 10030", "Separator", "Time", "Text 10031"}));
    QCOMPARE(engineCalls(QStringLiteral("setTopMsgID")), QStringList{"601 10031"});
    QCOMPARE(engineCalls(QStringLiteral("setUnreadCount")), QStringList{"601 1"});
    QCOMPARE(engineCalls(QStringLiteral("setNewMsgPending")), QStringList{"601 true"});
    // An unseen message must not be reported to the server as read.
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList());
    QCOMPARE(intsOf(fresh), QList<int>{1});

    // More while the first is pending: the separator stays, the tool counts each.
    receive(text(Group, 10032));
    QCOMPARE(rows(m_page->model()).mid(30),
             (QStringList{"Text 10030", "Separator", "Time", "Text 10031", "Text 10032"}));
    QCOMPARE(intsOf(fresh), (QList<int>{1, 2}));
}

void TestMsgModelMerge::newMessageInABackgroundWindowIsNotReported()
{
    auto *chat = ChatEngine::instance();
    storeRun(Group, 10001, 10010);
    chat->setCurrentChat(Group, ClusterID());
    m_page->show();
    m_page->open(Group, false);
    // The user works in another window; the page stays on screen behind it.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // Activating a window takes effect asynchronously. Without the wait the page's window could
    // still be the active one when the message arrives.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Makes sure that the test is about activity: the view is visible, and that alone must not
    // count as reading.
    QVERIFY(m_page->view()->isVisible());
    chat->recorder().clear();

    receive(text(Group, 10011));
    QCOMPARE(rows(m_page->model()).last(), QStringLiteral("Text 10011"));
    QCOMPARE(engineCalls(QStringLiteral("reportReadPosition")), QStringList());
}

void TestMsgModelMerge::mentionIsCounted()
{
    store(text(Group, 10001));
    m_page->open(Group);
    QSignalSpy mentions(m_page->model(), &ChatMsgViewModel::showMentions);
    ChatMsg mention = text(Group, 10002);
    mention.setIsMentionMe(true);
    receive(mention);
    mention = text(Group, 10003);
    mention.setIsMentionMe(true);
    receive(mention);
    // One signal per mention, carrying the number so far as text. The list is at its end here, so
    // a mention is counted even when its row is in sight.
    QCOMPARE(mentions.count(), 2);
    QCOMPARE(mentions.last().first().toString(), QStringLiteral("2"));
}

void TestMsgModelMerge::guidanceMessageOfACourse()
{
    for (const ClusterID &id : {Group, Course}) {
        store(text(id, 10001));
        m_page->open(id);
        // Made after the conversation was opened and dropped at the end of each turn, so the
        // signals of the two conversations are not mixed.
        QSignalSpy guidance(m_page->model(), &ChatMsgViewModel::userGuidanceMessageAppend);
        ChatMsg assistant = text(id, 10002, 0);
        assistant.setType(ChatMsgType::Assistant);
        receive(assistant);
        // The same assistant message is sent to both conversations; only the course asks for the
        // guidance.
        QCOMPARE(guidance.count(), id == Course ? 1 : 0);
    }
}

void TestMsgModelMerge::changedMessagesAreReadAgain()
{
    // 10005 is stored but below the page: it gets no row.
    storeRun(Group, 10001, 10040);
    m_page->open(Group);
    QSignalSpy changed(m_page->model(), &QAbstractItemModel::dataChanged);
    ChatMsg edited = text(Group, 10020);
    edited.setContent(QStringLiteral("edited"));
    ChatMsg unseen = text(Group, 10005);
    unseen.setContent(QStringLiteral("not loaded"));
    // The engine counts both messages as changed because both are stored. That one of them has no
    // row is for the model to find out.
    QCOMPARE(ChatEngine::instance()->updateMessages({edited, unseen}), 2);
    // The page holds 10011 to 10040 under the "More" row, so 10011 is row 1 and 10020 is row 10.
    QCOMPARE(m_page->item(10)->constChatMessage()->content(), QStringLiteral("edited"));
    QCOMPARE(changedRows(changed, Qt::SizeHintRole), QList<int>{10});
    QCOMPARE(rows(m_page->model()), QStringList{"More"} + texts(10011, 10040));
}

void TestMsgModelMerge::translation()
{
    auto *chat = ChatEngine::instance();
    store(text(Group, 10001));
    m_page->open(Group);
    // Stands in for the translation service. The added ending makes the translated text differ
    // from the original, so the two cannot be confused.
    chat->setTranslator([](const QString &text, const QString &) { return text + QStringLiteral(" (es)"); });
    QSignalSpy changed(m_page->model(), &QAbstractItemModel::dataChanged);
    chat->translateChatMsg(m_page->item(1)->constChatMessage(), QStringLiteral("message 10001"), "en", "es");
    // The row changes twice: now, when the translation begins and no result exists yet, and again
    // after settle(), when the text arrives. Both may change its height.
    QCOMPARE(changedRows(changed, Qt::SizeHintRole), QList<int>{1});
    QVERIFY(!m_page->item(1)->constChatMessage()->isTranslated());
    settle();
    QCOMPARE(changedRows(changed, Qt::SizeHintRole), (QList<int>{1, 1}));
    QCOMPARE(m_page->item(1)->constChatMessage()->translated(), QStringLiteral("message 10001 (es)"));

    // The way of showing the translation is kept in the message's extra data, and the open row's
    // message must reflect it.
    chat->setTranslateDisplayStatus(m_page->item(1)->constChatMessage(), 2);
    QCOMPARE(m_page->item(1)->constChatMessage()->decodeFromExtra(QStringLiteral("translateStatus")).toInt(), 2);
}

void TestMsgModelMerge::fraudTipOnlyForOthers()
{
    store(text(Group, 10001));
    store(text(Group, 10002, EngineFixture::MyUid));
    m_page->open(Group);
    // The engine accepts the mark for both messages; the model sets the tip only on the one that
    // another person wrote, row 1.
    QVERIFY(ChatEngine::instance()->markFraudSuspect(Group, 10001));
    QVERIFY(ChatEngine::instance()->markFraudSuspect(Group, 10002));
    const auto flagged = [this](int row) {
        return m_page->item(row)->constChatMessage()->decodeFromExtra(QStringLiteral("IsSensitiveMsg"), false).toBool();
    };
    QVERIFY(flagged(1));
    QVERIFY(!flagged(2));
}

// In each kind of transfer the bit for running gives way to the bit for failed, and the other bits
// stay: an upload of 0x1 + 0x2 becomes 0x1 + 0x4. The sums need no parentheses, since + binds more
// tightly than <<, whereas | would need them.
void TestMsgModelMerge::staleTransferBitsFailInMemoryOnly_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("shown");
    QTest::newRow("upload") << 6 << 0x1 + 0x2 << false << 0x1 + 0x4;
    QTest::newRow("download") << 6 << 0x80 + 0x100 << false << 0x80 + 0x200;
    // Homework, exam and test-paper shares that were sent carry the shared bit (else their rows
    // add it).
    QTest::newRow("share") << 9 << 0x4000 + 0x8000 + 0x40000 << false << 0x4000 + 0x10000 + 0x40000;
    QTest::newRow("save to cloud") << 14 << 0x200000 + 0x400000 + 0x40000 << false << 0x200000 + 0x800000 + 0x40000;
    // The same change in all four kinds at once: 0x60C183 loses 0x2, 0x100, 0x8000 and 0x400000
    // and gains 0x4, 0x200, 0x10000 and 0x800000, which makes 0xA14285.
    QTest::newRow("all four") << 16 << 0x60C183 + 0x40000 << false << 0xA14285 + 0x40000;
    QTest::newRow("done bits stay") << 6 << 0x80 + 0x800 << false << 0x80 + 0x800;
    QTest::newRow("a transfer running now") << 6 << 0x80 + 0x100 << true << 0x80 + 0x100;
    QTest::newRow("not a file") << 0 << 0x80 + 0x100 << false << 0x80 + 0x100;
}

void TestMsgModelMerge::staleTransferBitsFailInMemoryOnly()
{
    QFETCH(int, type);
    QFETCH(int, state);
    QFETCH(bool, running);
    QFETCH(int, shown);
    auto *chat = ChatEngine::instance();
    ChatMsg file = text(Group, 10001);
    file.setType(ChatMsgType(type));
    file.setContent(QStringLiteral("{\"fileName\":\"plan.pdf\",\"fileSize\":1024}"));
    file.encodeToExtra(QStringLiteral("transferState"), state);
    const ChatMsgPtr stored = store(file);
    // The progress report comes before the page opens, so the engine knows of a live transfer when
    // the message is loaded, and the running bit is then true and must stay.
    if (running)
        QVERIFY(chat->reportTransferProgress(Group, stored->localID(), FileTransferStatus::Download, 10, 100));

    m_page->open(Group);
    QCOMPARE(transferStateOf(m_page->item(1)->constChatMessage()), shown);
    // Not every type in the data gets a file transfer row; where there is one, the state it shows
    // must agree with its message.
    if (auto *card = qobject_cast<ChatMessageFileTransferItem *>(m_page->item(1)))
        QCOMPARE(card->fileTransferStatus(), shown);
    ChatMsgPtr kept;
    QVERIFY(chat->getChatMsg(Group, 10001, kept));
    // The store must keep the old bits: the correction applies to the message in the open list,
    // and loading a page must not write anything back.
    QCOMPARE(transferStateOf(kept), state);
}

void TestMsgModelMerge::transferProgressRepaintsTheRow()
{
    ChatMsg file = text(Group, 10002);
    file.setType(ChatMsgType::File);
    file.setContent(QStringLiteral("{\"fileName\":\"plan.pdf\",\"fileSize\":1024}"));
    store(text(Group, 10001));
    const ChatMsgPtr stored = store(file);
    m_page->open(Group);
    QSignalSpy changed(m_page->model(), &QAbstractItemModel::dataChanged);
    // Transfers are matched by the message's local id, which the engine assigns when it stores the
    // message, so the pointer returned by store() is needed.
    QVERIFY(ChatEngine::instance()->reportTransferProgress(Group, stored->localID(), FileTransferStatus::Download, 512,
                                                           1024));
    QCOMPARE(changedRows(changed, Qt::DisplayRole), QList<int>{2});
    // A report for a row that is no file row changes nothing.
    QVERIFY(ChatEngine::instance()->reportTransferProgress(Group, m_page->item(1)->constChatMessage()->localID(),
                                                           FileTransferStatus::Download, 1, 2));
    QCOMPARE(changedRows(changed, Qt::DisplayRole), QList<int>{2});
}

// An error number of 1 means success. A file or image saved to the cloud disk is also entered
// among the recently opened files by its userFileId, 777; homework is not, and a finished download
// shows no popup.
void TestMsgModelMerge::transferEnd_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<QStringList>("popups");
    QTest::addColumn<QStringList>("recentOpens");
    QTest::addColumn<int>("upgrades");
    const int save = int(FileTransferStatus::SaveToCloud);
    const int download = int(FileTransferStatus::Download);
    QTest::newRow("file saved to the cloud disk")
        << 6 << save << 1 << QStringList{"ID_ChatMsg_Saved"} << QStringList{"777"} << 0;
    QTest::newRow("image saved to the cloud disk")
        << 1 << save << 1 << QStringList{"ID_ChatMsg_Saved"} << QStringList{"777"} << 0;
    QTest::newRow("homework saved to the cloud disk")
        << 9 << save << 1 << QStringList{"ID_ChatMsg_Saved"} << QStringList() << 0;
    QTest::newRow("file downloaded") << 6 << download << 1 << QStringList() << QStringList() << 0;
    QTest::newRow("upgrade needed") << 6 << save << 20777 << QStringList() << QStringList() << 1;
    QTest::newRow("failed") << 6 << download << 5 << QStringList() << QStringList() << 0;
}

void TestMsgModelMerge::transferEnd()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(int, errorNo);
    QFETCH(QStringList, popups);
    QFETCH(QStringList, recentOpens);
    QFETCH(int, upgrades);

    LoopbackHttpServer service;
    QVERIFY(service.isListening());
    CoreEngine::instance()->setBaseUrls(service.baseUrl().toString() + "/web", service.baseUrl().toString());
    service.setReply(QStringLiteral("/api/user/addRecentOpen"),
                     QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}}}));
    auto *bus = ImSignalObject::instance();
    QSignalSpy upgrade(bus, &ImSignalObject::signalShowUpgrade);
    QSignalSpy refresh(bus, &ImSignalObject::signalRefreshCloudDisk);

    ChatMsg file = text(Group, 10001);
    file.setType(ChatMsgType(type));
    file.setContent(QStringLiteral("{\"fileName\":\"plan.pdf\",\"fileSize\":1024}"));
    file.encodeToExtra(QStringLiteral("userFileId"), 777);
    const ChatMsgPtr stored = store(file);
    m_page->open(Group);
    auto *chat = ChatEngine::instance();
    // finishTransfer() is not told the kind of transfer, so the progress report has to come first
    // to make it known.
    QVERIFY(chat->reportTransferProgress(Group, stored->localID(), FileTransferStatus(kind), 10, 100));
    // Starts after the progress report, so that the messages counted below come from the end of
    // the transfer.
    LogCapture log;
    QVERIFY(chat->finishTransfer(Group, stored->localID(), errorNo));

    QStringList shown;
    for (const SimpleMessagePopup::Shown &popup : SimpleMessagePopup::shown()) {
        shown << popup.text;
        // The popup must belong to the view of this page, so that it appears over the conversation
        // concerned.
        QCOMPARE(popup.parent.data(), m_page->view());
    }
    QCOMPARE(shown, popups);
    QCOMPARE(upgrade.count(), upgrades);
    // The missing upgrade, 20777, has its own signal and must not be logged as a failure too.
    QCOMPARE(log.containing(QStringLiteral("file transfer failed")).size(), errorNo == 5 ? 1 : 0);
    // The refresh of the cloud disk follows the answer to the request, so once it has come the
    // request is certain to be in the server's list.
    if (!recentOpens.isEmpty())
        QTRY_COMPARE(refresh.count(), 1);
    QStringList asked;
    for (const LoopbackHttpRequest &request : service.requestsTo(QStringLiteral("/api/user/addRecentOpen")))
        asked << request.form.value(QStringLiteral("reference_id"));
    QCOMPARE(asked, recentOpens);
    // The row shows the message as the transfer left it.
    ChatMsgPtr now;
    QVERIFY(chat->getChatMsg(Group, 10001, now));
    QCOMPARE(transferStateOf(m_page->item(1)->constChatMessage()), transferStateOf(now));
}

void TestMsgModelMerge::clearedStoreEmptiesTheList()
{
    storeRun(Group, 10001, 10003);
    m_page->open(Group);
    ChatEngine::instance()->clearAllMessages();
    // Nothing may remain, not even the Time row, and the list must be empty before the event loop
    // runs.
    QCOMPARE(rows(m_page->model()), QStringList());
}

// Content and extra data that cannot be parsed still give a row of the message's type, and an
// unknown type gives an "Unsupported" row. Dropping such a message would leave the user unaware of
// it.
void TestMsgModelMerge::badInputNeverLandsInTheWrongList_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<QString>("row");
    QTest::newRow("text, not JSON") << 0 << "{oops"
                                    << "[]" << false << "Text 10003";
    QTest::newRow("file, not JSON") << 6 << "{\"fileName\": oops"
                                    << "}{" << false << "File 10003";
    QTest::newRow("card, JSON array") << 3 << "[1,2]"
                                      << "" << false << "Card 10003";
    QTest::newRow("notice, empty") << 21 << ""
                                   << "" << false << "ClusterNotice 10003";
    QTest::newRow("unknown type") << 77 << "{}"
                                  << "" << false << "Unsupported 10003";
    QTest::newRow("another conversation") << 0 << "{oops"
                                          << "" << true << "";
}

void TestMsgModelMerge::badInputNeverLandsInTheWrongList()
{
    QFETCH(int, type);
    QFETCH(QString, content);
    QFETCH(QString, extra);
    QFETCH(bool, elsewhere);
    QFETCH(QString, row);

    // The bad message, stored when the page opens, then one arriving while it is open.
    store(text(Group, 10001));
    for (quint64 msgID : {10002, 10003}) {
        ChatMsg bad = text(elsewhere ? OtherGroup : Group, msgID);
        bad.setType(ChatMsgType(type));
        bad.setContent(content);
        bad.setExtra(extra);
        // The two messages take different paths to the list: 10002 is read from the store with the
        // page, and 10003 is merged into the open one. Both have to cope with the same bad input.
        if (msgID == 10002) {
            store(bad);
            m_page->open(Group);
        } else {
            receive(bad);
        }
    }
    QStringList shown = rows(m_page->model());
    if (elsewhere) {
        QCOMPARE(shown, (QStringList{"Time", "Text 10001"}));
        return;
    }
    // The Time row, 10001 and both bad messages: neither path may lose one or add a second row.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.last(), row);
    // Asking for the rectangle makes the view lay the row out. Row 0 is the Time row, so the loop
    // begins at the first message.
    for (int i = 1; i < shown.size(); ++i)
        m_page->view()->visualRect(m_page->model()->index(i)); // measured without a crash
    // Rendering the widget runs the painting code too, which a comparison of rows does not reach.
    m_page->widget()->grab();
}

QTEST_MAIN(TestMsgModelMerge)
#include "tst_msgmodelmerge.moc"
