// The meeting invitation card: its end read on the engine's clock, the button by invitation and
// state, the day and length texts, and the ways its button enters the lesson.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "ModalAnswerer.h"
#include "PaintRecorder.h"

#include <KivChat/carditems/ChatMessageMeetingItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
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

// Builds meeting messages whose start is set relative to the engine's clock and follows the card's
// button from entering, through joining, to the notes of an ended meeting. A click only asks the
// row model for EnterMeetingRole; the tests call enter() themselves for the second half of the
// path. From there the card emits a startup or note signal, warns, or asks the loopback server to
// add the user to the lesson first. A test's lesson has to be in the engine before make(), because
// an ended card asks for its lesson info straight away.
constexpr quint64 School = 77;
constexpr quint64 Course = 601;
constexpr quint64 Lesson = 60101;
// A user id other than EngineFixture::MyUid, for mention lists that leave the user out.
constexpr quint64 Outsider = 2999;

// As it stands, a meeting that begins in ten minutes and lasts an hour, so Meeting() gives a card
// that is not ended.
struct Meeting
{
    qint64 startsIn = 600; // seconds from the engine's now; negative: started
    qint64 length = 3600;
    // Empty invites everyone; otherwise only the users listed.
    std::vector<quint64> mentions;
    QString content; // used as it stands when set
};

// The mentions are set on the message itself and are not part of the JSON.
ChatMsgPtr meetingMessage(const Meeting &meeting)
{
    // Taken from the engine's clock and not the system's, since the card judges its end by the
    // former and the tests move it.
    const qint64 start = CoreEngine::instance()->currentDateTime().toSecsSinceEpoch() + meeting.startsIn;
    // Numbers as JSON numbers and as decimal texts, as senders write both.
    const QJsonObject content{{QStringLiteral("SID"), QString::number(School)},
                              {QStringLiteral("CourseId"), qint64(Course)},
                              {QStringLiteral("CID"), QString::number(Lesson)},
                              {QStringLiteral("StartTime"), start},
                              {QStringLiteral("MeetingTimeLength"), QString::number(meeting.length)},
                              {QStringLiteral("TeacherUID"), qint64(Teacher)},
                              {QStringLiteral("TeacherName"), QStringLiteral("Sender's name")},
                              {QStringLiteral("ClassName"), QStringLiteral("Class 8A")}};
    // Tests for null and not for empty, so that an empty content can be sent as a malformed case
    // of its own.
    const QString text = meeting.content.isNull()
                             ? QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))
                             : meeting.content;
    ChatMsgPtr msg = message(Teacher, ChatMsgType::Meeting, text);
    msg->setMentions(meeting.mentions);
    return msg;
}

// The situations enter() has to tell apart; addLesson() translates them into what the engine
// holds.
enum class LessonState { Unknown, Enterable, Cancelled, NotYet };

void addLesson(LessonState state, bool withNote = false)
{
    // Unknown means that the engine has no lesson, so nothing at all may be added.
    if (state == LessonState::Unknown)
        return;
    SnapshotLesson lesson;
    lesson.schoolId = School;
    lesson.courseId = Course;
    lesson.classId = Lesson;
    // A cancelled lesson also gets state 1, which leaves isCancel as the only difference from an
    // enterable one.
    lesson.state = state == LessonState::NotYet ? 0 : 1;
    lesson.isCancel = state == LessonState::Cancelled;
    CourseEngine::instance()->addLesson(lesson);
    // The note flag is kept apart from the lesson and reaches the card only as the answer to
    // requestLessonInfo.
    LessonInfo info;
    info.classId = Lesson;
    info.meetingNote = withNote;
    CourseEngine::instance()->setLessonInfo(info);
}

// The service's reply form. The card takes errno 1 as success and 30001 as a refusal, both with
// status 200, so the HTTP status alone does not decide.
QJsonDocument serviceAnswer(int errorNo)
{
    return QJsonDocument(QJsonObject{
        {QStringLiteral("error_info"), QJsonObject{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), "x"}}},
        {QStringLiteral("data"), QJsonObject()}});
}

} // namespace

// Lets the type be used as a test data column. The macro has to stand outside the anonymous
// namespace and before the first addColumn() that uses the type.
Q_DECLARE_METATYPE(LessonState)
Q_DECLARE_METATYPE(std::vector<quint64>)

class TestMeetingCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void meetingAlreadyOver_data();
    void meetingAlreadyOver();
    void meetingEndingWhileShown();
    void buttonByInvitation_data();
    void buttonByInvitation();
    void dayTexts_data();
    void dayTexts();
    void lengthInMinutes_data();
    void lengthInMinutes();
    void hitAreaSitsBelowThePaintedButton_data();
    void hitAreaSitsBelowThePaintedButton();
    void enterPaths_data();
    void enterPaths();
    void joinAnswers_data();
    void joinAnswers();
    void enterWhileJoiningSendsOneRequest();
    void enterWithoutTheUserRecordDoesNothing();
    void notesOfAnEndedMeeting();
    void malformedContentIsEndedWithoutTimer_data();
    void malformedContentIsEndedWithoutTimer();

private:
    struct Card
    {
        std::unique_ptr<ChatMessageMeetingItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
        // Stays null if the paint has no fill of the card's exact size and colour.
        QRect bubble;
    };
    Card make(const Meeting &meeting);
    PaintRecorder *paint(Card &card);
    bool release(Card &card, const QPoint &pos);
    QPoint buttonCentre(const Card &card) const;
    QList<int> enterRequests() const;

    Rows m_rows;
    IdTexts m_texts;
    // Holds the latest paint only; each call of paint() replaces it.
    std::unique_ptr<PaintRecorder> m_recorder;
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestMeetingCard::initTestCase()
{
    // Signal arguments of these types are read back from a QSignalSpy, which stores them as
    // QVariant and needs them registered.
    qRegisterMetaType<RoomType>();
    qRegisterMetaType<SnapshotLessonPtr>();
    QCoreApplication::installTranslator(&m_texts);
}

void TestMeetingCard::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestMeetingCard::init()
{
    m_rows.start();
    // enter() does nothing without this record, as enterWithoutTheUserRecordDoesNothing() shows.
    EngineFixture::addUser(EngineFixture::MyUid, QStringLiteral("Me"));
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // The address is known only once the server listens, so this comes last. It sends the card's
    // join requests to m_server.
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
}

void TestMeetingCard::cleanup()
{
    m_recorder.reset();
    // Some tests end with a join request still held; it goes with the server, and the next test
    // starts with a new one.
    m_server.reset();
    m_rows.stop();
}

TestMeetingCard::Card TestMeetingCard::make(const Meeting &meeting)
{
    Card card;
    card.item = std::make_unique<ChatMessageMeetingItem>(meetingMessage(meeting), m_rows.model());
    card.index = m_rows.add(false);
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    PaintRecorder *painted = paint(card); // the row keeps its index from its paint
    // Finds the card by its white 300 x 116 background, so a change to that size or colour must be
    // made here too, or the click positions have nothing to start from.
    for (const PaintRecorder::Fill &fill : painted->fills()) {
        if (fill.colour == QColor(Qt::white) && fill.rect.size() == QSizeF(300, 116))
            card.bubble = fill.rect.toRect();
    }
    // Comes after the paint, so that later requests stem from the test.
    m_rows.model()->clearRequests();
    return card;
}

// The pointer returned is valid until the next paint() or cleanup(), so tests that compare two
// paints must read the first before asking for the second.
PaintRecorder *TestMeetingCard::paint(Card &card)
{
    m_recorder = std::make_unique<PaintRecorder>(QSize(Width, card.option.rect.height()));
    QPainter painter(m_recorder.get());
    card.item->paint(&painter, card.option, card.index);
    return m_recorder.get();
}

// Returns whether the card consumed the release, which is false when its button is absent or
// inactive.
bool TestMeetingCard::release(Card &card, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(pos), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    return card.item->processEvent(&event, m_rows.model(), card.option, card.index);
}

// The painted button: 54 x 24 at the right of the time band, which starts 48 px into the card.
QPoint TestMeetingCard::buttonCentre(const Card &card) const
{
    // From the right, a margin of 15 and half of 54; from the top, 48, a gap of 4 and half of 24.
    // A bubble with right 399 and top 10 gives (357, 74). The point lies in both the painted
    // button and the lower hit area.
    return QPoint(card.bubble.right() - 15 - 27, card.bubble.top() + 48 + 4 + 12);
}

// UpdateRole is kept, so an unexpected repaint request would show up in the exact comparisons.
QList<int> TestMeetingCard::enterRequests() const
{
    QList<int> roles = m_rows.model()->roles();
    roles.removeAll(ChatItemModelRole::ClearSelectingStateRole);
    return roles;
}

void TestMeetingCard::meetingAlreadyOver_data()
{
    QTest::addColumn<LessonState>("lesson");
    QTest::addColumn<bool>("withNote");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("noteButton");

    QTest::newRow("lesson with notes") << LessonState::Enterable << true << true << true;
    QTest::newRow("lesson without notes") << LessonState::Enterable << false << true << false;
    // Without a lesson there is nothing to ask about, so no request goes out and no notes can
    // appear.
    QTest::newRow("lesson the engine does not hold") << LessonState::Unknown << false << false << false;
}

void TestMeetingCard::meetingAlreadyOver()
{
    QFETCH(LessonState, lesson);
    QFETCH(bool, withNote);
    QFETCH(bool, asked);
    QFETCH(bool, noteButton);
    addLesson(lesson, withNote);
    Meeting meeting;
    // Two hours ago with a length of one hour: over since an hour.
    meeting.startsIn = -7200;
    Card card = make(meeting);
    QVERIFY(card.item->isEnded());
    // A card that is over from the start needs no timer to watch for its end.
    QVERIFY(!card.item->isChecking());
    QCOMPARE(CourseEngine::instance()->recorder().count(QStringLiteral("requestLessonInfo")), asked ? 1 : 0);
    // The answer comes on a later turn: until then there is no button.
    QVERIFY(!paint(card)->textStrings().contains(QStringLiteral("ID_ChatMessageMeeting_Note")));
    QVERIFY(paint(card)->textStrings().contains(QStringLiteral("ID_MeetingDetail_ended")));
    // The answer to the info request is delivered by the event loop, so the note button can appear
    // only from here on.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(card.item->hasNote(), noteButton);
    const QStringList texts = paint(card)->textStrings();
    QCOMPARE(texts.contains(QStringLiteral("ID_ChatMessageMeeting_Note")), noteButton);
    // The engine may still hold the lesson as enterable, but an ended meeting does not offer it.
    QVERIFY(!texts.contains(QStringLiteral("ID_Enter")));
    // The answer repaints the row; the check itself does not.
    QCOMPARE(m_rows.model()->roles().contains(ChatItemModelRole::UpdateRole), asked);
}

void TestMeetingCard::meetingEndingWhileShown()
{
    addLesson(LessonState::Enterable);
    Meeting meeting;
    // Started 3598 s ago and 3600 s long, so it has 2 s left when the card is made.
    meeting.startsIn = -3598;
    meeting.length = 3600;
    Card card = make(meeting);
    QVERIFY(!card.item->isEnded());
    QVERIFY(card.item->isChecking());
    QVERIFY(paint(card)->textStrings().contains(QStringLiteral("ID_Enter")));
    // Moves the engine's clock to about 1 s past the end. Nothing changes yet, as the card notices
    // only at its next check.
    CoreEngine::instance()->advanceClock(3);
    // The check runs on real time, so the test waits for it instead of looking once.
    QTRY_VERIFY_WITH_TIMEOUT(card.item->isEnded(), 6000);
    QVERIFY(!card.item->isChecking());
    // One request in all: none while the meeting was running and no second one after its end.
    QCOMPARE(CourseEngine::instance()->recorder().count(QStringLiteral("requestLessonInfo")), 1);
}

void TestMeetingCard::buttonByInvitation_data()
{
    QTest::addColumn<std::vector<quint64>>("mentions");
    QTest::addColumn<bool>("forMe");

    QTest::newRow("everyone") << std::vector<quint64>{} << true;
    QTest::newRow("named among others") << std::vector<quint64>{Outsider, EngineFixture::MyUid} << true;
    QTest::newRow("left out") << std::vector<quint64>{Outsider} << false;
}

void TestMeetingCard::buttonByInvitation()
{
    QFETCH(std::vector<quint64>, mentions);
    QFETCH(bool, forMe);
    Meeting meeting;
    meeting.mentions = mentions;
    // No lesson is added, so the button depends on the invitation and the time alone.
    Card card = make(meeting);
    QCOMPARE(card.item->isForMe(), forMe);
    QCOMPARE(paint(card)->textStrings().contains(QStringLiteral("ID_Enter")), forMe);
    // Without a button the release is not consumed, although it falls inside the bubble.
    QCOMPARE(release(card, buttonCentre(card)), forMe);
    QCOMPARE(enterRequests(), forMe ? QList<int>{ChatItemModelRole::EnterMeetingRole} : QList<int>{});
    // The request carries the message's id, which tells the receiver which meeting is meant.
    if (forMe)
        QCOMPARE(m_rows.model()->values.last().value<quint64>(), card.item->constChatMessage()->msgID());
}

void TestMeetingCard::dayTexts_data()
{
    QTest::addColumn<qint64>("startsIn");
    QTest::addColumn<QString>("day");

    // The engine's clock stands at 2026-03-02 09:00.
    QTest::newRow("later today") << qint64(3600) << "ID_today";
    // 36 hours from 09:00 is 21:00 on the next date; the calendar day counts, not the number of
    // hours.
    QTest::newRow("tomorrow evening") << qint64(36 * 3600) << "ID_tomorrow";
    QTest::newRow("same year") << qint64(10 * 86400) << "03-12";
    // 365 days lead to 2027-03-02 and 35 more to 2027-04-06; the year is shown because it differs
    // from the clock's.
    QTest::newRow("next year") << qint64(400 * 86400) << "2027-04-06";
    // This meeting is long over, and its day is shown all the same.
    QTest::newRow("last year") << qint64(-100 * 86400) << "2025-11-22";
}

void TestMeetingCard::dayTexts()
{
    QFETCH(qint64, startsIn);
    QFETCH(QString, day);
    Meeting meeting;
    meeting.startsIn = startsIn;
    Card card = make(meeting);
    QCOMPARE(card.item->dayText(), day);
    QVERIFY(paint(card)->textStrings().contains(day));
}

void TestMeetingCard::lengthInMinutes_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("text");

    QTest::newRow("an hour and a half") << qint64(5400) << "(90min)";
    // Whole minutes are cut and not rounded: 59 / 60 gives 0.
    QTest::newRow("under a minute") << qint64(59) << "(0min)";
}

void TestMeetingCard::lengthInMinutes()
{
    QFETCH(qint64, length);
    QFETCH(QString, text);
    Meeting meeting;
    meeting.length = length;
    Card card = make(meeting);
    QVERIFY(paint(card)->textStrings().contains(text));
}

void TestMeetingCard::hitAreaSitsBelowThePaintedButton_data()
{
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("hit");

    // From the painted button's top edge.
    QTest::newRow("painted top row") << 0 << false;
    QTest::newRow("painted fourth row") << 3 << false;
    QTest::newRow("hit area's top") << 4 << true;
    // The painted button is 24 px high and covers 0 to 23, so 25 is outside what the user sees and
    // still counts as a hit.
    QTest::newRow("2 px below the painted bottom") << 25 << true;
    QTest::newRow("below the hit area") << 28 << false;
}

void TestMeetingCard::hitAreaSitsBelowThePaintedButton()
{
    QFETCH(int, dy);
    QFETCH(bool, hit);
    Card card = make(Meeting());
    // Without the bubble the positions would mean nothing, and the rows that expect no hit could
    // pass by accident.
    QVERIFY(!card.bubble.isNull());
    const QPoint pos(buttonCentre(card).x(), card.bubble.top() + 48 + 4 + dy);
    // While the button is active, a release beside it is consumed as well, so only the requested
    // role shows a hit.
    QVERIFY(release(card, pos));
    QCOMPARE(enterRequests().contains(ChatItemModelRole::EnterMeetingRole), hit);
}

void TestMeetingCard::enterPaths_data()
{
    QTest::addColumn<LessonState>("lesson");
    QTest::addColumn<std::vector<quint64>>("mentions");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<bool>("joinAsked");

    QTest::newRow("enterable lesson") << LessonState::Enterable << std::vector<quint64>{} << true << false << false;
    QTest::newRow("cancelled, user named")
        << LessonState::Cancelled << std::vector<quint64>{EngineFixture::MyUid} << false << true << false;
    // Naming nobody must not let anyone into a cancelled lesson.
    QTest::newRow("cancelled, nobody named") << LessonState::Cancelled << std::vector<quint64>{} << false << true
                                             << false;
    // A lesson that exists but has state 0 takes the same path as one the engine does not know:
    // the user is added before entering.
    QTest::newRow("not open yet: added first") << LessonState::NotYet << std::vector<quint64>{} << false << false
                                               << true;
    QTest::newRow("unknown lesson: added first") << LessonState::Unknown << std::vector<quint64>{} << false << false
                                                 << true;
}

void TestMeetingCard::enterPaths()
{
    QFETCH(LessonState, lesson);
    QFETCH(std::vector<quint64>, mentions);
    QFETCH(bool, started);
    QFETCH(bool, warned);
    QFETCH(bool, joinAsked);
    addLesson(lesson);
    // Keeps the join unanswered, so that the joining state can be examined at leisure below.
    m_server->holdPath(KivHttpManager::AddClassStudentPath);
    ModalAnswerer modal;
    QSignalSpy starts(ImSignalObject::instance(), &ImSignalObject::signalStartupClassroom);
    Meeting meeting;
    meeting.mentions = mentions;
    Card card = make(meeting);
    // Called directly, in the place of whoever handles EnterMeetingRole.
    card.item->enter();
    // Checked without waiting: for an enterable lesson the signal is emitted inside enter().
    QCOMPARE(starts.size(), started ? 1 : 0);
    if (started) {
        // The lesson comes before the course in the signal's arguments, and both are plain
        // numbers, so a swap would compile unnoticed.
        const QList<QVariant> args = starts.first();
        QCOMPARE(args.at(0).toULongLong(), School);
        QCOMPARE(args.at(1).toULongLong(), Lesson);
        QCOMPARE(args.at(2).toULongLong(), Course);
        QCOMPARE(args.at(3).value<RoomType>(), RoomType::Lesson);
        QCOMPARE(args.at(4).toBool(), false);
        QVERIFY(args.at(5).toString().isEmpty());
        QCOMPARE(args.at(7).toBool(), true);
    }
    const auto dialogs = modal.asked(KivModal::Kind::Dialog);
    QCOMPARE(dialogs.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(dialogs.first().text, QStringLiteral("ID_ChatMessageMeeting_BeenCancelled"));
    // Set as soon as enter() returns, before the request has reached the server.
    QCOMPARE(card.item->isJoining(), joinAsked);
    if (joinAsked) {
        // The request travels over a socket, so it has to be waited for.
        QTRY_COMPARE(m_server->requestsTo(KivHttpManager::AddClassStudentPath).size(), 1);
        const LoopbackHttpRequest request = m_server->requestsTo(KivHttpManager::AddClassStudentPath).first();
        QCOMPARE(request.form.value(QStringLiteral("class_id")), QString::number(Lesson));
        // The form field holds a JSON array of members, with the user id written as text.
        const QJsonDocument members = QJsonDocument::fromJson(request.form.value(QStringLiteral("students")).toUtf8());
        QCOMPARE(members.array().at(0).toObject().value(QStringLiteral("uid")).toString(),
                 QString::number(EngineFixture::MyUid));
        // Joining greys the button and makes it inactive.
        QVERIFY(!release(card, buttonCentre(card)));
    } else {
        // A request could leave only through the event loop, so it gets a turn before the server
        // is asked.
        QCoreApplication::processEvents();
        QVERIFY(m_server->requestsTo(KivHttpManager::AddClassStudentPath).isEmpty());
    }
}

void TestMeetingCard::joinAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("warning");

    QTest::newRow("added") << 200 << 1 << true << QString();
    QTest::newRow("refused") << 200 << 30001 << false << "ID_WebProxyError_AddClassStudent(30001)";
    // No errno is read from a failed status, so the 0 is not used. The empty text means that a
    // warning is expected but its wording is not compared.
    QTest::newRow("server error") << 500 << 0 << false << QString();
}

void TestMeetingCard::joinAnswers()
{
    QFETCH(int, status);
    QFETCH(int, errorNo);
    QFETCH(bool, started);
    QFETCH(QString, warning);
    if (status == 200)
        m_server->setReply(KivHttpManager::AddClassStudentPath, serviceAnswer(errorNo));
    else
        m_server->failPath(KivHttpManager::AddClassStudentPath, status);
    ModalAnswerer modal;
    QSignalSpy starts(ImSignalObject::instance(), &ImSignalObject::signalStartupClassroom);
    // No lesson was added, so enter() must go through the join.
    Card card = make(Meeting());
    card.item->enter();
    QVERIFY(card.item->isJoining());
    QTRY_VERIFY(!card.item->isJoining());
    // The start follows from the answer and not from the engine's lesson, which is still unknown
    // here.
    QCOMPARE(starts.size(), started ? 1 : 0);
    const auto dialogs = modal.asked(KivModal::Kind::Dialog);
    // Both kinds of failure give exactly one warning.
    QCOMPARE(dialogs.size(), started ? 0 : 1);
    if (!warning.isEmpty())
        QCOMPARE(dialogs.first().text, warning);
    // The row can be clicked again.
    m_rows.model()->clearRequests();
    // The list was emptied just before because enterRequests() keeps UpdateRole, and repaints
    // asked for during the join would spoil the comparison below.
    QVERIFY(release(card, buttonCentre(card)));
    QCOMPARE(enterRequests(), QList<int>{ChatItemModelRole::EnterMeetingRole});
}

void TestMeetingCard::enterWhileJoiningSendsOneRequest()
{
    m_server->holdPath(KivHttpManager::AddClassStudentPath);
    Card card = make(Meeting());
    card.item->enter();
    card.item->enter();
    QTRY_COMPARE(m_server->requestsTo(KivHttpManager::AddClassStudentPath).size(), 1);
    // The count above is already right when the first request arrives; the wait gives a second one
    // time to follow.
    QTest::qWait(50);
    QCOMPARE(m_server->requestsTo(KivHttpManager::AddClassStudentPath).size(), 1);
}

void TestMeetingCard::enterWithoutTheUserRecordDoesNothing()
{
    // Removes the user that init() added, and must do so before the card is made and entered.
    EngineFixture::reset();
    Card card = make(Meeting());
    QSignalSpy starts(ImSignalObject::instance(), &ImSignalObject::signalStartupClassroom);
    card.item->enter();
    QVERIFY(!card.item->isJoining());
    QCOMPARE(starts.size(), 0);
    QCoreApplication::processEvents();
    QVERIFY(m_server->requestsTo(KivHttpManager::AddClassStudentPath).isEmpty());
}

void TestMeetingCard::notesOfAnEndedMeeting()
{
    addLesson(LessonState::Enterable, true);
    QSignalSpy notes(ImSignalObject::instance(), &ImSignalObject::signalNoteClicked);
    QSignalSpy starts(ImSignalObject::instance(), &ImSignalObject::signalStartupClassroom);
    Meeting meeting;
    meeting.startsIn = -7200;
    Card card = make(meeting);
    // The card is over but does not yet know of any notes, so neither signal may be emitted.
    card.item->enter(); // before the answer: nothing to open
    QCOMPARE(notes.size(), 0);
    QTRY_VERIFY(card.item->hasNote());
    card.item->enter();
    QCOMPARE(notes.size(), 1);
    // The signal hands over the engine's lesson itself, the one addLesson() put there.
    QCOMPARE(notes.first().at(0).value<SnapshotLessonPtr>()->classId, Lesson);
    QCOMPARE(starts.size(), 0);
}

void TestMeetingCard::malformedContentIsEndedWithoutTimer_data()
{
    QTest::addColumn<QString>("content");

    QTest::newRow("empty") << "";
    QTest::newRow("array") << "[1,2]";
    QTest::newRow("not json") << "{\"SID\":";
    QTest::newRow("wrong types") << "{\"StartTime\":{},\"MeetingTimeLength\":[],\"TeacherName\":5}";
    // Out of range: read as 0, never as a date-time the clock cannot hold.
    QTest::newRow("huge numbers") << "{\"StartTime\":9.9e99,\"MeetingTimeLength\":1e300,\"SID\":-1,\"CID\":1e19}";
    // Twenty nines exceed even the largest quint64, 18446744073709551615, so the text cannot be
    // read as a number.
    QTest::newRow("huge texts") << "{\"StartTime\":\"99999999999999999999\",\"MeetingTimeLength\":\"-5\"}";
}

void TestMeetingCard::malformedContentIsEndedWithoutTimer()
{
    QFETCH(QString, content);
    Meeting meeting;
    meeting.content = content;
    Card card = make(meeting);
    QVERIFY(card.item->isEnded());
    // Nothing is left to wait for, so no timer may run for a message that cannot be read.
    QVERIFY(!card.item->isChecking());
    // Even unreadable content leaves a painted card in the list and not an empty row.
    QVERIFY(!paint(card)->textStrings().isEmpty());
}

QTEST_MAIN(TestMeetingCard)
#include "tst_meetingcard.moc"
