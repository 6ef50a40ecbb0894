// The trial-lesson invitation: its lines and foot, its end on the engine's clock, and entering
// the lesson straight or after the service added the user.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "ModalAnswerer.h"
#include "PaintRecorder.h"

#include <KivChat/carditems/ChatMessageTrialClassroomItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>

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

// Different values for school, course and lesson, so that a mix-up in the request or the startup
// signal shows.
constexpr quint64 School = 77;
constexpr quint64 Course = 801;
constexpr quint64 Lesson = 80101;

struct Trial
{
    qint64 startedAgo = 0; // seconds before the engine's now
    // 2700 s, the 45 minutes that the painted lines are compared with.
    qint64 length = 2700;
    QString teacher = QStringLiteral("Ms Li");
};

ChatMsgPtr trialMessage(const Trial &trial)
{
    // Taken from the engine's clock, which the card also uses to decide when the lesson is over.
    // It is cut to whole seconds.
    const qint64 start = CoreEngine::instance()->currentDateTime().toSecsSinceEpoch() - trial.startedAgo;
    // Numbers as JSON numbers and as decimal texts, as senders write both.
    const QJsonObject content{{QStringLiteral("SID"), QString::number(School)},
                              {QStringLiteral("CourseId"), qint64(Course)},
                              {QStringLiteral("CID"), QString::number(Lesson)},
                              {QStringLiteral("StartTime"), start},
                              {QStringLiteral("MeetingTimeLength"), QString::number(trial.length)},
                              {QStringLiteral("TeacherName"), trial.teacher}};
    return message(Teacher, ChatMsgType::TrialClassroom,
                   QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
}

// What the course engine knows of the lesson. It decides whether enter() starts the lesson,
// refuses it or asks the service to add the user first.
enum class LessonState { Unknown, Enterable, Cancelled, NotYet };

void addLesson(LessonState state)
{
    // Nothing is added, so the engine has no lesson to find under these ids.
    if (state == LessonState::Unknown)
        return;
    SnapshotLesson lesson;
    lesson.schoolId = School;
    lesson.courseId = Course;
    lesson.classId = Lesson;
    // A cancelled lesson gets state 1 like an open one, so the refusal can come from nothing but
    // the cancel flag.
    lesson.state = state == LessonState::NotYet ? 0 : 1;
    lesson.isCancel = state == LessonState::Cancelled;
    CourseEngine::instance()->addLesson(lesson);
}

// Here too an errno of 1 is the accepted answer. The data is an array of users, unlike the object
// in the temporary classroom's answer.
QJsonDocument serviceAnswer(int errorNo)
{
    return QJsonDocument(QJsonObject{
        {QStringLiteral("error_info"), QJsonObject{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), "<b>no</b>"}}},
        {QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("uid"), "1000"}}}}});
}

} // namespace

// Lets a data column hold the enum. It has to stand at global scope, after the enum and before the
// first addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(LessonState)

class TestTrialClassroomCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void linesAndFoot();
    void startTimeByLanguage_data();
    void startTimeByLanguage();
    void endsOnTheEngineClock();
    void enterByLessonState_data();
    void enterByLessonState();
    void joinAnswer_data();
    void joinAnswer();
    void oneRequestAtATime();
    void buttonHit();
    void malformedContent();

private:
    // Holds no bubble rectangle, because the tests take the click area from the item's own
    // calcButtonRect().
    struct Card
    {
        std::unique_ptr<ChatMessageTrialClassroomItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
    };
    Card make(const Trial &trial);
    // Pass a recorder as keep to look up pens and fonts after the call; without one just the
    // strings survive.
    QStringList paintedTexts(Card &card, PaintRecorder *keep = nullptr);
    bool release(Card &card, const QPoint &pos);
    QList<int> actions() const;

    Rows m_rows;
    IdTexts m_texts;
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestTrialClassroomCard::initTestCase()
{
    // Needed for the startup signal's room type to be stored by QSignalSpy and read back from its
    // arguments.
    qRegisterMetaType<RoomType>();
    QCoreApplication::installTranslator(&m_texts);
}

void TestTrialClassroomCard::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestTrialClassroomCard::init()
{
    m_rows.start();
    CoreEngine::instance()->setMe(EngineFixture::MyUid, QStringLiteral("Me"), QStringLiteral("13800000000"));
    // The language setting outlives a test, and startTimeByLanguage changes it, so each row begins
    // again in English.
    KivSettings::instance(QString())->setUiLocaleLang(QLocale(QLocale::English));
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // The addresses follow the server made for this row. Setting them before the server exists
    // would leave requests going to the previous one.
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
}

void TestTrialClassroomCard::cleanup()
{
    // A request the service still holds ends with the service: let its reply finish.
    m_server.reset();
    QTest::qWait(50);
    // Comes after the wait, so a reply that ends with the service is handled while the rows are
    // still running.
    m_rows.stop();
}

TestTrialClassroomCard::Card TestTrialClassroomCard::make(const Trial &trial)
{
    Card card;
    card.item = std::make_unique<ChatMessageTrialClassroomItem>(trialMessage(trial), m_rows.model());
    card.index = m_rows.add(false);
    // The height is not known yet, so a flat rectangle of the right width goes in, and the option
    // is then rebuilt with the height that comes back. Button positions are valid for that option
    // alone.
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    paintRow(card.item.get(), card.index); // the row keeps its index from its paint
    // Drops what the set-up paint requested, so that actions() starts out empty.
    m_rows.model()->clearRequests();
    return card;
}

QStringList TestTrialClassroomCard::paintedTexts(Card &card, PaintRecorder *keep)
{
    PaintRecorder own(QSize(Width, card.option.rect.height()));
    // A kept recorder has to be as large as the row, which is why the callers size it from
    // card.option.
    PaintRecorder &recorder = keep ? *keep : own;
    QPainter painter(&recorder);
    card.item->paint(&painter, card.option, card.index);
    // Closes the painter before the recorder is read, here or later by the caller.
    painter.end();
    return recorder.textStrings();
}

bool TestTrialClassroomCard::release(Card &card, const QPoint &pos)
{
    // The released button is named as the cause, while the set of buttons still held is empty, as
    // in a real release event.
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(pos), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    return card.item->processEvent(&event, m_rows.model(), card.option, card.index);
}

QList<int> TestTrialClassroomCard::actions() const
{
    QList<int> roles = m_rows.model()->roles();
    // Leaves the requests that mean a user action. Selection clearing and repaints can accompany
    // any click or clock check and would make the exact list comparisons fail.
    roles.removeAll(ChatItemModelRole::ClearSelectingStateRole);
    roles.removeAll(ChatItemModelRole::UpdateRole);
    return roles;
}

void TestTrialClassroomCard::linesAndFoot()
{
    Trial trial;
    // Long enough to be cut, so the ellipsis and the missing space after it can be checked.
    trial.teacher = QStringLiteral("A teacher whose name is far wider than sixty pixels");
    Card card = make(trial);
    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    const QStringList texts = paintedTexts(card, &recorder);
    // The elided name runs straight into the invitation text.
    const QString title = texts.value(texts.indexOf(QRegularExpression(".*ID_ChatMessageTrialClassroom_InviteYouJoinTheMeeting$")));
    // If no painted text matched, indexOf() gives -1 and value() an empty string, so the test
    // fails here with a message instead of reading out of range.
    QVERIFY2(title.contains(QChar(0x2026)), qPrintable(title));
    QVERIFY(!title.contains(QStringLiteral(" ID_ChatMessageTrialClassroom")));
    QCOMPARE(recorder.find(title).font.pixelSize(), 14);
    // 2700 s: 45 minutes in the time line and in the note.
    QVERIFY(texts.contains(card.item->startText() + QStringLiteral("  (45ID_min_minute)")));
    // The painted pieces are joined without a separator, so the note is found even when it is
    // drawn in several parts. 2700 / 60 gives the 45.
    QVERIFY2(texts.join(QString()).contains(QStringLiteral("ID_ChatMessageTrialClassroom_FreeMeetingTimeLimit(45)")),
             qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("ID_Meeting")));
    const PaintRecorder::Text button = recorder.find(QStringLiteral("ID_Enter"));
    // The green of an active button. The same text turns grey while joining, and the text that
    // replaces it after the end is grey as well.
    QCOMPARE(button.pen, QColor(0x30BA78));
}

void TestTrialClassroomCard::startTimeByLanguage_data()
{
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<QString>("format");

    // Chinese has its own date format; each other language here reads the English one, month names
    // included.
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << "yyyy-MM-dd hh:mm";
    QTest::newRow("English") << QLocale(QLocale::English) << "MMM dd,yyyy hh:mm";
    QTest::newRow("French reads in English") << QLocale(QLocale::French) << "MMM dd,yyyy hh:mm";
}

void TestTrialClassroomCard::startTimeByLanguage()
{
    QFETCH(QLocale, language);
    QFETCH(QString, format);
    // Set before the card is made, so the start line is built in this language from the beginning.
    KivSettings::instance(QString())->setUiLocaleLang(language);
    Card card = make(Trial());
    const QDateTime start =
        QDateTime::fromSecsSinceEpoch(CoreEngine::instance()->currentDateTime().toSecsSinceEpoch());
    // The expected text is written with a locale of the language alone, without a country, and
    // French falls to English on this side too.
    const QLocale written = language.language() == QLocale::Chinese ? QLocale(QLocale::Chinese, QLocale::AnyCountry)
                                                                      : QLocale(QLocale::English, QLocale::AnyCountry);
    QCOMPARE(card.item->startText(), written.toString(start, format));
    QVERIFY(paintedTexts(card).contains(card.item->startText() + QStringLiteral("  (45ID_min_minute)")));
}

void TestTrialClassroomCard::endsOnTheEngineClock()
{
    Trial trial;
    // 5 of the 2700 seconds are left, so the jump of 10 puts the clock 5 s past the end.
    trial.startedAgo = 2695;
    Card card = make(trial);
    QVERIFY(!card.item->isEnded());
    QVERIFY(card.item->isChecking());
    CoreEngine::instance()->advanceClock(10);
    // The card notices the end at its next periodic check, so the wait has to be longer than one
    // interval of it.
    QTRY_VERIFY_WITH_TIMEOUT(card.item->isEnded(), 6000);
    QVERIFY(!card.item->isChecking());
    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    paintedTexts(card, &recorder);
    // A label of its own replaces the enter text, in the grey of an inactive button.
    QCOMPARE(recorder.find(QStringLiteral("ID_MeetingDetail_ended")).pen, QColor(0x666666));
    // An ended card takes no clicks.
    QVERIFY(!release(card, card.item->calcButtonRect(card.option, card.index).center()));
    QVERIFY(actions().isEmpty());
}

void TestTrialClassroomCard::enterByLessonState_data()
{
    QTest::addColumn<LessonState>("state");
    QTest::addColumn<QString>("outcome");

    // A lesson the engine does not know and one that is not open yet both lead to a join request;
    // the card does not turn the user away by itself.
    QTest::newRow("unknown to the engine") << LessonState::Unknown << "join";
    QTest::newRow("not open yet") << LessonState::NotYet << "join";
    QTest::newRow("cancelled") << LessonState::Cancelled << "refused";
    QTest::newRow("open") << LessonState::Enterable << "start";
}

void TestTrialClassroomCard::enterByLessonState()
{
    QFETCH(LessonState, state);
    QFETCH(QString, outcome);
    // Comes before enter(), which looks the lesson up and decides at once.
    addLesson(state);
    // Held in each row: the join rows then stay in their pending state, and the other rows can
    // show that no request was made.
    m_server->holdPath(KivHttpManager::AddMeetingClassStudentPath);
    QSignalSpy starts(ImSignalObject::instance(), &ImSignalObject::signalStartupClassroom);
    ModalAnswerer modal;
    Card card = make(Trial());
    card.item->enter();
    if (outcome == QLatin1String("refused")) {
        // Read right after enter() without waiting, so the refusal has to come from the engine's
        // data, not from an answer of the service.
        QCOMPARE(modal.asked(KivModal::Kind::Dialog).size(), 1);
        QCOMPARE(modal.asked(KivModal::Kind::Dialog).first().text, QStringLiteral("ID_ChatMessageMeeting_BeenCancelled"));
        QCOMPARE(starts.size(), 0);
        QVERIFY(card.item->isEnabled());
        // A request would arrive a little later, so its absence is checked after a pause.
        QTest::qWait(50);
        QVERIFY(m_server->requestsTo(KivHttpManager::AddMeetingClassStudentPath).isEmpty());
        return;
    }
    QVERIFY(modal.asked(KivModal::Kind::Dialog).isEmpty());
    if (outcome == QLatin1String("start")) {
        // An open lesson starts inside enter() itself. The event loop has not run, so no answer
        // could have caused the signal.
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().at(3).value<RoomType>(), RoomType::Lesson);
        // A lesson starts without a name; the room type and the ids identify it.
        QCOMPARE(starts.first().at(5).toString(), QString());
        QVERIFY(card.item->isEnabled());
        QTest::qWait(50);
        QVERIFY(m_server->requestsTo(KivHttpManager::AddMeetingClassStudentPath).isEmpty());
        return;
    }
    QVERIFY(!card.item->isEnabled());
    QTRY_COMPARE(m_server->requestsTo(KivHttpManager::AddMeetingClassStudentPath).size(), 1);
    // The service has the request but has not answered, and the lesson must not start before it
    // does.
    QCOMPARE(starts.size(), 0);
    const LoopbackHttpRequest request = m_server->requestsTo(KivHttpManager::AddMeetingClassStudentPath).first();
    // This request names its fields differently from the temporary classroom's, which sends SID,
    // clientCourseId and clientClassId.
    QCOMPARE(request.form.value(QStringLiteral("sid")), QString::number(School));
    QCOMPARE(request.form.value(QStringLiteral("course_id")), QString::number(Course));
    QCOMPARE(request.form.value(QStringLiteral("class_id")), QString::number(Lesson));
    QCOMPARE(request.form.value(QStringLiteral("members")),
             QStringLiteral("[{\"account\":\"13800000000\",\"nickname\":\"Me\",\"uid\":\"1000\"}]"));
}

void TestTrialClassroomCard::joinAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<QString>("warning");

    // An empty warning marks the row that is expected to start the lesson; the others expect one
    // dialog and no start.
    QTest::newRow("added") << 200 << 1 << QString();
    QTest::newRow("refused") << 200 << 40001 << "ID_WebProxyError_AddMeetingClassStudent(40001)";
    QTest::newRow("server down") << 503 << 0 << "ID_WebProxyError_Network";
}

void TestTrialClassroomCard::joinAnswer()
{
    QFETCH(int, status);
    QFETCH(int, errorNo);
    QFETCH(QString, warning);
    if (status == 200)
        m_server->setReply(KivHttpManager::AddMeetingClassStudentPath, serviceAnswer(errorNo));
    else
        m_server->failPath(KivHttpManager::AddMeetingClassStudentPath, status);
    ModalAnswerer modal;
    QSignalSpy starts(ImSignalObject::instance(), &ImSignalObject::signalStartupClassroom);
    // No lesson was added to the engine, so enter() takes the way through the service in each row.
    Card card = make(Trial());
    card.item->enter();
    // The card is disabled while the request runs, so this waits for the answer. The start or the
    // dialog has to have happened by then, since both are read without further waiting.
    QTRY_VERIFY(card.item->isEnabled());
    const auto dialogs = modal.asked(KivModal::Kind::Dialog);
    if (warning.isEmpty()) {
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().at(0).toULongLong(), School);
        QCOMPARE(starts.first().at(1).toULongLong(), Lesson);
        QCOMPARE(starts.first().at(2).toULongLong(), Course);
        QCOMPARE(starts.first().at(3).value<RoomType>(), RoomType::Lesson);
        QVERIFY(dialogs.isEmpty());
        return;
    }
    // After a failed answer the card is usable again, so the user can try once more, but nothing
    // has started.
    QCOMPARE(starts.size(), 0);
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().text, warning);
}

void TestTrialClassroomCard::oneRequestAtATime()
{
    // Without an answer the joining state lasts until cleanup() ends the service.
    m_server->holdPath(KivHttpManager::AddMeetingClassStudentPath);
    Card card = make(Trial());
    const QPoint button = card.item->calcButtonRect(card.option, card.index).center();
    QVERIFY(release(card, button));
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::EnterFreeMeetingRole});
    card.item->enter(); // what the page does with the click
    // Removes the first click's request; otherwise the check after the second click would find it.
    m_rows.model()->clearRequests();
    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    paintedTexts(card, &recorder);
    // The text stays the same while joining and just its colour changes, so the pen is the visible
    // sign of the state.
    QCOMPARE(recorder.find(QStringLiteral("ID_Enter")).pen, QColor(0x666666));
    QVERIFY(!release(card, button)); // inactive while joining
    QVERIFY(actions().isEmpty());
    // The menu does not go through the button, so enter() has to refuse a second call by itself.
    card.item->enter(); // the menu's entry
    QTRY_COMPARE(m_server->requestsTo(KivHttpManager::AddMeetingClassStudentPath).size(), 1);
    QTest::qWait(50);
    QCOMPARE(m_server->requestsTo(KivHttpManager::AddMeetingClassStudentPath).size(), 1);
}

void TestTrialClassroomCard::buttonHit()
{
    Card card = make(Trial());
    const QRect hit = card.item->calcButtonRect(card.option, card.index);
    // As wide as the enter text at 12 px, one line high.
    QFont font = card.option.font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    QCOMPARE(hit.width(), metrics.horizontalAdvance(QStringLiteral("ID_Enter")));
    QVERIFY(qAbs(hit.height() - metrics.height()) <= 1);
    // The result is left unchecked, because the card may take a click beside the button. What
    // matters is that it asks for nothing.
    release(card, QPoint(hit.left() - 1, hit.center().y()));
    QVERIFY(actions().isEmpty());
    QVERIFY(release(card, hit.center()));
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::EnterFreeMeetingRole});
    // This card sends its message's msgID, whereas the temporary classroom sends the localID, so
    // whoever handles the role has to look the row up accordingly.
    QCOMPARE(m_rows.model()->values.last().value<quint64>(), card.item->constChatMessage()->msgID());
}

void TestTrialClassroomCard::malformedContent()
{
    for (const QString &content : {QString(), QStringLiteral("[]"), QStringLiteral("{\"StartTime\":"),
                                   QStringLiteral("{\"StartTime\":1e300,\"MeetingTimeLength\":-1e300}")}) {
        // No row, layout or paint is needed: the state has to be right from the constructor on.
        // Broken content leaves a card that is ended and has no check running.
        ChatMessageTrialClassroomItem item(message(Teacher, ChatMsgType::TrialClassroom, content), m_rows.model());
        QVERIFY2(item.isEnded(), qPrintable(content));
        QVERIFY(!item.isChecking());
    }
}

// The class is declared in this .cpp, so the code moc generates for it is included below; without
// that its meta-object would be undefined at link time.
QTEST_MAIN(TestTrialClassroomCard)
#include "tst_trialclassroomcard.moc"
