// The chat engine stand-in behaves as the real engine does for the plug-in: every signal comes
// from an operation that changes its store first, answers come on a later turn, and what a
// worker thread reads is never changed under it.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "SignalLog.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <limits>
#include <memory>

using namespace KivEngine;

namespace {

// Two conversations, so that a test can check that what belongs to one does not show up in the
// other.
const ClusterID Group(501, ClusterType::Group);
const ClusterID Other(502, ClusterType::Group);
// The other party. Pins made by this user read "by 2001" in the expected texts, those of
// EngineFixture::MyUid "by 1000".
constexpr quint64 Teacher = 2001;
constexpr uint Time = 1700000000;

ChatMsg textMsg(const ClusterID &id, quint64 msgID, quint64 talker, const QString &text)
{
    ChatMsg msg;
    msg.setClusterID(id);
    msg.setMsgID(msgID);
    msg.setTalkerUID(talker);
    // Later ids get later times: 10001 gives Time + 1, 10010 gives Time + 10. An id of 0 gives
    // Time itself.
    msg.setTime(Time + uint(msgID % 10000));
    msg.setContent(text);
    return msg;
}

// Lets everything queued so far run.
void settle()
{
    // Several passes, because handling one queued call may queue another. It does not wait for
    // timers that are still running.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What a message is: type/state, flags, content and extra ("-" for none).
QString summary(const ChatMsgPtr &msg)
{
    // A missing message gives a null string, which compares equal to the "" or QString() in the
    // rows where the message is gone.
    if (!msg)
        return QString();
    // For example "0/1 recalled hello -" is type 0, status 1, recalled, content "hello", no extra.
    // The tables show status 0 for an unsettled send, 1 for a sent message and 2 for a failed one.
    QString text = QStringLiteral("%1/%2").arg(int(msg->type())).arg(int(msg->sentStatus()));
    if (msg->isUndone())
        text += QStringLiteral(" recalled");
    if (msg->isDeleted())
        text += QStringLiteral(" deleted");
    if (msg->isTranslated())
        text += QStringLiteral(" translated:") + msg->translated();
    text += QLatin1Char(' ') + msg->content();
    text += QLatin1Char(' ') + (msg->extra().isEmpty() ? QStringLiteral("-") : msg->extra());
    return text;
}

// Reads the conversation's record, not the stored message, so it shows whether the record kept up
// with the store.
QString lastMessage(const SessionPtr &record)
{
    if (!record)
        return QString();
    return QStringLiteral("%1/%2%3 %4")
        .arg(int(record->msgType()))
        .arg(int(record->msgSentStatus()))
        .arg(record->msgIsUndone() ? QStringLiteral(" recalled") : QString())
        .arg(record->msgContent());
}

// Asks the contacts engine although the tests pin through the chat engine, so it also proves that
// the two agree.
QString pin(const ClusterID &id)
{
    quint64 msgID = 0;
    quint64 by = 0;
    bool closed = false;
    // No information and a message id of 0 both count as no pin.
    if (!ContactsEngine::instance()->topMessageInfo(id, msgID, by, closed) || msgID == 0)
        return QStringLiteral("none");
    return QStringLiteral("%1 by %2%3").arg(msgID).arg(by).arg(closed ? QStringLiteral(", closed") : QString());
}

// Covers the full id range, so unsent messages that stand before the first server id are found
// too.
ChatMsgs everything(const ClusterID &id)
{
    ChatMsgs all;
    ChatEngine::instance()->queryChatMsgs(id, all, 0, std::numeric_limits<quint64>::max());
    return all;
}

// The stored message with that local id, or null.
ChatMsgPtr stored(const ClusterID &id, quint64 localID)
{
    // Searches by local id because the message id is not unique: sends that are not settled share
    // the id of the message before them.
    for (const ChatMsgPtr &msg : everything(id)) {
        if (msg->localID() == localID)
            return msg;
    }
    return nullptr;
}

} // namespace

// The engines are process-wide singletons, so what one test stores would be visible to the next
// without the reset in init().
class TestChatEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void holesAreFilledOnALaterTurn();
    void answerWaitsWhileAutoRespondIsOff();
    void operationsChangeTheStoreThenSignal_data();
    void operationsChangeTheStoreThenSignal();
    void handedOutMessagesAreCopies();
    void workerReadsWhileTheGuiThreadChangesTheStore();
    void sendsNeverShareAnId();
    void failedSendsStayInTheStore();
    void sendAnswersComeOnALaterTurn_data();
    void sendAnswersComeOnALaterTurn();
    void filesAndPicturesAreSentFromTheirLocalFiles();
    void pinStateIsSharedWithTheContactsEngine();
    void noticesAreFoundByTheirContentId();
    void assistantRatingsAreStored();
    void fileNamesAreDistinctAndValid_data();
    void fileNamesAreDistinctAndValid();
    void updatedSessionIsTheSharedRecord();
    void messageDeliveredAgainIsReportedAsStored();
    void onlyANewMessageAsksTheListToFollow_data();
    void onlyANewMessageAsksTheListToFollow();
    void anArrivalTheUserCannotSeeCountsBeforeTheListHearsOfIt_data();
    void anArrivalTheUserCannotSeeCountsBeforeTheListHearsOfIt();
    void heldQueriesWaitOnOtherThreadsOnly();
    void workQueuedBeforeAResetIsDropped();
    void recallsAndBlocksAreJudgedByTheEngine_data();
    void recallsAndBlocksAreJudgedByTheEngine();
};

// Qt Test calls this before each test and again before each row of a table. The _data functions
// run ahead of it, so they cannot count on a fresh engine.
void TestChatEngine::init()
{
    EngineFixture::reset();
}

// Messages 10004 to 10007 are missing from the local store at first; one request has to bring in
// all four.
void TestChatEngine::holesAreFilledOnALaterTurn()
{
    auto *chat = ChatEngine::instance();
    for (quint64 id = 10001; id <= 10010; ++id)
        chat->addMessage(textMsg(Group, id, Teacher, QStringLiteral("m%1").arg(id)), id < 10004 || id > 10007);

    ChatMsgs page;
    chat->queryChatMsgs(Group, page, 10001, 10010);
    // Ten ids less the four missing ones.
    QCOMPARE(page.size(), size_t(6));

    QSignalSpy answers(chat, &ChatEngine::responseChatMsgs);
    // Four messages counted back from 10007 are exactly the hole, 10004 to 10007.
    const uint key = chat->requestChatMsgs(Group, 10007, 4, true, true);
    QCOMPARE(answers.count(), 0); // never inside the call

    QVERIFY(answers.wait());
    const QList<QVariant> answer = answers.takeFirst();
    QCOMPARE(answer.at(0).value<ClusterID>(), Group);
    QCOMPARE(answer.at(1).toULongLong(), quint64(10007));
    QCOMPARE(answer.at(2).toInt(), 4);
    // The answer carries the key that the request returned, which is how a caller matches the two.
    QCOMPARE(answer.at(5).toUInt(), key);

    // The same vector is used again: a query replaces its contents, so the size is 10 and not 16.
    chat->queryChatMsgs(Group, page, 10001, 10010);
    QCOMPARE(page.size(), size_t(10));
    for (size_t i = 0; i < page.size(); ++i)
        QCOMPARE(page[i]->msgID(), quint64(10001 + i));
}

// With automatic answers off, requests pile up until flushRequests() answers them within the call.
void TestChatEngine::answerWaitsWhileAutoRespondIsOff()
{
    auto *chat = ChatEngine::instance();
    chat->addMessage(textMsg(Group, 10001, Teacher, QStringLiteral("only on the server")), false);
    chat->setAutoRespond(false);
    QSignalSpy answers(chat, &ChatEngine::responseChatMsgs);
    // Two identical requests are not merged: each gets its own key and its own answer.
    const uint first = chat->requestChatMsgs(Group, 10001, 1, true, true);
    const uint second = chat->requestChatMsgs(Group, 10001, 1, true, true);
    QVERIFY(first != second);
    // The event loop runs during this wait, so an answer that had been queued regardless would
    // arrive and be counted.
    QTest::qWait(20);
    QCOMPARE(answers.count(), 0);
    chat->flushRequests();
    QCOMPARE(answers.count(), 2);
    QCOMPARE(chat->recorder().count(QStringLiteral("requestChatMsgs")), 2);
}

void TestChatEngine::operationsChangeTheStoreThenSignal_data()
{
    // A keyword that the test uses twice: to prepare the store, and then to choose the call.
    QTest::addColumn<QString>("operation");
    // Signal names stand in alphabetical order with a count such as "x2", not in the order fired:
    // a send emits receiveChatMsg before msgSendSuccess, yet is listed after it.
    QTest::addColumn<QString>("now");     // signals inside the call
    // Includes the signals of the column before, since the log goes on counting.
    QTest::addColumn<QString>("all");     // signals once queued work has run
    QTest::addColumn<QString>("message"); // the stored message afterwards ("" when gone)
    QTest::addColumn<QString>("last");    // the conversation's last message
    // In the form that pin() returns, such as "10002 by 1000".
    QTest::addColumn<QString>("pinned");

    // The target as it was received: type 0, status 1, no flags and no extra.
    const QString unchanged = QStringLiteral("0/1 hello -");
    const QString sessions = QStringLiteral("updateSessions");
    // Nothing may fire inside the call; the recall and the conversation's update both arrive on a
    // later turn.
    QTest::newRow("recall request") << "requestUndo"
                                    << ""
                                    << "undoChatMsg, updateSessions"
                                    << "0/1 recalled hello -"
                                    << "0/1 recalled hello"
                                    << "none";
    // The target comes from the teacher here, so the request is turned down and no signal follows
    // at all.
    QTest::newRow("recall refused: someone else's message") << "requestUndoOther"
                                                         << ""
                                                         << "" << unchanged << "0/1 hello"
                                                         << "none";
    QTest::newRow("recall by the server") << "recall"
                                          << "undoChatMsg, updateSessions"
                                          << "undoChatMsg, updateSessions"
                                          << "0/1 recalled hello -"
                                          << "0/1 recalled hello"
                                          << "none";
    // Blocking changes the message's type, here to 103, while its content stays in the store.
    QTest::newRow("block request") << "requestShield"
                                   << ""
                                   << "shieldingChatMsg, updateSessions"
                                   << "103/1 hello -"
                                   << "103/1 hello"
                                   << "none";
    // The same signals as a block by a user, but the system's block leaves type 105.
    QTest::newRow("blocked by the system") << "shieldBySystem"
                                           << "shieldingChatMsg, updateSessions"
                                           << "shieldingChatMsg, updateSessions"
                                           << "105/1 hello -"
                                           << "105/1 hello"
                                           << "none";
    // The message was blocked during preparation; lifting the block brings back type 0 and the
    // text.
    QTest::newRow("block lifted") << "requestRecover"
                                  << ""
                                  << "recoverChatMsg, updateSessions" << unchanged << "0/1 hello"
                                  << "none";
    // A deleted message stays in the store with a flag, but the conversation falls back to the
    // message before it, "first".
    QTest::newRow("delete") << "delete"
                            << "deleteChatMsg, updateSessions"
                            << "deleteChatMsg, updateSessions"
                            << "0/1 deleted hello -"
                            << "0/1 first"
                            << "none";
    QTest::newRow("update") << "update"
                            << "updateChatMsgs, updateSessions"
                            << "updateChatMsgs, updateSessions"
                            << "0/1 edited -"
                            << "0/1 edited"
                            << "none";
    // The messages are gone from the store, yet the conversation's record still shows the last
    // one.
    QTest::newRow("clear all") << "clearAll"
                               << "clearAllChatMsg"
                               << "clearAllChatMsg" << QString() << "0/1 hello"
                               << "none";
    QTest::newRow("reset of the conversation") << "resetConversation"
                                               << "resetChatMsg"
                                               << "resetChatMsg" << QString() << "0/1 hello"
                                               << "none";
    QTest::newRow("fraud tip") << "fraud"
                               << "updateFraudComplaintsTip"
                               << "updateFraudComplaintsTip"
                               << R"(0/1 hello {"IsSensitiveMsg":true})"
                               << "0/1 hello"
                               << "none";
    // The first signal comes inside the call, the second once the translation has arrived.
    QTest::newRow("translation") << "translate"
                                 << "updateTranslate"
                                 << "updateTranslate x2"
                                 << R"(0/1 translated:bonjour hello {"translateStatus":1})"
                                 << "0/1 hello"
                                 << "none";
    // No translator is set for this row, so no text comes back. The second signal still fires and
    // the message ends without a translation mark.
    QTest::newRow("translation fails") << "translateFails"
                                       << "updateTranslate"
                                       << "updateTranslate x2" << unchanged << "0/1 hello"
                                       << "none";
    QTest::newRow("translation hidden") << "hideTranslation"
                                        << "updateTranslateDisplayStatus"
                                        << "updateTranslateDisplayStatus"
                                        << R"(0/1 hello {"translateStatus":2})"
                                        << "0/1 hello"
                                        << "none";
    QTest::newRow("played mark cleared") << "clearPlayed"
                                         << "clearPlayedStatus"
                                         << "clearPlayedStatus"
                                         << R"(0/1 hello {"IsPlayed":false})"
                                         << "0/1 hello"
                                         << "none";
    // Setting the mark changes the store without a signal, while clearing it in the row above does
    // emit one.
    QTest::newRow("played") << "played"
                            << ""
                            << ""
                            << R"(0/1 hello {"IsPlayed":true})"
                            << "0/1 hello"
                            << "none";
    QTest::newRow("transfer progress") << "transferProgress"
                                       << "updateTransferProcess"
                                       << "updateTransferProcess"
                                       << R"(0/1 hello {"transferState":3})"
                                       << "0/1 hello"
                                       << "none";
    // The progress report belongs to the preparation, so the log holds the final status only. The
    // 1 passed to finishTransfer() is stored as 17.
    QTest::newRow("transfer done") << "transferDone"
                                   << "updateTransferStatus"
                                   << "updateTransferStatus"
                                   << R"(0/1 hello {"transferState":17})"
                                   << "0/1 hello"
                                   << "none";
    QTest::newRow("transfer failed") << "transferFailed"
                                     << "updateTransferStatus"
                                     << "updateTransferStatus"
                                     << R"(0/1 hello {"transferState":5})"
                                     << "0/1 hello"
                                     << "none";
    // Pinning adds a notice of type 109 to the conversation. That notice becomes the last message,
    // while the pinned message itself does not change.
    QTest::newRow("pin") << "pin"
                         << ""
                         << "messageToTopChatMsg, noticeChatMsg, receiveChatMsg, updateMessageToTopAck, updateSessions"
                         << unchanged
                         << R"(109/1 {"msgID":10002})"
                         << "10002 by 1000";
    // Taking the pin off adds a notice as well, so the last message is again of type 109 although
    // no pin is left.
    QTest::newRow("unpin") << "unpin"
                           << ""
                           << "messageToTopChatMsg, noticeChatMsg, receiveChatMsg, updateMessageToTopAck, updateSessions"
                           << unchanged
                           << R"(109/1 {"msgID":10002})"
                           << "none";
    // The request names message 10001 while 10002 is pinned; it is refused and the teacher's pin
    // stays.
    QTest::newRow("unpin of a message that is not pinned") << "unpinOther"
                                                           << ""
                                                           << "" << unchanged << R"(109/1 {"msgID":10002})"
                                                           << "10002 by 2001";
    // The pin itself stays and keeps its author; it is only marked as closed.
    QTest::newRow("pin closed for this user") << "closePin"
                                              << ""
                                              << "hideStickMessage" << unchanged << R"(109/1 {"msgID":10002})"
                                              << "10002 by 2001, closed";
    // The conversation is updated twice, once when the message is added and once when the send is
    // settled.
    QTest::newRow("send succeeds") << "sendSucceeds"
                                   << "msgSendSuccess, receiveChatMsg, " + sessions + " x2"
                                   << "msgSendSuccess, receiveChatMsg, " + sessions + " x2"
                                   << "0/1 hi -"
                                   << "0/1 hi"
                                   << "none";
    // Settling with code 7 leaves status 2 and keeps the code in the message's extra.
    QTest::newRow("send fails") << "sendFails"
                                << "msgSendFailure, receiveChatMsg, " + sessions + " x2"
                                << "msgSendFailure, receiveChatMsg, " + sessions + " x2"
                                << R"(0/2 hi {"errorCode":7})"
                                << "0/2 hi"
                                << "none";
    // The status is 2, as for a failure, but no error code is stored.
    QTest::newRow("send times out") << "sendTimesOut"
                                    << "msgSendTimeout, receiveChatMsg, " + sessions + " x2"
                                    << "msgSendTimeout, receiveChatMsg, " + sessions + " x2"
                                    << "0/2 hi -"
                                    << "0/2 hi"
                                    << "none";
    // The send is left unsettled, hence status 0. The report about the word comes on a later turn
    // and does not stop the message.
    QTest::newRow("sensitive words in a send")
        << "sendSensitive"
        << "receiveChatMsg, " + sessions << "capturedSensitiveInfo, receiveChatMsg, " + sessions
        << "0/0 a secret plan -"
        << "0/0 a secret plan"
        << "none";
}

// Every operation first changes the store, then emits: the table gives the signals, the
// message it leaves and the conversation's last message. Requests of the pages are answered on
// a later turn, what the server reports at once.
void TestChatEngine::operationsChangeTheStoreThenSignal()
{
    QFETCH(QString, operation);
    QFETCH(QString, now);
    QFETCH(QString, all);
    QFETCH(QString, message);
    QFETCH(QString, last);
    QFETCH(QString, pinned);

    auto *chat = ChatEngine::instance();
    // The user owns the class: the engine lets an owner block anyone there.
    ContactsEngine::instance()->addCluster(ClusterBuilder(Group).owner(EngineFixture::MyUid).member(EngineFixture::MyUid).member(
        Teacher, ClusterMemberInfo::Teacher));
    // Without a listed conversation the first message would create one and add addSessions to the
    // signals.
    chat->addSession(Session(Group));
    // The message that "delete" falls back to, and the one "unpinOther" tries to unpin.
    chat->addMessage(textMsg(Group, 10001, Teacher, QStringLiteral("first")));
    // Only the sender recalls a message.
    const quint64 talker = operation == QLatin1String("requestUndo") ? EngineFixture::MyUid : Teacher;
    const ChatMsgPtr target = chat->receiveMessage(textMsg(Group, 10002, talker, QStringLiteral("hello")));
    // Sets the engine's clock to ten minutes after the message, so that checks by age do not
    // depend on the real time.
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(target->time() + 600));
    // Replaced by the new message's id in the send rows, so the final check looks at the message
    // the operation was about.
    quint64 localID = target->localID();

    // What the row needs to be there before the operation.
    if (operation == QLatin1String("requestRecover")) {
        chat->shieldMessage(Group, 10002);
    } else if (operation == QLatin1String("transferDone") || operation == QLatin1String("transferFailed")) {
        chat->reportTransferProgress(Group, localID, FileTransferStatus::Upload, 10, 100);
    } else if (operation == QLatin1String("unpin") || operation == QLatin1String("unpinOther")
               || operation == QLatin1String("closePin")) {
        // Pinned by the teacher, so the pin column can tell this pin from one the user made.
        chat->receivePin(Group, 10002, Teacher, true);
    } else if (operation == QLatin1String("sendSensitive")) {
        chat->setSensitiveWords({QStringLiteral("secret")});
    } else if (operation == QLatin1String("translate")) {
        // Answers for this one text and language and otherwise gives an empty string, so "bonjour"
        // also proves that both were passed on unchanged.
        chat->setTranslator([](const QString &text, const QString &to) {
            return text == QLatin1String("hello") && to == QLatin1String("fr") ? QStringLiteral("bonjour") : QString();
        });
    }
    // Delivers what the preparation queued; otherwise those signals would end up in the log below.
    settle();

    // Created after the preparation, so it holds nothing but the operation's own signals.
    SignalLog log(chat);
    if (operation == QLatin1String("requestUndo")) {
        chat->requestUndoChatMsg(target, 0);
    } else if (operation == QLatin1String("requestUndoOther")) {
        // Does more than hide the warning: the test fails if the expected message never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("recall refused")));
        chat->requestUndoChatMsg(target, 0);
    } else if (operation == QLatin1String("recall")) {
        QVERIFY(chat->recallMessage(Group, 10002));
    } else if (operation == QLatin1String("requestShield")) {
        chat->requestShieldingChatMsg(target, false);
    } else if (operation == QLatin1String("shieldBySystem")) {
        QVERIFY(chat->shieldMessage(Group, 10002, true));
    } else if (operation == QLatin1String("requestRecover")) {
        chat->requestShieldingChatMsg(target, true);
    } else if (operation == QLatin1String("delete")) {
        QVERIFY(chat->deleteMessage(Group, 10002));
    } else if (operation == QLatin1String("update")) {
        // Edits a copy of the record, so the store changes through updateMessages() alone. The
        // return value 1 is the number of messages changed.
        ChatMsg edited = *target;
        edited.setContent(QStringLiteral("edited"));
        QCOMPARE(chat->updateMessages({edited}), 1);
    } else if (operation == QLatin1String("clearAll")) {
        chat->clearAllMessages();
    } else if (operation == QLatin1String("resetConversation")) {
        chat->resetConversation(Group);
    } else if (operation == QLatin1String("fraud")) {
        QVERIFY(chat->markFraudSuspect(Group, 10002));
    } else if (operation == QLatin1String("translate") || operation == QLatin1String("translateFails")) {
        // Both rows make the same call; whether a translator was set during preparation decides
        // the outcome.
        chat->translateChatMsg(target, QStringLiteral("hello"), QStringLiteral("auto"), QStringLiteral("fr"));
    } else if (operation == QLatin1String("hideTranslation")) {
        chat->setTranslateDisplayStatus(target, 2);
    } else if (operation == QLatin1String("clearPlayed") || operation == QLatin1String("played")) {
        const bool played = operation == QLatin1String("played");
        chat->setAudioPlayed(target, played);
        QCOMPARE(target->decodeFromExtra(QStringLiteral("IsPlayed")).toBool(), played); // the caller's copy too
    } else if (operation == QLatin1String("transferProgress")) {
        QVERIFY(chat->reportTransferProgress(Group, localID, FileTransferStatus::Upload, 10, 100));
        QVERIFY(chat->isTransferring(target));
    } else if (operation == QLatin1String("transferDone") || operation == QLatin1String("transferFailed")) {
        QVERIFY(chat->finishTransfer(Group, localID, operation == QLatin1String("transferDone") ? 1 : 5));
        // The transfer counts as over in both rows, whether it succeeded or failed.
        QVERIFY(!chat->isTransferring(target));
    } else if (operation == QLatin1String("pin")) {
        chat->setMessageToTop(target, true);
    } else if (operation == QLatin1String("unpin")) {
        chat->setMessageToTop(target, false);
    } else if (operation == QLatin1String("unpinOther")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not pinned")));
        // Fetches the message that was never pinned; the warning expected above belongs to the
        // call that follows.
        ChatMsgPtr first;
        QVERIFY(chat->getChatMsg(Group, 10001, first));
        chat->setMessageToTop(first, false);
    } else if (operation == QLatin1String("closePin")) {
        chat->closeStickMessage(target);
    } else {
        // The remaining keywords are the sends. Each works on a message of its own, not on the
        // target.
        const ChatMsgPtr sent = chat->sendText(
            Group,
            operation == QLatin1String("sendSensitive") ? QStringLiteral("a secret plan") : QStringLiteral("hi"));
        localID = sent->localID();
        if (operation == QLatin1String("sendSucceeds"))
            QVERIFY(chat->completeSend(localID, true));
        else if (operation == QLatin1String("sendFails"))
            QVERIFY(chat->completeSend(localID, false, 7));
        else if (operation == QLatin1String("sendTimesOut"))
            QVERIFY(chat->timeOutSend(localID));
        if (operation != QLatin1String("sendSensitive"))
            QVERIFY(!chat->completeSend(localID, true)); // a send is settled once
    }
    // Compared before the event loop runs, so this covers what fired inside the call and nothing
    // else.
    QCOMPARE(log.fired(), now);
    settle();
    QCOMPARE(log.fired(), all);
    // Read from the store again: the caller's target is a copy and would not show the change.
    QCOMPARE(summary(stored(Group, localID)), message);
    QCOMPARE(lastMessage(chat->session(Group)), last);
    QCOMPARE(pin(Group), pinned);
}

// A message handed out is a copy of its own, so later changes to the store do not reach it, and
// changes to it reach the store only through a save.
void TestChatEngine::handedOutMessagesAreCopies()
{
    auto *chat = ChatEngine::instance();
    const ChatMsgPtr added = chat->addMessage(textMsg(Group, 10001, Teacher, QStringLiteral("hello")));
    ChatMsgPtr first;
    ChatMsgPtr second;
    QVERIFY(chat->getChatMsg(Group, 10001, first));
    QVERIFY(chat->getChatMsg(Group, 10001, second));
    // Compares the pointers, not the contents: two reads of one message give two objects.
    QVERIFY(first != second);
    QVERIFY(first != added);

    // A reader's record keeps what it read; the store and later readers see the change.
    chat->saveChatMsgExtra(Group, first->localID(), QStringLiteral("hasRead"), true);
    QVERIFY(first->extra().isEmpty());
    QVERIFY(chat->getChatMsg(Group, 10001, second));
    QCOMPARE(second->decodeFromExtra(QStringLiteral("hasRead")).toBool(), true);

    // Changing one's own copy changes nothing in the store until it is saved.
    first->setContent(QStringLiteral("scribbled"));
    QVERIFY(chat->getChatMsg(Group, 10001, second));
    QCOMPARE(second->content(), QStringLiteral("hello"));
    // Writes the caller's whole record back, its empty extra included, and so overwrites the mark
    // stored in the meantime.
    chat->saveChatMsg(first);
    QVERIFY(chat->getChatMsg(Group, 10001, second));
    QCOMPARE(second->content(), QStringLiteral("scribbled"));
    QCOMPARE(second->decodeFromExtra(QStringLiteral("hasRead")).toBool(), false); // saved as the caller held it
}

// The history worker reads the store, message by message, while the GUI thread saves extras,
// sends, settles sends, recalls and blocks. Under AddressSanitizer a record changed or freed
// under the reader shows at once.
void TestChatEngine::workerReadsWhileTheGuiThreadChangesTheStore()
{
    auto *chat = ChatEngine::instance();
    chat->addSession(Session(Group));
    // Every third id, such as 10002 and 10005, is left out of the local store, so the worker's
    // requests have holes to fill while it reads.
    for (quint64 id = 10001; id <= 10060; ++id)
        chat->addMessage(textMsg(Group, id, Teacher, QStringLiteral("message %1").arg(id)), id % 3 != 0);
    ContactsEngine::instance()->addCluster(ClusterBuilder(Group));

    std::atomic<bool> stop{false};
    // The lambda refers to the local stop flag, so the test has to wait for the worker before it
    // returns.
    QFuture<int> worker = QtConcurrent::run([chat, &stop]() {
        int read = 0;
        while (!stop) {
            ChatMsgs page;
            chat->queryChatMsgsBefore(Group, page, 30, std::numeric_limits<quint64>::max());
            ChatMsgs older;
            chat->queryChatMsgs(Group, older, 10001, 10030);
            // The two ranges may overlap; reading a message twice does no harm, as only the
            // reading counts.
            page.insert(page.end(), older.begin(), older.end());
            for (const ChatMsgPtr &msg : page) {
                // Every field, as the worker's hole detection and the rows read them.
                read += int(msg->msgID() % 2) + int(msg->sentStatus()) + int(msg->isUndone());
                read += msg->content().size() + msg->extra().size();
                read += msg->decodeFromExtra(QStringLiteral("hasRead"), false).toBool() ? 1 : 0;
            }
            ChatMsgPtr one;
            if (chat->getChatMsg(Group, 10020, one))
                read += one->extra().size();
            chat->requestChatMsgs(Group, 10030, 30, true, true);
            // The cluster is never removed during the test, so failing to find it is an error,
            // reported as -1.
            if (!ContactsEngine::instance()->clusterInfo(Group))
                return -1;
        }
        return read;
    });

    // 150 rounds over 60 ids touch each id at least twice, so changes also hit messages that were
    // changed before.
    for (int round = 0; round < 150; ++round) {
        const quint64 msgID = 10001 + quint64(round % 60);
        ChatMsgPtr msg;
        // Skips the ids that no request has filled in yet.
        if (chat->getChatMsg(Group, msgID, msg)) {
            msg->encodeToExtra(QStringLiteral("hasRead"), true);
            chat->saveChatMsgExtra(Group, msg->localID(), QStringLiteral("hasRead"), true);
            chat->saveChatMsgExtra(Group, msg->localID(), QStringLiteral("transferState"), round);
            // Mixes two ways of writing: single keys of the extra above, and the whole record
            // here.
            chat->saveChatMsg(msg);
        }
        const ChatMsgPtr sent = chat->sendText(Group, QStringLiteral("gui %1").arg(round));
        // Even rounds settle the send as sent, odd ones as failed with code 3.
        chat->completeSend(sent->localID(), round % 2 == 0, 3);
        if (round % 5 == 0)
            chat->recallMessage(Group, msgID);
        if (round % 7 == 0)
            chat->shieldMessage(Group, msgID);
        if (round % 11 == 0)
            chat->requestUndoChatMsg(sent, 0);
        // Delivers the answers to the requests of both threads while the worker goes on reading.
        QCoreApplication::processEvents();
    }
    stop = true;
    worker.waitForFinished();
    // The message texts are not empty, so any completed pass adds something; the -1 for a missing
    // cluster fails here.
    QVERIFY(worker.result() > 0);
    settle();
}

// Sends waiting for an answer borrow the id of the message before them and are told apart by local
// id; a server id of their own comes with success.
void TestChatEngine::sendsNeverShareAnId()
{
    auto *chat = ChatEngine::instance();
    // The engine updates this same record, so the test can follow lastMsgID() without asking for
    // it again.
    const SessionPtr record = chat->addSession(Session(Group));
    chat->receiveMessage(textMsg(Group, 10001, Teacher, QStringLiteral("hello")));
    QCOMPARE(record->lastMsgID(), quint64(10001));

    const ChatMsgPtr first = chat->sendText(Group, QStringLiteral("one"));
    const ChatMsgPtr second = chat->sendText(Group, QStringLiteral("two"));
    // An id of 0 lets the engine give the next server id, here 10002.
    const ChatMsgPtr arrived = chat->receiveMessage(textMsg(Group, 0, Teacher, QStringLiteral("meanwhile")));

    // A set drops duplicates, so a size of 3 means that the local ids all differ.
    QSet<quint64> localIDs{first->localID(), second->localID(), arrived->localID()};
    QCOMPARE(localIDs.size(), 3);
    // The sends stand where they were written, after 10001; the server's next id went to the
    // message that arrived.
    QCOMPARE(first->msgID(), quint64(10001));
    QCOMPARE(second->msgID(), quint64(10001));
    QCOMPARE(arrived->msgID(), quint64(10002));
    QCOMPARE(record->lastMsgID(), quint64(10002));

    ChatMsgs page;
    // Three messages share the id 10001; they have to come back in the order they were added.
    chat->queryChatMsgs(Group, page, 10001, 10002);
    QStringList order;
    for (const ChatMsgPtr &msg : page)
        order << msg->content();
    QCOMPARE(order,
             QStringList(
                 {QStringLiteral("hello"), QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("meanwhile")}));

    // The second send is sent first: it takes the next server id; the first stays where it was.
    QVERIFY(chat->completeSend(second->localID(), true));
    // 10002 already belongs to the message that arrived, so the next free id is 10003.
    QCOMPARE(stored(Group, second->localID())->msgID(), quint64(10003));
    QCOMPARE(stored(Group, first->localID())->msgID(), quint64(10001));
    QCOMPARE(record->lastMsgID(), quint64(10003));
    // An id no message of the server has never becomes the conversation's newest.
    chat->setLastMsgID(Group, 10004);
    // An older id must not move the newest one back either, although a message with that id
    // exists.
    chat->setLastMsgID(Group, 10002);
    QCOMPARE(record->lastMsgID(), quint64(10003));
}

// A failed send exists nowhere but in the local store, so it has to survive reopening and
// resetting the conversation.
void TestChatEngine::failedSendsStayInTheStore()
{
    auto *chat = ChatEngine::instance();
    const SessionPtr record = chat->addSession(Session(Group));
    // In an empty conversation a send stands before the first server id.
    const ChatMsgPtr sent = chat->sendMsgContent(int(ChatMsgType::Card), Group, Time, QStringLiteral("{\"uid\":7}"),
                                                 QStringLiteral("{\"from\":\"picker\"}"), 0);
    // The first server id would be 10001, so a send in an empty conversation stands one before it.
    QCOMPARE(sent->msgID(), quint64(10000));
    QCOMPARE(sent->time(), Time);
    QVERIFY(chat->completeSend(sent->localID(), false, 0x3060017));
    // A send that never got a server id does not count as the conversation's newest message.
    QCOMPARE(record->lastMsgID(), quint64(0));
    QCOMPARE(record->msgSentStatus(), ChatMsg::SendFailed);

    // Opened again later: the page of the conversation still holds it, with its error.
    ChatMsgs page;
    chat->queryChatMsgs(Group, page, 10000, 10000);
    QCOMPARE(page.size(), size_t(1));
    QCOMPARE(page.front()->sentStatus(), ChatMsg::SendFailed);
    QCOMPARE(page.front()->type(), ChatMsgType::Card);
    QCOMPARE(page.front()->decodeFromExtra(QStringLiteral("errorCode")).toUInt(), 0x3060017u);
    // The extra given by the caller is kept next to the error code that was added on failure.
    QCOMPARE(page.front()->decodeFromExtra(QStringLiteral("from")).toString(), QStringLiteral("picker"));
    // A reset of the conversation keeps what exists nowhere else.
    chat->resetConversation(Group);
    chat->queryChatMsgs(Group, page, 10000, 10000);
    QCOMPARE(page.size(), size_t(1));

    // Quote and mentions travel with a text.
    const ChatMsgPtr text = chat->sendText(Group, QStringLiteral("@Lin see above"), {2001, 0}, 10000);
    // The list has to come back unchanged: same order, with the 0 still in it.
    QCOMPARE(text->mentions(), std::vector<quint64>({2001, 0}));
    QCOMPARE(text->quoteMsgID(), quint64(10000));
    QCOMPARE(text->talkerUID(), EngineFixture::MyUid);
}

void TestChatEngine::sendAnswersComeOnALaterTurn_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("status");
    // The enum value travels as an int, and the signal name as the text that SignalLog looks up.
    QTest::newRow("success") << int(ChatEngine::SendAnswer::Succeed) << "msgSendSuccess" << 1;
    QTest::newRow("failure") << int(ChatEngine::SendAnswer::Fail) << "msgSendFailure" << 2;
    QTest::newRow("time-out") << int(ChatEngine::SendAnswer::TimeOut) << "msgSendTimeout" << 2;
}

// The engine settles the send by itself. Until it does, the message is stored as Sending.
void TestChatEngine::sendAnswersComeOnALaterTurn()
{
    QFETCH(int, answer);
    QFETCH(QString, signal);
    QFETCH(int, status);
    auto *chat = ChatEngine::instance();
    chat->setSendAnswer(ChatEngine::SendAnswer(answer), 9, 20);
    SignalLog log(chat);
    const ChatMsgPtr sent = chat->sendText(Group, QStringLiteral("later"));
    QCOMPARE(sent->sentStatus(), ChatMsg::Sending);
    // No conversation was added beforehand, so the send creates it, and the result signal is not
    // there yet.
    QCOMPARE(log.fired(), QStringLiteral("addSessions, receiveChatMsg"));
    QTRY_COMPARE(log.spy(signal)->count(), 1);
    const QList<QVariant> args = log.spy(signal)->first();
    // The signal names the message by its local id, the one id known since the send.
    QCOMPARE(args.at(1).toULongLong(), sent->localID());
    QCOMPARE(int(args.at(0).value<ChatMsgPtr>()->sentStatus()), status);
    // The message in the signal and the one in the store must agree on the new status.
    QCOMPARE(int(stored(Group, sent->localID())->sentStatus()), status);
}

void TestChatEngine::filesAndPicturesAreSentFromTheirLocalFiles()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Five bytes, which is the fileSize expected below.
    file.write("12345");
    // Closed before sending so that the bytes are on disk when the engine looks at the file.
    file.close();
    auto *chat = ChatEngine::instance();
    chat->addSession(Session(Group));
    chat->setSendAnswer(ChatEngine::SendAnswer::Succeed);
    SignalLog log(chat);

    const ChatMsgPtr image = chat->sendImage(Group, QUrl::fromLocalFile(notes), 10001);
    const ChatMsgPtr sent = chat->sendFile(Group, -1, notes, 0, 0);
    // The largest 64-bit value. It is expected back as text, because a JSON number read as a
    // double could not hold it exactly.
    const ChatMsgPtr object = chat->sendObjectImage(Group, QUrl::fromLocalFile(notes), 41, 18446744073709551615ull, 0);
    QCOMPARE(image->type(), ChatMsgType::Image);
    QCOMPARE(image->quoteMsgID(), quint64(10001));
    QCOMPARE(sent->type(), ChatMsgType::File);
    for (const ChatMsgPtr &msg : {image, sent, object}) {
        QCOMPARE(msg->sentStatus(), ChatMsg::Sending);
        QCOMPARE(msg->decodeFromContent(QStringLiteral("fileName")).toString(), QStringLiteral("notes.txt"));
        QCOMPARE(msg->decodeFromContent(QStringLiteral("fileSize")).toInt(), 5);
        QCOMPARE(msg->decodeFromExtra(QStringLiteral("localPath")).toString(), notes);
    }
    QCOMPARE(object->decodeFromContent(QStringLiteral("objectValue2")).toString(),
             QStringLiteral("18446744073709551615"));
    // The recorder keeps the arguments as passed; the -1 has to reach it unchanged.
    QCOMPARE(chat->recorder().calls(QStringLiteral("sendFile")).first().args.at(1).toInt(), -1);

    // Answered later, in order, each with the next server id.
    QCOMPARE(log.spy(QStringLiteral("msgSendSuccess"))->count(), 0);
    QTRY_COMPARE(log.spy(QStringLiteral("msgSendSuccess"))->count(), 3);
    // The three sends take 10001, 10002 and 10003 in the order they were made.
    QCOMPARE(stored(Group, image->localID())->msgID(), quint64(10001));
    QCOMPARE(stored(Group, object->localID())->msgID(), quint64(10003));

    // A file that is gone still goes, with nothing to tell of its size.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sending a file that cannot be read")));
    // The name comes from the path, so it is known even though there is no file; the size falls
    // back to 0.
    const ChatMsgPtr missing = chat->sendFile(Group, -1, folder.filePath(QStringLiteral("gone.pdf")), 0, 0);
    QCOMPARE(missing->decodeFromContent(QStringLiteral("fileName")).toString(), QStringLiteral("gone.pdf"));
    QCOMPARE(missing->decodeFromContent(QStringLiteral("fileSize")).toInt(), 0);
}

// Follows one pin through its life: set by the user, shown on opening, closed, set again by the
// teacher and taken off.
void TestChatEngine::pinStateIsSharedWithTheContactsEngine()
{
    auto *chat = ChatEngine::instance();
    chat->addSession(Session(Group));
    const ChatMsgPtr msg = chat->receiveMessage(textMsg(Group, 10001, Teacher, QStringLiteral("read this")));
    QSignalSpy acks(chat, &ChatEngine::updateMessageToTopAck);
    QSignalSpy pins(chat, &ChatEngine::messageToTopChatMsg);
    QSignalSpy sticks(chat, &ChatEngine::stickMessage);
    QSignalSpy hides(chat, &ChatEngine::hideStickMessage);

    chat->setMessageToTop(msg, true);
    QCOMPARE(pin(Group), QStringLiteral("none")); // the answer comes later
    QTRY_COMPARE(acks.count(), 1);
    QCOMPARE(pin(Group), QStringLiteral("10001 by 1000"));
    // The acknowledgement carries two messages: first the notice about the pin, then the pinned
    // message.
    const ChatMsgPtr notice = acks.first().at(0).value<ChatMsgPtr>();
    QCOMPARE(notice->type(), ChatMsgType::MessageTop);
    QCOMPARE(notice->talkerUID(), EngineFixture::MyUid);
    QCOMPARE(notice->decodeFromExtra(QStringLiteral("operation")).toInt(), 1);
    QCOMPARE(acks.first().at(1).value<ChatMsgPtr>()->msgID(), quint64(10001));
    QCOMPARE(pins.count(), 1);
    QCOMPARE(pins.first().at(1).toBool(), true);
    // The notice is a message of the conversation like any other and can be read back by its id.
    ChatMsgPtr storedNotice;
    QVERIFY(chat->getChatMsg(Group, notice->msgID(), storedNotice));

    // Opening the conversation shows its pin; once closed by this user, no longer.
    chat->setCurrentChat(Group, ClusterID());
    // Opening does not show the pin inside the call; the signal comes on a later turn.
    QCOMPARE(sticks.count(), 0);
    QTRY_COMPARE(sticks.count(), 1);
    QCOMPARE(sticks.first().at(0).value<ChatMsgPtr>()->msgID(), quint64(10001));
    chat->closeStickMessage(msg);
    QTRY_COMPARE(hides.count(), 1);
    QCOMPARE(hides.first().at(0).value<ClusterID>(), Group);
    QCOMPARE(pin(Group), QStringLiteral("10001 by 1000, closed"));
    // Leaves the conversation and opens it again. The first argument is the one being opened, the
    // second the one being left.
    chat->setCurrentChat(Other, Group);
    chat->setCurrentChat(Group, Other);
    settle();
    // Still one from the first opening, as a closed pin is not shown again.
    QCOMPARE(sticks.count(), 1);

    // Another member's pin opens it again for everybody.
    QVERIFY(chat->receivePin(Group, 10001, Teacher, true));
    // The ", closed" is gone: a new pin on the same message clears the mark this user had set.
    QCOMPARE(pin(Group), QStringLiteral("10001 by 2001"));
    chat->setMessageToTop(msg, false);
    // The third signal: the user's pin, the teacher's pin and now the removal.
    QTRY_COMPARE(pins.count(), 3);
    QCOMPARE(pins.last().at(1).toBool(), false);
    QCOMPARE(pin(Group), QStringLiteral("none"));
}

// A notice is looked up by the contentID in its extra, within one conversation, and only among
// messages of the notice type.
void TestChatEngine::noticesAreFoundByTheirContentId()
{
    auto *chat = ChatEngine::instance();
    ChatMsg notice = textMsg(Group, 10001, Teacher, QStringLiteral("{\"isConfirm\":1}"));
    notice.setType(ChatMsgType::ClusterNotice);
    notice.setOriginnalType(ChatMsgType::ClusterNotice);
    notice.setExtra(QStringLiteral("{\"contentID\":88001}"));
    chat->addMessage(notice);
    ChatMsg text = textMsg(Group, 10002, Teacher, QStringLiteral("hi"));
    // Has a contentID as well but is an ordinary text, so the lookup below must pass over it.
    text.setExtra(QStringLiteral("{\"contentID\":88002}"));
    chat->addMessage(text);

    ChatMsgPtr found;
    QVERIFY(chat->getNoticeChatMsg(Group, 88001, found));
    QCOMPARE(found->msgID(), quint64(10001));
    ChatMsgPtr none;
    QVERIFY(!chat->getNoticeChatMsg(Group, 88002, none)); // not a notice
    QVERIFY(!chat->getNoticeChatMsg(Other, 88001, none));
    // A failed lookup leaves the caller's pointer null.
    QVERIFY(!none);

    // The confirmation stored by the reply handler is there for the next read.
    chat->saveChatMsgExtra(Group, found->localID(), QStringLiteral("hasComplete"), 0);
    QVERIFY(chat->getNoticeChatMsg(Group, 88001, found));
    // With -1 as the default, a stored 0 can be told from a key that is missing.
    QCOMPARE(found->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 0);
}

// A rating is found by conversation and message id together, and it is copied when saved.
void TestChatEngine::assistantRatingsAreStored()
{
    auto *chat = ChatEngine::instance();
    const ClusterID assistant(9000, ClusterType::Assistant);
    AssistantEvaluateInfoPtr out;
    QVERIFY(!chat->assistantEvaluateInfo(assistant, 10005, out));
    QVERIFY(!out);

    auto info = std::make_shared<AssistantEvaluateInfo>();
    info->setClusterId(assistant);
    info->setMsgId(10005);
    info->setConclusion(QStringLiteral("Thanks for telling us"));
    info->setHaveEvaluated(true);
    info->setUseful(1);
    chat->saveAssistantEvaluateInfo(info);
    info->setUseful(0); // the caller's record is not the stored one

    QVERIFY(chat->assistantEvaluateInfo(assistant, 10005, out));
    QVERIFY(out->hasEvaluated());
    // Still the 1 that was saved, not the 0 set on the caller's object afterwards.
    QCOMPARE(out->getUseful(), 1);
    QCOMPARE(out->getConclusion(), QStringLiteral("Thanks for telling us"));
    // Another message in the same conversation has no rating of its own.
    QVERIFY(!chat->assistantEvaluateInfo(assistant, 10006, out));
}

void TestChatEngine::fileNamesAreDistinctAndValid_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<bool>("keptAsIs");
    QTest::addColumn<QString>("other"); // an id that must not share the file
    const QString secret = QStringLiteral("../../secret");
    // Forty hexadecimal digits, which would pass as an ordinary id themselves.
    const QString hashOfSecret =
        QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha1).toHex());
    // The two ids differ only by the suffix and must not end up as the same file.
    QTest::newRow("plain") << QStringLiteral("img_trip_map") << true << QStringLiteral("img_trip_map.png");
    QTest::newRow("with suffix") << QStringLiteral("photo.png") << true << QStringLiteral("photo");
    // In a regular expression "$" also matches before a final newline, so a simple pattern check
    // would take this id for a plain one.
    QTest::newRow("trailing newline") << QStringLiteral("img_trip_map\n") << false << QStringLiteral("img_trip_map");
    // Both ids are over the 100 characters allowed and differ only in length, so cutting them
    // short would make them collide.
    QTest::newRow("too long for a file name")
        << QString(300, QLatin1Char('a')) << false << QString(299, QLatin1Char('a'));
    // This id is kept as it is, so the name made for the other id must be more than its bare SHA-1
    // digits.
    QTest::newRow("plain id equal to another id's hash") << hashOfSecret << true << secret;
    // The name already made for one id is not accepted as an id itself; otherwise both would share
    // a file. fileName() takes off the folder, so the row does not depend on the data directory.
    QTest::newRow("hashed name given as an id")
        << QFileInfo(ChatEngine::instance()->thumbnailPath(secret)).fileName() << false << secret;
    // A reserved device name on Windows: the characters are all allowed, yet it cannot be kept as
    // a file name.
    QTest::newRow("device name") << QStringLiteral("CON") << false << QStringLiteral("con");
    // The null string in the last column means that there is no second id to compare with.
    QTest::newRow("parent") << secret << false << QString();
    QTest::newRow("dot dot") << QStringLiteral("..") << false << QStringLiteral(".");
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false << QString();
    QTest::newRow("backslash") << QStringLiteral("..\\..\\x") << false << QString();
    QTest::newRow("empty") << QString() << false << QStringLiteral(" ");
}

// An id made of allowed characters may be used directly; other ids are replaced by a generated
// name, which must be valid and belong to one id only.
void TestChatEngine::fileNamesAreDistinctAndValid()
{
    QFETCH(QString, fileId);
    QFETCH(bool, keptAsIs);
    QFETCH(QString, other);
    auto *chat = ChatEngine::instance();
    const QString root = QDir::cleanPath(chat->dataDir());
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_.~-]{1,100}$"));
    for (const QString &path : {chat->thumbnailPath(fileId), chat->imagePath(fileId)}) {
        // Resolves any ".." first, so a path that leads out of the data directory no longer starts
        // with it.
        const QString clean = QDir::cleanPath(path);
        // The added slash keeps a neighbouring folder whose name merely begins like the data
        // directory from passing.
        QVERIFY2(clean.startsWith(root + QLatin1Char('/')), qPrintable(clean));
        const QString name = QFileInfo(clean).fileName();
        QVERIFY2(valid.match(name).hasMatch(), qPrintable(name));
        // Checked both ways: a plain id must be kept, and a replaced one must not look the same as
        // the id.
        QCOMPARE(name == fileId, keptAsIs);
    }
    // Tests for null rather than empty, so only the rows without a second id skip the comparison.
    if (!other.isNull())
        QVERIFY(chat->thumbnailPath(other) != chat->thumbnailPath(fileId));
}

// Sessions are shared, unlike messages: the signal, the caller and the engine all hold the same
// object.
void TestChatEngine::updatedSessionIsTheSharedRecord()
{
    auto *chat = ChatEngine::instance();
    const SessionPtr record = chat->addSession(Session(Group));
    QSignalSpy updates(chat, &ChatEngine::updateSessions);
    chat->receiveMessage(textMsg(Group, 0, Teacher, QStringLiteral("new")));
    QCOMPARE(updates.count(), 1);
    const Sessions changed = updates.first().first().value<Sessions>();
    QCOMPARE(changed.size(), size_t(1));
    // Compares addresses: the signal must carry the record itself, not an equal copy.
    QCOMPARE(changed.front().get(), record.get());
    QCOMPARE(record->msgContent(), QStringLiteral("new"));
    QCOMPARE(record->unreadCount(), 1u);

    // A change of a listed conversation keeps its record.
    Session renamed = *record;
    renamed.setIsTop(true);
    // Adding a conversation that is already listed updates its record in place, so pointers held
    // elsewhere stay current.
    QCOMPARE(chat->addSession(renamed).get(), record.get());
    QVERIFY(record->isTop());
    // One signal for the arrival and one for the change.
    QCOMPARE(updates.count(), 2);
}

// A second delivery of a known id reports the stored message and changes nothing, so the recall
// survives and the new text is ignored.
void TestChatEngine::messageDeliveredAgainIsReportedAsStored()
{
    auto *chat = ChatEngine::instance();
    const SessionPtr record = chat->addSession(Session(Group));
    const ChatMsgPtr first = chat->receiveMessage(textMsg(Group, 10001, Teacher, QStringLiteral("hello")));
    QVERIFY(chat->recallMessage(Group, 10001));
    SignalLog log(chat);

    const ChatMsgPtr again = chat->receiveMessage(textMsg(Group, 10001, Teacher, QStringLiteral("changed?")));
    // No updateSessions here, since the conversation has not changed.
    QCOMPARE(log.fired(), QStringLiteral("receiveChatMsg"));
    const ChatMsgPtr reported = log.spy(QStringLiteral("receiveChatMsg"))->first().first().value<ChatMsgPtr>();
    QCOMPARE(reported->localID(), first->localID());
    QCOMPARE(summary(reported), QStringLiteral("0/1 recalled hello -"));
    QCOMPARE(summary(again), QStringLiteral("0/1 recalled hello -"));
    // The message counted as unread on its first delivery and must not count again.
    QCOMPARE(record->unreadCount(), 1u);
    ChatMsgs stored;
    chat->queryChatMsgs(Group, stored, 10001, 10010);
    QCOMPARE(stored.size(), size_t(1));
}

// Message 10001 is already stored when each row runs, so that id stands for a repeat, while 0 asks
// for the next free one.
void TestChatEngine::onlyANewMessageAsksTheListToFollow_data()
{
    QTest::addColumn<quint64>("msgID");
    QTest::addColumn<bool>("follow");
    QTest::newRow("a new message with its id") << quint64(10002) << true;
    QTest::newRow("a new message given the next id") << quint64(0) << true;
    QTest::newRow("a message delivered again") << quint64(10001) << false;
}

void TestChatEngine::onlyANewMessageAsksTheListToFollow()
{
    QFETCH(quint64, msgID);
    QFETCH(bool, follow);
    auto *chat = ChatEngine::instance();
    chat->addSession(Session(Group));
    chat->receiveMessage(textMsg(Group, 10001, Teacher, QStringLiteral("hello")));
    QSignalSpy received(chat, &ChatEngine::receiveChatMsg);

    chat->receiveMessage(textMsg(Group, msgID, Teacher, QStringLiteral("and then")));
    QCOMPARE(received.count(), 1);
    // The second argument of the signal is the request to follow.
    QCOMPARE(received.first().at(1).toBool(), follow);
}

// A message counts as unread if its conversation is not open, or is open with unseen messages
// pending. The user's own message never adds to the count.
void TestChatEngine::anArrivalTheUserCannotSeeCountsBeforeTheListHearsOfIt_data()
{
    QTest::addColumn<bool>("inFront");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<uint>("unread");
    QTest::newRow("another conversation") << false << false << Teacher << 1u;
    QTest::newRow("the open conversation, all seen") << true << false << Teacher << 0u;
    QTest::newRow("the open conversation with unseen messages") << true << true << Teacher << 1u;
    QTest::newRow("the user's own message elsewhere") << false << true << EngineFixture::MyUid << 0u;
}

void TestChatEngine::anArrivalTheUserCannotSeeCountsBeforeTheListHearsOfIt()
{
    QFETCH(bool, inFront);
    QFETCH(bool, pending);
    QFETCH(quint64, talker);
    QFETCH(uint, unread);
    auto *chat = ChatEngine::instance();
    const SessionPtr record = chat->addSession(Session(Group));
    // A default ClusterID stands for no open conversation.
    chat->setCurrentChat(inFront ? Group : ClusterID(), ClusterID());
    chat->setNewMsgPending(Group, pending);
    // No row expects 99, so the value also shows whether the slot ran at all.
    uint heard = 99;
    QObject context;
    // Emitted and received in the same thread, so the slot runs during the signal and sees the
    // count as it is at that moment. The context object ends the connection when the test leaves.
    connect(chat, &ChatEngine::receiveChatMsg, &context, [&]() { heard = record->unreadCount(); });

    chat->receiveMessage(textMsg(Group, 10001, talker, QStringLiteral("hello")));
    QCOMPARE(heard, unread);
    QCOMPARE(record->unreadCount(), unread);
}

// A slow disk: readers on other threads wait while queries are held; the engine's own thread
// and a reset never wait.
void TestChatEngine::heldQueriesWaitOnOtherThreadsOnly()
{
    auto *chat = ChatEngine::instance();
    chat->addMessage(textMsg(Group, 10001, Teacher, QStringLiteral("hello")));
    chat->holdWorkerQueries(true);
    ChatMsgs own;
    // Runs in the engine's own thread, so it must return at once even though queries are held.
    chat->queryChatMsgs(Group, own, 10001, 10001);
    QCOMPARE(own.size(), size_t(1));
    // Nobody is being held: the query above passed straight through and no other thread has asked
    // yet.
    QVERIFY(!chat->waitForHeldQuery(50));

    for (const bool byReset : {false, true}) {
        // Set again in each pass, because the pass before it let the reader go.
        chat->holdWorkerQueries(true);
        chat->addMessage(textMsg(Group, 10001, Teacher, QStringLiteral("hello")));
        QFuture<int> reader = QtConcurrent::run([chat]() {
            ChatMsgs page;
            chat->queryChatMsgsBefore(Group, page, 30, 10002);
            return int(page.size());
        });
        // Waits until the reader is really held; otherwise the release could come first and the
        // test would prove nothing.
        QVERIFY(chat->waitForHeldQuery());
        QVERIFY(!reader.isFinished());
        // Either way has to let the reader go. After a plain release it finds the one message,
        // after a reset an empty store.
        if (byReset)
            EngineFixture::reset();
        else
            chat->holdWorkerQueries(false);
        reader.waitForFinished();
        // Released, the reader goes on with the store as it is then.
        QCOMPARE(reader.result(), byReset ? 0 : 1);
    }
}

// Queues a send's answer, a recall and a pin, then resets. None of them may reach the store or the
// log afterwards.
void TestChatEngine::workQueuedBeforeAResetIsDropped()
{
    auto *chat = ChatEngine::instance();
    chat->addMessage(textMsg(Group, 10001, Teacher, QStringLiteral("hello")));
    ChatMsgPtr msg;
    QVERIFY(chat->getChatMsg(Group, 10001, msg));
    chat->setSendAnswer(ChatEngine::SendAnswer::Succeed);
    chat->sendText(Group, QStringLiteral("racing the reset"));
    chat->requestUndoChatMsg(msg, 0);
    chat->setMessageToTop(msg, true);
    EngineFixture::reset();

    // Created after the reset, so a signal from work that was still queued would be the only thing
    // in it.
    SignalLog log(chat);
    settle();
    QCOMPARE(log.fired(), QString());
}

// Supplies main() with the application object and its event loop. The two member functions below
// belong to the class as well; standing after this line changes nothing for them.
QTEST_MAIN(TestChatEngine)
#include "tst_chatengine.moc"

// The engine judges recalls and blocks by its own records, whatever the page believed: the
// limit a page passes is recorded only.
void TestChatEngine::recallsAndBlocksAreJudgedByTheEngine_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("course");
    QTest::addColumn<int>("myRole"); // -1: the owner
    QTest::addColumn<bool>("mine");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("age");
    QTest::addColumn<bool>("done");
    const int text = int(ChatMsgType::Text);
    const int student = ClusterMemberInfo::Student;
    const int teacher = ClusterMemberInfo::Teacher;
    // 86400 seconds are exactly one day, and the limit itself still counts as in time.
    QTest::newRow("student recalls in a course within a day") << "recall" << true << student << true << text << 86400
                                                              << true;
    // One second past the day is refused, which together with the row above fixes the border.
    QTest::newRow("student recalls in a course after a day") << "recall" << true << student << true << text << 86401
                                                             << false;
    // 604800 seconds are seven days; the one-day limit on students does not apply to a notice.
    QTest::newRow("student recalls a course notice after a day")
        << "recall" << true << student << true << int(ChatMsgType::ClusterNotice) << 604800 << true;
    QTest::newRow("teacher recalls in a course after a week") << "recall" << true << teacher << true << text << 604800
                                                              << true;
    // The owner has the member role of a student in this test, so it is the ownership that lifts
    // the limit.
    QTest::newRow("owner recalls in a course after a week") << "recall" << true << -1 << true << text << 604800 << true;
    // The same role and age as would be refused in a course: the limit belongs to courses, not to
    // groups.
    QTest::newRow("student recalls in a group after a week") << "recall" << false << student << true << text << 604800
                                                             << true;
    // Even the owner, and even within a minute, cannot recall what someone else wrote.
    QTest::newRow("nobody recalls another's message") << "recall" << false << -1 << false << text << 60 << false;
    QTest::newRow("teacher blocks a student") << "block" << false << teacher << false << text << 60 << true;
    QTest::newRow("student blocks nobody") << "block" << false << student << false << text << 60 << false;
    // The owner may block others, but not a message of their own.
    QTest::newRow("nobody blocks an own message") << "block" << false << -1 << true << text << 60 << false;
}

// Builds a conversation with the row's role and ownership, asks for a recall or a block, and
// checks that the matching signal appears only when the engine agrees.
void TestChatEngine::recallsAndBlocksAreJudgedByTheEngine()
{
    QFETCH(QString, request);
    QFETCH(bool, course);
    QFETCH(int, myRole);
    QFETCH(bool, mine);
    QFETCH(int, type);
    QFETCH(int, age);
    QFETCH(bool, done);
    // The same number with another type: the type alone makes it a course with the time limit.
    const ClusterID id(801, course ? ClusterType::Course : ClusterType::Group);
    constexpr quint64 Student = 2005;
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(id)
            .owner(myRole < 0 ? EngineFixture::MyUid : Teacher)
            .member(Teacher, ClusterMemberInfo::Teacher)
            .member(Student, ClusterMemberInfo::Student)
            .member(EngineFixture::MyUid, myRole < 0 ? int(ClusterMemberInfo::Student) : myRole));
    auto *chat = ChatEngine::instance();
    chat->addSession(Session(id));
    ChatMsg msg = textMsg(id, 10001, mine ? EngineFixture::MyUid : Student, QStringLiteral("hello"));
    msg.setType(ChatMsgType(type));
    msg.setSentStatus(ChatMsg::Sent);
    const ChatMsgPtr stored = chat->addMessage(msg);
    // Moves the engine's clock to exactly age seconds after the message, so the rows can test the
    // limit to the second.
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(stored->time() + age));
    // A refusal has to be logged as well; without the warning the test fails.
    if (!done)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));

    SignalLog log(chat);
    if (request == QLatin1String("recall"))
        chat->requestUndoChatMsg(stored, 0);
    else
        chat->requestShieldingChatMsg(stored, false);
    // Requests are answered on a later turn, so without this a refused and an accepted one would
    // look the same.
    settle();
    const QString answer = request == QLatin1String("recall") ? QStringLiteral("undoChatMsg") : QStringLiteral("shieldingChatMsg");
    // Looks for the one signal instead of the full list, as an accepted request also updates the
    // conversation.
    QCOMPARE(log.fired().contains(answer), done);
}
