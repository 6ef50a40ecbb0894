// The conversation list's row delegate: names and their tooltips, the lesson bands, the task
// band and the add-friends row, and every row kind's texts ending inside the row.
#include "ChatListFixture.h"
#include "ChatRowsSupport.h"
#include "EnglishTexts.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "LogCapture.h"
#include "PaintRecorder.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatlist/ChatListViewItem.h>
#include <KivChat/chatlist/TaskBandTexts.h>
#include <KivChat/common/EmojiText.h>
#include <KivChat/common/ChatObjects.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/ExamManager.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivContactsEngine/SchoolSettingManager.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/EmoteManager.h>
#include <KivWidgets/KivModal.h>

#include <QCursor>
#include <QDrag>
#include <QJsonObject>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QThread>
#include <QTranslator>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <memory>

using namespace KivEngine;
namespace F = ChatListFixture;

using namespace ChatRows;

// Each test fills the engines through the fixture, opens the list model over them, finds one row
// by its conversation and paints it into a PaintRecorder, then compares the recorded texts, fonts,
// colours and rectangles. The engine data goes in before F::open() in every test here, and new
// tests should keep that order. Since the translator of the base class shows text ids, expected
// strings such as ID_AddFriends are ids, not wording.
class TestChatListBands : public ChatRows::RowsTest
{
    Q_OBJECT

private slots:
    // QtTest finds these four by name among the private slots. The base class has no Q_OBJECT and
    // so offers no slots of its own, which is why each test class declares them and forwards. init
    // and cleanup also run around each data row, so no row inherits the engine state or delegate
    // of the one before.
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void cleanupTestCase() { tearDownCase(); }
    void tooltipsOnlyForShortenedNames_data();
    void tooltipsOnlyForShortenedNames();
    void lessonNameTooltipOnlyWhenShortened();
    void lessonTimes_data();
    void lessonTimes();
    void lessonSecondLine_data();
    void lessonSecondLine();
    void taskBandTexts_data();
    void taskBandTexts();
    void homeworkOfTheWrongKindDrawsTheIconAlone();
    void taskBandDrawing();
    void addFriendsRow_data();
    void addFriendsRow();
    void textsEndInsideTheRow_data();
    void textsEndInsideTheRow();
    void logsCarryIdsAndLengthsOnce();
};

// ---- Names and tooltips ----

void TestChatListBands::tooltipsOnlyForShortenedNames_data()
{
    // The column names and types must match the QFETCH calls of the test, and each row streams its
    // values in column order.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("tooltip");
    const QString longName = QStringLiteral("The science club of the seventh grade, spring term");
    QTest::newRow("a name that fits") << QStringLiteral("Class 7B") << RowWidth << false;
    QTest::newRow("a name that is shortened") << longName << RowWidth << true;
    QTest::newRow("the same in a wide row") << longName << 700 << false;
    // The text area starts at x = 70, so at most 80 px are left for the name in this 150 px row.
    // Even so, a group without a name of its own is expected to have no tooltip.
    QTest::newRow("a group named after its members") << QString() << 150 << false;
}

// Paints a group row at the given width and reads back the tooltip areas the delegate registered
// while painting. The delegate and the test share m_tooltiper, so a row has to be painted before
// its areas can be asked for.
void TestChatListBands::tooltipsOnlyForShortenedNames()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(bool, tooltip);
    EngineFixture::addUser(Amara, QStringLiteral("Amara Diallo"));
    F::addClusterInfo(Group, false, false, name, 1, Amara);
    // The last message makes the engine list the conversation; the cluster info alone just
    // describes it. The index looked up below depends on this.
    addLastMessage(Group, 0, QStringLiteral("Hello"), EngineFixture::MyUid);
    ChatListModel *model = F::open();
    const QModelIndex index = indexOf(model, Group);
    PaintRecorder recorder(QSize(width, 100));
    paintRow(*m_delegate, index, recorder, width);
    const QVector<AbstractItemViewTooltiper::Area> areas = m_tooltiper->tooltips(index);
    QCOMPARE(areas.size(), tooltip ? 1 : 0);
    // Without a tooltip the list is empty, and first() below needs at least one area.
    if (!tooltip)
        return;
    QCOMPARE(areas.first().text, name);
    // Over the name's line: from the text area's left edge, at the band's top.
    QCOMPARE(areas.first().rect.topLeft(), QPoint(70, 16));
    // The tooltip carries the full name while the painted text ends in the ellipsis, which ties
    // the tooltip to a name that really was cut.
    QVERIFY(recorder.textsAtSize(15).first().endsWith(QStringLiteral("…")));
    // A new paint starts the row's areas afresh.
    paintRow(*m_delegate, index, recorder, width);
    QCOMPARE(m_tooltiper->tooltips(index).size(), 1);
}

// Puts a short and a long lesson name into the same course row, so that the decision is seen to be
// made for each name and not for the row as a whole.
void TestChatListBands::lessonNameTooltipOnlyWhenShortened()
{
    F::addCourse(601);
    // Starts of 600 s and 900 s ahead both fall within the 1800 s in which the classroom is open.
    F::addLesson(601, 60101, F::now() + 600);
    F::addLesson(601, 60102, F::now() + 900);
    LessonInfo shortName;
    shortName.classId = 60101;
    shortName.name = QStringLiteral("Fractions");
    CourseEngine::instance()->setLessonInfo(shortName);
    LessonInfo longName;
    longName.classId = 60102;
    longName.name = QStringLiteral("Graphing linear equations and inequalities in two variables");
    CourseEngine::instance()->setLessonInfo(longName);
    ChatListModel *model = F::open();
    const QModelIndex index = indexOf(model, ClusterID(601, ClusterType::Course));
    PaintRecorder recorder;
    paintRow(*m_delegate, index, recorder);
    QStringList texts;
    for (const AbstractItemViewTooltiper::Area &area : m_tooltiper->tooltips(index))
        texts << area.text;
    // Comparing the whole list also rules out an area for "Fractions" and a second area for the
    // long name.
    QCOMPARE(texts, QStringList({longName.name}));
}


// ---- Lesson bands ----

void TestChatListBands::lessonTimes_data()
{
    // Seconds from the fixture's clock to the start of the lesson.
    QTest::addColumn<qint64>("startsIn");
    QTest::addColumn<QStringList>("right");
    // The clock stands at 09:00; the classroom opens 30 minutes before the start.
    QTest::newRow("can be entered") << qint64(600) << QStringList({"ID_Enter_StartClass", "10:00"});
    QTest::newRow("later today") << qint64(3600) << QStringList({"10:00", "1:00:00"});
    // The last second that still gets a countdown. The start is 08:59:59 on the next day, shown
    // without its seconds as 08:59.
    QTest::newRow("a second less than a day") << qint64(86399) << QStringList({"03-03 08:59", "23:59:59"});
    // One second more makes 86400 s, a full day, and the date takes the place of the countdown.
    // Together with the row above this pins the limit exactly.
    QTest::newRow("a day ahead") << qint64(86400) << QStringList({"03-03 09:00", "2026/03/03"});
}

void TestChatListBands::lessonTimes()
{
    QFETCH(qint64, startsIn);
    QFETCH(QStringList, right);
    F::addCourse(801, 3);
    // The course and its lesson are both added with the value 3, and the row is then looked up as
    // a SingleLessonCourse. The tests that leave it out look for a Course row instead.
    F::addLesson(801, 80101, F::now() + startsIn, 1, 3);
    ChatListModel *model = F::open();
    const QModelIndex index = indexOf(model, ClusterID(801, ClusterType::SingleLessonCourse));
    QVERIFY(index.isValid());
    PaintRecorder recorder;
    paintRow(*m_delegate, index, recorder);
    // The texts over the right of the row: the button's or the start's (the name and the
    // teacher are empty without details).
    QStringList shown;
    for (const PaintRecorder::Text &text : recorder.textsIn(QRectF(150, 0, 400, 80)))
        shown << text.text;
    // The texts are compared in the order they were recorded, so changing the order of drawing
    // fails this test even if the picture stays the same.
    QCOMPARE(shown, right);
}

void TestChatListBands::lessonSecondLine_data()
{
    QTest::addColumn<qint64>("startsIn");
    QTest::addColumn<bool>("schoolShowsCounts");
    QTest::addColumn<QString>("line");
    // The lesson is the first of the two added to the course, hence 1/2. With counts hidden, the
    // whole bracket goes and the teacher's name stands alone.
    QTest::newRow("can be entered: place in the course") << qint64(600) << true << "Mr. Okafor (1/2)";
    QTest::newRow("the school hides counts") << qint64(600) << false << "Mr. Okafor";
    // 3600 s is beyond the 1800 s of the open classroom, so the bracket holds the 45 minutes from
    // the lesson details instead of the place in the course.
    QTest::newRow("not yet: the length") << qint64(3600) << true << "Mr. Okafor (45 min)";
}

void TestChatListBands::lessonSecondLine()
{
    QFETCH(qint64, startsIn);
    QFETCH(bool, schoolShowsCounts);
    QFETCH(QString, line);
    // The lesson details carry the name "T. Okafor" for the same user 1001. The expected lines say
    // "Mr. Okafor", so the name of the known user must win over the carried one.
    EngineFixture::addUser(1001, QStringLiteral("Mr. Okafor"));
    F::addCourse(601);
    F::addLesson(601, 60101, F::now() + startsIn);
    // This lesson starts 25 hours ahead and supplies the 2 in "(1/2)".
    F::addLesson(601, 60102, F::now() + 90000); // counted, not listed
    setLessonDetails(60101, QStringLiteral("Fractions"), 45);
    Org::SchoolSettingManager::getInstance()->setSchoolSetting(
        1, QJsonObject{{QStringLiteral("showClassCount"), schoolShowsCounts}});
    ChatListModel *model = F::open();
    PaintRecorder recorder;
    paintRow(*m_delegate, indexOf(model, ClusterID(601, ClusterType::Course)), recorder);
    // The lesson band's name at 13 px, then its second line at 12 px.
    QVERIFY(recorder.textsAtSize(13).contains(QStringLiteral("Fractions")));
    QVERIFY2(recorder.textsAtSize(12).contains(line), qPrintable(recorder.textsAtSize(12).join('|')));
}


// ---- Task band and add-friends row ----

void TestChatListBands::taskBandTexts_data()
{
    QTest::addColumn<HomeworkInfoPtr>("homework");
    QTest::addColumn<ExamInfoPtr>("exam");
    QTest::addColumn<QStringList>("texts"); // title, subtitle, extra, badge, counts
    // A QDateTime made from a date and a time is in local time, so the number of seconds depends
    // on the machine's zone while the expected text stays at 18:00.
    const qint64 deadline = QDateTime(QDate(2026, 3, 4), QTime(18, 0)).toSecsSinceEpoch();
    // A single homework. Role 0 is the teacher and 1 the student, unlike the exams below, where
    // the teacher is 1 and the student 2. The result is cast to the base pointer because the
    // column holds that type.
    const auto entity = [deadline](int role, int state, bool revise) {
        auto homework = std::make_shared<HomeworkEntity>();
        homework->role = role;
        homework->title = QStringLiteral("Map worksheet");
        homework->deadline = deadline;
        homework->studentCount = 30;
        homework->submittedCount = 21;
        homework->unreviewedCount = 4;
        homework->studentState = state;
        homework->needsRevision = revise;
        return HomeworkInfoPtr(homework);
    };
    // Several homework at once, with four counts whose meaning depends on the role. For a teacher,
    // count2 is the number going on, count3 of count1 are submitted and count4 wait for review.
    // For a student, count1 is the number to do, count3 the unsubmitted and count4 the unread
    // reviews.
    const auto summary = [](int role) {
        auto homework = std::make_shared<HomeworkSummary>();
        homework->role = role;
        homework->count1 = 30;
        homework->count2 = 3;
        homework->count3 = 21;
        homework->count4 = 4;
        return HomeworkInfoPtr(homework);
    };
    // The count fills both the student's and the teacher's field, so a row need not care which of
    // them is read for its role. A count of 1 leads to the title and deadline, a higher one to
    // totals.
    const auto exam = [deadline](int role, int count, int unreviewed, int unreadReviews) {
        auto record = std::make_shared<ExamInfo>();
        record->role = role;
        record->title = QStringLiteral("Unit quiz");
        record->deadline = deadline;
        record->studentExamCount = count;
        record->teacherExamCount = count;
        record->unsubmittedCount = 2;
        record->unreadReviewCount = unreadReviews;
        record->studentCount = 30;
        record->submittedCount = 28;
        record->unreviewedCount = unreviewed;
        return record;
    };
    const QString due = QStringLiteral("ID_ChatList_Deadline: 2026/03/04 18:00");
    // Typed null pointers stand for "no task of this kind". A bare nullptr would not match the
    // type of the column.
    const ExamInfoPtr noExam;
    const HomeworkInfoPtr noHomework;
    QTest::newRow("teacher, one homework")
        << entity(0, 0, false) << noExam
        << QStringList({"Map worksheet", due, "", "ID_ChatList_Unreviewed(4)", "ID_ChatList_Submitted 21/30"});
    // States 0 and 1 share the badge for doing the task, and state 2 changes it to reviewed. State
    // 3 is tried together with the revision flag, which gives the badge for revising.
    QTest::newRow("student, homework to do")
        << entity(1, 0, false) << noExam << QStringList({"Map worksheet", due, "", "ID_ChatList_DoTask", ""});
    QTest::newRow("student, submitted")
        << entity(1, 1, false) << noExam << QStringList({"Map worksheet", due, "", "ID_ChatList_DoTask", ""});
    QTest::newRow("student, reviewed")
        << entity(1, 2, false) << noExam << QStringList({"Map worksheet", due, "", "ID_ChatList_Reviewed", ""});
    QTest::newRow("student, review unread, to revise")
        << entity(1, 3, true) << noExam << QStringList({"Map worksheet", due, "", "ID_ChatList_GoRevise", ""});
    QTest::newRow("teacher, several homework")
        << summary(0) << noExam
        << QStringList({"ID_ChatList_OnGoing(3)", "ID_ClusterInfoDisplay_Task: 3", "", "ID_ChatList_Unreviewed(4)",
                        "ID_ChatList_Submitted 21/30"});
    QTest::newRow("student, several homework")
        << summary(1) << noExam
        << QStringList({"ID_ChatList_ToDo(30)", "ID_ClusterInfoDisplay_Task: 30", "", "ID_ChatList_Unsubmitted(21)",
                        "ID_ChatList_UnreadReview 4"});
    // With 0 unreviewed the badge asks to check the exam; the next row has 3 unreviewed and shows
    // that number instead.
    QTest::newRow("teacher, one exam, nothing to review")
        << noHomework << exam(1, 1, 0, 0)
        << QStringList({"Unit quiz", due, "", "ID_ChatList_GoCheck", "ID_ChatList_Submitted 28/30"});
    QTest::newRow("teacher, exams to review")
        << noHomework << exam(1, 2, 3, 0)
        << QStringList({"ID_ChatList_OnGoing(2)", "ID_Test: 2", "", "ID_ChatList_Unreviewed(3)",
                        "ID_ChatList_Submitted 28/30"});
    QTest::newRow("student, one exam")
        << noHomework << exam(2, 1, 0, 0) << QStringList({"Unit quiz", due, "", "ID_ChatList_DoTest", ""});
    // Differs from the row above just in its one unread review, which turns the badge from doing
    // the test into reviewed.
    QTest::newRow("student, one exam with its review waiting")
        << noHomework << exam(2, 1, 0, 1) << QStringList({"Unit quiz", due, "", "ID_ChatList_Reviewed", ""});
    QTest::newRow("student, several exams")
        << noHomework << exam(2, 3, 0, 1)
        << QStringList({"ID_ChatList_ToDo(3)", "ID_Test: 3", "", "ID_ChatList_Unsubmitted(2)",
                        "ID_ChatList_UnreadReview 1"});
    // Both kinds are added up: 1 homework and 2 exams make 3 going on, 4 and 3 make 7 unreviewed,
    // and 21 of 30 with 28 of 30 make 49/60. The single homework counts as 1, and its title gives
    // way to the totals.
    QTest::newRow("teacher, homework and exam")
        << entity(0, 0, false) << exam(1, 2, 3, 0)
        << QStringList({"ID_ChatList_OnGoing(3)", "ID_ClusterInfoDisplay_Task: 1", "ID_Test: 2",
                        "ID_ChatList_Unreviewed(7)", "ID_ChatList_Submitted 49/60"});
    // The sums for a student: 30 and 3 to do make 33, 21 and 2 unsubmitted make 23, 4 and 1 unread
    // reviews make 5.
    QTest::newRow("student, homework and exam")
        << summary(1) << exam(2, 3, 0, 1)
        << QStringList({"ID_ChatList_ToDo(33)", "ID_ClusterInfoDisplay_Task: 30", "ID_Test: 3",
                        "ID_ChatList_Unsubmitted(23)", "ID_ChatList_UnreadReview 5"});
}

void TestChatListBands::taskBandTexts()
{
    QFETCH(HomeworkInfoPtr, homework);
    QFETCH(ExamInfoPtr, exam);
    QFETCH(QStringList, texts);
    const std::optional<KivChat::TaskBandTexts> band = KivChat::taskBandTexts(homework, exam);
    // The result is an optional that can be empty, so it is checked before the comparison reads
    // its fields.
    QVERIFY(band);
    QCOMPARE(QStringList({band->title, band->subtitle, band->extra, band->badge, band->counts}), texts);
}

// Covers a homework whose infoType disagrees with its real class. No texts can be made from it,
// yet the row keeps its full height and paints without them.
void TestChatListBands::homeworkOfTheWrongKindDrawsTheIconAlone()
{
    auto homework = std::make_shared<HomeworkEntity>();
    homework->infoType = HomeworkInfo::Summary; // says it is a summary, is not
    QVERIFY(!KivChat::taskBandTexts(homework, ExamInfoPtr()));
    F::addConversation(ClusterID(601, ClusterType::Course), F::now());
    HomeworkManager::instance()->setHomework(601, homework);
    // Every test that draws a task band completes the sync for the conversation after setting its
    // tasks and before opening the model. Keep that order when adding one.
    TaskSyncManager::instance()->completeSync({601});
    ChatListModel *model = F::open();
    const QModelIndex index = indexOf(model, ClusterID(601, ClusterType::Course));
    // The band still takes its space in the row although it has no texts to show.
    QCOMPARE(sizeOf(*m_delegate, index).height(), 135);
    PaintRecorder recorder;
    paintRow(*m_delegate, index, recorder);
    // The title of a task band is drawn at 13 px, as taskBandDrawing checks, so no text of that
    // size means no title.
    QVERIFY(recorder.textsAtSize(13).isEmpty());
}

void TestChatListBands::taskBandDrawing()
{
    F::addConversation(ClusterID(601, ClusterType::Course), F::now());
    auto homework = std::make_shared<HomeworkEntity>();
    // A student with a single homework has no counts text, which is what lets the badge take the
    // middle of the band.
    homework->role = HomeworkInfo::StudentRole;
    homework->title = QStringLiteral("Map worksheet");
    HomeworkManager::instance()->setHomework(601, homework);
    TaskSyncManager::instance()->completeSync({601});
    ChatListModel *model = F::open();
    PaintRecorder recorder;
    paintRow(*m_delegate, indexOf(model, ClusterID(601, ClusterType::Course)), recorder);
    const PaintRecorder::Text title = recorder.find(QStringLiteral("Map worksheet"));
    QCOMPARE(title.font.pixelSize(), 13);
    const PaintRecorder::Text badge = recorder.find(QStringLiteral("ID_ChatList_DoTask"));
    QCOMPARE(badge.font.pixelSize(), 11);
    QCOMPARE(badge.pen, QColor(0x009265));
    // Without counts the badge sits in the middle of the band's text area (rows 77 to 115).
    QVERIFY(qAbs(badge.rect.center().y() - 96.5) < 2);
    // From the right: 10 px margin of the card, 10 px from the card to the band and 12 px from the
    // band to the text, so 330 - 32 = 298.
    QCOMPARE(badge.rect.right(), qreal(RowWidth - 10 - 10 - 12));
}

void TestChatListBands::addFriendsRow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("wide") << 600 << false;
    QTest::newRow("narrow") << 250 << true;
}

void TestChatListBands::addFriendsRow()
{
    QFETCH(int, width);
    QFETCH(bool, shortened);
    ChatListModel *model = F::open();
    // The row for adding friends is the last one of the model, and it is there even though this
    // test adds no conversation.
    const QModelIndex tip = model->index(model->rowCount() - 1, 0);
    QCOMPARE(tip.data(ChatListRole::FakeSessionTypeRole).toInt(), int(FakeSessionType::AddFriendsTip));
    PaintRecorder recorder(QSize(width, 100));
    paintRow(*m_delegate, tip, recorder, width);
    const PaintRecorder::Text link = recorder.find(QStringLiteral("ID_AddFriends"));
    QCOMPARE(link.pen, QColor(0x009265));
    // 10 px margin of the card and 12 px inside it, which puts the link's right edge at 578 in the
    // wide row and at 228 in the narrow one.
    QCOMPARE(link.rect.right(), qreal(width - 10 - 12));
    const QStringList invite = recorder.textsAtSize(15);
    QCOMPARE(invite.size(), 1);
    // The translator shows ids, so an uncut text equals its id, and any difference means that it
    // was shortened.
    QCOMPARE(invite.first() != QStringLiteral("ID_ChatList_InviteFriendsToStudy"), shortened);
    // Neither line runs under the link (whole pixels measure, fractions draw).
    for (const PaintRecorder::Text &text : recorder.texts()) {
        // The link is skipped by its text, since it cannot end to the left of itself. The other
        // texts keep 8 px away from it.
        if (text.text != link.text)
            QVERIFY(text.rect.right() < link.rect.left() - 8 + 0.5);
    }
}

// ---- Every row kind ----

void TestChatListBands::textsEndInsideTheRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("inset"); // how far inside the row's card its texts stay, left and right
    const QStringList kinds = {
        "contact",   "muted group", "course, far-off lesson", "course, near lesson", "single lesson",
        "task band", "add friends"};
    for (const QString &kind : kinds) {
        // The bands of a course sit 10 px inside the card; a single lesson's button reaches its edge.
        const int inset = kind == QLatin1String("single lesson") ? 0 : kind == QLatin1String("add friends") ? 12 : 10;
        // Seven kinds at two widths make 14 rows, the narrow width forcing texts to be cut and the
        // wide one giving them room.
        for (const int width : {250, 600}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 px").arg(kind).arg(width))) << kind << width << inset;
        }
    }
}

// Builds one conversation of the given kind with overlong names and texts, paints it and requires
// every recorded text to lie inside the card. The two kinds with a last-message line get further
// checks on that line at the end.
void TestChatListBands::textsEndInsideTheRow()
{
    QFETCH(QString, kind);
    QFETCH(int, width);
    QFETCH(int, inset);
    // The texts a user reads, which are shorter than their ids.
    EnglishTexts english;
    // If the catalogue did not load, the ids would be measured in place of the real wording.
    QVERIFY(english.loadCatalogue());
    // Qt asks the translator installed last first, so the English wording hides the ids of the
    // base class until it is removed.
    QCoreApplication::installTranslator(&english);
    // A failing QVERIFY returns from the function at once. The guard removes the translator on
    // that path too, so later tests see ids again.
    const auto uninstall = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });

    const QString longName = QStringLiteral("Ms. Haddad-Rahimi of the science department, second floor");
    const QString longText = QStringLiteral("Please bring your lab notebooks and the signed forms tomorrow morning");
    EngineFixture::addUser(Amara, longName);
    EngineFixture::addUser(1001, longName);
    const ClusterID course(601, ClusterType::Course);
    ClusterID id;
    if (kind == QLatin1String("contact")) {
        id = Peer;
        F::addClusterInfo(Peer, false, false, QString(), 1, Amara);
        // An unread count gives the row one more thing to fit in beside its texts. It is set on
        // the session before the model opens.
        addLastMessage(Peer, 0, longText, Amara)->setUnreadCount(3);
    } else if (kind == QLatin1String("muted group")) {
        id = Group;
        F::addClusterInfo(Group, true, true, longName, 1, Amara);
        addLastMessage(Group, 0, longText, Amara)->setUnreadCount(5);
    } else if (kind.startsWith(QLatin1String("course"))) {
        id = course;
        F::addConversation(course, F::now(), false, 0, longName);
        F::addCourse(601);
        const bool near = kind.endsWith(QLatin1String("near lesson"));
        // 600 s lets the lesson be entered and brings the button; 86000 s is just under a day and
        // brings the longest kind of countdown, with hours.
        F::addLesson(601, 60101, F::now() + (near ? 600 : 86000));
        LessonInfo details;
        details.classId = 60101;
        details.name = longText;
        details.teacherUid = 1001;
        details.teacherName = longName;
        details.lengthMinutes = 45;
        CourseEngine::instance()->setLessonInfo(details);
    } else if (kind == QLatin1String("single lesson")) {
        id = ClusterID(801, ClusterType::SingleLessonCourse);
        F::addCourse(801, 3);
        // Three days ahead is past the limit of one day, so a date is shown. No lesson details are
        // set, which leaves the name and teacher empty.
        F::addLesson(801, 80101, F::now() + 3 * 86400, 1, 3);
    } else if (kind == QLatin1String("task band")) {
        id = course;
        F::addConversation(course, F::now(), false, 0, longName);
        auto homework = std::make_shared<HomeworkEntity>();
        homework->role = HomeworkInfo::TeacherRole;
        homework->title = longText;
        homework->studentCount = 300;
        homework->submittedCount = 211;
        homework->unreviewedCount = 14;
        HomeworkManager::instance()->setHomework(601, homework);
        // With a homework and an exam together the band shows totals: 1 + 12 = 13 going on, 14 +
        // 13 = 27 unreviewed and 211 + 280 = 491 of 600 submitted. This makes for wide numbers.
        auto exam = std::make_shared<ExamInfo>();
        exam->role = 1;
        exam->title = longText;
        exam->teacherExamCount = 12;
        exam->studentCount = 300;
        exam->submittedCount = 280;
        exam->unreviewedCount = 13;
        ExamManager::instance()->setExam(601, exam);
        TaskSyncManager::instance()->completeSync({601});
    }
    ChatListModel *model = F::open();
    // The row for adding friends has no conversation to look up, so it is taken from the end of
    // the model; id stays unset for it.
    const QModelIndex index =
        kind == QLatin1String("add friends") ? model->index(model->rowCount() - 1, 0) : indexOf(model, id);
    QVERIFY(index.isValid());
    // The height is asked for at the usual row width and used for 250 and 600 px alike, so this
    // relies on the height not depending on the width.
    const int height = sizeOf(*m_delegate, index).height();
    PaintRecorder recorder(QSize(width, height));
    {
        // The list's own font, narrower than the application's.
        QStyleOptionViewItem option = optionFor(QRect(0, 0, width, height));
        // The painter lives in its own block so that it has finished before the recorder is read.
        QPainter painter(&recorder);
        // The font is set on the painter and not in the option. A delegate that measured in one
        // font and drew in the other would misjudge where its texts end.
        painter.setFont(QFont(QStringLiteral("DejaVu Sans Condensed")));
        m_delegate->paint(&painter, option, index);
    }
    // With nothing recorded the loop below would pass without checking anything.
    QVERIFY(!recorder.texts().isEmpty());

    // The row's card (the option rectangle less its margins), less the inset of its bands.
    const QRectF inside =
        QRectF(QRect(0, 0, width, height).adjusted(10 + inset, index.row() == 0 ? 4 : 3, -10 - inset, -3))
            .adjusted(-0.5, -0.5, 0.5, 0.5);
    // Builds the failure message. Each arg() fills the lowest marker still left, so the calls must
    // keep this order: the text, its four edges, then the four edges of the area.
    const auto where = [](const PaintRecorder::Text &text, const QRectF &area) {
        return QStringLiteral("\"%1\" at %2,%3 to %4,%5 leaves %6,%7 to %8,%9")
            .arg(text.text)
            .arg(text.rect.left())
            .arg(text.rect.top())
            .arg(text.rect.right())
            .arg(text.rect.bottom())
            .arg(area.left())
            .arg(area.top())
            .arg(area.right())
            .arg(area.bottom());
    };
    // With a 250 px row and an inset of 10, a text may span from 19.5 to 230.5; the half pixel on
    // each side allows for fractions.
    for (const PaintRecorder::Text &text : recorder.texts())
        QVERIFY2(inside.contains(text.rect), qPrintable(where(text, inside)));
    if (kind != QLatin1String("contact") && kind != QLatin1String("muted group"))
        return;

    // The last-message line: one line that ends before the time, shortened with dots, the body
    // after the sender's name.
    const PaintRecorder::Text time = recorder.find(ChatListViewItem::formatTime(F::now() - 600, false));
    // The area of the last-message line is derived from this rectangle, so the time must have been
    // found. It is formatted from the same moment, 600 s ago, that addLastMessage gives the
    // session.
    QVERIFY(!time.text.isEmpty());
    // From the card's inner left edge to 6 px before the time, and 4 px above and below it, which
    // keeps the message on the same line as the time.
    const QRectF lineArea(inside.left(), time.rect.top() - 4, time.rect.left() - 6 + 0.5 - inside.left(),
                          time.rect.height() + 8);
    QString line;
    for (const PaintRecorder::Text &text : recorder.texts()) {
        // The line is recognised by its 12 px size and joined from its pieces. Any other text
        // drawn at that size, the time included, would fail the area check below.
        if (text.font.pixelSize() != 12)
            continue;
        QVERIFY2(lineArea.contains(text.rect), qPrintable(where(text, lineArea)));
        line += text.text;
    }
    // Either the whole text fitted or it was cut. Both the single ellipsis character and three
    // dots count as a cut.
    QVERIFY2(line.endsWith(longText) || line.endsWith(QChar(0x2026)) || line.endsWith(QLatin1String("...")),
             qPrintable(line));
    if (kind == QLatin1String("muted group")) {
        // The sender's name must not use up the line: something has to stand before the colon and
        // at least one character of the message after it. "A: B" has its colon at 1 and size 4,
        // more than 3, and passes; "A: " has size 3 and fails.
        const int colon = line.indexOf(QLatin1String(": "));
        QVERIFY2(colon > 0 && line.size() > colon + 2, qPrintable(line));
    }
}

// Paints the same rows repeatedly and reads what was logged: names and message texts must not
// appear, while ids and lengths must, once for each row.
void TestChatListBands::logsCarryIdsAndLengthsOnce()
{
    addPeople();
    addLastMessage(Group, 0, QStringLiteral("Hello"), Amara);
    EngineFixture::addUser(1001, QStringLiteral("Mr. Okafor"));
    F::addCourse(601);
    F::addLesson(601, 60101, F::now() + 600);
    LessonInfo details;
    details.classId = 60101;
    details.name = QStringLiteral("Fractions");
    details.teacherUid = 1001;
    details.teacherName = QStringLiteral("T. Okafor");
    CourseEngine::instance()->setLessonInfo(details);
    ChatListModel *model = F::open();
    // Lines already written count as seen, so the memory is cleared first; otherwise an earlier
    // test painting the same row could keep the expected lines from appearing.
    KivUtils::resetLogDistinct();
    LogCapture log;
    // The view paints a row again and again.
    for (int paint = 0; paint < 3; ++paint) {
        PaintRecorder recorder;
        paintRow(*m_delegate, indexOf(model, Group), recorder);
        paintRow(*m_delegate, indexOf(model, ClusterID(601, ClusterType::Course)), recorder);
    }
    for (const LogCapture::Record &record : log.records()) {
        // One word for each kind of private text set above. "Okafor" covers both the user's name
        // and the one carried by the lesson details.
        for (const char *written : {"Amara", "Class 7B", "Hello", "Fractions", "Okafor"})
            QVERIFY2(!record.message.contains(QLatin1String(written)), qPrintable(record.message));
    }
    // "Class 7B" has 8 characters and 501 is the id of the group. One record after three paints
    // shows that repeats are dropped.
    QCOMPARE(log.containing(QStringLiteral("draw contacts name: (8 characters) id: 501 type: 2")).size(), 1);
    const QList<LogCapture::Record> lessons = log.containing(QStringLiteral("draw class"));
    // Checked before first() is used on the list. The 9 characters expected below are those of
    // "Fractions".
    QCOMPARE(lessons.size(), 1);
    QVERIFY2(lessons.first().message.contains(QLatin1String("class:60101")), qPrintable(lessons.first().message));
    QVERIFY2(lessons.first().message.contains(QLatin1String(" name (9 characters)")),
             qPrintable(lessons.first().message));
}

// The test class is declared in this source file, so its generated meta-object code has to be
// included here, after the class.
QTEST_MAIN(TestChatListBands)
#include "tst_chatlistbands.moc"
