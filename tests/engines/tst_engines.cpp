// The stand-in engines behave as the plug-in relies on them to.
#include "EngineFixture.h"
#include "UrlCapture.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QDesktopServices>
#include <QDir>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QtTest>

using namespace KivEngine;

namespace {

const ClusterID Group(501, ClusterType::Group);

ChatMsg textMsg(quint64 msgID, const QString &text)
{
    ChatMsg msg;
    msg.setClusterID(Group);
    msg.setMsgID(msgID);
    msg.setTalkerUID(2001);
    msg.setTime(1700000000 + uint(msgID));
    msg.setContent(text);
    return msg;
}

} // namespace

class TestEngines : public QObject
{
    Q_OBJECT

private slots:
    void init() { EngineFixture::reset(); }

    void clusterIdTravelsInQueuedSignals();
    void clusterIdText_data();
    void clusterIdText();
    void malformedJsonReadsAsDefaults_data();
    void malformedJsonReadsAsDefaults();
    void encodeToExtraKeepsOtherKeys();
    void holesAreFilledOnALaterTurn();
    void answerWaitsWhileAutoRespondIsOff();
    void queriesFromAWorkerThread();
    void sendGoesThroughSendingToSentOrFailed_data();
    void sendGoesThroughSendingToSentOrFailed();
    void filePathsStayInTheEngineFolder_data();
    void filePathsStayInTheEngineFolder();
    void updatedSessionIsTheSharedRecord();
    void clockCanBeSetAndAdvanced();
    void openedLinksAreCaptured();
    void switchesTurnTheUserConfigOver_data();
    void switchesTurnTheUserConfigOver();
};

void TestEngines::clusterIdTravelsInQueuedSignals()
{
    QObject receiver;
    ClusterID received;
    QThread thread;
    receiver.moveToThread(&thread);
    thread.start();
    QObject::connect(
        ContactsEngine::instance(), &ContactsEngine::signalDelFriend, &receiver,
        [&received](const ClusterID &id) { received = id; }, Qt::QueuedConnection);
    ClusterInfo info;
    info.id = ClusterID(7, ClusterType::Private);
    ContactsEngine::instance()->addCluster(info);
    ContactsEngine::instance()->removeCluster(info.id);
    QTRY_COMPARE(received, info.id);
    thread.quit();
    thread.wait();

    QHash<ClusterID, int> byId;
    byId.insert(Group, 1);
    std::map<ClusterID, int> ordered{{Group, 1}};
    QCOMPARE(byId.value(ClusterID(501, ClusterType::Group)), 1);
    QCOMPARE(ordered.count(Group), size_t(1));
    QCOMPARE(QVariant::fromValue(Group).toString(), Group.toString());
}

void TestEngines::clusterIdText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::newRow("group") << QStringLiteral("2_501") << false;
    QTest::newRow("course") << QStringLiteral("0_601") << false;
    QTest::newRow("garbage") << QStringLiteral("x_y") << true;
    QTest::newRow("no separator") << QStringLiteral("2501") << true;
}

void TestEngines::clusterIdText()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    const ClusterID id = ClusterID::fromString(text);
    QCOMPARE(id.isEmpty(), empty);
    if (!empty)
        QCOMPARE(id.toString(), text);
}

void TestEngines::malformedJsonReadsAsDefaults_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("empty") << QString();
    QTest::newRow("not json") << QStringLiteral("{name: oops");
    QTest::newRow("array") << QStringLiteral("[1,2]");
    QTest::newRow("null key") << QStringLiteral("{\"fileId\":null}");
}

void TestEngines::malformedJsonReadsAsDefaults()
{
    QFETCH(QString, json);
    ChatMsg msg;
    msg.setContent(json);
    msg.setExtra(json);
    QCOMPARE(msg.decodeFromContent(QStringLiteral("fileId"), QStringLiteral("0")).toString(), QStringLiteral("0"));
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("hasRead"), false).toBool(), false);
}

void TestEngines::encodeToExtraKeepsOtherKeys()
{
    ChatMsg msg;
    msg.setExtra(QStringLiteral("{\"transferState\":4}"));
    msg.encodeToExtra(QStringLiteral("hasRead"), true);
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("transferState")).toInt(), 4);
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("hasRead")).toBool(), true);

    msg.setExtra(QStringLiteral("not json"));
    msg.encodeToExtra(QStringLiteral("hasRead"), true);
    QCOMPARE(msg.decodeFromExtra(QStringLiteral("hasRead")).toBool(), true);
}

void TestEngines::holesAreFilledOnALaterTurn()
{
    auto *chat = ChatEngine::instance();
    for (quint64 id = 10001; id <= 10010; ++id)
        chat->addMessage(textMsg(id, QStringLiteral("m%1").arg(id)), id < 10004 || id > 10007);

    ChatMsgs page;
    chat->queryChatMsgs(Group, page, 10001, 10010);
    QCOMPARE(page.size(), size_t(6));

    QSignalSpy answers(chat, &ChatEngine::responseChatMsgs);
    const uint key = chat->requestChatMsgs(Group, 10007, 4, true, true);
    QCOMPARE(answers.count(), 0); // never inside the call

    QVERIFY(answers.wait());
    const QList<QVariant> answer = answers.takeFirst();
    QCOMPARE(answer.at(0).value<ClusterID>(), Group);
    QCOMPARE(answer.at(1).toULongLong(), quint64(10007));
    QCOMPARE(answer.at(2).toInt(), 4);
    QCOMPARE(answer.at(5).toUInt(), key);

    chat->queryChatMsgs(Group, page, 10001, 10010);
    QCOMPARE(page.size(), size_t(10));
    for (size_t i = 0; i < page.size(); ++i)
        QCOMPARE(page[i]->msgID(), quint64(10001 + i));
}

void TestEngines::answerWaitsWhileAutoRespondIsOff()
{
    auto *chat = ChatEngine::instance();
    chat->addMessage(textMsg(10001, QStringLiteral("only on the server")), false);
    chat->setAutoRespond(false);
    QSignalSpy answers(chat, &ChatEngine::responseChatMsgs);
    const uint first = chat->requestChatMsgs(Group, 10001, 1, true, true);
    const uint second = chat->requestChatMsgs(Group, 10001, 1, true, true);
    QVERIFY(first != second);
    QTest::qWait(20);
    QCOMPARE(answers.count(), 0);
    chat->flushRequests();
    QCOMPARE(answers.count(), 2);
    QCOMPARE(chat->recorder().count(QStringLiteral("requestChatMsgs")), 2);
}

void TestEngines::queriesFromAWorkerThread()
{
    auto *chat = ChatEngine::instance();
    for (quint64 id = 10001; id <= 10100; ++id)
        chat->addMessage(textMsg(id, QString::number(id)), id % 2 == 0);
    ClusterInfo info;
    info.id = Group;
    ContactsEngine::instance()->addCluster(info);

    // The history worker reads the store and requests holes while the GUI thread sends.
    QFuture<int> worker = QtConcurrent::run([chat]() {
        int seen = 0;
        for (int round = 0; round < 50; ++round) {
            ChatMsgs page;
            chat->queryChatMsgsBefore(Group, page, 30, 10101);
            seen += int(page.size());
            chat->queryChatMsgs(Group, page, 10001, 10030);
            chat->requestChatMsgs(Group, 10030, 30, true, true);
            if (!ContactsEngine::instance()->clusterInfo(Group))
                return -1;
        }
        return seen;
    });
    for (int i = 0; i < 50; ++i)
        chat->sendText(Group, QStringLiteral("gui %1").arg(i));
    worker.waitForFinished();
    QVERIFY(worker.result() > 0);

    // The worker's requests are answered on the GUI thread's later turns.
    QSignalSpy answers(chat, &ChatEngine::responseChatMsgs);
    QTRY_COMPARE(answers.count(), 50);
    ChatMsgs page;
    chat->queryChatMsgs(Group, page, 10001, 10030);
    QCOMPARE(page.size(), size_t(30));
}

void TestEngines::sendGoesThroughSendingToSentOrFailed_data()
{
    QTest::addColumn<bool>("success");
    QTest::newRow("sent") << true;
    QTest::newRow("failed") << false;
}

void TestEngines::sendGoesThroughSendingToSentOrFailed()
{
    QFETCH(bool, success);
    auto *chat = ChatEngine::instance();
    chat->addSession(Session(Group));
    QSignalSpy received(chat, &ChatEngine::receiveChatMsg);
    QSignalSpy sent(chat, &ChatEngine::msgSendSuccess);
    QSignalSpy failed(chat, &ChatEngine::msgSendFailure);

    const ChatMsgPtr msg = chat->sendText(Group, QStringLiteral("hello"));
    QCOMPARE(received.count(), 1);
    QCOMPARE(msg->sentStatus(), ChatMsg::Sending);
    QCOMPARE(msg->talkerUID(), EngineFixture::MyUid);

    chat->completeSend(msg, success, 5);
    QCOMPARE(sent.count(), success ? 1 : 0);
    QCOMPARE(failed.count(), success ? 0 : 1);
    QCOMPARE(msg->sentStatus(), success ? ChatMsg::Sent : ChatMsg::SendFailed);
    QCOMPARE(chat->session(Group)->msgSentStatus(), msg->sentStatus());
    if (!success)
        QCOMPARE(msg->decodeFromExtra(QStringLiteral("errorCode")).toUInt(), 5u);

    chat->completeSend(msg, !success); // settled once only
    QCOMPARE(sent.count() + failed.count(), 1);
}

void TestEngines::filePathsStayInTheEngineFolder_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<bool>("keptAsIs");
    QTest::newRow("plain") << QStringLiteral("img_trip_map") << true;
    QTest::newRow("with suffix") << QStringLiteral("photo.png") << true;
    QTest::newRow("parent") << QStringLiteral("../../secret") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
    QTest::newRow("backslash") << QStringLiteral("..\\..\\x") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestEngines::filePathsStayInTheEngineFolder()
{
    QFETCH(QString, fileId);
    QFETCH(bool, keptAsIs);
    auto *chat = ChatEngine::instance();
    const QString root = QDir::cleanPath(chat->dataDir());
    for (const QString &path : {chat->thumbnailPath(fileId), chat->imagePath(fileId)}) {
        const QString clean = QDir::cleanPath(path);
        QVERIFY2(clean.startsWith(root + QLatin1Char('/')), qPrintable(clean));
        QCOMPARE(QFileInfo(clean).dir().dirName().isEmpty(), false);
        QCOMPARE(QFileInfo(clean).fileName() == fileId, keptAsIs);
    }
}

void TestEngines::updatedSessionIsTheSharedRecord()
{
    auto *chat = ChatEngine::instance();
    const SessionPtr record = chat->addSession(Session(Group));
    QSignalSpy updates(chat, &ChatEngine::updateSessions);
    chat->receiveMessage(textMsg(0, QStringLiteral("new")));
    QCOMPARE(updates.count(), 1);
    const Sessions changed = updates.first().first().value<Sessions>();
    QCOMPARE(changed.size(), size_t(1));
    QCOMPARE(changed.front().get(), record.get());
    QCOMPARE(record->msgContent(), QStringLiteral("new"));
    QCOMPARE(record->unreadCount(), 1u);
}

void TestEngines::clockCanBeSetAndAdvanced()
{
    auto *core = CoreEngine::instance();
    const uint start = core->serverTime();
    core->advanceClock(86400);
    QCOMPARE(core->serverTime(), start + 86400);
    QCOMPARE(core->currentDateTime().toSecsSinceEpoch(), qint64(start) + 86400);
}

void TestEngines::openedLinksAreCaptured()
{
    UrlCapture links;
    QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("https://example.org/help?id=1"))));
    QCOMPARE(links.opened(), QList<QUrl>{QUrl(QStringLiteral("https://example.org/help?id=1"))});
}

void TestEngines::switchesTurnTheUserConfigOver_data()
{
    QTest::addColumn<bool>("top");
    QTest::newRow("pin") << true;
    QTest::newRow("do not disturb") << false;
}

void TestEngines::switchesTurnTheUserConfigOver()
{
    QFETCH(bool, top);
    auto *contacts = ContactsEngine::instance();
    ClusterInfo info;
    info.id = Group;
    contacts->addCluster(info);
    const ClusterInfoPtr before = contacts->clusterInfo(Group);
    QSignalSpy updated(contacts, &ContactsEngine::updateClusterInfo);

    if (top)
        contacts->switchMsgTop(Group, false);
    else
        contacts->switchMsgFree(Group, false);

    QCOMPARE(updated.count(), 1);
    const ClusterInfoPtr after = contacts->clusterInfo(Group);
    QVERIFY(after->userConfig);
    QCOMPARE(after->userConfig->isMsgTop, top);
    QCOMPARE(after->userConfig->isMsgFree, !top);
    QVERIFY(!before->userConfig); // a reader's record is never changed under it
    QCOMPARE(contacts->recorder().count(top ? QStringLiteral("switchMsgTop") : QStringLiteral("switchMsgFree")), 1);
}

QTEST_MAIN(TestEngines)
#include "tst_engines.moc"
