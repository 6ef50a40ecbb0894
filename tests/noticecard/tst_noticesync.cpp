// The class-notice card keeps up with its notice: the details it asks the service for (counts
// that never go down, the user's own state, a card for nobody's eyes laid out without a footer),
// the read-only notice it reports read, the service's pushes, the details window's
// confirmations and the user's new role in the class.
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "LogCapture.h"
#include "MessageItemsFixture.h"
#include "PaintRecorder.h"

#include <KIVServerProxy/ServerProxySignals.h>
#include <KivChat/carditems/ChatMessageClusterNoticeItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/notices/ClusterNoticeDetailsWidget.h>
#include <KivChat/notices/ClusterNoticeStateReply.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackClassNotices.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;
using EngineFixture::MyUid;

namespace {

// Ties the two sides together: the message carries it in its extra, the service lists its notice
// under it, and pushes name it.
constexpr quint64 NoticeId = 880021;
constexpr quint64 OtherNoticeId = 880022;
// A class the engine does not hold until a test adds it, with the user in a role.
const ClusterID NewClass(604, ClusterType::Group);

using Uids = QList<quint64>;

// What a stored message says before the service is asked. Unlike the service's notice, which
// serve() sets up, it may be out of date, and the tests live from the difference between the two.
struct Notice
{
    ClusterID cluster = Group; // the fixture's class: the user is a student there
    int isConfirm = 0;
    int confirmNum = 0;
    int total = 0;
    // -1 leaves the key out, which stands for "the service has not answered yet"; 1 is open and 0
    // is done.
    int hasComplete = -1;
    int daysOld = 0;
    quint64 talker = Teacher;
};

// Lets what the stand-ins and the card posted run: the pushes arrive two turns later.
void settle()
{
    // A fixed number of turns, not a wait for a condition. It suits posted events and checks that
    // nothing happens; for replies over HTTP the tests poll with the QTRY macros.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Builds the appendix of a push. The id travels as a string, and the counts are plain JSON values
// so that a row can also pass null or a negative number.
QByteArray pushOf(int option, quint64 contentId, const QJsonValue &confirmNum, const QJsonValue &total)
{
    const QJsonObject data{{QStringLiteral("contentId"), QString::number(contentId)},
                           {QStringLiteral("confirmNum"), confirmNum},
                           {QStringLiteral("total"), total}};
    return QJsonDocument(QJsonObject{{QStringLiteral("option"), option}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Runs real cards against an HTTP service inside the test. make() stores a message and builds its
// card, serve() says what the service knows, and the card's repaint requests tell when it has
// taken a reply or a push. The results are then read from the card, from its message and from the
// copy in the chat engine.
class TestNoticeSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstRefresh_data();
    void firstRefresh();
    void detailsReplies_data();
    void detailsReplies();
    void cardOutOfTheListsHasNoFooter_data();
    void cardOutOfTheListsHasNoFooter();
    void failedDetailsChangeNothing_data();
    void failedDetailsChangeNothing();
    void replyAfterTheCardIsGoneIsDropped();
    void readOnlyNoticeReportedRead_data();
    void readOnlyNoticeReportedRead();
    void oneConfirmAtATimeAndAgainAfterAFailure_data();
    void oneConfirmAtATimeAndAgainAfterAFailure();
    void eachVisiblePassAsksWhileAnAnswerMayChange_data();
    void eachVisiblePassAsksWhileAnAnswerMayChange();
    void confirmWithoutTeachers();
    void pushes_data();
    void pushes();
    void pushesAreHeardByEveryCard();
    void pushesPendingAtAResetAreDropped();
    void aPushMovesATeachersCount();
    void confirmedInTheDetailsWindow_data();
    void confirmedInTheDetailsWindow();
    void newRoleInTheClass_data();
    void newRoleInTheClass();
    void serviceValuesAsTheCardReadsThem_data();
    void serviceValuesAsTheCardReadsThem();
    void cardAndDetailsWindowCountTheSamePeople_data();
    void cardAndDetailsWindowCountTheSamePeople();

private:
    // There is no option or bubble here, as these tests do not click; the index is needed to paint
    // and to find the card's requests by row.
    struct Card
    {
        std::unique_ptr<ChatMessageClusterNoticeItem> item;
        QModelIndex index;
    };
    // The notice stored in the chat engine and its card, made from a copy as the model's is.
    Card make(const Notice &notice, quint64 contentId = NoticeId);
    // The service's notice with its lists.
    void serve(quint64 contentId, const Uids &confirmed, const Uids &unconfirmed, int isConfirm = 0,
               const ClusterID &cluster = Group);
    // Waits until the card has taken n replies or pushes (each ends in a repaint).
    void waitForRepaints(const Card &card, int n);
    int repaints(const Card &card) const;
    // Counts by notice, because cards of two notices ask at the same path.
    int detailsRequests(quint64 contentId = NoticeId) const;
    // The notice as the chat engine stores it.
    ChatMsgPtr stored(const ClusterID &cluster = Group) const;
    QStringList paintedTexts(Card &card);

    Rows m_rows;
    IdTexts m_texts;
    // Declared before m_notices, which is given a plain pointer to it: members are destroyed in
    // reverse order, so the notices go first, as they do in cleanup().
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<LoopbackClassNotices> m_notices;
};

void TestNoticeSync::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestNoticeSync::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

// Each data row gets a new server without any requests recorded, which is what lets the tests
// compare absolute numbers of requests.
void TestNoticeSync::init()
{
    m_rows.start();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    m_notices = std::make_unique<LoopbackClassNotices>(m_server.get());
    // Both base addresses lead to the local server. This has to be done before the first make(),
    // since a new card may ask for its details right away.
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
}

// The notices are released before the server they point to. The turns at the end use up what is
// still posted, so it does not run in the middle of the next test.
void TestNoticeSync::cleanup()
{
    m_rows.stop();
    m_notices.reset();
    m_server.reset();
    settle();
}

// Stores the notice first and then builds the card, so that there is a stored message for the
// card's changes to reach. The content id is written as a string here.
TestNoticeSync::Card TestNoticeSync::make(const Notice &notice, quint64 contentId)
{
    const QJsonObject content{{QStringLiteral("title"), QStringLiteral("Trip")},
                              {QStringLiteral("noticeContent"), QStringLiteral("Trip on Friday")},
                              {QStringLiteral("creatorUid"), QString::number(Teacher)},
                              {QStringLiteral("isConfirm"), notice.isConfirm},
                              {QStringLiteral("confirmNum"), notice.confirmNum},
                              {QStringLiteral("total"), notice.total}};
    ChatMsg msg;
    msg.setClusterID(notice.cluster);
    msg.setTalkerUID(notice.talker);
    msg.setType(ChatMsgType::ClusterNotice);
    msg.setOriginnalType(ChatMsgType::ClusterNotice);
    msg.setContent(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    msg.encodeToExtra(QStringLiteral("contentID"), QString::number(contentId));
    // A missing key, not -1, stands for a notice whose state the service has not told yet.
    if (notice.hasComplete != -1)
        msg.encodeToExtra(QStringLiteral("hasComplete"), notice.hasComplete);
    msg.setTime(uint(CoreEngine::instance()->currentDateTime().addDays(-notice.daysOld).toSecsSinceEpoch()));
    const ChatMsgPtr kept = ChatEngine::instance()->addMessage(msg);
    Card card;
    // The card gets a copy of its own. A change to the card's message therefore does not show in
    // the stored one by itself, and stored() proves that the card has really saved it.
    card.item = std::make_unique<ChatMessageClusterNoticeItem>(std::make_shared<ChatMsg>(*kept), nullptr,
                                                                m_rows.model());
    card.index = m_rows.add(false);
    paintRow(card.item.get(), card.index); // the row keeps its index from its paint
    return card;
}

// Sets the service's side: who has confirmed or read the notice and who has not. The user's own
// state follows from the list that holds MyUid; in neither list, the notice did not go to the
// user.
void TestNoticeSync::serve(quint64 contentId, const Uids &confirmed, const Uids &unconfirmed, int isConfirm,
                           const ClusterID &cluster)
{
    LoopbackClassNotices::Notice notice;
    notice.contentId = contentId;
    notice.classId = cluster.id();
    notice.content = QStringLiteral("Trip on Friday");
    notice.isConfirm = isConfirm;
    notice.creatorUid = Teacher;
    notice.confirmedUids = confirmed;
    notice.unconfirmedUids = unconfirmed;
    m_notices->addNotice(notice);
}

// Counts from the making of the card on, for its own row only. The first reply gives 1, so a test
// that then expects one more event waits for 2.
int TestNoticeSync::repaints(const Card &card) const
{
    int count = 0;
    for (const auto &request : m_rows.model()->requests)
        count += request.first == card.index.row() && request.second == ChatItemModelRole::UpdateRole ? 1 : 0;
    return count;
}

// Waits for exactly n, counted from the start and not from the call. A card that repaints more
// often than expected fails here as well, once the wait runs out.
void TestNoticeSync::waitForRepaints(const Card &card, int n)
{
    QTRY_COMPARE(repaints(card), n);
}

int TestNoticeSync::detailsRequests(quint64 contentId) const
{
    int count = 0;
    // The content id is a form field of the request, so it is compared as text.
    for (const LoopbackHttpRequest &request : m_server->requestsTo(LoopbackClassNotices::DetailPath))
        count += request.form.value(QStringLiteral("cid")) == QString::number(contentId) ? 1 : 0;
    return count;
}

// Looks for NoticeId and nothing else; a test with content ids of its own has to ask the chat
// engine itself.
ChatMsgPtr TestNoticeSync::stored(const ClusterID &cluster) const
{
    ChatMsgPtr msg;
    ChatEngine::instance()->getNoticeChatMsg(cluster, NoticeId, msg);
    return msg;
}

QStringList TestNoticeSync::paintedTexts(Card &card)
{
    return record(card.item.get(), card.index)->textStrings();
}

// Whether a new card asks for its details. A teacher's card goes by its counts, a student's by its
// state and, once that is complete, by its age.
void TestNoticeSync::firstRefresh_data()
{
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<int>("confirmNum");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("hasComplete");
    QTest::addColumn<int>("daysOld");
    QTest::addColumn<bool>("refresh");

    // Complete and 30 days old, and still asked for: for a teacher it counts that 3 and 5 differ.
    // The next row turns this round, with equal counts and an open state.
    QTest::newRow("teacher, counts differ") << true << 3 << 5 << 0 << 30 << true;
    QTest::newRow("teacher, everyone confirmed") << true << 5 << 5 << 1 << 0 << false;
    QTest::newRow("student, open, old") << false << 3 << 5 << 1 << 30 << true;
    // Without an answer the card asks at any age, just like an open one.
    QTest::newRow("student, no answer yet, old") << false << 3 << 5 << -1 << 30 << true;
    // Complete notices are asked for while they are less than a week old: 6 days here still ask, 7
    // days in the next row do not.
    QTest::newRow("student, complete, recent") << false << 5 << 5 << 0 << 6 << true;
    QTest::newRow("student, complete, a week old") << false << 3 << 5 << 0 << 7 << false;
}

void TestNoticeSync::firstRefresh()
{
    QFETCH(bool, teacher);
    QFETCH(int, confirmNum);
    QFETCH(int, total);
    QFETCH(int, hasComplete);
    QFETCH(int, daysOld);
    QFETCH(bool, refresh);
    // The class is added before the card is made, so that the card finds the user as its teacher
    // from the start.
    if (teacher)
        ContactsEngine::instance()->addCluster(
            ClusterBuilder(NewClass).owner(MyUid).member(MyUid, ClusterMemberInfo::Teacher));
    serve(NoticeId, {Student}, {LongNamed}, 0, teacher ? NewClass : Group);
    Notice notice;
    notice.cluster = teacher ? NewClass : Group;
    notice.confirmNum = confirmNum;
    notice.total = total;
    notice.hasComplete = hasComplete;
    notice.daysOld = daysOld;
    Card card = make(notice);
    QCOMPARE(card.item->isTeacher(), teacher);

    // A card that always asks, made after it, shows when the first one would have been answered.
    serve(OtherNoticeId, {}, {MyUid});
    // A student's notice without a state, which is a card that asks in any case. Its reply marks
    // the time by which the silence of the first card means something.
    Card later = make(Notice(), OtherNoticeId);
    waitForRepaints(later, 1);
    if (refresh)
        waitForRepaints(card, 1);
    QCOMPARE(detailsRequests(), refresh ? 1 : 0);
    QCOMPARE(repaints(card), refresh ? 1 : 0);
}

// The service's lists against what the card starts with. The card takes a count when it is larger
// than its own, and reads the user's state from the list that holds MyUid.
void TestNoticeSync::detailsReplies_data()
{
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<int>("confirmNum");
    QTest::addColumn<int>("total");
    QTest::addColumn<Uids>("confirmed");
    QTest::addColumn<Uids>("unconfirmed");
    QTest::addColumn<int>("wantConfirmNum");
    QTest::addColumn<int>("wantTotal");
    QTest::addColumn<int>("hasComplete");
    QTest::addColumn<int>("state"); // confirmState, or readState of a read-only notice

    // The service has 2 confirmed of 2 + 4 = 6 people. The card already shows 4, so 4 stays; the
    // total is 6 on both sides.
    QTest::newRow("a smaller confirmed count is ignored")
        << 0 << 4 << 6 << Uids{Student, LongNamed} << Uids{MyUid, 7, 8, 9} << 4 << 6 << 1 << 1;
    // One confirmed and two waiting make 1 of 3, more than the card's 0 of 0, so both numbers are
    // taken.
    QTest::newRow("larger counts are taken") << 0 << 0 << 0 << Uids{Student} << Uids{MyUid, LongNamed} << 1 << 3 << 1
                                             << 1;
    QTest::newRow("the student has confirmed") << 0 << 1 << 3 << Uids{Student, MyUid} << Uids{LongNamed} << 2 << 3 << 0
                                               << 0;
    // For the user's own state the open list wins, hence 1. The lists name just two people, but
    // the total of 3 the card began with does not go down.
    QTest::newRow("listed in both: still open") << 0 << 0 << 3 << Uids{MyUid} << Uids{MyUid, Student} << 1 << 3 << 1
                                                << 1;
    QTest::newRow("everyone has confirmed") << 0 << 0 << 0 << Uids{Student, MyUid} << Uids{} << 2 << 2 << 0 << 0;
    // The same lists serve a read-only notice; there they tell who has read it, and the state is
    // found in readState().
    QTest::newRow("read-only, not read yet") << 1 << 0 << 0 << Uids{Student} << Uids{MyUid} << 1 << 2 << 1 << 1;
    QTest::newRow("read-only, read") << 1 << 0 << 0 << Uids{MyUid} << Uids{Student} << 1 << 2 << 0 << 0;
    // Taken as they stand the lists would give 3 of 5. Counted by person, two have confirmed and
    // the user is still waiting, which makes 2 of 3.
    QTest::newRow("listed twice and in both lists: each student counted once")
        << 0 << 0 << 0 << Uids{Student, Student, LongNamed} << Uids{LongNamed, MyUid} << 2 << 3 << 1 << 1;
}

void TestNoticeSync::detailsReplies()
{
    QFETCH(int, isConfirm);
    QFETCH(int, confirmNum);
    QFETCH(int, total);
    QFETCH(Uids, confirmed);
    QFETCH(Uids, unconfirmed);
    QFETCH(int, wantConfirmNum);
    QFETCH(int, wantTotal);
    QFETCH(int, hasComplete);
    QFETCH(int, state);
    serve(NoticeId, confirmed, unconfirmed, isConfirm);
    Notice notice;
    notice.isConfirm = isConfirm;
    notice.confirmNum = confirmNum;
    notice.total = total;
    Card card = make(notice);
    waitForRepaints(card, 1);

    QCOMPARE(card.item->confirmNum(), wantConfirmNum);
    QCOMPARE(card.item->total(), wantTotal);
    QCOMPARE(isConfirm == 0 ? card.item->confirmState() : card.item->readState(), state);
    // A notice has one of the two states. The other stays at -1, so nothing can take a read-only
    // notice for one to confirm or the reverse.
    QCOMPARE(isConfirm == 0 ? card.item->readState() : card.item->confirmState(), -1);
    QVERIFY(!card.item->isOutOfLists());

    // The message in memory and the stored one, so that a card made later starts from here.
    const ChatMsgPtr kept = stored();
    QVERIFY(kept);
    for (const ChatMsgPtr &msg : {card.item->constChatMessage(), kept}) {
        QCOMPARE(msg->decodeFromContent(QStringLiteral("confirmNum"), -1).toInt(), wantConfirmNum);
        QCOMPARE(msg->decodeFromContent(QStringLiteral("total"), -1).toInt(), wantTotal);
        QCOMPARE(msg->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), hasComplete);
    }
    // A student's read-only card has no footer, so there is no count to look for.
    if (isConfirm == 0)
        QVERIFY(paintedTexts(card).contains(QStringLiteral("ID_Cluster_Notice_Confirmed %1/%2")
                                                .arg(wantConfirmNum)
                                                .arg(wantTotal)));
    // Built from the stored message and checked before it could get an answer of its own, so the
    // values can only come from what the first card saved.
    ChatMessageClusterNoticeItem again(kept, nullptr, m_rows.model());
    QCOMPARE(again.confirmNum(), wantConfirmNum);
    QCOMPARE(again.total(), wantTotal);
    QCOMPARE(isConfirm == 0 ? again.confirmState() : again.readState(), hasComplete);
}

void TestNoticeSync::cardOutOfTheListsHasNoFooter_data()
{
    QTest::addColumn<int>("isConfirm");

    QTest::newRow("a notice to confirm") << 0;
    QTest::newRow("a read-only notice") << 1;
}

// The user is a student of the class but is in neither of the service's lists. The card learns
// this from the reply, so it is first laid out as usual and then changes.
void TestNoticeSync::cardOutOfTheListsHasNoFooter()
{
    QFETCH(int, isConfirm);
    serve(NoticeId, {Student}, {LongNamed}, isConfirm);
    Notice notice;
    notice.isConfirm = isConfirm;
    Card card = make(notice);
    // Taken before the reply, while the card does not yet know that the notice went to others.
    const int height = card.item->cardSize().height();
    waitForRepaints(card, 1);

    QVERIFY(card.item->isOutOfLists());
    QVERIFY(!card.item->hasFooter());
    QCOMPARE(card.item->footerHeight(), 0);
    // A notice to confirm goes from 45 + 18 + 42 to 45 + 30 around its text, so 42 + 18 - 30 = 30
    // less. A read-only one had no footer to lose and keeps its height.
    QCOMPARE(card.item->cardSize().height(), height - (isConfirm == 0 ? 42 + 18 - 30 : 0));
    const QStringList texts = paintedTexts(card);
    QVERIFY(!texts.contains(QStringLiteral("ID_Cluster_Notice_Confirmed 1/2")));
    QVERIFY(!texts.contains(QStringLiteral("ID_Notice_NoticeReaded 1/2")));
    // The first answer opened the notice; the new layout reads that as the student's state.
    QCOMPARE(stored()->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 1);
    // The state is 1 although the user has nothing to confirm; isOutOfLists() is what tells this
    // card from an open one.
    QCOMPARE(isConfirm == 0 ? card.item->confirmState() : card.item->readState(), 1);
}

// Four answers without usable details. The log line tells them apart: the service's own error
// number, the HTTP status with -1, or -1 alone for a body that could not be read as a reply.
void TestNoticeSync::failedDetailsChangeNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("logged");

    QTest::newRow("deleted") << "deleted" << "networkError=0, errorNo=400000, errorString=";
    QTest::newRow("server error") << "500" << "networkError=500, errorNo=-1, errorString=";
    QTest::newRow("not JSON") << "text" << "networkError=0, errorNo=-1, errorString=";
    // Valid JSON with a "data" object, but without the error part that says whether the request
    // succeeded, so it counts as failed.
    QTest::newRow("no error frame") << "bare" << "networkError=0, errorNo=-1, errorString=";
}

void TestNoticeSync::failedDetailsChangeNothing()
{
    QFETCH(QString, how);
    QFETCH(QString, logged);
    serve(NoticeId, {Student}, {MyUid});
    const QString path = LoopbackClassNotices::DetailPath;
    if (how == QLatin1String("deleted")) {
        m_notices->setAnswer(path, LoopbackClassNotices::Deleted);
    } else if (how == QLatin1String("500")) {
        m_server->failPath(path, 500);
    } else if (how == QLatin1String("text")) {
        m_server->setTextReply(path, QStringLiteral("busy"));
    } else {
        m_server->setReply(path, QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonObject()}}));
    }
    // Starts before the card is made, so that the line written on failure is caught.
    LogCapture log;
    Notice notice;
    notice.confirmNum = 1;
    notice.total = 4;
    Card card = make(notice);
    // A failed reply leads to no repaint, so the log line is the sign that it has arrived.
    QTRY_VERIFY(!log.containing(logged).isEmpty());
    settle();
    QCOMPARE(repaints(card), 0);
    QCOMPARE(card.item->confirmNum(), 1);
    QCOMPARE(card.item->total(), 4);
    QCOMPARE(card.item->confirmState(), -1);
    QCOMPARE(card.item->constChatMessage()->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), -1);
    // Nothing may be written to the stored message either, not even the old values again.
    QVERIFY(ChatEngine::instance()->recorder().calls(QStringLiteral("saveChatMsgContent")).isEmpty());
}

// The card is destroyed while its question is still open. The request reaches the service all the
// same; its answer must then change neither the model nor the stored message.
void TestNoticeSync::replyAfterTheCardIsGoneIsDropped()
{
    serve(NoticeId, {Student}, {MyUid});
    Card card = make(Notice());
    // Kept aside, as the row is needed to look for requests after the card has gone.
    const int row = card.index.row();
    // Counts requests of any role, not just repaints, since a card that is gone may send none at
    // all.
    const auto requestsOfRow = [this, row]() {
        int count = 0;
        for (const auto &request : m_rows.model()->requests)
            count += request.first == row ? 1 : 0;
        return count;
    };
    const int before = requestsOfRow();
    card.item.reset();
    QTRY_COMPARE(detailsRequests(), 1);
    // A card that asks later shows that the first answer had its turn.
    serve(OtherNoticeId, {}, {MyUid});
    Card later = make(Notice(), OtherNoticeId);
    waitForRepaints(later, 1);
    settle();
    QCOMPARE(requestsOfRow(), before);
    // The served lists would have set the state to 1, so a missing key shows that the answer was
    // not used.
    QVERIFY(!stored()->extra().contains(QStringLiteral("hasComplete")));
}

void TestNoticeSync::readOnlyNoticeReportedRead_data()
{
    QTest::addColumn<int>("answer"); // the service's errno, 1 as it would answer
    QTest::addColumn<bool>("done");

    QTest::newRow("reported") << 1 << true;
    // As the details window takes it.
    QTest::newRow("the service had it already") << int(LoopbackClassNotices::AlreadyConfirmed) << true;
}

void TestNoticeSync::readOnlyNoticeReportedRead()
{
    QFETCH(int, answer);
    QFETCH(bool, done);
    serve(NoticeId, {Student}, {MyUid}, 1);
    Notice notice;
    notice.isConfirm = 1;
    Card card = make(notice);
    waitForRepaints(card, 1);
    QCOMPARE(card.item->readState(), 1);
    // Set after the details have arrived, and for the confirm path alone.
    if (answer != 1)
        m_notices->setAnswer(LoopbackClassNotices::ConfirmPath, answer);

    LogCapture log;
    card.item->setNoticeReaded();
    QTRY_COMPARE(m_notices->confirmations().size(), 1);
    const QMap<QString, QString> fields = m_notices->confirmations().first();
    // Compared as a whole map, so an additional field fails just as a missing one does. The
    // teacher list holds the class's teacher, not the user.
    const QMap<QString, QString> expected{{"uid", QString::number(MyUid)},
                                          {"cid", QString::number(NoticeId)},
                                          {"group_id", QString::number(Group.id())},
                                          {"teacherList", QString::number(Teacher)},
                                          {"pushStudents", "1"}};
    QCOMPARE(fields, expected);
    if (done) {
        // The first repaint came with the details, the second comes with the answer to the report.
        waitForRepaints(card, 2);
        QCOMPARE(card.item->readState(), 0);
        // The card's message and the stored one must both say 0, or a card made later would report
        // the notice again.
        QCOMPARE(card.item->constChatMessage()->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 0);
        QCOMPARE(stored()->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 0);
        // Done: seeing it again asks nothing.
        card.item->setNoticeReaded();
        settle();
        QCOMPARE(m_notices->confirmations().size(), 1);
    } else {
        QTRY_VERIFY(!log.containing(QStringLiteral("errorNo=%1, errorString:").arg(answer)).isEmpty());
        QCOMPARE(card.item->readState(), 1);
        QCOMPARE(stored()->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 1);
    }
}

void TestNoticeSync::oneConfirmAtATimeAndAgainAfterAFailure_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("logged");

    // No body was read: -1, never the success code. (What the service refuses is not asked
    // again: eachVisiblePassAsksWhileAnAnswerMayChange.)
    QTest::newRow("server error") << "500" << "errorNo=-1, errorString:";
}

// Two visible passes in a row may lead to one request only, and a failure must leave the notice
// open, so that a later pass tries again.
void TestNoticeSync::oneConfirmAtATimeAndAgainAfterAFailure()
{
    QFETCH(QString, failure);
    QFETCH(QString, logged);
    serve(NoticeId, {}, {MyUid}, 1);
    Notice notice;
    notice.isConfirm = 1;
    Card card = make(notice);
    waitForRepaints(card, 1);
    if (failure == QLatin1String("500"))
        m_server->failPath(LoopbackClassNotices::ConfirmPath, 500);
    else
        m_notices->setAnswer(LoopbackClassNotices::ConfirmPath, LoopbackClassNotices::Deleted);

    // Starts before the first pass, so the line of the failed request is in it.
    LogCapture log;
    card.item->onShown(Group);
    card.item->onShown(Group); // while the first is under way
    QTRY_VERIFY(!log.containing(logged).isEmpty());
    // 1 is the service's number for success; a failure logged with it would mean that the card had
    // taken it for an answer.
    QVERIFY(log.containing(QStringLiteral("errorNo=1,")).isEmpty());
    // Counted at the server, so requests it answered with an error are included.
    const auto sent = [this]() { return m_server->requestsTo(LoopbackClassNotices::ConfirmPath).size(); };
    QCOMPARE(sent(), 1);
    QCOMPARE(card.item->readState(), 1);

    // The next visible pass asks again, and this time the service takes it.
    m_server->clearPath(LoopbackClassNotices::ConfirmPath);
    // A new service object after the path has been cleared of its error; the notice has to be
    // served to it again.
    m_notices = std::make_unique<LoopbackClassNotices>(m_server.get());
    serve(NoticeId, {}, {MyUid}, 1);
    card.item->onShown(Group);
    waitForRepaints(card, 2);
    // Two in all: the one that failed and the one sent by this pass.
    QCOMPARE(sent(), 2);
    QCOMPARE(card.item->readState(), 0);
}

// An answer from the service itself, be it yes or no, ends the asking after one request. A failure
// that says nothing about the notice leaves it open, so the five passes send five requests.
void TestNoticeSync::eachVisiblePassAsksWhileAnAnswerMayChange_data()
{
    QTest::addColumn<quint64>("contentId"); // one of its own: a refusal holds for the run
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("done");

    QTest::newRow("takes it") << quint64(880031) << "takes" << 1 << true;
    QTest::newRow("had it already") << quint64(880032) << "had it" << 1 << true;
    QTest::newRow("the user is no recipient") << quint64(880033) << "no recipient" << 1 << false;
    QTest::newRow("the notice is gone") << quint64(880034) << "gone" << 1 << false;
    QTest::newRow("a server error") << quint64(880035) << "500" << 5 << false;
    QTest::newRow("a body without the service's errno") << quint64(880036) << "html" << 5 << false;
}

void TestNoticeSync::eachVisiblePassAsksWhileAnAnswerMayChange()
{
    QFETCH(quint64, contentId);
    QFETCH(QString, service);
    QFETCH(int, requests);
    QFETCH(bool, done);
    // The lists decide what the card knows before it reports anything. Here the user is in neither
    // of them, so the card is out of the lists, and still it asks once.
    if (service == QLatin1String("no recipient"))
        serve(contentId, {Student}, {LongNamed}, 1);
    else if (service == QLatin1String("had it"))
        serve(contentId, {MyUid}, {MyUid}, 1); // in both lists: the card still has it open
    else
        serve(contentId, {Student}, {MyUid}, 1);
    Notice notice;
    notice.isConfirm = 1;
    Card card = make(notice, contentId);
    waitForRepaints(card, 1);
    QCOMPARE(card.item->isOutOfLists(), service == QLatin1String("no recipient"));
    // The answers to the confirm request are changed after the details have been taken, so the
    // first reply is the same in these cases as in the others.
    if (service == QLatin1String("gone"))
        m_notices->setAnswer(LoopbackClassNotices::ConfirmPath, LoopbackClassNotices::Deleted);
    else if (service == QLatin1String("500"))
        m_server->failPath(LoopbackClassNotices::ConfirmPath, 500);
    else if (service == QLatin1String("html"))
        m_server->setReply(LoopbackClassNotices::ConfirmPath, QByteArray("<html>busy</html>"), 200, "text/html");

    // Five visible passes, each after the answer to the one before.
    for (int pass = 0; pass < 5; ++pass) {
        card.item->onShown(Group);
        // Ends at once for a pass that sends nothing, so the same loop serves the rows with one
        // request and those with five.
        QTRY_VERIFY(!card.item->isConfirmRequesting());
    }
    int sent = 0;
    for (const LoopbackHttpRequest &request : m_server->requestsTo(LoopbackClassNotices::ConfirmPath))
        sent += request.form.value(QStringLiteral("cid")) == QString::number(contentId) ? 1 : 0;
    QCOMPARE(sent, requests);
    QCOMPARE(card.item->readState(), done ? 0 : 1);
    ChatMsgPtr msg;
    QVERIFY(ChatEngine::instance()->getNoticeChatMsg(Group, contentId, msg));
    // A refused notice is not marked as done: the stored state stays at 1 although the card asks
    // no more.
    QCOMPARE(msg->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt() == 0, done);

    // A card made again in this run (the conversation opened anew) does not ask what was refused.
    if (requests == 1 && !done) {
        Card again = make(notice, contentId);
        waitForRepaints(again, 1);
        again.item->onShown(Group);
        QTRY_VERIFY(!again.item->isConfirmRequesting());
        int after = 0;
        for (const LoopbackHttpRequest &request : m_server->requestsTo(LoopbackClassNotices::ConfirmPath))
            after += request.form.value(QStringLiteral("cid")) == QString::number(contentId) ? 1 : 0;
        QCOMPARE(after, 1);
    }
}

void TestNoticeSync::confirmWithoutTeachers()
{
    // The owner left and nobody teaches: the request carries no teacher list.
    ContactsEngine::instance()->addCluster(ClusterBuilder(NewClass)
                                               .owner(Teacher)
                                               .member(MyUid, ClusterMemberInfo::Student)
                                               .member(Student, ClusterMemberInfo::Auditor));
    serve(NoticeId, {}, {MyUid}, 1, NewClass);
    Notice notice;
    notice.cluster = NewClass;
    notice.isConfirm = 1;
    Card card = make(notice);
    waitForRepaints(card, 1);
    card.item->setNoticeReaded();
    waitForRepaints(card, 2);
    QCOMPARE(m_notices->confirmations().size(), 1);
    const QMap<QString, QString> fields = m_notices->confirmations().first();
    // The field is left out altogether, not sent empty.
    QVERIFY(!fields.contains(QStringLiteral("teacherList")));
    QVERIFY(!fields.contains(QStringLiteral("studentList")));
    QCOMPARE(fields.value(QStringLiteral("group_id")), QString::number(NewClass.id()));
    QCOMPARE(card.item->readState(), 0);
}

// What a push does to a card that has had its details. The columns separate the steps: the counts
// are taken, "complete" is stored, the details are asked for again, the card is repainted,
// something is logged.
void TestNoticeSync::pushes_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("appendix");
    QTest::addColumn<int>("confirmNum"); // what the card shows then
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("completed"); // the push stored "hasComplete" 0
    QTest::addColumn<bool>("refreshed"); // the details asked again
    QTest::addColumn<bool>("repainted");
    QTest::addColumn<QString>("logged");

    // The card shows 4/6 and the service knows 2 of 5 (the push is newer than the card). The
    // details the card asks again list the student as open: "hasComplete" ends at 1.
    QTest::newRow("smaller counts are taken") << 11 << pushOf(2, NoticeId, 2, 5) << 2 << 5 << false << true << true
                                              << "";
    // 6 of 6 stores the state 0 for the moment. The details asked for next say 2 of 5, which is
    // smaller and so leaves the counts at 6, but they also name the user as waiting, and that puts
    // the state back to 1.
    QTest::newRow("equal counts: complete") << 11 << pushOf(2, NoticeId, 6, 6) << 6 << 6 << true << true << true
                                            << "";
    // The card repaints on a counts push even if it is for a different notice, but takes nothing
    // from it and does not ask the service.
    QTest::newRow("another notice: only a repaint")
        << 11 << pushOf(2, OtherNoticeId, 1, 1) << 4 << 6 << false << false << true << "";
    QTest::newRow("option 1: nothing") << 11 << pushOf(1, NoticeId, 1, 1) << 4 << 6 << false << false << false << "";
    // Tag 11 is the one the card reads. With another tag even a well-formed appendix is left
    // alone, apart from the line in the log.
    QTest::newRow("tag 12: logged") << 12 << pushOf(2, NoticeId, 1, 1) << 4 << 6 << false << false << false
                                    << "useless tag: 12";
    QTest::newRow("not JSON") << 11 << QByteArray("{\"option\":2,") << 4 << 6 << false << false << false << "";
    QTest::newRow("an array") << 11 << QByteArray("[2]") << 4 << 6 << false << false << false << "";
    // A null and a negative number are no counts: the card keeps 4 of 6, repaints and logs one
    // warning, without asking for the details.
    QTest::newRow("no counts: a warning")
        << 11 << pushOf(2, NoticeId, QJsonValue(), -3) << 4 << 6 << false << false << true
        << "notice push without its counts";
    QTest::newRow("content id 0 is nobody's")
        << 11 << pushOf(2, 0, 1, 1) << 4 << 6 << false << false << true << "";
}

// The service lists two who have confirmed and three who have not. The card begins with 4 of 6,
// keeps that through the first reply and then gets the push.
void TestNoticeSync::pushes()
{
    QFETCH(int, tag);
    QFETCH(QByteArray, appendix);
    QFETCH(int, confirmNum);
    QFETCH(int, total);
    QFETCH(bool, completed);
    QFETCH(bool, refreshed);
    QFETCH(bool, repainted);
    QFETCH(QString, logged);
    serve(NoticeId, {Student, LongNamed}, {MyUid, 7, 8});
    Notice notice;
    notice.confirmNum = 4;
    notice.total = 6;
    Card card = make(notice);
    waitForRepaints(card, 1);
    QCOMPARE(card.item->confirmNum(), 4);

    LogCapture log;
    // Forgets what the first reply has saved, so the first extra recorded from here on is that of
    // the push.
    ChatEngine::instance()->recorder().clear();
    ServerProxySignals::instance()->deliverNoticeInform(CustomMessageInformResponse(tag, appendix));
    settle();
    // Two requests and three repaints count from the making of the card: first details, push,
    // second details.
    if (refreshed) {
        QTRY_COMPARE(detailsRequests(), 2);
        waitForRepaints(card, 3); // the push, then the details it asked for
    } else {
        QCOMPARE(repaints(card), repainted ? 2 : 1);
        // The card's answer to a push it took would have come by now.
        QCOMPARE(detailsRequests(), 1);
    }
    QCOMPARE(card.item->confirmNum(), confirmNum);
    QCOMPARE(card.item->total(), total);
    QCOMPARE(stored()->decodeFromContent(QStringLiteral("confirmNum"), -1).toInt(), confirmNum);
    QCOMPARE(stored()->decodeFromContent(QStringLiteral("total"), -1).toInt(), total);
    // 1 in every row: either the push left the state alone, or the details asked for afterwards
    // have set it again.
    QCOMPARE(stored()->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 1);
    // The stored message no longer shows a 0 that was in between, so it is looked up in the
    // recorded calls: argument 2 is the key, argument 3 the value.
    const QList<EngineCall> extras = ChatEngine::instance()->recorder().calls(QStringLiteral("saveChatMsgExtra"));
    const bool complete = !extras.isEmpty() && extras.first().args.value(2) == QStringLiteral("hasComplete")
        && extras.first().args.value(3).toInt() == 0;
    QCOMPARE(complete, completed);
    if (!logged.isEmpty())
        QCOMPARE(log.containing(logged).size(), 1);
    QVERIFY(log.containing(QStringLiteral("useless tag:")).size() == (tag == 11 ? 0 : 1));
}

// Two cards of the same notice, as when it is shown in two places; one push has to reach both.
void TestNoticeSync::pushesAreHeardByEveryCard()
{
    serve(NoticeId, {}, {MyUid, Student});
    Card first = make(Notice());
    Card second = make(Notice());
    waitForRepaints(first, 1);
    waitForRepaints(second, 1);
    ServerProxySignals::instance()->deliverNoticeInform(CustomMessageInformResponse(11, pushOf(2, NoticeId, 1, 2)));
    QCOMPARE(ServerProxySignals::instance()->delivered().size(), 1);
    // On a later turn, not while the push is handed over.
    QCOMPARE(first.item->confirmNum(), 0);
    QTRY_COMPARE(first.item->confirmNum(), 1);
    // Not waited for again: once the first card has taken the push, the second must have it too.
    QCOMPARE(second.item->confirmNum(), 1);
    QCOMPARE(second.item->total(), 2);
}

// The push is handed over and the fixture reset before any event can run, so the push is still
// pending at the reset.
void TestNoticeSync::pushesPendingAtAResetAreDropped()
{
    serve(NoticeId, {}, {MyUid, Student});
    Card card = make(Notice());
    waitForRepaints(card, 1);
    auto *proxy = ServerProxySignals::instance();
    proxy->deliverNoticeInform(CustomMessageInformResponse(11, pushOf(2, NoticeId, 2, 2)));
    // The next test's world: what the last one pushed never reaches it.
    EngineFixture::reset();
    QVERIFY(proxy->delivered().isEmpty());
    settle();
    // The card itself is still there and could have taken the push, so the 0 shows that the push
    // was dropped and not merely unheard.
    QCOMPARE(card.item->confirmNum(), 0);
    QCOMPARE(repaints(card), 1);
}

// Three sources follow one another: the message says 3 of 5, the service 4 of 5 and the push 5 of
// 5. The details asked for after the push say 4 again, and the card must not go back.
void TestNoticeSync::aPushMovesATeachersCount()
{
    ContactsEngine::instance()->addCluster(ClusterBuilder(NewClass)
                                               .owner(MyUid)
                                               .member(MyUid, ClusterMemberInfo::Teacher)
                                               .members({Student, LongNamed, 7, 8, 9}, ClusterMemberInfo::Student));
    // The service is behind the push: it still lists one student as not confirmed.
    serve(NoticeId, {Student, LongNamed, 7, 8}, {9}, 0, NewClass);
    Notice notice;
    notice.cluster = NewClass;
    notice.talker = MyUid;
    notice.confirmNum = 3;
    notice.total = 5;
    Card card = make(notice);
    waitForRepaints(card, 1);
    QStringList texts = paintedTexts(card);
    // The service's 4 is larger than the message's 3 and was taken; one student is missing, so the
    // action is still to remind.
    QVERIFY(texts.contains(QStringLiteral("ID_Cluster_Notice_Confirmed 4/5")));
    QVERIFY(texts.contains(QStringLiteral("ID_Notice_RemindUnconfirmed")));

    ServerProxySignals::instance()->deliverNoticeInform(CustomMessageInformResponse(11, pushOf(2, NoticeId, 5, 5)));
    waitForRepaints(card, 3); // the push, then the details it asked for
    texts = paintedTexts(card);
    QVERIFY2(texts.contains(QStringLiteral("ID_Cluster_Notice_Confirmed 5/5")), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("ID_Notice_AllConfirm")));
    // For a teacher the state of 0 stored by the push stays after the next details; for the
    // student in pushes() they set it back to 1.
    QCOMPARE(stored(NewClass)->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), 0);
}

// The window announces a confirmation by content id, without saying what kind of notice it was;
// the card has to apply it to the state its own kind uses.
void TestNoticeSync::confirmedInTheDetailsWindow_data()
{
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<quint64>("contentId");
    QTest::addColumn<bool>("taken");

    QTest::newRow("this notice") << 0 << NoticeId << true;
    QTest::newRow("this read-only notice") << 1 << NoticeId << true;
    QTest::newRow("another notice") << 0 << OtherNoticeId << false;
}

void TestNoticeSync::confirmedInTheDetailsWindow()
{
    QFETCH(int, isConfirm);
    QFETCH(quint64, contentId);
    QFETCH(bool, taken);
    serve(NoticeId, {}, {MyUid, Student}, isConfirm);
    Notice notice;
    notice.isConfirm = isConfirm;
    Card card = make(notice);
    waitForRepaints(card, 1);
    if (isConfirm == 0)
        QVERIFY(paintedTexts(card).contains(QStringLiteral("ID_Cluster_Notice_ToConfirm")));

    auto *bus = ImSignalObject::instance();
    // Sent directly, in place of the window. The checks follow without a wait, so the card must
    // have taken the signal by the time emit returns.
    emit bus->signalStudentConfirmdNotice(contentId);
    const int state = isConfirm == 0 ? card.item->confirmState() : card.item->readState();
    QCOMPARE(state, taken ? 0 : 1);
    QCOMPARE(stored()->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt(), taken ? 0 : 1);
    // The details gave the first repaint. The signal gives a second one if it names this notice
    // and none if it does not.
    QCOMPARE(repaints(card), taken ? 2 : 1);
    if (isConfirm == 0)
        QCOMPARE(paintedTexts(card).contains(QStringLiteral("ID_Cluster_Notice_ConfirmSuccessfully")), taken);
}

// The user joins a class whose notice is already shown. The identity decides the new role, and the
// lists decide whether a student is among those the notice went to.
void TestNoticeSync::newRoleInTheClass_data()
{
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<int>("identity");
    QTest::addColumn<Uids>("unconfirmed");
    QTest::addColumn<bool>("footer");
    QTest::addColumn<QString>("action");

    QTest::newRow("a student to confirm") << 0 << int(ClusterMemberInfo::Student) << Uids{MyUid} << true
                                          << "ID_Cluster_Notice_ToConfirm";
    // An auditor is handled like a student here. The user is in neither list, so the footer goes.
    QTest::newRow("a student the notice did not go to")
        << 0 << int(ClusterMemberInfo::Auditor) << Uids{Student} << false << "";
    QTest::newRow("a teacher of a read-only notice") << 1 << int(ClusterMemberInfo::Teacher) << Uids{Student} << true
                                                     << "ID_Notice_RemindUnread";
}

// The card is made while the engine does not know the class, so the user is neither teacher nor
// student. Adding the class must change the card without its being made anew.
void TestNoticeSync::newRoleInTheClass()
{
    QFETCH(int, isConfirm);
    QFETCH(int, identity);
    QFETCH(Uids, unconfirmed);
    QFETCH(bool, footer);
    QFETCH(QString, action);
    serve(NoticeId, {LongNamed}, unconfirmed, isConfirm, NewClass);
    Notice notice;
    notice.cluster = NewClass;
    notice.isConfirm = isConfirm;
    Card card = make(notice);
    waitForRepaints(card, 1); // nobody's card asks too: it is open
    QVERIFY(!card.item->isStudent());
    // What the footer and the height were in the old role, so that the test can say whether they
    // had to change.
    const bool footerBefore = card.item->hasFooter();
    const int heightBefore = card.item->cardSize().height();

    ContactsEngine::instance()->addCluster(
        ClusterBuilder(NewClass).owner(Teacher).member(Teacher, ClusterMemberInfo::Teacher).member(MyUid, identity));
    const bool teacher = identity == ClusterMemberInfo::Teacher;
    // A student's card needs the service to tell whether the notice went to the user, so it asks
    // again and repaints with the answer. A teacher's card has its counts already: it repaints at
    // once and sends nothing.
    if (!teacher) {
        QTRY_COMPARE(detailsRequests(), 2);
        waitForRepaints(card, 2);
    } else {
        QCOMPARE(repaints(card), 2);
        settle();
        QCOMPARE(detailsRequests(), 1);
    }
    QCOMPARE(card.item->hasFooter(), footer);
    QCOMPARE(card.item->isOutOfLists(), !footer);
    // The height changes exactly when the footer comes or goes.
    QCOMPARE(card.item->cardSize().height() == heightBefore, footer == footerBefore);
    const QStringList texts = paintedTexts(card);
    if (!action.isEmpty())
        QVERIFY2(texts.contains(action), qPrintable(texts.join(QLatin1Char('|'))));
    // One has confirmed or read and one has not in all three rows, so the count is 1/2 wherever a
    // footer is left.
    QCOMPARE(texts.contains(QStringLiteral("ID_Cluster_Notice_Confirmed 1/2"))
                 || texts.contains(QStringLiteral("ID_Notice_NoticeReaded 1/2")),
             footer);

    // Becoming a student again is no change: no new request.
    ContactsEngine::instance()->removeCluster(NewClass);
    // Added again with the same identity. The card compares with the role it last acted on, so the
    // number of requests stays where it was.
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(NewClass).owner(Teacher).member(Teacher, ClusterMemberInfo::Teacher).member(MyUid, identity));
    settle();
    QCOMPARE(detailsRequests(), teacher ? 1 : 2);
}

// How a details reply is read when its values are not what they should be. -1 stands for a number
// that is missing or unusable, and entries that are no uids are passed over.
void TestNoticeSync::serviceValuesAsTheCardReadsThem_data()
{
    QTest::addColumn<QByteArray>("data"); // a details reply's "data"
    QTest::addColumn<int>("isConfirm");
    QTest::addColumn<int>("confirmTotal");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<quint64>>("confirmed");
    QTest::addColumn<QList<quint64>>("unconfirmed");

    // Uids may come as numbers or as strings of digits; "2003" counts like 2003. The counts are
    // taken as written, even though the lists hold fewer people.
    QTest::newRow("as the service writes it")
        << QByteArray(R"({"is_confim":1,"confim_total":2,"total":5,"confim_list":[2001,"2003"],"unconfim_list":[1000]})")
        << 1 << 2 << 5 << QList<quint64>{2001, 2003} << QList<quint64>{1000};
    // Zero, negative, broken and far too large numbers are no uids, and neither are strings with
    // leading zeros or letters. A string where the list should be gives an empty list, not one
    // entry.
    QTest::newRow("no uids among the entries")
        << QByteArray(R"({"confim_list":[0,-4,2.5,"0012","12x",null,{},1e300],"unconfim_list":"1000"})") << -1 << -1
        << -1 << QList<quint64>{} << QList<quint64>{};
    // The kind must be 0 or 1, so 7 is not taken. "5" as a string is no count, though a string is
    // accepted for a uid.
    QTest::newRow("counts that are no counts")
        << QByteArray(R"({"is_confim":7,"confim_total":-3,"total":"5"})") << -1 << -1 << -1 << QList<quint64>{}
        << QList<quint64>{};
    // 1.5 is not a whole number, and 3e9 is past the largest int, 2147483647, so both become -1
    // instead of being cut to fit.
    QTest::newRow("counts past an int") << QByteArray(R"({"is_confim":0,"confim_total":1.5,"total":3e9})") << 0 << -1
                                        << -1 << QList<quint64>{} << QList<quint64>{};
}

void TestNoticeSync::serviceValuesAsTheCardReadsThem()
{
    QFETCH(QByteArray, data);
    QFETCH(int, isConfirm);
    QFETCH(int, confirmTotal);
    QFETCH(int, total);
    QFETCH(QList<quint64>, confirmed);
    QFETCH(QList<quint64>, unconfirmed);
    const auto details = ClusterNoticeStateReply::readDetails(QJsonDocument::fromJson(data).object());
    QCOMPARE(details.isConfirm, isConfirm);
    QCOMPARE(details.confirmTotal, confirmTotal);
    QCOMPARE(details.total, total);
    // Copied into lists for the comparison, which therefore also checks the order of the uids.
    QCOMPARE(QList<quint64>(details.confirmUids.begin(), details.confirmUids.end()), confirmed);
    QCOMPARE(QList<quint64>(details.unconfirmUids.begin(), details.unconfirmUids.end()), unconfirmed);
}

// The number waiting is counted apart from those confirmed, so the card's total is the sum of both
// columns.
void TestNoticeSync::cardAndDetailsWindowCountTheSamePeople_data()
{
    QTest::addColumn<Uids>("confirmed");
    QTest::addColumn<Uids>("unconfirmed");
    QTest::addColumn<int>("confirmedPeople");
    QTest::addColumn<int>("waitingPeople");
    QTest::newRow("each listed once") << Uids{Student, LongNamed} << Uids{MyUid} << 2 << 1;
    QTest::newRow("a student listed twice") << Uids{Student, Student} << Uids{MyUid, MyUid} << 1 << 1;
    // Counted as confirmed and taken off those waiting, which gives 1 and 1 and a total of 2.
    // Without that the student would be counted twice and the total would be 3.
    QTest::newRow("a student in both lists has confirmed") << Uids{Student} << Uids{Student, MyUid} << 1 << 1;
}

// The card and the window each work out their numbers from the same reply, and a user who sees
// both must not find two different counts.
void TestNoticeSync::cardAndDetailsWindowCountTheSamePeople()
{
    QFETCH(Uids, confirmed);
    QFETCH(Uids, unconfirmed);
    QFETCH(int, confirmedPeople);
    QFETCH(int, waitingPeople);
    // The service's own counts are those of its lists as they stand, repeats included.
    serve(NoticeId, confirmed, unconfirmed);
    Card card = make(Notice());
    waitForRepaints(card, 1);

    ClusterNoticeDetailsWidget window(0, NoticeId);
    window.show();
    // The tabs get their numbers from the window's own request, so they are read after it has
    // finished loading.
    QTRY_VERIFY(!window.isLoading());
    // The tabs share one object name and are told apart by their accessible name.
    const auto tab = [&window](const char *name) {
        for (QPushButton *button : window.findChildren<QPushButton *>(QStringLiteral("tabButton"))) {
            if (button->accessibleName() == QLatin1String(name))
                return button;
        }
        // The cast gives this return the same type as the one in the loop; with a bare nullptr the
        // lambda's return type could not be deduced.
        return static_cast<QPushButton *>(nullptr);
    };
    // Checked first, as the lines below use the pointers without asking.
    QVERIFY(tab("readTabButton") && tab("unreadTabButton"));
    QCOMPARE(tab("readTabButton")->text(), QStringLiteral("ID_Cluster_Notice_Confirmed (%1)").arg(confirmedPeople));
    QCOMPARE(tab("unreadTabButton")->text(), QStringLiteral("ID_Notice_NoticeUnconfirmed (%1)").arg(waitingPeople));
    QCOMPARE(card.item->confirmNum(), confirmedPeople);
    QCOMPARE(card.item->total(), confirmedPeople + waitingPeople);
    QVERIFY(paintedTexts(card).contains(QStringLiteral("ID_Cluster_Notice_Confirmed %1/%2")
                                            .arg(confirmedPeople)
                                            .arg(confirmedPeople + waitingPeople)));
}

QTEST_MAIN(TestNoticeSync)
#include "tst_noticesync.moc"
