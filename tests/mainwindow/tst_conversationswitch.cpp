// Switching conversations on the messages page: drafts across a switch, re-entry and two
// requests in one turn.
#include "EngineFixture.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QPair>
#include <QSignalSpy>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace MainWindowFixture;

// Drives the messages page through conversation switches and checks that text in the composer
// stays with its conversation. A draft lives in one place at a time: in the editor while its
// conversation is shown, and in the chat list model once it is left. The tests open conversations,
// let the event loop settle, and then compare the editor, the model, the tracker and the recorded
// engine calls. Others cover a repeated request, two requests in one turn, a conversation whose
// key changes, and what reaches the log.
class TestConversationSwitch : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void draftsFollowTheSwitch();
    void aRestoredDraftPutsTheCursorAtItsEnd_data();
    void aRestoredDraftPutsTheCursorAtItsEnd();
    void reEntrySendsNothingTwice();
    void secondRequestInOneTurnWins();
    void rekeyedConversationKeepsItsDraft_data();
    void rekeyedConversationKeepsItsDraft();
    void whatPeopleWroteStaysOutOfTheLog_data();
    void whatPeopleWroteStaysOutOfTheLog();
};

void TestConversationSwitch::init()
{
    MainWindowFixture::addSchool();
}

void TestConversationSwitch::draftsFollowTheSwitch()
{
    MainPage main;
    open(Group);
    settle();
    main.editor()->setPlainText(QStringLiteral("for the class"));
    open(Friend);
    settle();
    // The friend has no draft yet, so the composer must be emptied rather than go on showing the
    // group's text.
    QVERIFY(main.editor()->toPlainText().isEmpty());
    main.editor()->setPlainText(QStringLiteral("for the friend"));
    open(Group);
    settle();
    QCOMPARE(main.editor()->toPlainText(), QStringLiteral("for the class"));
    ChatListModel *list = ChatListModel::instance();
    // Restoring moves the draft instead of copying it: the group's entry is gone once its text is
    // back in the editor, while the friend's entry has just been stored.
    QVERIFY(list->draft(Group).isEmpty());
    QCOMPARE(list->draft(Friend).toPlainText(), QStringLiteral("for the friend"));
}

void TestConversationSwitch::aRestoredDraftPutsTheCursorAtItsEnd_data()
{
    QTest::addColumn<QString>("draft");
    QTest::newRow("a line") << QStringLiteral("for the class");
    QTest::newRow("two paragraphs") << QStringLiteral("first\nsecond");
    QTest::newRow("one character") << QStringLiteral("x");
}

void TestConversationSwitch::aRestoredDraftPutsTheCursorAtItsEnd()
{
    QFETCH(QString, draft);
    MainPage main;
    open(Group);
    settle();
    main.editor()->setPlainText(draft);
    // Puts the cursor at the wrong end before leaving, so a position at the end afterwards can
    // only come from the restore.
    main.editor()->moveCursor(QTextCursor::Start);
    open(Friend);
    settle();
    // Started just before the return, so it covers the restore alone. Qt logs an "out of range"
    // warning when a text cursor is set beyond the document.
    LogCapture log;
    open(Group);
    settle();
    QCOMPARE(main.editor()->toPlainText(), draft);
    // characterCount() includes the final paragraph separator, hence the minus one: "x" counts 2
    // and the cursor belongs at 1; "first\nsecond" counts 13 and it belongs at 12.
    QCOMPARE(main.editor()->textCursor().position(), main.editor()->document()->characterCount() - 1);
    QVERIFY(log.containing(QStringLiteral("out of range")).isEmpty());
}

// Asking for the conversation already shown must leave the text alone and cause no tracker event
// and no further engine call, yet still activate the submodule once.
void TestConversationSwitch::reEntrySendsNothingTwice()
{
    MainPage main;
    open(Group);
    settle();
    main.editor()->setPlainText(QStringLiteral("half a sentence"));
    KivTrack::instance()->clear();
    // The recorder keeps the call made by the first entry, so the test compares against this count
    // and not against zero.
    const int told = ChatEngine::instance()->recorder().calls(QStringLiteral("setCurrentChat")).size();
    QSignalSpy active(ImSignalObject::instance(), &ImSignalObject::activeSubmodule);
    open(Group);
    settle();
    QCOMPARE(main.editor()->toPlainText(), QStringLiteral("half a sentence"));
    QVERIFY(KivTrack::instance()->events().isEmpty());
    QCOMPARE(ChatEngine::instance()->recorder().calls(QStringLiteral("setCurrentChat")).size(), told);
    QCOMPARE(active.count(), 1);
    QCOMPARE(active.first().first().toInt(), 1);
    // The text never left the composer, so no draft may have been stored for it.
    QVERIFY(ChatListModel::instance()->draft(Group).isEmpty());
}

void TestConversationSwitch::secondRequestInOneTurnWins()
{
    MainPage main;
    settle();
    // There is no settle() between the two requests, so the second arrives before the event loop
    // has run for the first.
    open(Group);
    open(OtherGroup);
    settle();
    auto *group = main.page<GroupChatWidget>();
    QCOMPARE(group->clusterId(), OtherGroup);
    const auto *model = qobject_cast<ChatMsgViewModel *>(group->findChild<ChatMsgView *>()->model());
    // The page's id alone is not enough: the message model must have followed to the second group
    // and hold that group's rows.
    QCOMPARE(model->clusterID(), OtherGroup);
    QCOMPARE(rows(model).filter(QStringLiteral("Text")), texts(10001, 10002));
}

void TestConversationSwitch::rekeyedConversationKeepsItsDraft_data()
{
    QTest::addColumn<bool>("shown"); // the conversation is shown when it is re-keyed
    QTest::newRow("typed in the conversation shown") << true;
    QTest::newRow("left with a draft") << false;
}

// With "shown" true the text sits in the composer when the key changes; with false it is a stored
// draft under the old key and has to be found when the new key is opened.
void TestConversationSwitch::rekeyedConversationKeepsItsDraft()
{
    QFETCH(bool, shown);
    // The conversation with a teacher of the school becomes an ordinary one-to-one conversation
    // with its first message.
    const ClusterID peer(2600, ClusterType::Private);
    MainPage main;
    open(SchoolTeacher);
    settle();
    main.editor()->setPlainText(QStringLiteral("about the timetable"));
    if (!shown) {
        open(Group);
        settle();
    }
    addConversation(peer, QString(), 0, true, {{EngineFixture::MyUid, 1}, {Classmate, 3}});
    settle();
    if (!shown) {
        open(peer);
        settle();
    }
    // The page must name the conversation by its new key, whether it was on screen during the
    // change or opened afterwards.
    QCOMPARE(main.named().first(), peer.toString());
    QCOMPARE(main.editor()->toPlainText(), QStringLiteral("about the timetable"));
    // Nothing is left under either key while the text is in the composer.
    ChatListModel *list = ChatListModel::instance();
    QVERIFY(list->draft(SchoolTeacher).isEmpty());
    QVERIFY(list->draft(peer).isEmpty());
}

void TestConversationSwitch::whatPeopleWroteStaysOutOfTheLog_data()
{
    QTest::addColumn<QString>("written"); // "message" or "draft"
    QTest::newRow("a message of the conversation") << "message";
    QTest::newRow("a draft carried across a switch") << "draft";
}

void TestConversationSwitch::whatPeopleWroteStaysOutOfTheLog()
{
    QFETCH(QString, written);
    const QString secret = QStringLiteral("meet me at the north gate");
    ChatMsg msg = text(Group, 10004);
    msg.setContent(written == QLatin1String("message") ? secret : QStringLiteral("hello"));
    // Stored before the page exists, so the message is already there when the conversation is
    // opened under log capture.
    store(msg);
    MainPage main;
    LogCapture log;
    open(Group);
    settle();
    if (written == QLatin1String("draft")) {
        main.editor()->setPlainText(secret);
        open(Friend);
        settle();
        open(Group);
        settle();
        QCOMPARE(main.editor()->toPlainText(), secret);
    }
    // Guards against an empty pass: with nothing captured, the search for the text would find no
    // leak either.
    QVERIFY(!log.records().isEmpty());
    QStringList leaks;
    // Collects only the file and line of each offending record, which is enough to find the log
    // statement from the failure message.
    for (const LogCapture::Record &record : log.containing(secret))
        leaks << QStringLiteral("%1:%2").arg(record.file).arg(record.line);
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestConversationSwitch)
#include "tst_conversationswitch.moc"
