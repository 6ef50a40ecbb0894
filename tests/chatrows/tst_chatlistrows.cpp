// The conversation list's row delegate: sizes, painting of the bands, the last-message line,
// hit tests, clicks on enter buttons and dragging a conversation out of the list.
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

class TestChatListRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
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

private:
    IdTexts m_texts;
    std::unique_ptr<AbstractItemViewTooltiper> m_tooltiper;
    std::unique_ptr<ChatListViewItem> m_delegate;
};

void TestChatListRows::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

void TestChatListRows::init()
{
    F::reset();
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English, QLocale::UnitedStates));
    m_tooltiper = std::make_unique<AbstractItemViewTooltiper>();
    m_delegate = std::make_unique<ChatListViewItem>(m_tooltiper.get());
}

void TestChatListRows::cleanup()
{
    KivModal::reset();
    m_delegate.reset();
    m_tooltiper.reset();
}

void TestChatListRows::cleanupTestCase()
{
    F::close();
    QCoreApplication::removeTranslator(&m_texts);
}


// ---- Sizes ----

void TestChatListRows::sizeByKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("height");
    QTest::newRow("group") << "group" << 70;
    QTest::newRow("course without lessons or tasks") << "course" << 70;
    QTest::newRow("course, two lessons and a homework") << "course+2+task" << 262;
    QTest::newRow("the same before the tasks are synchronised") << "course+2" << 198;
    QTest::newRow("course with an exam only") << "course+exam" << 134;
    QTest::newRow("single-lesson course") << "single" << 70;
    QTest::newRow("single-lesson course whose lessons are gone") << "single, no lessons" << 70;
    QTest::newRow("add-friends row") << "tip" << 70;
}

void TestChatListRows::sizeByKind()
{
    QFETCH(QString, kind);
    QFETCH(int, height);
    // A conversation first in the list, so that the row under test is not row 0.
    F::addConversation(ClusterID(900, ClusterType::Group), F::now(), true);
    ClusterID id;
    if (kind == QLatin1String("group")) {
        id = ClusterID(501, ClusterType::Group);
        F::addConversation(id, F::now() - 60);
    } else if (kind.startsWith(QLatin1String("course"))) {
        id = ClusterID(601, ClusterType::Course);
        F::addConversation(id, F::now() - 60);
        if (kind.contains(QLatin1String("+2"))) {
            F::addCourse(601);
            F::addLesson(601, 60101, F::now() + 600);
            F::addLesson(601, 60102, F::now() + 4000);
        }
        if (kind.endsWith(QLatin1String("task"))) {
            HomeworkManager::instance()->setHomework(601, std::make_shared<HomeworkEntity>());
            TaskSyncManager::instance()->completeSync({601});
        } else if (kind.endsWith(QLatin1String("+2"))) {
            HomeworkManager::instance()->setHomework(601, std::make_shared<HomeworkEntity>());
        } else if (kind.endsWith(QLatin1String("exam"))) {
            ExamManager::instance()->setExam(601, std::make_shared<ExamInfo>());
            TaskSyncManager::instance()->completeSync({601});
        }
    } else if (kind.startsWith(QLatin1String("single"))) {
        id = ClusterID(801, ClusterType::SingleLessonCourse);
        if (kind == QLatin1String("single")) {
            F::addCourse(801, 3);
            F::addLesson(801, 80101, F::now() + 3600, 1, 3);
        } else {
            F::addConversation(id, F::now() - 60);
        }
    }
    ChatListModel *model = F::open();
    const QModelIndex index =
        kind == QLatin1String("tip") ? model->index(model->rowCount() - 1, 0) : indexOf(model, id);
    QVERIFY(index.isValid());
    QVERIFY(index.row() > 0);
    QCOMPARE(sizeOf(*m_delegate, index), QSize(RowWidth, height));
}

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
        image.fill(Qt::black);
        QPainter painter(&image);
        m_delegate->paint(&painter, optionFor(image.rect()), index);
        painter.end();
        // Down the middle of the row: black above the outline, which straddles the content's
        // top edge, white below it.
        int firstPainted = -1;
        for (int y = 0; y < height && firstPainted < 0; ++y) {
            if (image.pixel(RowWidth / 2, y) != qRgb(0, 0, 0))
                firstPainted = y;
        }
        QCOMPARE(firstPainted, row == 0 ? 3 : 2);
        QCOMPARE(image.pixel(RowWidth / 2, firstPainted + 2), qRgb(255, 255, 255));
    }
}


// ---- Time ----

void TestChatListRows::formatTime_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("withoutClock");
    QTest::addColumn<QString>("withClock");
    // The clock stands at Monday 2026-03-02 09:00.
    QTest::newRow("never") << QDateTime::fromSecsSinceEpoch(0) << QString() << QString();
    QTest::newRow("earlier today") << QDateTime(QDate(2026, 3, 2), QTime(8, 5)) << "08:05"
                                   << "08:05";
    QTest::newRow("yesterday") << QDateTime(QDate(2026, 3, 1), QTime(17, 30)) << "ID_yesterday"
                               << "ID_yesterday 17:30";
    QTest::newRow("this week") << QDateTime(QDate(2026, 2, 27), QTime(14, 0)) << "Friday"
                               << "Friday 14:00";
    QTest::newRow("six days back") << QDateTime(QDate(2026, 2, 24), QTime(10, 15)) << "Tuesday"
                                   << "Tuesday 10:15";
    QTest::newRow("seven days back") << QDateTime(QDate(2026, 2, 23), QTime(10, 15)) << "2026/02/23"
                                     << "2026/02/23 10:15";
    QTest::newRow("last year") << QDateTime(QDate(2025, 12, 31), QTime(23, 59)) << "2025/12/31"
                               << "2025/12/31 23:59";
    QTest::newRow("a later date") << QDateTime(QDate(2026, 3, 3), QTime(7, 0)) << "Tuesday"
                                  << "Tuesday 07:00";
}

void TestChatListRows::formatTime()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, withoutClock);
    QFETCH(QString, withClock);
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
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, RowWidth, 71), &view);
    int drags = 0;
    KivModal::setDragAnswer([&drags](QDrag *, Qt::DropActions, Qt::DropAction) {
        ++drags;
        return Qt::IgnoreAction;
    });
    const QPoint press(100, 30);
    auto event = mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    m_delegate->editorEvent(&event, model, option, index);
    // Far enough, but too soon.
    auto early = mouse(QEvent::MouseMove, press + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
    m_delegate->editorEvent(&early, model, option, index);
    QCOMPARE(drags, 0);

    QThread::msleep(110);
    auto near = mouse(QEvent::MouseMove, press + QPoint(3, 2), Qt::NoButton, Qt::LeftButton);
    m_delegate->editorEvent(&near, model, option, index);
    QCOMPARE(drags, 0);
    auto released = mouse(QEvent::MouseMove, press + QPoint(20, 0), Qt::NoButton, Qt::NoButton);
    m_delegate->editorEvent(&released, model, option, index);
    QCOMPARE(drags, 0);
    auto far = mouse(QEvent::MouseMove, press + QPoint(3, 3), Qt::NoButton, Qt::LeftButton);
    m_delegate->editorEvent(&far, model, option, index);
    QCOMPARE(drags, 1);
    QCOMPARE(KivModal::asked().size(), 1);
    QCOMPARE(KivModal::asked().first().kind, KivModal::Kind::Drag);
}

void TestChatListRows::dragOpensAWindowFrom64Pixels_data()
{
    QTest::addColumn<ClusterID>("id");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<ClusterID>("opened");
    QTest::newRow("63 px") << Group << QPoint(63, 0) << false << ClusterID();
    QTest::newRow("64 px") << Group << QPoint(40, -24) << true << Group;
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
    QCursor::setPos(QPoint(300, 300));
    bool pictured = false;
    KivModal::setDragAnswer([move, &pictured](QDrag *drag, Qt::DropActions, Qt::DropAction) {
        // The user carries the picture away and lets go.
        pictured = !drag->pixmap().isNull();
        QCursor::setPos(QCursor::pos() + move);
        return Qt::IgnoreAction;
    });
    QSignalSpy shown(ImSignalObject::instance(), &ImSignalObject::showSingleChat);

    auto press = mouse(QEvent::MouseButtonPress, QPoint(100, 30), Qt::LeftButton, Qt::LeftButton);
    m_delegate->editorEvent(&press, model, option, index);
    QThread::msleep(110);
    auto drag = mouse(QEvent::MouseMove, QPoint(120, 30), Qt::NoButton, Qt::LeftButton);
    m_delegate->editorEvent(&drag, model, option, index);

    QCOMPARE(KivModal::asked().size(), 1);
    QVERIFY(pictured);
    QCOMPARE(shown.count(), opens ? 1 : 0);
    if (!opens)
        return;
    QCOMPARE(shown.first().first().value<ClusterID>(), opened);
    // The list gives the row no room while its window is open.
    F::settle();
    QCOMPARE(m_delegate->sizeHint(option, indexOf(model, id)), QSize(0, 0));
    PaintRecorder recorder;
    paintRow(*m_delegate, indexOf(model, id), recorder);
    QVERIFY(recorder.texts().isEmpty());
    QVERIFY(recorder.fills().isEmpty());
}


// ---- Enter buttons ----

void TestChatListRows::enterButtonClick_data()
{
    QTest::addColumn<qint64>("startsIn");
    QTest::addColumn<bool>("entering");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("a lesson that can be entered") << qint64(600) << false << true;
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
    if (entering)
        model->setData(index, QVariant::fromValue(quint64(60101)), ChatListRole::EnterLessonRole);
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, RowWidth, sizeOf(*m_delegate, index).height()));
    // The middle of the first lesson's button: the right 76 px of its band.
    const QPoint button(RowWidth - 10 - 10 - 38, 4 + 64 + 28);
    QCOMPARE(ChatListViewItem::lessonButtonAt(index, button, option.rect), 0);
    QSignalSpy enter(m_delegate.get(), &ChatListViewItem::enterClassRoom);

    auto press = mouse(QEvent::MouseButtonPress, button, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(m_delegate->editorEvent(&press, model, option, index));
    auto release = mouse(QEvent::MouseButtonRelease, button, Qt::LeftButton, Qt::NoButton);
    QVERIFY(m_delegate->editorEvent(&release, model, option, index));
    QCOMPARE(enter.count(), emitted ? 1 : 0);
    QCOMPARE(KivTrack::instance()->enterClassForwardPage(), emitted ? QStringLiteral("Nembrix首页") : QString());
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
    QTest::newRow("its classroom is starting") << "entering" << QColor(0x98CBBB);
    QTest::newRow("the pointer on another lesson's button") << "other" << QColor(0x009265);
}

void TestChatListRows::enterButtonColours()
{
    QFETCH(QString, state);
    QFETCH(QColor, colour);
    F::addCourse(601);
    F::addLesson(601, 60101, F::now() + 600);
    F::addLesson(601, 60102, F::now() + 900);
    ChatListModel *model = F::open();
    const QModelIndex index = indexOf(model, ClusterID(601, ClusterType::Course));
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, RowWidth, sizeOf(*m_delegate, index).height()));
    const QPoint first(RowWidth - 58, 4 + 64 + 28);
    const QPoint second = first + QPoint(0, 64);
    if (state == QLatin1String("entering"))
        model->setData(index, QVariant::fromValue(quint64(60101)), ChatListRole::EnterLessonRole);
    const QPoint over = state == QLatin1String("other") ? second : first;
    const bool held = state == QLatin1String("pressed");
    if (state != QLatin1String("idle")) {
        auto move = mouse(QEvent::MouseMove, over, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
        QVERIFY(m_delegate->editorEvent(&move, model, option, index));
    }
    PaintRecorder recorder;
    paintRow(*m_delegate, index, recorder);
    // The first lesson's button: 76 px wide at the right of its band.
    QColor painted;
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
    auto left = mouse(QEvent::MouseButtonPress, QPoint(RowWidth - 40, 30), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!m_delegate->editorEvent(&left, model, option, index));
    auto right = mouse(QEvent::MouseButtonPress, QPoint(100, 30), Qt::RightButton, Qt::RightButton);
    QVERIFY(m_delegate->editorEvent(&right, model, option, index));
}

void TestChatListRows::taskBandHitTest()
{
    F::addConversation(ClusterID(501, ClusterType::Group), F::now());
    F::addConversation(ClusterID(601, ClusterType::Course), F::now() - 60);
    HomeworkManager::instance()->setHomework(601, std::make_shared<HomeworkEntity>());
    ChatListModel *model = F::open();
    const QModelIndex course = indexOf(model, ClusterID(601, ClusterType::Course));
    const QRect rect(0, 0, RowWidth, 134);
    const QPoint onBand(100, 3 + 64 + 30);
    QVERIFY(!ChatListViewItem::isOnTaskItem(course, onBand, rect)); // not synchronised yet
    TaskSyncManager::instance()->completeSync({601});
    F::settle();
    const QModelIndex synced = indexOf(model, ClusterID(601, ClusterType::Course));
    QVERIFY(ChatListViewItem::isOnTaskItem(synced, onBand, rect));
    QVERIFY(!ChatListViewItem::isOnTaskItem(synced, QPoint(100, 30), rect));
    QVERIFY(!ChatListViewItem::isOnTaskItem(indexOf(model, ClusterID(501, ClusterType::Group)), onBand, rect));
}


// ---- The last-message line ----

void TestChatListRows::summary_data()
{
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
    const QString today = QString::number(QDateTime(QDate(2026, 3, 2), QTime(8, 30)).toSecsSinceEpoch());
    // Prefixes.
    QTest::newRow("text from a member")
        << Group << 0 << "Hello" << none << Amara << false << quint64(20001) << "Amara Diallo: Hello";
    QTest::newRow("text from me") << Group << 0 << "Hello" << none << me << false << quint64(20001) << "Hello";
    QTest::newRow("text in a one-to-one conversation")
        << Peer << 0 << "Hello" << none << Amara << false << quint64(20001) << "Hello";
    QTest::newRow("a sender the engine cannot name")
        << Group << 0 << "Hello" << none << Stranger << false << quint64(20001) << "Carried name: Hello";
    QTest::newRow("line breaks, separators and no-break spaces")
        << Group << 0 << QStringLiteral("one\ntwo\r\u2028three\u00A0four") << none << me << false << quint64(20001)
        << "one twothree four";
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
    QTest::newRow("blocked by a member")
        << Group << 103 << "{}" << QStringLiteral("{\"opUID\":1000,\"opTime\":%1}").arg(today) << Amara << false
        << quint64(20001) << "Amara Diallo: ID_ChatMessageShielding_BlockedMessage(08:30)";
    QTest::newRow("blocked by the system") << Group << 105 << "{}" << none << Amara << false << quint64(20001)
                                           << "Amara Diallo: ID_ChatMessageSensitive_SystemBlockedMessage";
    // Recalled messages.
    QTest::newRow("I recalled") << Group << 0 << "oops" << none << me << true << quint64(20001)
                                << "ID_YouRetractedAMessage";
    QTest::newRow("a member recalled")
        << Group << 0 << "oops" << none << Amara << true << quint64(20001) << "Amara Diallo ID_RetractedAMessage";
    QTest::newRow("the other party recalled")
        << Peer << 0 << "oops" << none << Amara << true << quint64(20001) << "Amara Diallo ID_RetractedAMessage";
    QTest::newRow("a stranger recalled") << Group << 0 << "oops" << none << Stranger << true << quint64(20001)
                                         << "Carried name ID_RetractedAMessage";
    // Stickers (the interface is in English here; see stickerNamesFollowTheInterface).
    QTest::newRow("sticker") << Group << 8 << "{\"name_en\":\"Star\",\"name_zh\":\"星星\"}" << none << Amara
                             << false << quint64(20001) << "Amara Diallo: [Star]";
    QTest::newRow("sticker without a name")
        << Group << 8 << "{}" << none << Amara << false << quint64(20001) << "Amara Diallo: []";
    // Pin notices.
    QTest::newRow("I pinned") << Group << 109 << "{}"
                              << "{\"operation\":1}" << me << false << quint64(20001) << "ID_yoursID_MessageToped";
    QTest::newRow("a member unpinned")
        << Group << 109 << "{}"
        << "{\"operation\":0}" << Amara << false << quint64(20001) << "Amara DialloID_MessageCancelToped";
    QTest::newRow("a stranger, no operation")
        << Group << 109 << "{}" << none << Stranger << false << quint64(20001) << "Class 7BID_MessageCancelToped";
    // JSON bodies.
    QTest::newRow("class notice") << Group << 21 << "{\"noticeContent\":\"Bring\\nforms\"}" << none << Amara
                                  << false << quint64(20001)
                                  << "Amara Diallo: [ID_Cluster_Notice_Title_Notice]Bring forms";
    QTest::newRow("class notice, not JSON") << Group << 21 << "Bring forms" << none << Amara << false
                                            << quint64(20001) << "Amara Diallo: [ID_Cluster_Notice_Title_Notice]";
    QTest::newRow("assistant with a link")
        << Group << 22 << "{\"linkUrl\":\"https://x\",\"title\":\"Read me\",\"richContent\":\"no\"}" << none
        << Amara << false << quint64(20001) << "Read me";
    QTest::newRow("assistant rich content") << Group << 22 << "{\"richContent\":\"<p>One</p><p>Two<br>lines</p>\"}"
                                            << none << Amara << false << quint64(20001) << "OneTwo lines";
    QTest::newRow("assistant, not JSON")
        << Group << 22 << "<p>One</p>" << none << Amara << false << quint64(20001) << "";
    QTest::newRow("LMS activity") << Group << 23 << "{\"linkName\":\"Quiz\",\"title\":\"Unit\\n1\"}" << none
                                  << Amara << false << quint64(20001) << "Amara Diallo: [Quiz] Unit 1";
    QTest::newRow("class homepage") << Group << 24 << "{\"title\":\"Our class\"}" << none << Amara << false
                                    << quint64(20001)
                                    << "Amara Diallo: [ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER] Our class";
    QTest::newRow("questionnaire") << Group << 201 << "Fill in the form" << none << Amara << false << quint64(20001)
                                   << "Fill in the form";
    // Kinds the list has no words for.
    QTest::newRow("unsupported kind") << Group << 5 << "{}" << none << Amara << false << quint64(20001)
                                      << "Amara Diallo: [ID_ChatMessageUnsupported_MessageNoSupported]";
    QTest::newRow("unsupported kind without ids")
        << Group << 5 << "{}" << none << Amara << false << quint64(0) << "Amara Diallo: ";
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
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::Chinese, QLocale::China));
    QCOMPARE(lineOf(*m_delegate, indexOf(model, Group)), QStringLiteral("[星星]"));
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
    PaintRecorder recorder(QSize(600, 200));
    paintRow(*m_delegate, indexOf(model, Group), recorder, 600);
    QCOMPARE(recorder.textsAtSize(12).join(QString()), QStringLiteral("hi  there"));
    // The picture sits between the two pieces of text.
    const PaintRecorder::Text before = recorder.find(QStringLiteral("hi "));
    const PaintRecorder::Text after = recorder.find(QStringLiteral(" there"));
    QVERIFY(qAbs(after.rect.left() - before.rect.right() - 16) < 0.5);
}

void TestChatListRows::longLinesEndShort_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<QString>("ending");
    QTest::newRow("a text piece is elided") << QString(60, QLatin1Char('w')) << EngineFixture::MyUid << "…";
    QTest::newRow("an emoji that crosses the width is followed by dots")
        << QStringLiteral("ww[smile][smile][smile][smile][smile][smile][smile][smile][smile][smile][smile]")
        << EngineFixture::MyUid << "...";
    QTest::newRow("a sender's name wider than the line is shortened before the body")
        << QStringLiteral("Hello to the whole class") << Amara << "…";
}

void TestChatListRows::longLinesEndShort()
{
    QFETCH(QString, content);
    QFETCH(quint64, talker);
    QFETCH(QString, ending);
    EngineFixture::addUser(Amara, QStringLiteral("Amara Diallo with a name long enough to fill a narrow row"));
    F::addClusterInfo(Group, false, false, QStringLiteral("Class 7B"), 1, Amara);
    addLastMessage(Group, 0, content, talker);
    ChatListModel *model = F::open();
    const QStringList pieces = [&] {
        PaintRecorder recorder;
        paintRow(*m_delegate, indexOf(model, Group), recorder, 260);
        return recorder.textsAtSize(12);
    }();
    QVERIFY(!pieces.isEmpty());
    QVERIFY2(pieces.last().endsWith(ending), qPrintable(pieces.join(QLatin1Char('|'))));
    QVERIFY(!pieces.join(QString()).contains(QLatin1Char('x')));
}

void TestChatListRows::draftComesFirst()
{
    addPeople();
    addLastMessage(Group, 0, QStringLiteral("recalled"), Amara, QString(), true);
    ChatListModel *model = F::open();
    QTextDocument draft;
    ChatTextEdit::setupSvgTextObject(&draft);
    QTextCursor cursor(&draft);
    cursor.insertText(QStringLiteral("Hi "));
    const QString smile = QStringLiteral("[smile]");
    cursor.insertText(
        QString(QChar::ObjectReplacementCharacter),
        KivChat::emojiObjectFormat(smile, EmoteManager::instance()->getPathByShort(smile, QLocale::English),
                                   EmoteManager::Small));
    QTextImageFormat picture;
    picture.setName(QStringLiteral(":/chat/images/chat/image_default.svg"));
    picture.setProperty(QTextFormat::UserProperty + 1, 1);
    cursor.insertImage(picture);
    QTextImageFormat mention;
    mention.setName(QStringLiteral(":/chat/images/chat/image_default.svg"));
    mention.setProperty(QTextFormat::UserProperty + 1, 6);
    mention.setProperty(QTextFormat::UserProperty + 5, QStringLiteral("@Amara"));
    cursor.insertImage(mention);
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
    QTest::newRow("muted, several unread")
        << true << 5u << false << false << "ID_ChatList_item(5)Hello" << QColor(0x666666);
    QTest::newRow("muted, one unread") << true << 1u << false << false << "Hello" << QColor();
    QTest::newRow("not muted") << false << 5u << false << false << "Hello" << QColor();
    QTest::newRow("a mention") << true << 5u << true << false << "ID_MeetingChatList_HasMentionMeHello"
                               << QColor(0xFF6741);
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
    SessionPtr session = addLastMessage(Group, 0, QStringLiteral("Hello"), EngineFixture::MyUid);
    session->setUnreadCount(unread);
    session->setIsMentionMe(mentioned);
    ChatListModel *model = F::open();
    if (draft)
        model->setDraft(Group, QTextDocumentFragment::fromPlainText(QStringLiteral("The draft")));
    PaintRecorder recorder(QSize(600, 200));
    paintRow(*m_delegate, indexOf(model, Group), recorder, 600);
    QCOMPARE(recorder.textsAtSize(12).join(QString()), line);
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
    QTest::newRow("100") << false << 100u << "99+" << QSizeF(23, 16) << QPointF(54.5, 18);
    QTest::newRow("muted: a dot") << true << 100u << QString() << QSizeF(6, 6) << QPointF(55, 18);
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
    for (const PaintRecorder::Fill &fill : recorder.fills()) {
        if (fill.colour == QColor(0xED4747))
            red << fill;
    }
    QCOMPARE(red.size(), shape.isValid() ? 1 : 0);
    if (!shape.isValid())
        return;
    QCOMPARE(red.first().rect.size(), shape);
    QCOMPARE(red.first().rect.center(), centre);
    QCOMPARE(recorder.textsAtSize(10).contains(text), !text.isEmpty());
}


// ---- Names and tooltips ----

void TestChatListRows::tooltipsOnlyForShortenedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("tooltip");
    const QString longName = QStringLiteral("The science club of the seventh grade, spring term");
    QTest::newRow("a name that fits") << QStringLiteral("Class 7B") << RowWidth << false;
    QTest::newRow("a name that is shortened") << longName << RowWidth << true;
    QTest::newRow("the same in a wide row") << longName << 700 << false;
    QTest::newRow("a group named after its members") << QString() << 150 << false;
}

void TestChatListRows::tooltipsOnlyForShortenedNames()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(bool, tooltip);
    EngineFixture::addUser(Amara, QStringLiteral("Amara Diallo"));
    F::addClusterInfo(Group, false, false, name, 1, Amara);
    addLastMessage(Group, 0, QStringLiteral("Hello"), EngineFixture::MyUid);
    ChatListModel *model = F::open();
    const QModelIndex index = indexOf(model, Group);
    PaintRecorder recorder(QSize(width, 100));
    paintRow(*m_delegate, index, recorder, width);
    const QVector<AbstractItemViewTooltiper::Area> areas = m_tooltiper->tooltips(index);
    QCOMPARE(areas.size(), tooltip ? 1 : 0);
    if (!tooltip)
        return;
    QCOMPARE(areas.first().text, name);
    // Over the name's line: from the text area's left edge, at the band's top.
    QCOMPARE(areas.first().rect.topLeft(), QPoint(70, 16));
    QVERIFY(recorder.textsAtSize(15).first().endsWith(QStringLiteral("…")));
    // A new paint starts the row's areas afresh.
    paintRow(*m_delegate, index, recorder, width);
    QCOMPARE(m_tooltiper->tooltips(index).size(), 1);
}

void TestChatListRows::lessonNameTooltipOnlyWhenShortened()
{
    F::addCourse(601);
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
    QCOMPARE(texts, QStringList({longName.name}));
}


// ---- Lesson bands ----

void TestChatListRows::lessonTimes_data()
{
    QTest::addColumn<qint64>("startsIn");
    QTest::addColumn<QStringList>("right");
    // The clock stands at 09:00; the classroom opens 30 minutes before the start.
    QTest::newRow("can be entered") << qint64(600) << QStringList({"ID_Enter_StartClass", "10:00"});
    QTest::newRow("later today") << qint64(3600) << QStringList({"10:00", "1:00:00"});
    QTest::newRow("a second less than a day") << qint64(86399) << QStringList({"03-03 08:59", "23:59:59"});
    QTest::newRow("a day ahead") << qint64(86400) << QStringList({"03-03 09:00", "2026/03/03"});
}

void TestChatListRows::lessonTimes()
{
    QFETCH(qint64, startsIn);
    QFETCH(QStringList, right);
    F::addCourse(801, 3);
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
    QCOMPARE(shown, right);
}

void TestChatListRows::lessonSecondLine_data()
{
    QTest::addColumn<qint64>("startsIn");
    QTest::addColumn<bool>("schoolShowsCounts");
    QTest::addColumn<QString>("line");
    QTest::newRow("can be entered: place in the course") << qint64(600) << true << "Mr. Okafor (1/2)";
    QTest::newRow("the school hides counts") << qint64(600) << false << "Mr. Okafor";
    QTest::newRow("not yet: the length") << qint64(3600) << true << "Mr. Okafor (45 min)";
}

void TestChatListRows::lessonSecondLine()
{
    QFETCH(qint64, startsIn);
    QFETCH(bool, schoolShowsCounts);
    QFETCH(QString, line);
    EngineFixture::addUser(1001, QStringLiteral("Mr. Okafor"));
    F::addCourse(601);
    F::addLesson(601, 60101, F::now() + startsIn);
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

void TestChatListRows::taskBandTexts_data()
{
    QTest::addColumn<HomeworkInfoPtr>("homework");
    QTest::addColumn<ExamInfoPtr>("exam");
    QTest::addColumn<QStringList>("texts"); // title, subtitle, extra, badge, counts
    const qint64 deadline = QDateTime(QDate(2026, 3, 4), QTime(18, 0)).toSecsSinceEpoch();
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
    const auto summary = [](int role) {
        auto homework = std::make_shared<HomeworkSummary>();
        homework->role = role;
        homework->count1 = 30;
        homework->count2 = 3;
        homework->count3 = 21;
        homework->count4 = 4;
        return HomeworkInfoPtr(homework);
    };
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
    const ExamInfoPtr noExam;
    const HomeworkInfoPtr noHomework;
    QTest::newRow("teacher, one homework")
        << entity(0, 0, false) << noExam
        << QStringList({"Map worksheet", due, "", "ID_ChatList_Unreviewed(4)", "ID_ChatList_Submitted 21/30"});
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
    QTest::newRow("teacher, one exam, nothing to review")
        << noHomework << exam(1, 1, 0, 0)
        << QStringList({"Unit quiz", due, "", "ID_ChatList_GoCheck", "ID_ChatList_Submitted 28/30"});
    QTest::newRow("teacher, exams to review")
        << noHomework << exam(1, 2, 3, 0)
        << QStringList({"ID_ChatList_OnGoing(2)", "ID_Test: 2", "", "ID_ChatList_Unreviewed(3)",
                        "ID_ChatList_Submitted 28/30"});
    QTest::newRow("student, one exam")
        << noHomework << exam(2, 1, 0, 0) << QStringList({"Unit quiz", due, "", "ID_ChatList_DoTest", ""});
    QTest::newRow("student, one exam with its review waiting")
        << noHomework << exam(2, 1, 0, 1) << QStringList({"Unit quiz", due, "", "ID_ChatList_Reviewed", ""});
    QTest::newRow("student, several exams")
        << noHomework << exam(2, 3, 0, 1)
        << QStringList({"ID_ChatList_ToDo(3)", "ID_Test: 3", "", "ID_ChatList_Unsubmitted(2)",
                        "ID_ChatList_UnreadReview 1"});
    QTest::newRow("teacher, homework and exam")
        << entity(0, 0, false) << exam(1, 2, 3, 0)
        << QStringList({"ID_ChatList_OnGoing(3)", "ID_ClusterInfoDisplay_Task: 1", "ID_Test: 2",
                        "ID_ChatList_Unreviewed(7)", "ID_ChatList_Submitted 49/60"});
    QTest::newRow("student, homework and exam")
        << summary(1) << exam(2, 3, 0, 1)
        << QStringList({"ID_ChatList_ToDo(33)", "ID_ClusterInfoDisplay_Task: 30", "ID_Test: 3",
                        "ID_ChatList_Unsubmitted(23)", "ID_ChatList_UnreadReview 5"});
}

void TestChatListRows::taskBandTexts()
{
    QFETCH(HomeworkInfoPtr, homework);
    QFETCH(ExamInfoPtr, exam);
    QFETCH(QStringList, texts);
    const std::optional<KivChat::TaskBandTexts> band = KivChat::taskBandTexts(homework, exam);
    QVERIFY(band);
    QCOMPARE(QStringList({band->title, band->subtitle, band->extra, band->badge, band->counts}), texts);
}

void TestChatListRows::homeworkOfTheWrongKindDrawsTheIconAlone()
{
    auto homework = std::make_shared<HomeworkEntity>();
    homework->infoType = HomeworkInfo::Summary; // says it is a summary, is not
    QVERIFY(!KivChat::taskBandTexts(homework, ExamInfoPtr()));
    F::addConversation(ClusterID(601, ClusterType::Course), F::now());
    HomeworkManager::instance()->setHomework(601, homework);
    TaskSyncManager::instance()->completeSync({601});
    ChatListModel *model = F::open();
    const QModelIndex index = indexOf(model, ClusterID(601, ClusterType::Course));
    QCOMPARE(sizeOf(*m_delegate, index).height(), 135);
    PaintRecorder recorder;
    paintRow(*m_delegate, index, recorder);
    QVERIFY(recorder.textsAtSize(13).isEmpty());
}

void TestChatListRows::taskBandDrawing()
{
    F::addConversation(ClusterID(601, ClusterType::Course), F::now());
    auto homework = std::make_shared<HomeworkEntity>();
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
    QCOMPARE(badge.rect.right(), qreal(RowWidth - 10 - 10 - 12));
}

void TestChatListRows::addFriendsRow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("wide") << 600 << false;
    QTest::newRow("narrow") << 250 << true;
}

void TestChatListRows::addFriendsRow()
{
    QFETCH(int, width);
    QFETCH(bool, shortened);
    ChatListModel *model = F::open();
    const QModelIndex tip = model->index(model->rowCount() - 1, 0);
    QCOMPARE(tip.data(ChatListRole::FakeSessionTypeRole).toInt(), int(FakeSessionType::AddFriendsTip));
    PaintRecorder recorder(QSize(width, 100));
    paintRow(*m_delegate, tip, recorder, width);
    const PaintRecorder::Text link = recorder.find(QStringLiteral("ID_AddFriends"));
    QCOMPARE(link.pen, QColor(0x009265));
    QCOMPARE(link.rect.right(), qreal(width - 10 - 12));
    const QStringList invite = recorder.textsAtSize(15);
    QCOMPARE(invite.size(), 1);
    QCOMPARE(invite.first() != QStringLiteral("ID_ChatList_InviteFriendsToStudy"), shortened);
    // Neither line runs under the link (whole pixels measure, fractions draw).
    for (const PaintRecorder::Text &text : recorder.texts()) {
        if (text.text != link.text)
            QVERIFY(text.rect.right() < link.rect.left() - 8 + 0.5);
    }
}

// ---- Every row kind ----

void TestChatListRows::textsEndInsideTheRow_data()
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
        for (const int width : {250, 600}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 px").arg(kind).arg(width))) << kind << width << inset;
        }
    }
}

void TestChatListRows::textsEndInsideTheRow()
{
    QFETCH(QString, kind);
    QFETCH(int, width);
    QFETCH(int, inset);
    // The texts a user reads, which are shorter than their ids.
    EnglishTexts english;
    QVERIFY(english.loadCatalogue());
    QCoreApplication::installTranslator(&english);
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
    const QModelIndex index =
        kind == QLatin1String("add friends") ? model->index(model->rowCount() - 1, 0) : indexOf(model, id);
    QVERIFY(index.isValid());
    const int height = sizeOf(*m_delegate, index).height();
    PaintRecorder recorder(QSize(width, height));
    {
        // The list's own font, narrower than the application's.
        QStyleOptionViewItem option = optionFor(QRect(0, 0, width, height));
        QPainter painter(&recorder);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans Condensed")));
        m_delegate->paint(&painter, option, index);
    }
    QVERIFY(!recorder.texts().isEmpty());

    // The row's card (the option rectangle less its margins), less the inset of its bands.
    const QRectF inside =
        QRectF(QRect(0, 0, width, height).adjusted(10 + inset, index.row() == 0 ? 4 : 3, -10 - inset, -3))
            .adjusted(-0.5, -0.5, 0.5, 0.5);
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
    for (const PaintRecorder::Text &text : recorder.texts())
        QVERIFY2(inside.contains(text.rect), qPrintable(where(text, inside)));
    if (kind != QLatin1String("contact") && kind != QLatin1String("muted group"))
        return;

    // The last-message line: one line that ends before the time, shortened with dots, the body
    // after the sender's name.
    const PaintRecorder::Text time = recorder.find(ChatListViewItem::formatTime(F::now() - 600, false));
    QVERIFY(!time.text.isEmpty());
    const QRectF lineArea(inside.left(), time.rect.top() - 4, time.rect.left() - 6 + 0.5 - inside.left(),
                          time.rect.height() + 8);
    QString line;
    for (const PaintRecorder::Text &text : recorder.texts()) {
        if (text.font.pixelSize() != 12)
            continue;
        QVERIFY2(lineArea.contains(text.rect), qPrintable(where(text, lineArea)));
        line += text.text;
    }
    QVERIFY2(line.endsWith(longText) || line.endsWith(QChar(0x2026)) || line.endsWith(QLatin1String("...")),
             qPrintable(line));
    if (kind == QLatin1String("muted group")) {
        const int colon = line.indexOf(QLatin1String(": "));
        QVERIFY2(colon > 0 && line.size() > colon + 2, qPrintable(line));
    }
}

void TestChatListRows::logsCarryIdsAndLengthsOnce()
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
    KivUtils::resetLogDistinct();
    LogCapture log;
    // The view paints a row again and again.
    for (int paint = 0; paint < 3; ++paint) {
        PaintRecorder recorder;
        paintRow(*m_delegate, indexOf(model, Group), recorder);
        paintRow(*m_delegate, indexOf(model, ClusterID(601, ClusterType::Course)), recorder);
    }
    for (const LogCapture::Record &record : log.records()) {
        for (const char *written : {"Amara", "Class 7B", "Hello", "Fractions", "Okafor"})
            QVERIFY2(!record.message.contains(QLatin1String(written)), qPrintable(record.message));
    }
    QCOMPARE(log.containing(QStringLiteral("draw contacts name: (8 characters) id: 501 type: 2")).size(), 1);
    const QList<LogCapture::Record> lessons = log.containing(QStringLiteral("draw class"));
    QCOMPARE(lessons.size(), 1);
    QVERIFY2(lessons.first().message.contains(QLatin1String("class:60101")), qPrintable(lessons.first().message));
    QVERIFY2(lessons.first().message.contains(QLatin1String(" name (9 characters)")),
             qPrintable(lessons.first().message));
}

QTEST_MAIN(TestChatListRows)
#include "tst_chatlistrows.moc"
