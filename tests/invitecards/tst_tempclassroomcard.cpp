// The temporary-classroom invitation: its title, countdown and stage line, its end on the
// engine's clock, and the join request before the classroom starts.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "ModalAnswerer.h"
#include "PaintRecorder.h"

#include <KivChat/carditems/ChatMessageTempClassroomItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// The three ids differ from each other, so a request field or signal argument that carries the
// wrong one fails its comparison instead of matching by chance.
constexpr quint64 School = 77;
constexpr quint64 Course = 701;
constexpr quint64 Class = 70101;
const ClusterID CourseChat(Course, ClusterType::Course);
const ClusterID PrivateChat(Teacher, ClusterType::Private);

// The defaults describe a nameless 30-minute classroom that starts now in the group chat. A test
// sets just the fields it is about.
struct Classroom
{
    // A negative value puts the start in the future: -600 means the classroom begins in ten
    // minutes.
    qint64 startedAgo = 0; // seconds before the engine's now
    qint64 length = 1800;
    // A default QJsonValue is null, not undefined, so a room that leaves this alone still writes
    // the key, with a null value. Just an explicit Undefined leaves the key out.
    QJsonValue onStage;
    QString name;
    ClusterID conversation = Group;
};

ChatMsgPtr classroomMessage(const Classroom &room)
{
    // The start is counted back from the engine's clock, not the system's, because the card
    // measures against the engine's clock too. Otherwise the expected countdown would drift by the
    // difference between the two.
    const qint64 start = CoreEngine::instance()->currentDateTime().toSecsSinceEpoch() - room.startedAgo;
    // StartTime and CourseID go in as texts, the other numbers as JSON numbers, so the card has to
    // read both forms.
    QJsonObject content{{QStringLiteral("StartTime"), QString::number(start)},
                        {QStringLiteral("PrelectTimeLength"), room.length},
                        {QStringLiteral("SID"), qint64(School)},
                        {QStringLiteral("CourseID"), QString::number(Course)},
                        {QStringLiteral("CID"), qint64(Class)},
                        {QStringLiteral("tmpClassroomName"), room.name}};
    if (!room.onStage.isUndefined())
        content.insert(QStringLiteral("onStageCount"), room.onStage);
    ChatMsgPtr msg = message(Teacher, ChatMsgType::TempClassroom,
                             QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    // The conversation decides the room type, the name the classroom starts under and whether
    // course members are refreshed, so it has to be set before the item is built from the message.
    msg->setClusterID(room.conversation);
    return msg;
}

// An errno of 1 counts as success in these tests; 40001 is a refusal. The error text carries
// markup whatever the code, which lets failedJoin check that it does not reach the dialog.
QJsonDocument serviceAnswer(int errorNo)
{
    return QJsonDocument(QJsonObject{
        {QStringLiteral("error_info"), QJsonObject{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), "<b>no</b>"}}},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("room"), 1}}}});
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so each row gets its own loopback
// service and a restarted row model. A test builds a card with make(), drives it through release()
// or enter(), then reads the outcome from the model's recorded roles, the service's recorded
// requests, the startup signal or the painted texts. The engine objects are shared by the whole
// process, so anything a test depends on has to be set up again in init().
class TestTempClassroomCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void stageLine_data();
    void stageLine();
    void countdownOnTheEngineClock_data();
    void countdownOnTheEngineClock();
    void timerRepaintsUntilTheEnd();
    void titles_data();
    void titles();
    void twoClicksOneRequest();
    void startsByConversation_data();
    void startsByConversation();
    void failedJoin_data();
    void failedJoin();
    void buttonHitAndEndedButton();
    void malformedContent();

private:
    // What a view would hold for one row: the item, its index in m_rows, and the option with the
    // measured height. Being a local of its test, a card is destroyed before cleanup() stops the
    // model it was given.
    struct Card
    {
        std::unique_ptr<ChatMessageTempClassroomItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
        QRect bubble;
    };
    Card make(const Classroom &room);
    QStringList paintedTexts(Card &card);
    bool release(Card &card, const QPoint &pos);
    QList<int> actions() const;

    Rows m_rows;
    IdTexts m_texts;
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestTempClassroomCard::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, which needs RoomType registered before the
    // first spy on signalStartupClassroom records one.
    qRegisterMetaType<RoomType>();
    // The expected lines are written with text ids rather than real translations, so this has to
    // be in place before a card builds its texts.
    QCoreApplication::installTranslator(&m_texts);
}

void TestTempClassroomCard::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestTempClassroomCard::init()
{
    m_rows.start();
    // The uid, name and account set here come back in the members field that twoClicksOneRequest
    // compares.
    CoreEngine::instance()->setMe(EngineFixture::MyUid, QStringLiteral("Me"), QStringLiteral("13800000000"));
    // A fresh service for each row starts with no recorded requests, held paths or prepared
    // replies, so the request counts in the tests can be absolute.
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // The base address is read from the new server each time, after it is known to listen, since
    // its address need not be the one the previous row had.
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
}

void TestTempClassroomCard::cleanup()
{
    m_server.reset();
    m_rows.stop();
}

// Lays the row out as a view would, in two passes: sizeHint() gets a rectangle of the right width
// and no height, and the height it returns goes into the final option. Painting and clicks both
// use that option, so their coordinates agree.
TestTempClassroomCard::Card TestTempClassroomCard::make(const Classroom &room)
{
    Card card;
    card.item = std::make_unique<ChatMessageTempClassroomItem>(classroomMessage(room), m_rows.model());
    card.index = m_rows.add(false);
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    card.bubble = card.item->getItemSize(card.option.rect, card.index);
    paintRow(card.item.get(), card.index); // the row keeps its index from its paint
    // Forgets whatever the first paint asked of the model, so a test sees just the requests it
    // causes itself.
    m_rows.model()->clearRequests();
    return card;
}

// Paints the row into a recorder and returns the strings drawn. Callers use contains(), which
// compares whole entries, so an expected line has to be drawn in one piece to be found.
QStringList TestTempClassroomCard::paintedTexts(Card &card)
{
    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    QPainter painter(&recorder);
    card.item->paint(&painter, card.option, card.index);
    return recorder.textStrings();
}

// Sends the release straight to the item, with no press before it and no view between. The result
// is whether the item took the event, which is not the same as having acted on it; actions() tells
// that.
bool TestTempClassroomCard::release(Card &card, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(pos), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    return card.item->processEvent(&event, m_rows.model(), card.option, card.index);
}

QList<int> TestTempClassroomCard::actions() const
{
    // Selection clearing and repaint requests come along with other work, the latter also from the
    // countdown, so they are dropped here. A test about repainting has to read roles() itself, as
    // timerRepaintsUntilTheEnd does.
    QList<int> roles = m_rows.model()->roles();
    roles.removeAll(ChatItemModelRole::ClearSelectingStateRole);
    roles.removeAll(ChatItemModelRole::UpdateRole);
    return roles;
}

void TestTempClassroomCard::stageLine_data()
{
    QTest::addColumn<QJsonValue>("onStage");
    QTest::addColumn<QString>("line");

    // The number after the V is one less than the count, so 5 gives 1V4. With no count, a zero or
    // a number too large for an integer, the line falls back to 1V1.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "ID_stage_NumberOfPeopleOnStage: 1V1";
    QTest::newRow("zero") << QJsonValue(0) << "ID_stage_NumberOfPeopleOnStage: 1V1";
    QTest::newRow("five") << QJsonValue(5) << "ID_stage_NumberOfPeopleOnStage: 1V4";
    QTest::newRow("five as text") << QJsonValue("5") << "ID_stage_NumberOfPeopleOnStage: 1V4";
    QTest::newRow("out of range") << QJsonValue(1e300) << "ID_stage_NumberOfPeopleOnStage: 1V1";
}

void TestTempClassroomCard::stageLine()
{
    QFETCH(QJsonValue, onStage);
    QFETCH(QString, line);
    Classroom room;
    room.onStage = onStage;
    Card card = make(room);
    // The getter and the painted text are checked separately, because a correct stageText() does
    // not prove that paint() draws it.
    QCOMPARE(card.item->stageText(), line);
    QVERIFY(paintedTexts(card).contains(line));
}

void TestTempClassroomCard::countdownOnTheEngineClock_data()
{
    QTest::addColumn<qint64>("startedAgo");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("line");

    const QString countdown = QStringLiteral("ID_ChatMessageTempClassroom_CountDown: %1");
    // The time left is the length minus the seconds since the start: 1800 - 5 = 1795 s, shown as
    // 29:55.
    QTest::newRow("just started") << qint64(0) << false << countdown.arg("30:00");
    QTest::newRow("five seconds in") << qint64(5) << false << countdown.arg("29:55");
    QTest::newRow("a second left") << qint64(1799) << false << countdown.arg("00:01");
    // A start ahead of the clock shows the whole length, never more.
    QTest::newRow("clock behind the start") << qint64(-600) << false << countdown.arg("30:00");
    // The end is inclusive: at 1799 s one second is left, at 1800 s the classroom is over and the
    // line changes to its length, 1800 / 60 = 30 minutes.
    QTest::newRow("over") << qint64(1800) << true << "ID_ChatMessageTempClassroom_Duration: 30ID_min_minute";
    QTest::newRow("long over") << qint64(86400) << true << "ID_ChatMessageTempClassroom_Duration: 30ID_min_minute";
}

void TestTempClassroomCard::countdownOnTheEngineClock()
{
    QFETCH(qint64, startedAgo);
    QFETCH(bool, ended);
    QFETCH(QString, line);
    Classroom room;
    room.startedAgo = startedAgo;
    Card card = make(room);
    QCOMPARE(card.item->isEnded(), ended);
    // A card keeps checking the clock exactly as long as it has not ended, so finished invitations
    // in a long chat run no check.
    QCOMPARE(card.item->isChecking(), !ended);
    QCOMPARE(card.item->timeText(), line);
    const QStringList texts = paintedTexts(card);
    QVERIFY(texts.contains(line));
    QVERIFY(texts.contains(ended ? "ID_meetinglistdelegate_Ended" : "ID_Enter_Classroom"));
}

void TestTempClassroomCard::timerRepaintsUntilTheEnd()
{
    Classroom room;
    // Leaves 3 of the 1800 seconds. The jump of 10 below then puts the clock 7 s past the end.
    room.startedAgo = 1797;
    Card card = make(room);
    QVERIFY(card.item->isChecking());
    // The countdown runs on the engine's clock, so a clock past the end reads 00:00 until the
    // next check marks the row ended.
    CoreEngine::instance()->advanceClock(10);
    // Read right after the jump, before the event loop runs, so the periodic check has had no
    // chance to mark the row ended. The time stops at zero instead of going negative.
    QCOMPARE(card.item->timeText(), QStringLiteral("ID_ChatMessageTempClassroom_CountDown: 00:00"));
    // Waiting runs the event loop and with it the check. By the time the repaint request is seen
    // the row has to be ended already, or the repaint would show the old state.
    QTRY_VERIFY_WITH_TIMEOUT(m_rows.model()->roles().contains(ChatItemModelRole::UpdateRole), 6000);
    QVERIFY(card.item->isEnded());
    QVERIFY(!card.item->isChecking());
}

void TestTempClassroomCard::titles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ClusterID>("conversation");
    QTest::addColumn<QString>("full");

    // The leading space belongs to the suffix, so a missing sender name leaves the suffix with its
    // space and nothing before it.
    const QString suffix = QStringLiteral(" ID_ChatMessageTempClassroom_TempClassroom");
    QTest::newRow("given") << "Maths help" << PrivateChat << "Maths help";
    QTest::newRow("empty, one-to-one") << "" << PrivateChat << TeacherName + suffix;
    QTest::newRow("empty, group") << "" << Group << TeacherName + suffix;
    QTest::newRow("empty, sender gone") << "" << ClusterID(909, ClusterType::Group) << suffix;
}

void TestTempClassroomCard::titles()
{
    QFETCH(QString, name);
    QFETCH(ClusterID, conversation);
    QFETCH(QString, full);
    Classroom room;
    room.name = name;
    room.conversation = conversation;
    Card card = make(room);
    // The sender's part gives way to the suffix within the title's width.
    const QString shown = card.item->getTempClassRoomName();
    QVERIFY2(name.isEmpty() ? shown.endsWith(QStringLiteral(" ID_ChatMessageTempClassroom_TempClassroom"))
                            : shown == name,
             qPrintable(shown));
    // The title has to be painted exactly as the getter returns it, shortened or not.
    QVERIFY(paintedTexts(card).contains(shown));
    if (conversation != PrivateChat)
        return;
    // A one-to-one classroom starts under the whole name.
    m_server->setReply(KivHttpManager::AddTemporaryClassStudentPath, serviceAnswer(1));
    QSignalSpy starts(ImSignalObject::instance(), &ImSignalObject::signalStartupClassroom);
    card.item->enter();
    QTRY_COMPARE(starts.size(), 1);
    QCOMPARE(starts.first().at(5).toString(), full);
}

void TestTempClassroomCard::twoClicksOneRequest()
{
    // The service takes the request but does not answer, which keeps the card in its joining state
    // for the rest of the test.
    m_server->holdPath(KivHttpManager::AddTemporaryClassStudentPath);
    Card card = make(Classroom());
    const QPoint button = card.bubble.adjusted(20, 100, -20, -16).center();
    QVERIFY(release(card, button));
    // A click does not join by itself. The item asks the model with the enter role and its
    // message's local id, and the page then calls enter(), which the test does by hand.
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::EnterClassroomRole});
    QCOMPARE(m_rows.model()->values.last().value<quint64>(), card.item->constChatMessage()->localID());
    card.item->enter(); // what the page does with the click
    QVERIFY(!card.item->isEnabled());
    m_rows.model()->clearRequests();
    QVERIFY(!release(card, button)); // the button is inactive while joining
    QVERIFY(actions().isEmpty());
    card.item->enter(); // the menu's entry
    QTRY_COMPARE(m_server->requestsTo(KivHttpManager::AddTemporaryClassStudentPath).size(), 1);
    // The first request has arrived by now; the pause gives a wrongly sent second one time to
    // arrive before the count is read again.
    QTest::qWait(50);
    QCOMPARE(m_server->requestsTo(KivHttpManager::AddTemporaryClassStudentPath).size(), 1);
    const LoopbackHttpRequest request = m_server->requestsTo(KivHttpManager::AddTemporaryClassStudentPath).first();
    QCOMPARE(request.form.value(QStringLiteral("SID")), QString::number(School));
    QCOMPARE(request.form.value(QStringLiteral("clientCourseId")), QString::number(Course));
    QCOMPARE(request.form.value(QStringLiteral("clientClassId")), QString::number(Class));
    // Compared as text, so the key order, the quoted uid and the absence of spaces all count.
    QCOMPARE(request.form.value(QStringLiteral("members")),
             QStringLiteral("[{\"account\":\"13800000000\",\"nickname\":\"Me\",\"uid\":\"1000\"}]"));
}

void TestTempClassroomCard::startsByConversation_data()
{
    QTest::addColumn<ClusterID>("conversation");
    QTest::addColumn<RoomType>("roomType");
    QTest::addColumn<QString>("startedName");
    QTest::addColumn<bool>("refreshed");

    const QString longName = QStringLiteral("A classroom with a name far too long for the card, forty+");
    // The room has a name in each row, yet group and course classrooms start with an empty one.
    // Just the course conversation also refreshes its members.
    QTest::newRow("group") << Group << RoomType::TemporaryGroup << QString() << false;
    QTest::newRow("course") << CourseChat << RoomType::TemporaryGroup << QString() << true;
    // The whole name, not the title shortened to fit.
    QTest::newRow("one-to-one") << PrivateChat << RoomType::TemporaryPrivate << longName << false;
}

void TestTempClassroomCard::startsByConversation()
{
    QFETCH(ClusterID, conversation);
    QFETCH(RoomType, roomType);
    QFETCH(QString, startedName);
    QFETCH(bool, refreshed);
    m_server->setReply(KivHttpManager::AddTemporaryClassStudentPath, serviceAnswer(1));
    QSignalSpy starts(ImSignalObject::instance(), &ImSignalObject::signalStartupClassroom);
    Classroom room;
    room.conversation = conversation;
    room.name = QStringLiteral("A classroom with a name far too long for the card, forty+");
    Card card = make(room);
    // The ellipsis proves that the title was shortened. Without it the one-to-one row could not
    // tell the whole name from the shown one.
    QVERIFY(card.item->getTempClassRoomName().endsWith(QChar(0x2026)));
    card.item->enter();
    QTRY_COMPARE(starts.size(), 1);
    QVERIFY(card.item->isEnabled());
    const QList<QVariant> args = starts.first();
    // The signal gives school, class, course in that order, with the class before the course.
    QCOMPARE(args.at(0).toULongLong(), School);
    QCOMPARE(args.at(1).toULongLong(), Class);
    QCOMPARE(args.at(2).toULongLong(), Course);
    QCOMPARE(args.at(3).value<RoomType>(), roomType);
    QCOMPARE(args.at(5).toString(), startedName);
    // An absolute count, so it relies on the recorder being empty when the row starts.
    QCOMPARE(ContactsEngine::instance()->recorder().count(QStringLiteral("refreshCourseMembers")), refreshed ? 1 : 0);
}

void TestTempClassroomCard::failedJoin_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<QString>("warning");

    // With status 200 the service answers properly and errorNo decides the outcome. With any other
    // status the path itself fails and errorNo is not used.
    QTest::newRow("refused") << 200 << 40001 << "ID_WebProxyError_AddTemporaryClassStudent(40001)";
    QTest::newRow("server down") << 503 << 0 << "ID_WebProxyError_Network";
    // An address the service does not have is no network failure.
    QTest::newRow("not on the service") << 404 << 0 << "ID_WebProxyError_NotFound(404)";
}

void TestTempClassroomCard::failedJoin()
{
    QFETCH(int, status);
    QFETCH(int, errorNo);
    QFETCH(QString, warning);
    if (status == 200)
        m_server->setReply(KivHttpManager::AddTemporaryClassStudentPath, serviceAnswer(errorNo));
    else
        m_server->failPath(KivHttpManager::AddTemporaryClassStudentPath, status);
    const QString source = QStringLiteral("onAddTemporaryClassStudentFinished");
    // The error count outlives a single row, so the test compares the growth, not the total.
    const int before = WebProxyError::webErrorCount(source);
    ModalAnswerer modal;
    QSignalSpy starts(ImSignalObject::instance(), &ImSignalObject::signalStartupClassroom);
    Card card = make(Classroom());
    card.item->enter();
    // enter() disables the card before it returns, so this waits for the answer rather than
    // passing at once. The dialog and the error count have to be complete when the card is enabled
    // again.
    QTRY_VERIFY(card.item->isEnabled());
    QCOMPARE(starts.size(), 0);
    QCOMPARE(WebProxyError::webErrorCount(source), before + 1);
    const auto dialogs = modal.asked(KivModal::Kind::Dialog);
    QCOMPARE(dialogs.size(), 1);
    if (!warning.isEmpty())
        QCOMPARE(dialogs.first().text, warning);
    QVERIFY(!dialogs.first().text.contains(QStringLiteral("<b>")));
}

void TestTempClassroomCard::buttonHitAndEndedButton()
{
    Card card = make(Classroom());
    // The clickable area lies 20 px in from the bubble's sides, 100 px below its top and 16 px
    // above its bottom. The row at top + 99 is taken by the card but asks for nothing; the one at
    // top + 100 enters.
    const QRect hit = card.bubble.adjusted(20, 100, -20, -16);
    QVERIFY(release(card, QPoint(hit.center().x(), hit.top() - 1))); // the painted button's top row
    QVERIFY(actions().isEmpty());
    QVERIFY(release(card, QPoint(hit.center().x(), hit.top())));
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::EnterClassroomRole});

    Classroom over;
    over.startedAgo = 4000;
    // make() also clears the recorded requests, so the enter role from the first card's click
    // cannot be mistaken for one from this card.
    Card ended = make(over);
    QVERIFY(!release(ended, hit.center()));
    QVERIFY(actions().isEmpty());
    // Entering past the end has to return without a request and without leaving the card disabled,
    // since no answer would come to enable it again.
    ended.item->enter();
    QVERIFY(ended.item->isEnabled());
    QTest::qWait(50);
    QVERIFY(m_server->requestsTo(KivHttpManager::AddTemporaryClassStudentPath).isEmpty());
}

void TestTempClassroomCard::malformedContent()
{
    for (const QString &content : {QString(), QStringLiteral("[]"), QStringLiteral("{\"StartTime\":"),
                                   QStringLiteral("{\"StartTime\":1e300,\"PrelectTimeLength\":-1e300}")}) {
        Card card;
        // Built without make(): the constructor alone has to settle the state, with no row or
        // paint. Content that is empty, not an object, cut off or out of range counts as ended and
        // starts no check.
        card.item = std::make_unique<ChatMessageTempClassroomItem>(
            message(Teacher, ChatMsgType::TempClassroom, content), m_rows.model());
        QVERIFY2(card.item->isEnded(), qPrintable(content));
        QVERIFY(!card.item->isChecking());
    }
}

QTEST_MAIN(TestTempClassroomCard)
#include "tst_tempclassroomcard.moc"
