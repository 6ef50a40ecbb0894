// Painting a viewport of the conversation list: 20 rows of mixed kinds (groups and one-to-one
// conversations with summaries, emoji and badges, muted, pinned and drafted rows, event and
// recalled lines, a course with two lessons and a homework band, a single-lesson course and the
// add-friends row), against the 16.7 ms of one frame at 60 Hz: painted again, as the list repaints
// rows it kept (target 5 % of a frame), and painted for the first time by a delegate that has
// painted nothing yet (target 10 %); the median of the paints.
#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatlist/ChatListViewItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextDocumentFragment>

#include "BenchMain.h"

#include <cstdio>
#include <memory>

using namespace KivEngine;

namespace {

// Fills the engines with a fixed set of conversations, courses and homework, then times the list
// delegate painting them into an image. The engines must be filled before a Viewport is made,
// because it takes its rows from the shared list model. A Viewport lays its rows out once and
// paints the same indexes and rectangles each time. One benchmark keeps its delegate between
// paints and the other replaces it before each; both record a median under a name that the summary
// uses again to check the target.
constexpr int ViewportRows = 20;
constexpr int ListWidth = 330;
using KivBench::FrameMs;
constexpr quint64 Me = 1000;

// Local time, as is the clock set from it in setUp, so the bench's day starts at 9:00 in whatever
// zone it runs.
const uint BaseTime = uint(QDateTime(QDate(2026, 3, 2), QTime(9, 0)).toSecsSinceEpoch());

ClusterMemberInfoPtr member(quint64 uid)
{
    auto info = std::make_shared<ClusterMemberInfo>();
    info->id = uid;
    return info;
}

// The peer is made a member because it is also the talker of the conversation's last message. The
// pinned flag is held twice, here and in the session; fillEngines gives both the same value.
void addCluster(const ClusterID &id, const QString &name, bool top, bool free, quint64 peer)
{
    ClusterInfo info;
    info.id = id;
    info.name = name;
    info.userConfig = std::make_shared<ClusterUserConfig>();
    info.userConfig->isMsgTop = top;
    info.userConfig->isMsgFree = free;
    info.members[Me] = member(Me);
    info.members[peer] = member(peer);
    ContactsEngine::instance()->addCluster(info);
}

// The conversations of the viewport, fed to the engines as the host's engines would hold them.
void fillEngines()
{
    auto *contacts = ContactsEngine::instance();
    // Uids 2000 to 2019, named number 1 to 20. Row i below takes 2000 + i as its peer, so more
    // than 20 rows would need more users here.
    for (quint64 uid = 2000; uid < 2020; ++uid) {
        UserInfo user;
        user.uid = uid;
        user.displayName = QStringLiteral("Student number %1").arg(uid - 1999);
        contacts->addUser(user);
    }
    // One conversation and its last message. The content must suit msgType: plain text for type 0,
    // a JSON object for the other types used here.
    struct Row
    {
        ClusterType type;
        int msgType;
        QString content;
        uint unread;
        bool top;
        bool free;
        bool undone;
    };
    // The position in this list gives a row its ids, name and time, so inserting or moving an
    // entry changes those of the entries after it. The 17 entries leave room in the viewport for
    // the course rows and the add-friends row.
    const QList<Row> rows = {
        {ClusterType::Group, 0, QStringLiteral("Reminder: field trip forms are due Friday [smile]"), 3, true, false,
         false},
        {ClusterType::Group, 0, QStringLiteral("Can we present on Monday? [thumbsup][ok]"), 128, false, false, false},
        {ClusterType::Group, 0, QStringLiteral("Group project teams are posted in the class files"), 12, false, true,
         false},
        {ClusterType::Private, 0, QStringLiteral("Could you cover my Thursday class, period 3?"), 2, false, false,
         false},
        {ClusterType::Group, 1, QStringLiteral("{}"), 0, false, false, false},
        {ClusterType::Group, 6, QStringLiteral("{\"fileName\":\"trip-consent-form.pdf\"}"), 1, false, false, false},
        {ClusterType::Group, 7, QStringLiteral("{\"type\":4,\"members\":[{\"uid\":2003,\"name\":\"Chen Wei\"}]}"), 0,
         false, false, false},
        {ClusterType::Private, 0, QStringLiteral("No problem, enjoy the conference."), 0, false, false, true},
        {ClusterType::Group, 21, QStringLiteral("{\"noticeContent\":\"Club meets in lab 2 this week\"}"), 5, false,
         false, false},
        {ClusterType::Group, 8, QStringLiteral("{\"name_en\":\"Coffee time\"}"), 0, false, true, false},
        {ClusterType::Private, 0, QStringLiteral("Thanks! [heart] See you tomorrow"), 99, false, false, false},
        {ClusterType::Group, 0, QStringLiteral("What should we wear?\nComfortable shoes."), 7, false, false, false},
        {ClusterType::Group, 11, QStringLiteral("{\"Type\":0,\"OperatorUID\":1000,\"IsMute\":true}"), 0, false, false,
         false},
        {ClusterType::Private, 0, QStringLiteral("We did fractions; see page 42."), 0, false, false, false},
        {ClusterType::Group, 0, QStringLiteral("Bus seats are assigned at the gate."), 1, false, false, false},
        {ClusterType::Private, 0, QStringLiteral("[smile]"), 0, false, false, false},
        {ClusterType::Group, 0, QStringLiteral("The lab is booked for Wednesday afternoon."), 0, false, false, false},
    };
    auto *chat = ChatEngine::instance();
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        const quint64 peer = 2000 + quint64(i);
        // A one-to-one conversation is identified by its peer's uid, a group by 500 + i: entry 3
        // is private and gets 2003, entry 2 is a group and gets 502. Viewport puts its draft on
        // group 502, so entry 2 has to stay a group.
        const ClusterID id(row.type == ClusterType::Private ? peer : 500 + quint64(i), row.type);
        addCluster(id, row.type == ClusterType::Private ? QString() : QStringLiteral("Class %1B").arg(i + 1), row.top,
                   row.free, peer);
        Session session(id);
        session.setIsTop(row.top);
        // Fifty minutes apart, going back: entry 10 is at 0:40 the same day and entry 11 at 23:50
        // the day before, so the list holds times from both days.
        session.setMsgTime(BaseTime - uint(i) * 3000);
        session.setMsgType(ChatMsgType(row.msgType));
        session.setMsgContent(row.content);
        session.setTalkerUID(peer);
        session.setMsgID(20001);
        session.setMsgIsUndone(row.undone);
        session.setUnreadCount(row.unread);
        chat->addSession(session);
    }

    // A course with two lessons in the next hour and a homework, and a single-lesson course.
    auto *courses = CourseEngine::instance();
    // Adds a lesson in two records, the scheduled one and its details, which share the lesson id.
    // startsIn is in seconds after BaseTime. The 2700 s between start and end are the 45 minutes
    // given in the details, so change both together.
    const auto addLesson = [courses](quint64 courseId, quint64 lessonId, qint64 startsIn, quint16 type) {
        SnapshotLesson lesson;
        lesson.schoolId = 1;
        lesson.courseId = courseId;
        lesson.classId = lessonId;
        lesson.courseType = type;
        lesson.state = 1;
        lesson.startTime = BaseTime + startsIn;
        lesson.endTime = lesson.startTime + 2700;
        lesson.identity = 3;
        courses->addLesson(lesson);
        LessonInfo details;
        details.classId = lessonId;
        // The last digit of the id is the part number: 60102 becomes part 2.
        details.name = QStringLiteral("Linear equations, part %1").arg(lessonId % 10);
        details.teacherUid = Me;
        details.teacherName = QStringLiteral("Ms. Lin");
        details.lengthMinutes = 45;
        courses->setLessonInfo(details);
    };
    for (const auto &course : {std::make_pair(601, quint16(1)), std::make_pair(701, quint16(3))}) {
        SnapshotCourse record;
        record.schoolId = 1;
        record.courseId = quint64(course.first);
        record.courseType = course.second;
        record.identity = 3;
        record.name = QStringLiteral("Algebra I");
        courses->addCourse(record, true);
    }
    // Course id and type repeat those of the course records above. The lessons start 10, 50 and 90
    // minutes after the bench's clock.
    addLesson(601, 60101, 600, 1);
    addLesson(601, 60102, 3000, 1);
    addLesson(701, 70101, 5400, 3);
    auto homework = std::make_shared<HomeworkEntity>();
    homework->title = QStringLiteral("Chapter 5 map worksheet");
    homework->deadline = BaseTime + 86400;
    homework->studentCount = 30;
    homework->submittedCount = 21;
    homework->unreviewedCount = 4;
    // The homework is stored before the sync for its course is reported complete, so it is already
    // there for whatever reacts to that. Course 701 gets neither.
    HomeworkManager::instance()->setHomework(601, homework);
    TaskSyncManager::instance()->completeSync({601});
}

// Holds what a paint needs, with options and indexes in parallel: entry i of both is the same row.
// The delegate is built with a pointer to the tooltiper, so the tooltiper is declared first and
// destroyed last. The indexes are not persistent ones, so the model must not change after
// construction.
struct Viewport
{
    std::unique_ptr<AbstractItemViewTooltiper> tooltiper = std::make_unique<AbstractItemViewTooltiper>();
    std::unique_ptr<ChatListViewItem> delegate = std::make_unique<ChatListViewItem>(tooltiper.get());
    QVector<QStyleOptionViewItem> options;
    QVector<QModelIndex> indexes;
    QImage image;

    Viewport()
    {
        ChatListModel *model = ChatListModel::instance();
        // Events posted so far are delivered before rows are counted, so that none of them can
        // change the rows after their indexes are taken.
        QCoreApplication::processEvents();
        // A draft can move its conversation in the list, so it is set before the indexes are
        // collected.
        model->setDraft(ClusterID(502, ClusterType::Group),
                        QTextDocumentFragment::fromPlainText(QStringLiteral("Remember to bring the poster")));
        int top = 0;
        // Stops at 20 rows or at the end of the model, whichever comes first; the "rows" counter
        // shows how many there were.
        for (int row = 0; row < model->rowCount() && indexes.size() < ViewportRows; ++row) {
            const QModelIndex index = model->index(row, 0);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, ListWidth, 0);
            option.state = QStyle::State_Enabled;
            // The height is asked for with only the width set, then the row is placed below the
            // former one: after a first row 60 pixels high, the second would start at 60.
            option.rect.setHeight(delegate->sizeHint(option, index).height());
            option.rect.moveTop(top);
            top += option.rect.height();
            indexes << index;
            options << option;
        }
        // By now top is the sum of the row heights, so the image fits the rows exactly.
        image = QImage(ListWidth, top, QImage::Format_ARGB32_Premultiplied);
    }

    // A delegate that has painted nothing yet: as when the list opens, or as for rows whose
    // message, unread count or time changed (none of its kept lines or rows fits them).
    void freshDelegate() { delegate = std::make_unique<ChatListViewItem>(tooltiper.get()); }

    // Clearing comes first, since translucent pixels would otherwise blend with the previous
    // paint. The clearing and the painter's set-up count in the measured time; the painter ends
    // with this method, before the caller reads its timer.
    void paint()
    {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        for (int i = 0; i < indexes.size(); ++i)
            delegate->paint(&painter, options.at(i), indexes.at(i));
    }
};

// These names are the keys under which the medians are recorded and later looked up, so both
// places use the constants.
const std::string KeptPaint("20 rows painted again (kept)");
const std::string FirstPaint("20 rows painted for the first time (a fresh delegate)");

void BM_PaintViewport(benchmark::State &state)
{
    Viewport viewport;
    viewport.paint(); // first paint: pictures and fonts are loaded once
    viewport.paint(); // the rows are kept from their second paint on
    // The same delegate serves all these paints, so each timed one is at least the third for its
    // rows.
    KivBench::recordMedian(KeptPaint, KivBench::timeEach(state, [&viewport]() { viewport.paint(); }));
    state.counters["rows"] = viewport.indexes.size();
    state.counters["height_px"] = viewport.image.height();
}

void BM_PaintViewportFirstTime(benchmark::State &state)
{
    Viewport viewport;
    viewport.paint(); // the process's pictures and fonts, as the list's first screen loads them
    std::vector<double> times;
    for (auto _ : state) {
        // Destroying the old delegate with what it kept and making a new one stays out of the
        // library's figure through the pause, and out of the recorded one because the timer starts
        // later.
        state.PauseTiming();
        viewport.freshDelegate();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        viewport.paint();
        // Nanoseconds to milliseconds, the unit of FrameMs.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    KivBench::recordMedian(FirstPaint, times);
    state.counters["rows"] = viewport.indexes.size();
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.setUp = [] {
        CoreEngine::instance()->setMe(Me, QStringLiteral("Ms. Lin"));
        // The clock stands at the time of the newest message and must match BaseTime, from which
        // the lesson starts and the homework deadline are also counted.
        CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(BaseTime));
        fillEngines();
    };
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_PaintViewport", BM_PaintViewport)
            ->Iterations(KivBench::iterations(1000))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PaintViewportFirstTime", BM_PaintViewportFirstTime)
            ->Iterations(KivBench::iterations(300))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms.\n", FrameMs);
        // With a frame of 16.7 ms the limits are about 0.83 ms here and 1.67 ms for the first
        // paint.
        KivBench::printAndCheckMean(KeptPaint, FrameMs / 20, "5 % of a frame");
        KivBench::printAndCheckMean(FirstPaint, FrameMs / 10, "10 % of a frame");
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
