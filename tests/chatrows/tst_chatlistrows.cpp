// The conversation list's row delegate: sizes, the time, dragging a conversation out of the
// list, clicks on enter buttons, and the last-message line.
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

// The slots share one pattern: fill the engine and settings through F and the helpers of the base
// class, call F::open() for the model, then drive m_delegate by size, paint or mouse event and
// check what comes back. formatTime is the exception, calling a static function without a model.
// Painted rows go through a PaintRecorder, so texts, fills and positions are compared as recorded
// values. The order matters: a conversation needs its data before the model is asked for its
// index, and an index is looked up again after a change to the list.
class TestChatListRows : public ChatRows::RowsTest
{
    Q_OBJECT

private slots:
    // Qt Test finds these four by name. It runs init and cleanup around each data row, not just
    // around each function, so one row's conversations are set up afresh for the next.
    void initTestCase() { setUpCase(); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void cleanupTestCase() { tearDownCase(); }
    // Qt Test calls the function with the _data suffix first, then runs the function of the same
    // name once for each row it added. The QFETCH names must match the column names.
    void sizeByKind_data();
    void sizeByKind();
    void firstRowIsOnePixelTallerAndStartsLower();
    void formatTime_data();
    void formatTime();
    void dragStartsAfterTheDelayAndDistance();
    void dragOpensAWindowFrom64Pixels_data();
    void dragOpensAWindowFrom64Pixels();
    void enterButtonClick_data();
    void enterButtonClick();
    void enterButtonColours_data();
    void enterButtonColours();
    void oneToOneRowsHaveNoButtonsAndRightPressesAreConsumed();
    void taskBandHitTest();
    void summary_data();
    void summary();
    void stickerNamesFollowTheInterface();
    void emojiBecomePictures();
    void longLinesEndShort_data();
    void longLinesEndShort();
    void draftComesFirst();
    void labelsBeforeTheLine_data();
    void labelsBeforeTheLine();
    void unreadBadge_data();
    void unreadBadge();
};

// ---- Sizes ----

void TestChatListRows::sizeByKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("height");
    QTest::newRow("group") << "group" << 70;
    // A course conversation with nothing attached has the plain height, so the bands below are
    // what make a course row taller.
    QTest::newRow("course without lessons or tasks") << "course" << 70;
    // Two lessons and one task band add 64 px each to the plain 70: 70 + 3 * 64 = 262.
    QTest::newRow("course, two lessons and a homework") << "course+2+task" << 262;
    // The homework exists here too, but without completeSync it gets no band: 70 + 2 * 64 = 198.
    QTest::newRow("the same before the tasks are synchronised") << "course+2" << 198;
    // The task band does not depend on lessons: 70 + 64 = 134.
    QTest::newRow("course with an exam only") << "course+exam" << 134;
    // A single-lesson course has a lesson but no band for it, so it stays at 70.
    QTest::newRow("single-lesson course") << "single" << 70;
    QTest::newRow("single-lesson course whose lessons are gone") << "single, no lessons" << 70;
    QTest::newRow("add-friends row") << "tip" << 70;
}

// The kind string is a small recipe: its start picks the conversation type, and the parts after
// each plus sign pick what is attached to the course.
void TestChatListRows::sizeByKind()
{
    QFETCH(QString, kind);
    QFETCH(int, height);
    // A conversation first in the list, so that the row under test is not row 0.
    F::addConversation(ClusterID(900, ClusterType::Group), F::now(), true);
    // Stays default-constructed for "tip", whose row is found by its position instead of an id.
    ClusterID id;
    if (kind == QLatin1String("group")) {
        id = ClusterID(501, ClusterType::Group);
        // A minute older than the conversation added above, which has to stay in front of it.
        F::addConversation(id, F::now() - 60);
    } else if (kind.startsWith(QLatin1String("course"))) {
        id = ClusterID(601, ClusterType::Course);
        F::addConversation(id, F::now() - 60);
        // Tested with contains, because "course+2+task" needs the lessons as well. The checks on
        // the ending that follow then choose one task setup.
        if (kind.contains(QLatin1String("+2"))) {
            F::addCourse(601);
            F::addLesson(601, 60101, F::now() + 600);
            F::addLesson(601, 60102, F::now() + 4000);
        }
        // "course+2+task" and "course+2" set the same homework. They differ in completeSync alone,
        // which isolates synchronisation as the cause of the 64 px between 262 and 198.
        if (kind.endsWith(QLatin1String("task"))) {
            HomeworkManager::instance()->setHomework(601, std::make_shared<HomeworkEntity>());
            TaskSyncManager::instance()->completeSync({601});
        } else if (kind.endsWith(QLatin1String("+2"))) {
            HomeworkManager::instance()->setHomework(601, std::make_shared<HomeworkEntity>());
        } else if (kind.endsWith(QLatin1String("exam"))) {
            // An exam in place of homework, synchronised the same way, shows that either kind of
            // task brings the band.
            ExamManager::instance()->setExam(601, std::make_shared<ExamInfo>());
            TaskSyncManager::instance()->completeSync({601});
        }
    } else if (kind.startsWith(QLatin1String("single"))) {
        id = ClusterID(801, ClusterType::SingleLessonCourse);
        // With lessons, the row comes from the course and its lesson, with no conversation added.
        // Without them, the conversation is what puts the row in the list.
        if (kind == QLatin1String("single")) {
            F::addCourse(801, 3);
            F::addLesson(801, 80101, F::now() + 3600, 1, 3);
        } else {
            F::addConversation(id, F::now() - 60);
        }
    }
    ChatListModel *model = F::open();
    // The add-friends row is the last row of the model and has no id to search for.
    const QModelIndex index =
        kind == QLatin1String("tip") ? model->index(model->rowCount() - 1, 0) : indexOf(model, id);
    QVERIFY(index.isValid());
    // The expected heights hold from row 1 on. Row 0 is a pixel taller, as the next test shows,
    // and would give 71 for a plain group.
    QVERIFY(index.row() > 0);
    QCOMPARE(sizeOf(*m_delegate, index), QSize(RowWidth, height));
}

// Paints both rows onto real images instead of a recorder, because the question is on which pixel
// line the content begins.
void TestChatListRows::firstRowIsOnePixelTallerAndStartsLower()
{
    F::addConversation(ClusterID(501, ClusterType::Group), F::now());
    F::addConversation(ClusterID(502, ClusterType::Group), F::now() - 60);
    ChatListModel *model = F::open();
    for (int row = 0; row < 2; ++row) {
        const QModelIndex index = model->index(row, 0);
        const int height = sizeOf(*m_delegate, index).height();
        QCOMPARE(height, row == 0 ? 71 : 70);
        QImage image(RowWidth, height, QImage::Format_ARGB32_Premultiplied);
        // An opaque black ground, so that the first pixel of another colour marks where the
        // delegate began to paint.
        image.fill(Qt::black);
        QPainter painter(&image);
        m_delegate->paint(&painter, optionFor(image.rect()), index);
        painter.end();
        // Down the middle of the row: black above the outline, which straddles the content's
        // top edge, white below it.
        int firstPainted = -1;
        // Stops at the first painted line. If nothing is painted, firstPainted stays -1 and the
        // comparison below fails.
        for (int y = 0; y < height && firstPainted < 0; ++y) {
            if (image.pixel(RowWidth / 2, y) != qRgb(0, 0, 0))
                firstPainted = y;
        }
        // The additional pixel of row 0 goes above the content: it starts at 3 where the other row
        // starts at 2.
        QCOMPARE(firstPainted, row == 0 ? 3 : 2);
        // Two lines further down is past the outline and inside the content.
        QCOMPARE(image.pixel(RowWidth / 2, firstPainted + 2), qRgb(255, 255, 255));
    }
}


// ---- Time ----

void TestChatListRows::formatTime_data()
{
    // Each time has two expected texts, for the second argument of formatTime being false and
    // true. Where a text id such as ID_yesterday appears, the id itself is the expected word.
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("withoutClock");
    QTest::addColumn<QString>("withClock");
    // The clock stands at Monday 2026-03-02 09:00.
    QTest::newRow("never") << QDateTime::fromSecsSinceEpoch(0) << QString() << QString();
    // A time of today is shown as the clock in both forms, since there is no day to name.
    QTest::newRow("earlier today") << QDateTime(QDate(2026, 3, 2), QTime(8, 5)) << "08:05"
                                   << "08:05";
    QTest::newRow("yesterday") << QDateTime(QDate(2026, 3, 1), QTime(17, 30)) << "ID_yesterday"
                               << "ID_yesterday 17:30";
    // Three days before the Monday on which the clock stands.
    QTest::newRow("this week") << QDateTime(QDate(2026, 2, 27), QTime(14, 0)) << "Friday"
                               << "Friday 14:00";
    // The oldest day that is still called by its weekday.
    QTest::newRow("six days back") << QDateTime(QDate(2026, 2, 24), QTime(10, 15)) << "Tuesday"
                                   << "Tuesday 10:15";
    // Seven days back is a Monday again, the same weekday as today, so its name would be ambiguous
    // and the full date takes over.
    QTest::newRow("seven days back") << QDateTime(QDate(2026, 2, 23), QTime(10, 15)) << "2026/02/23"
                                     << "2026/02/23 10:15";
    // Past the week, the date carries its year, so the change of year needs no form of its own.
    QTest::newRow("last year") << QDateTime(QDate(2025, 12, 31), QTime(23, 59)) << "2025/12/31"
                               << "2025/12/31 23:59";
    // Tomorrow also gets its weekday, so a time slightly ahead of the clock still yields a
    // readable text.
    QTest::newRow("a later date") << QDateTime(QDate(2026, 3, 3), QTime(7, 0)) << "Tuesday"
                                  << "Tuesday 07:00";
}

void TestChatListRows::formatTime()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, withoutClock);
    QFETCH(QString, withClock);
    // formatTime takes seconds since the epoch. The first data row passes 0 and expects an empty
    // text in both forms.
    QCOMPARE(ChatListViewItem::formatTime(time.toSecsSinceEpoch(), false), withoutClock);
    QCOMPARE(ChatListViewItem::formatTime(time.toSecsSinceEpoch(), true), withClock);
}


// ---- Dragging a conversation out ----

void TestChatListRows::dragStartsAfterTheDelayAndDistance()
{
    F::addConversation(Group, F::now());
    ChatListModel *model = F::open();
    QListView view;
    view.setModel(model);
    const QModelIndex index = model->index(0, 0);
    // The row is the first in the list, hence 71 px. The view is passed along as the option's
    // widget.
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, RowWidth, 71), &view);
    int drags = 0;
    // The answer is called in place of a real drag, so the test needs no user and can count the
    // attempts. Qt::IgnoreAction means that nothing accepted the drop.
    KivModal::setDragAnswer([&drags](QDrag *, Qt::DropActions, Qt::DropAction) {
        ++drags;
        return Qt::IgnoreAction;
    });
    const QPoint press(100, 30);
    auto event = mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // The press is the origin from which the later moves are measured, in both time and distance.
    m_delegate->editorEvent(&event, model, option, index);
    // Far enough, but too soon.
    auto early = mouse(QEvent::MouseMove, press + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
    m_delegate->editorEvent(&early, model, option, index);
    QCOMPARE(drags, 0);

    // Long enough for the delay to be over, so from here on distance and button decide.
    QThread::msleep(110);
    // 3 + 2 = 5 px over the two axes is still too short. The last move, 3 + 3 = 6 px, is enough.
    auto near = mouse(QEvent::MouseMove, press + QPoint(3, 2), Qt::NoButton, Qt::LeftButton);
    m_delegate->editorEvent(&near, model, option, index);
    QCOMPARE(drags, 0);
    // Late enough and far enough, but no button is held. The move does not discard the press
    // either: the next one, with the button down, still starts the drag.
    auto released = mouse(QEvent::MouseMove, press + QPoint(20, 0), Qt::NoButton, Qt::NoButton);
    m_delegate->editorEvent(&released, model, option, index);
    QCOMPARE(drags, 0);
    auto far = mouse(QEvent::MouseMove, press + QPoint(3, 3), Qt::NoButton, Qt::LeftButton);
    m_delegate->editorEvent(&far, model, option, index);
    QCOMPARE(drags, 1);
    // Exactly one request was made in the whole sequence, and it was a drag rather than another
    // kind of modal call.
    QCOMPARE(KivModal::asked().size(), 1);
    QCOMPARE(KivModal::asked().first().kind, KivModal::Kind::Drag);
}

void TestChatListRows::dragOpensAWindowFrom64Pixels_data()
{
    // The move is how far the pointer travels during the drag. opened is the id expected in the
    // signal and is not compared when opens is false.
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<ClusterID>("opened");
    // One pixel short of the limit.
    QTest::newRow("63 px") << Group << QPoint(63, 0) << false << ClusterID();
    // The distance is the sum over both axes: 40 + 24 = 64. The straight line would be about 47
    // px, so this row also pins down how the distance is measured.
    QTest::newRow("64 px") << Group << QPoint(40, -24) << true << Group;
    // The number 801 is kept while the type changes from SingleLessonCourse to Course.
    QTest::newRow("a single-lesson course opens as a course")
        << ClusterID(801, ClusterType::SingleLessonCourse) << QPoint(0, 90) << true
        << ClusterID(801, ClusterType::Course);
}

void TestChatListRows::dragOpensAWindowFrom64Pixels()
{
    QFETCH(ClusterID, id);
    QFETCH(QPoint, move);
    QFETCH(bool, opens);
    QFETCH(ClusterID, opened);
    // A single-lesson course gets its row from the course and lesson data, the same setup as in
    // sizeByKind.
    if (id.type() == ClusterType::SingleLessonCourse) {
        F::addCourse(801, 3);
        F::addLesson(801, 80101, F::now() + 3600, 1, 3);
    } else {
        F::addConversation(id, F::now());
    }
    ChatListModel *model = F::open();
    QListView view;
    view.setModel(model);
    const QModelIndex index = indexOf(model, id);
    QVERIFY(index.isValid());
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, RowWidth, 71), &view);
    // A known starting point. The mouse events below carry positions in the row, whereas the
    // length of the drag shows in the cursor position, which the answer changes.
    QCursor::setPos(QPoint(300, 300));
    bool pictured = false;
    // Runs while the delegate waits for the drag to end. It returns Qt::IgnoreAction for short and
    // long moves alike, so the distance and not the drop result must decide whether a window
    // opens.
    KivModal::setDragAnswer([move, &pictured](QDrag *drag, Qt::DropActions, Qt::DropAction) {
        // The user carries the picture away and lets go.
        pictured = !drag->pixmap().isNull();
        QCursor::setPos(QCursor::pos() + move);
        return Qt::IgnoreAction;
    });
    // Connected before the events are sent, so that a signal emitted during the drag is counted.
    QSignalSpy shown(ImSignalObject::instance(), &ImSignalObject::showSingleChat);

    auto press = mouse(QEvent::MouseButtonPress, QPoint(100, 30), Qt::LeftButton, Qt::LeftButton);
    m_delegate->editorEvent(&press, model, option, index);
    // The same wait as in dragStartsAfterTheDelayAndDistance. Without it the move would come too
    // soon to start a drag.
    QThread::msleep(110);
    auto drag = mouse(QEvent::MouseMove, QPoint(120, 30), Qt::NoButton, Qt::LeftButton);
    m_delegate->editorEvent(&drag, model, option, index);

    QCOMPARE(KivModal::asked().size(), 1);
    // The drag must carry a picture even when it turns out too short to open a window.
    QVERIFY(pictured);
    QCOMPARE(shown.count(), opens ? 1 : 0);
    if (!opens)
        return;
    QCOMPARE(shown.first().first().value<ClusterID>(), opened);
    // The list gives the row no room while its window is open.
    F::settle();
    // The index is looked up again after the list has settled, and the row is expected to have
    // neither width nor height.
    QCOMPARE(m_delegate->sizeHint(option, indexOf(model, id)), QSize(0, 0));
    // A size of nothing would not by itself stop the delegate from drawing, so the paint call is
    // checked too: no text and no fill.
    PaintRecorder recorder;
    paintRow(*m_delegate, indexOf(model, id), recorder);
    QVERIFY(recorder.texts().isEmpty());
    QVERIFY(recorder.fills().isEmpty());
}


// ---- Enter buttons ----

void TestChatListRows::enterButtonClick_data()
{
    // Seconds from now to the start of the lesson: 600 is ten minutes ahead, 7200 two hours.
    QTest::addColumn<qint64>("startsIn");
    QTest::addColumn<bool>("entering");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("a lesson that can be entered") << qint64(600) << false << true;
    // Same lesson time as the row above, so the entering state alone is what suppresses the
    // signal.
    QTest::newRow("while its classroom is being entered") << qint64(600) << true << false;
    QTest::newRow("a lesson that cannot be entered yet") << qint64(7200) << false << false;
}

void TestChatListRows::enterButtonClick()
{
    QFETCH(qint64, startsIn);
    QFETCH(bool, entering);
    QFETCH(bool, emitted);
    F::addCourse(601);
    F::addLesson(601, 60101, F::now() + startsIn);
    ChatListModel *model = F::open();
    const QModelIndex index = indexOf(model, ClusterID(601, ClusterType::Course));
    // The model holds the lesson being entered under a role. The delegate learns the state from
    // the index and not from an earlier click.
    if (entering)
        model->setData(index, QVariant::fromValue(quint64(60101)), ChatListRole::EnterLessonRole);
    // The full height of the row, lesson band included. A plain 71 px would end above the button,
    // which is aimed at y = 96.
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, RowWidth, sizeOf(*m_delegate, index).height()));
    // The middle of the first lesson's button: the right 76 px of its band.
    const QPoint button(RowWidth - 10 - 10 - 38, 4 + 64 + 28);
    // Lessons are counted from 0. This confirms in every data row that the point hits the button,
    // so a missing signal cannot be due to a miss.
    QCOMPARE(ChatListViewItem::lessonButtonAt(index, button, option.rect), 0);
    QSignalSpy enter(m_delegate.get(), &ChatListViewItem::enterClassRoom);

    auto press = mouse(QEvent::MouseButtonPress, button, Qt::LeftButton, Qt::LeftButton);
    // Press and release are both consumed even when the lesson cannot be entered.
    QVERIFY(m_delegate->editorEvent(&press, model, option, index));
    auto release = mouse(QEvent::MouseButtonRelease, button, Qt::LeftButton, Qt::NoButton);
    QVERIFY(m_delegate->editorEvent(&release, model, option, index));
    QCOMPARE(enter.count(), emitted ? 1 : 0);
    // The page from which the classroom is entered is noted along with the signal. A click without
    // effect leaves it empty.
    QCOMPARE(KivTrack::instance()->enterClassForwardPage(), emitted ? QStringLiteral("Nembrix首页") : QString());
    // The lesson id comes before the course id, after a leading 1. The values are wrapped as
    // qulonglong for the comparison of the variants.
    if (emitted)
        QCOMPARE(enter.first(), QVariantList({qulonglong(1), qulonglong(60101), qulonglong(601)}));
}

void TestChatListRows::enterButtonColours_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("idle") << "idle" << QColor(0x009265);
    QTest::newRow("under the pointer") << "hover" << QColor(0x0C8962);
    QTest::newRow("held") << "pressed" << QColor(0x00835A);
    // The pointer is over this button as well, so the row shows that the entering colour wins over
    // the hover colour.
    QTest::newRow("its classroom is starting") << "entering" << QColor(0x98CBBB);
    // The same colour as idle: hovering is tracked for one button and not for the whole row.
    QTest::newRow("the pointer on another lesson's button") << "other" << QColor(0x009265);
}

void TestChatListRows::enterButtonColours()
{
    // Checks the colour of the first lesson's button in each state. The second lesson exists to
    // give the pointer another button to rest on.
    QFETCH(QString, state);
    QFETCH(QColor, colour);
    F::addCourse(601);
    F::addLesson(601, 60101, F::now() + 600);
    F::addLesson(601, 60102, F::now() + 900);
    ChatListModel *model = F::open();
    const QModelIndex index = indexOf(model, ClusterID(601, ClusterType::Course));
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, RowWidth, sizeOf(*m_delegate, index).height()));
    // 58 is 10 + 10 + 38, the same point as in enterButtonClick. The second button lies one 64 px
    // band lower.
    const QPoint first(RowWidth - 58, 4 + 64 + 28);
    const QPoint second = first + QPoint(0, 64);
    if (state == QLatin1String("entering"))
        model->setData(index, QVariant::fromValue(quint64(60101)), ChatListRole::EnterLessonRole);
    const QPoint over = state == QLatin1String("other") ? second : first;
    // The held state is reached by a move with the left button down, without a press event before
    // it.
    const bool held = state == QLatin1String("pressed");
    // Idle means that no mouse event has reached the delegate at all.
    if (state != QLatin1String("idle")) {
        auto move = mouse(QEvent::MouseMove, over, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
        QVERIFY(m_delegate->editorEvent(&move, model, option, index));
    }
    PaintRecorder recorder;
    paintRow(*m_delegate, index, recorder);
    // The first lesson's button: 76 px wide at the right of its band.
    QColor painted;
    // The width picks out buttons, and the point picks the first of them. Should nothing match,
    // painted stays an invalid colour and the comparison fails.
    for (const PaintRecorder::Fill &fill : recorder.fills()) {
        if (fill.rect.width() == 76 && fill.rect.contains(first))
            painted = fill.colour;
    }
    QCOMPARE(painted, colour);
}

void TestChatListRows::oneToOneRowsHaveNoButtonsAndRightPressesAreConsumed()
{
    addPeople();
    addLastMessage(Peer, 0, QStringLiteral("hi"), Amara);
    ChatListModel *model = F::open();
    const QModelIndex index = indexOf(model, Peer);
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, RowWidth, 71));
    // Near the right edge, within the 76 px that a button takes up in a lesson band. The event is
    // left unconsumed, so the view can go on handling the press.
    auto left = mouse(QEvent::MouseButtonPress, QPoint(RowWidth - 40, 30), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!m_delegate->editorEvent(&left, model, option, index));
    auto right = mouse(QEvent::MouseButtonPress, QPoint(100, 30), Qt::RightButton, Qt::RightButton);
    // A right press is taken by the delegate, so it does not reach the view's own handling.
    QVERIFY(m_delegate->editorEvent(&right, model, option, index));
}

void TestChatListRows::taskBandHitTest()
{
    F::addConversation(ClusterID(501, ClusterType::Group), F::now());
    F::addConversation(ClusterID(601, ClusterType::Course), F::now() - 60);
    HomeworkManager::instance()->setHomework(601, std::make_shared<HomeworkEntity>());
    ChatListModel *model = F::open();
    const QModelIndex course = indexOf(model, ClusterID(601, ClusterType::Course));
    // 70 + 64 = 134, the height of a row with a task band. The same rectangle is used for the
    // group, so its result cannot come from a smaller area.
    const QRect rect(0, 0, RowWidth, 134);
    // y = 97, below the conversation's own part of the row.
    const QPoint onBand(100, 3 + 64 + 30);
    QVERIFY(!ChatListViewItem::isOnTaskItem(course, onBand, rect)); // not synchronised yet
    // The same point in the same rectangle counts as a hit once the tasks are synchronised, so the
    // test depends on the state behind the index and not on geometry alone.
    TaskSyncManager::instance()->completeSync({601});
    F::settle();
    const QModelIndex synced = indexOf(model, ClusterID(601, ClusterType::Course));
    QVERIFY(ChatListViewItem::isOnTaskItem(synced, onBand, rect));
    // Inside the row but above the band, in the conversation's part.
    QVERIFY(!ChatListViewItem::isOnTaskItem(synced, QPoint(100, 30), rect));
    // A group has no task band, so the point that hits in the course row misses here.
    QVERIFY(!ChatListViewItem::isOnTaskItem(indexOf(model, ClusterID(501, ClusterType::Group)), onBand, rect));
}


// ---- The last-message line ----

void TestChatListRows::summary_data()
{
    // The columns up to msgId describe the last message, and line is the text expected in the row.
    // Text ids appear unreplaced in the expected lines.
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<quint64>("msgId");
    QTest::addColumn<QString>("line");
    const quint64 me = EngineFixture::MyUid;
    const QString none;
    // A time on the day at which the clock stands, so that the notice below prints the bare clock,
    // 08:30, without a day.
    const QString today = QString::number(QDateTime(QDate(2026, 3, 2), QTime(8, 30)).toSecsSinceEpoch());
    // Prefixes.
    QTest::newRow("text from a member")
        << Group << 0 << "Hello" << none << Amara << false << quint64(20001) << "Amara Diallo: Hello";
    // The user's own messages carry no name, even in a group.
    QTest::newRow("text from me") << Group << 0 << "Hello" << none << me << false << quint64(20001) << "Hello";
    // With one other person in the conversation the sender is evident, so the prefix is dropped.
    QTest::newRow("text in a one-to-one conversation")
        << Peer << 0 << "Hello" << none << Amara << false << quint64(20001) << "Hello";
    // The name that comes with the message is used when there is no user to look up.
    QTest::newRow("a sender the engine cannot name")
        << Group << 0 << "Hello" << none << Stranger << false << quint64(20001) << "Carried name: Hello";
    // A line feed and a no-break space become ordinary spaces, while the carriage return and the
    // line separator vanish, which leaves "two" and "three" joined.
    QTest::newRow("line breaks, separators and no-break spaces")
        << Group << 0 << QStringLiteral("one\ntwo\r\u2028three\u00A0four") << none << me << false << quint64(20001)
        << "one twothree four";
    // [smile] is drawn as a picture and leaves no text, so the space before it meets the
    // exclamation mark. [page 4] is not a known code and stays as typed.
    QTest::newRow("a bracketed word that is no emoji")
        << Group << 0 << "see [page 4] [smile]!" << none << me << false << quint64(20001) << "see [page 4] !";
    // Labels of message kinds.
    const QList<QPair<int, QString>> labels = {
        {1, "ID_MeetingChatList_Image"},        {2, "ID_MeetingChatList_TempClassroom"},
        {3, "ID_MeetingChatList_Card"},         {13, "ID_MeetingChatList_Card"},
        {4, "ID_MeetingChatList_Voice"},        {6, "ID_MeetingChatList_File"},
        {9, "ID_MeetingChatList_TaskTemplate"}, {10, "ID_MeetingChatList_FreeClassroom"},
        {12, "ID_MeetingChatList_Meeting"},     {14, "ID_MeetingChatList_ExamQuestion"},
        {16, "ID_MeetingChatList_TestPaper"},   {19, "ID_MeetingChatList_Microlecture"},
        {20, "ID_MeetingChatList_Microlecture"}};
    // The body is an empty object for these kinds: the label follows from the kind alone. Kinds 3
    // and 13 share a label, as do 19 and 20.
    for (const auto &label : labels) {
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(label.first)))
            << Group << label.first << "{}" << none << Amara << false << quint64(20001)
            << QStringLiteral("Amara Diallo: ") + label.second;
    }
    // Texts of the message rows, which name no sender.
    QTest::newRow("event") << Group << 7 << "{\"type\":1,\"clusterStatus\":1}" << none << Amara << false
                           << quint64(20002) << "ID_ChatMessage_Locked";
    QTest::newRow("mute") << Group << 11 << "{\"Type\":0,\"OperatorUID\":1000,\"IsMute\":true}" << none << me
                          << false << quint64(20001) << "ID_ChatMessageMute_MutedStudentMSG";
    // The operation time is filled in from today, which gives the (08:30) at the end of the line.
    QTest::newRow("blocked by a member")
        << Group << 103 << "{}" << QStringLiteral("{\"opUID\":1000,\"opTime\":%1}").arg(today) << Amara << false
        << quint64(20001) << "Amara Diallo: ID_ChatMessageShielding_BlockedMessage(08:30)";
    QTest::newRow("blocked by the system") << Group << 105 << "{}" << none << Amara << false << quint64(20001)
                                           << "Amara Diallo: ID_ChatMessageSensitive_SystemBlockedMessage";
    // Recalled messages.
    QTest::newRow("I recalled") << Group << 0 << "oops" << none << me << true << quint64(20001)
                                << "ID_YouRetractedAMessage";
    // Name and text are joined by a space here, not by the colon used for ordinary messages.
    QTest::newRow("a member recalled")
        << Group << 0 << "oops" << none << Amara << true << quint64(20001) << "Amara Diallo ID_RetractedAMessage";
    // Unlike plain text, a recall names the other person in a one-to-one conversation too.
    QTest::newRow("the other party recalled")
        << Peer << 0 << "oops" << none << Amara << true << quint64(20001) << "Amara Diallo ID_RetractedAMessage";
    QTest::newRow("a stranger recalled") << Group << 0 << "oops" << none << Stranger << true << quint64(20001)
                                         << "Carried name ID_RetractedAMessage";
    // Stickers (the interface is in English here; see stickerNamesFollowTheInterface).
    QTest::newRow("sticker") << Group << 8 << "{\"name_en\":\"Star\",\"name_zh\":\"星星\"}" << none << Amara
                             << false << quint64(20001) << "Amara Diallo: [Star]";
    // A missing name leaves the brackets empty instead of dropping them.
    QTest::newRow("sticker without a name")
        << Group << 8 << "{}" << none << Amara << false << quint64(20001) << "Amara Diallo: []";
    // Pin notices.
    QTest::newRow("I pinned") << Group << 109 << "{}"
                              << "{\"operation\":1}" << me << false << quint64(20001) << "ID_yoursID_MessageToped";
    // Operation 0 gives the cancel text and 1 the pinned text. The name is followed directly by
    // the text, with no separator.
    QTest::newRow("a member unpinned")
        << Group << 109 << "{}"
        << "{\"operation\":0}" << Amara << false << quint64(20001) << "Amara DialloID_MessageCancelToped";
    // A missing operation counts as 0. For an unknown sender the line begins with "Class 7B", not
    // with the carried name used for text messages.
    QTest::newRow("a stranger, no operation")
        << Group << 109 << "{}" << none << Stranger << false << quint64(20001) << "Class 7BID_MessageCancelToped";
    // JSON bodies.
    QTest::newRow("class notice") << Group << 21 << "{\"noticeContent\":\"Bring\\nforms\"}" << none << Amara
                                  << false << quint64(20001)
                                  << "Amara Diallo: [ID_Cluster_Notice_Title_Notice]Bring forms";
    // A body that cannot be parsed still gets its label and prefix, with nothing after them.
    QTest::newRow("class notice, not JSON") << Group << 21 << "Bring forms" << none << Amara << false
                                            << quint64(20001) << "Amara Diallo: [ID_Cluster_Notice_Title_Notice]";
    // With a link, the title is shown and the rich content ignored. Assistant messages have no
    // sender prefix.
    QTest::newRow("assistant with a link")
        << Group << 22 << "{\"linkUrl\":\"https://x\",\"title\":\"Read me\",\"richContent\":\"no\"}" << none
        << Amara << false << quint64(20001) << "Read me";
    // The HTML is reduced to text: a line break becomes a space, while two paragraphs run together
    // as "OneTwo".
    QTest::newRow("assistant rich content") << Group << 22 << "{\"richContent\":\"<p>One</p><p>Two<br>lines</p>\"}"
                                            << none << Amara << false << quint64(20001) << "OneTwo lines";
    // Kind 22 has no label to fall back on, so an unreadable body leaves the line empty.
    QTest::newRow("assistant, not JSON")
        << Group << 22 << "<p>One</p>" << none << Amara << false << quint64(20001) << "";
    // The link name goes into the brackets, and the line feed in the title becomes a space.
    QTest::newRow("LMS activity") << Group << 23 << "{\"linkName\":\"Quiz\",\"title\":\"Unit\\n1\"}" << none
                                  << Amara << false << quint64(20001) << "Amara Diallo: [Quiz] Unit 1";
    QTest::newRow("class homepage") << Group << 24 << "{\"title\":\"Our class\"}" << none << Amara << false
                                    << quint64(20001)
                                    << "Amara Diallo: [ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER] Our class";
    // The body is shown as it stands, neither parsed nor prefixed.
    QTest::newRow("questionnaire") << Group << 201 << "Fill in the form" << none << Amara << false << quint64(20001)
                                   << "Fill in the form";
    // Kinds the list has no words for.
    QTest::newRow("unsupported kind") << Group << 5 << "{}" << none << Amara << false << quint64(20001)
                                      << "Amara Diallo: [ID_ChatMessageUnsupported_MessageNoSupported]";
    // With a message id of 0 the notice about unsupported messages is left out and the prefix
    // stands alone.
    QTest::newRow("unsupported kind without ids")
        << Group << 5 << "{}" << none << Amara << false << quint64(0) << "Amara Diallo: ";
    // Kind 100 gets the same notice as kind 5 but without the sender's name.
    QTest::newRow("unsupported kind without a prefix")
        << Group << 100 << "{}" << none << Amara << false << quint64(20001)
        << "[ID_ChatMessageUnsupported_MessageNoSupported]";
}

void TestChatListRows::summary()
{
    QFETCH(ClusterID, id);
    QFETCH(int, type);
    QFETCH(QString, content);
    QFETCH(QString, extra);
    QFETCH(quint64, talker);
    QFETCH(bool, undone);
    QFETCH(quint64, msgId);
    QFETCH(QString, line);
    // Provides the people and names that the expected lines refer to, before the message that uses
    // them.
    addPeople();
    addLastMessage(id, type, content, talker, extra, undone, msgId);
    ChatListModel *model = F::open();
    QCOMPARE(lineOf(*m_delegate, indexOf(model, id)), line);
}

void TestChatListRows::stickerNamesFollowTheInterface()
{
    addPeople();
    addLastMessage(Group, 8, QStringLiteral("{\"name_en\":\"Star\",\"name_zh\":\"星星\"}"), EngineFixture::MyUid);
    ChatListModel *model = F::open();
    // The language changes after the model is open, so the name must be chosen when the row is
    // painted and not when it is loaded.
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::Chinese, QLocale::China));
    QCOMPARE(lineOf(*m_delegate, indexOf(model, Group)), QStringLiteral("[星星]"));
    // Neither of the two languages in the message: the English name is the fallback.
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::French, QLocale::France));
    QCOMPARE(lineOf(*m_delegate, indexOf(model, Group)), QStringLiteral("[Star]"));
}

void TestChatListRows::emojiBecomePictures()
{
    addPeople();
    addLastMessage(Group, 0, QStringLiteral("hi [smile] there"), EngineFixture::MyUid);
    ChatListModel *model = F::open();
    // Codes are looked up in English whatever the interface.
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::Chinese, QLocale::China));
    // A width of 600 leaves room for the whole line, so no piece is shortened.
    PaintRecorder recorder(QSize(600, 200));
    paintRow(*m_delegate, indexOf(model, Group), recorder, 600);
    // Size 12 picks out the last-message line from the other texts of the row. The two spaces are
    // those on either side of the picture.
    QCOMPARE(recorder.textsAtSize(12).join(QString()), QStringLiteral("hi  there"));
    // The picture sits between the two pieces of text.
    const PaintRecorder::Text before = recorder.find(QStringLiteral("hi "));
    const PaintRecorder::Text after = recorder.find(QStringLiteral(" there"));
    // The gap between the two pieces is the picture's width, 16 px. Half a pixel is allowed for
    // fractional text widths.
    QVERIFY(qAbs(after.rect.left() - before.rect.right() - 16) < 0.5);
}

void TestChatListRows::longLinesEndShort_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<QString>("ending");
    // Shortened text ends in the single ellipsis character. The next row expects three full stops,
    // which are drawn as a piece of their own after a picture.
    QTest::newRow("a text piece is elided") << QString(60, QLatin1Char('w')) << EngineFixture::MyUid << "…";
    QTest::newRow("an emoji that crosses the width is followed by dots")
        << QStringLiteral("ww[smile][smile][smile][smile][smile][smile][smile][smile][smile][smile][smile]")
        << EngineFixture::MyUid << "...";
    // The name uses up the width, so the ellipsis is the end of the name and the body is not
    // reached.
    QTest::newRow("a sender's name wider than the line is shortened before the body")
        << QStringLiteral("Hello to the whole class") << Amara << "…";
}

void TestChatListRows::longLinesEndShort()
{
    QFETCH(QString, content);
    QFETCH(quint64, talker);
    QFETCH(QString, ending);
    // Gives Amara a long name, so addPeople is not used here. It matters in the data row where she
    // is the sender, since the user's own messages carry no name.
    EngineFixture::addUser(Amara, QStringLiteral("Amara Diallo with a name long enough to fill a narrow row"));
    F::addClusterInfo(Group, false, false, QStringLiteral("Class 7B"), 1, Amara);
    addLastMessage(Group, 0, content, talker);
    ChatListModel *model = F::open();
    // Paints at 260 px and keeps the pieces of the last-message line in drawing order, so the last
    // one shows how the line ends.
    const QStringList pieces = [&] {
        PaintRecorder recorder;
        paintRow(*m_delegate, indexOf(model, Group), recorder, 260);
        return recorder.textsAtSize(12);
    }();
    QVERIFY(!pieces.isEmpty());
    // On failure the pieces are printed with bars between them, which shows where the line was
    // split.
    QVERIFY2(pieces.last().endsWith(ending), qPrintable(pieces.join(QLatin1Char('|'))));
    QVERIFY(!pieces.join(QString()).contains(QLatin1Char('x')));
}

void TestChatListRows::draftComesFirst()
{
    addPeople();
    // The last message is a recalled one, which would have its own line. The draft has to replace
    // that as well.
    addLastMessage(Group, 0, QStringLiteral("recalled"), Amara, QString(), true);
    ChatListModel *model = F::open();
    QTextDocument draft;
    ChatTextEdit::setupSvgTextObject(&draft);
    QTextCursor cursor(&draft);
    cursor.insertText(QStringLiteral("Hi "));
    const QString smile = QStringLiteral("[smile]");
    // An emoji in a document is one replacement character, and its format carries the code and the
    // picture's path. It adds no text to the expected line.
    cursor.insertText(
        QString(QChar::ObjectReplacementCharacter),
        KivChat::emojiObjectFormat(smile, EmoteManager::instance()->getPathByShort(smile, QLocale::English),
                                   EmoteManager::Small));
    QTextImageFormat picture;
    picture.setName(QStringLiteral(":/chat/images/chat/image_default.svg"));
    // This property tells kinds of inserted picture apart: 1 is shown as the image label, 6 as a
    // mention. Both pictures here have the same name, so the property must decide.
    picture.setProperty(QTextFormat::UserProperty + 1, 1);
    cursor.insertImage(picture);
    QTextImageFormat mention;
    mention.setName(QStringLiteral(":/chat/images/chat/image_default.svg"));
    mention.setProperty(QTextFormat::UserProperty + 1, 6);
    // The text of a mention is stored beside its picture, and the line shows this text instead of
    // a label.
    mention.setProperty(QTextFormat::UserProperty + 5, QStringLiteral("@Amara"));
    cursor.insertImage(mention);
    // The fragment holds its own copy of the content, taken after everything has been inserted.
    model->setDraft(Group, QTextDocumentFragment(&draft));
    QCOMPARE(lineOf(*m_delegate, indexOf(model, Group)),
             QStringLiteral("ID_MeetingChatList_DraftHi ID_MeetingChatList_Image@Amara"));
}

void TestChatListRows::labelsBeforeTheLine_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<uint>("unread");
    QTest::addColumn<bool>("mentioned");
    QTest::addColumn<bool>("draft");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QColor>("labelColour");
    // The count is put before the line for a muted conversation, in grey.
    QTest::newRow("muted, several unread")
        << true << 5u << false << false << "ID_ChatList_item(5)Hello" << QColor(0x666666);
    // A single unread message gets no count. The invalid colour tells the test to skip the colour
    // check.
    QTest::newRow("muted, one unread") << true << 1u << false << false << "Hello" << QColor();
    QTest::newRow("not muted") << false << 5u << false << false << "Hello" << QColor();
    // Muted with 5 unread as in the first row, yet the mention label takes the place of the count.
    QTest::newRow("a mention") << true << 5u << true << false << "ID_MeetingChatList_HasMentionMeHello"
                               << QColor(0xFF6741);
    // Just the label gives way to the mention: the draft's text still replaces the message.
    QTest::newRow("a mention beats the draft")
        << false << 0u << true << true << "ID_MeetingChatList_HasMentionMeThe draft" << QColor(0xFF6741);
    QTest::newRow("a draft") << false << 0u << false << true << "ID_MeetingChatList_DraftThe draft" << QColor();
}

void TestChatListRows::labelsBeforeTheLine()
{
    QFETCH(bool, muted);
    QFETCH(uint, unread);
    QFETCH(bool, mentioned);
    QFETCH(bool, draft);
    QFETCH(QString, line);
    QFETCH(QColor, labelColour);
    F::addClusterInfo(Group, false, muted, QStringLiteral("Class 7B"));
    // The session is returned so that its unread count and mention flag can be set before the list
    // is opened.
    SessionPtr session = addLastMessage(Group, 0, QStringLiteral("Hello"), EngineFixture::MyUid);
    session->setUnreadCount(unread);
    session->setIsMentionMe(mentioned);
    ChatListModel *model = F::open();
    if (draft)
        model->setDraft(Group, QTextDocumentFragment::fromPlainText(QStringLiteral("The draft")));
    PaintRecorder recorder(QSize(600, 200));
    paintRow(*m_delegate, indexOf(model, Group), recorder, 600);
    QCOMPARE(recorder.textsAtSize(12).join(QString()), line);
    // In the rows with a colour the line begins with a label, so the first piece of size 12 is the
    // one to check.
    if (labelColour.isValid())
        QCOMPARE(recorder.find(recorder.textsAtSize(12).first()).pen, labelColour);
}

void TestChatListRows::unreadBadge_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<uint>("unread");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSizeF>("shape");
    QTest::addColumn<QPointF>("centre");
    // The avatar spans 20 to 55 across and 18 to 53 down in row 0: the marks sit on its
    // top-right corner.
    QTest::newRow("99") << false << 99u << "99" << QSizeF(16, 16) << QPointF(54.5, 18);
    // Above 99 the number is capped. The badge grows from 16 to 23 px but keeps its centre, so it
    // widens evenly to both sides.
    QTest::newRow("100") << false << 100u << "99+" << QSizeF(23, 16) << QPointF(54.5, 18);
    // A muted conversation shows a 6 px dot without a number, however many messages are unread.
    QTest::newRow("muted: a dot") << true << 100u << QString() << QSizeF(6, 6) << QPointF(55, 18);
    // A default QSizeF is invalid, which the test reads as no badge expected.
    QTest::newRow("nothing unread") << false << 0u << QString() << QSizeF() << QPointF();
}

void TestChatListRows::unreadBadge()
{
    QFETCH(bool, muted);
    QFETCH(uint, unread);
    QFETCH(QString, text);
    QFETCH(QSizeF, shape);
    QFETCH(QPointF, centre);
    F::addClusterInfo(Group, false, muted, QStringLiteral("Class 7B"));
    addLastMessage(Group, 0, QStringLiteral("Hello"), EngineFixture::MyUid)->setUnreadCount(unread);
    ChatListModel *model = F::open();
    PaintRecorder recorder;
    paintRow(*m_delegate, indexOf(model, Group), recorder);
    QVector<PaintRecorder::Fill> red;
    // The badge is recognised by its red, so other fills in the row do not matter.
    for (const PaintRecorder::Fill &fill : recorder.fills()) {
        if (fill.colour == QColor(0xED4747))
            red << fill;
    }
    // Counting all red fills also catches a dot and a number badge drawn together.
    QCOMPARE(red.size(), shape.isValid() ? 1 : 0);
    if (!shape.isValid())
        return;
    QCOMPARE(red.first().rect.size(), shape);
    QCOMPARE(red.first().rect.center(), centre);
    // The number is drawn at size 10, which keeps it apart from the last-message line at size 12.
    QCOMPARE(recorder.textsAtSize(10).contains(text), !text.isEmpty());
}

// Supplies main() with the application object that the views, cursor and events need. The moc file
// is included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestChatListRows)
#include "tst_chatlistrows.moc"
