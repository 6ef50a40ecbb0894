/*
 * Keeps courses, lessons and their details in memory and turns changes to them into signals.
 * Feeding methods replace shared records instead of editing them, so a reader holding an older
 * pointer keeps a consistent old record. Lesson writes go through storeLesson, which also starts
 * the one-second timer; that timer and the core engine's clock signal both lead to followClock,
 * which compares the last look with the present time to find what was passed. Requests are
 * recorded and answered through futures or signals, and reset returns the whole engine to its
 * empty state.
 */
#include "CourseEngine.h"

#include <KivCommonEngine/StandIn.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace KivEngine {

namespace {

// Queued connections need these types known by name at run time, so the constructor runs this
// before the engine can emit anything. The names carry the namespace, as the signal declarations
// do.
void registerCourseMetaTypes()
{
    qRegisterMetaType<SnapshotCoursePtr>("KivEngine::SnapshotCoursePtr");
    qRegisterMetaType<SnapshotLessonPtr>("KivEngine::SnapshotLessonPtr");
    qRegisterMetaType<SnapshotLessons>("KivEngine::SnapshotLessons");
    qRegisterMetaType<LessonInfoPtr>("KivEngine::LessonInfoPtr");
    qRegisterMetaType<CourseInfoPtr>("KivEngine::CourseInfoPtr");
    qRegisterMetaType<LessonTriples>("KivEngine::LessonTriples");
    qRegisterMetaType<PublicCourseSearchResult>("KivEngine::PublicCourseSearchResult");
}

// Wraps a value that is already known in a finished future, so singleLessons returns the same type
// whether or not the details are still awaited.
QFuture<LessonInfoPtr> readyFuture(const LessonInfoPtr &info)
{
    QFutureInterface<LessonInfoPtr> promise;
    promise.reportStarted();
    promise.reportResult(info);
    promise.reportFinished();
    return promise.future();
}

} // namespace

CourseEngine *CourseEngine::instance()
{
    static CourseEngine *engine = new CourseEngine;
    return engine;
}

CourseEngine::CourseEngine(QObject *parent)
    : QObject(parent)
    , m_wallClock(new QTimer(this))
{
    registerCourseMetaTypes();
    StandIn::adopt(this, [this]() { reset(); });
    m_wallClock->setInterval(1000);
    // Two sources drive one slot: the timer and the core engine's own clock signal. followClock
    // returns early when the time has not changed, so hearing of the same second twice does
    // nothing more.
    connect(m_wallClock, &QTimer::timeout, this, &CourseEngine::followClock);
    connect(CoreEngine::instance(), &CoreEngine::clockMoved, this, &CourseEngine::followClock);
}

// Works in two passes, crossings first and ticks second, so a lesson's preparation or start is
// announced before its tick. With a start of 10000, an end of 13600 and a lead of 1800, a move
// from 8199 to 8200 emits signalLessonPrepare and then ticks the lesson in the same call.
void CourseEngine::followClock()
{
    const qint64 now = CoreEngine::instance()->serverTime();
    const qint64 before = m_lastClock;
    // Stored before anything is emitted, so a listener that moves the clock and re-enters here
    // does not report the same crossings again.
    m_lastClock = now;
    if (before == 0 || now == before)
        return;
    // Listeners read and change the lessons: work on the records as they are now.
    SnapshotLessons lessons;
    for (quint64 id : m_lessonOrder) {
        if (const SnapshotLessonPtr lesson = m_lessons.value(id))
            lessons << lesson;
    }
    // Open at the old time and closed at the new one, so a time hit exactly is reported once:
    // moving from 90 to 100 and then to 110 crosses 100 in the first move only. A time of 0 or
    // less counts as not set, and a clock moving backwards crosses nothing.
    auto crossed = [before, now](qint64 at) { return at > 0 && before < at && at <= now; };
    for (const SnapshotLessonPtr &lesson : lessons) {
        // Separate tests, not a chain: one large jump may pass all three times, and they are then
        // reported in order for that lesson.
        if (crossed(lesson->startTime - PrepareLeadSecs))
            emit signalLessonPrepare(lesson->schoolId, lesson->courseId, lesson->classId);
        if (crossed(lesson->startTime))
            emit signalLessonStart(lesson->schoolId, lesson->courseId, lesson->classId);
        if (crossed(lesson->endTime))
            emit signalLessonEnd(lesson->schoolId, lesson->courseId, lesson->classId);
    }
    for (const SnapshotLessonPtr &lesson : lessons) {
        // Without an end time the start stands in for it, so such a lesson ticks during its
        // preparation and stops once it starts.
        const qint64 end = lesson->endTime > 0 ? lesson->endTime : lesson->startTime;
        if (lesson->startTime - PrepareLeadSecs <= now && now < end)
            emit signalLessonTicTac(lesson->schoolId, lesson->courseId, lesson->classId);
    }
}

SnapshotCourses CourseEngine::snapshotCourses() const
{
    return m_courses;
}

// Walks the courses, not the set of recent ids, so the result keeps the snapshot's order and an id
// marked recent without a course record is skipped.
SnapshotCourses CourseEngine::recentLessonCourses() const
{
    SnapshotCourses courses;
    for (const SnapshotCoursePtr &course : m_courses) {
        if (m_recent.contains(course->courseId))
            courses << course;
    }
    return courses;
}

// The sort is stable over insertion order, so lessons with equal start times keep the order they
// were added in. courseLessonCount depends on that for a steady place number.
SnapshotLessons CourseEngine::lessonsOf(quint64 courseId) const
{
    SnapshotLessons lessons;
    for (quint64 id : m_lessonOrder) {
        const SnapshotLessonPtr lesson = m_lessons.value(id);
        if (lesson && lesson->courseId == courseId)
            lessons << lesson;
    }
    std::stable_sort(lessons.begin(), lessons.end(), [](const SnapshotLessonPtr &a, const SnapshotLessonPtr &b) {
        return a->startTime < b->startTime;
    });
    return lessons;
}

// The school id is only recorded; the course id alone selects. A status of 3 set through
// setLessonStatus drops a lesson here whatever its times say.
SnapshotLessons CourseEngine::courseLessons(quint64 schoolId, quint64 courseId) const
{
    m_recorder.record(QStringLiteral("courseLessons"), {schoolId, courseId});
    SnapshotLessons lessons = lessonsOf(courseId);
    lessons.erase(std::remove_if(lessons.begin(), lessons.end(),
                                 [this](const SnapshotLessonPtr &lesson) { return lessonStatus(lesson) == 3; }),
                  lessons.end());
    return lessons;
}

SnapshotLessons CourseEngine::snapshotLessons(quint64 schoolId, quint64 courseId, bool refresh) const
{
    m_recorder.record(QStringLiteral("snapshotLessons"), {schoolId, courseId, refresh});
    return lessonsOf(courseId);
}

SnapshotCoursePtr CourseEngine::snapshotCourse(quint64 courseId) const
{
    for (const SnapshotCoursePtr &course : m_courses) {
        if (course->courseId == courseId)
            return course;
    }
    return {};
}

SnapshotLessonPtr CourseEngine::snapshotLesson(quint64 lessonId) const
{
    return m_lessons.value(lessonId);
}

// A status set by hand wins over the clock. Otherwise, with a start of 1000 and an end of 2000,
// time 999 gives 0, 1000 gives 2 and 2000 gives 3. Without an end time a started lesson stays at 2
// until its record says isEnd. A null lesson gives 0, the same as one not started.
int CourseEngine::lessonStatus(const SnapshotLessonPtr &lesson) const
{
    if (!lesson)
        return 0;
    const auto it = m_status.constFind(lesson->classId);
    if (it != m_status.constEnd())
        return *it;
    const qint64 now = CoreEngine::instance()->serverTime();
    if (lesson->isEnd || (lesson->endTime > 0 && now >= lesson->endTime))
        return 3;
    return now >= lesson->startTime ? 2 : 0;
}

qint64 CourseEngine::lessonRemainingTime(const SnapshotLessonPtr &lesson, qint64 offset) const
{
    if (!lesson)
        return 0;
    // A positive offset moves the present forward: a start of 1000 at server time 900 with an
    // offset of 30 leaves 70.
    return lesson->startTime - (qint64(CoreEngine::instance()->serverTime()) + offset);
}

// Not recorded, and answered at once when nothing is pending. Callers that meet a pending entry
// share its state, so completeLessonInfo finishes all of their futures together.
QFuture<LessonInfoPtr> CourseEngine::singleLessons(const SnapshotLessonPtr &lesson) const
{
    if (!lesson)
        return readyFuture({});
    const auto pending = m_pendingInfos.find(lesson->classId);
    if (pending != m_pendingInfos.end())
        return pending->future();
    return readyFuture(m_infos.value(lesson->classId));
}

QFuture<LessonInfoPtr> CourseEngine::requestLessonInfo(quint64 schoolId, quint64 courseId, quint64 lessonId) const
{
    m_recorder.record(QStringLiteral("requestLessonInfo"), {schoolId, courseId, lessonId});
    const auto pending = m_pendingInfos.find(lessonId);
    if (pending != m_pendingInfos.end())
        return pending->future();
    QFutureInterface<LessonInfoPtr> promise;
    promise.reportStarted();
    const LessonInfoPtr info = m_infos.value(lessonId);
    // The record was picked before this turn, so a setLessonInfo made in between does not change
    // the answer. Copies of a QFutureInterface share one state, which is why the captured copy
    // completes the future returned below.
    QTimer::singleShot(0, this, [promise, info]() mutable {
        promise.reportResult(info);
        promise.reportFinished();
    });
    return promise.future();
}

bool CourseEngine::canEnterClassroom(quint64 classId) const
{
    const SnapshotLessonPtr lesson = m_lessons.value(classId);
    if (!lesson)
        return false;
    const int status = lessonStatus(lesson);
    if (status == 2)
        return true;
    // With a start of 10000 entry opens at 8200, when exactly EnterAheadSeconds (1800) remain.
    return status != 3 && lessonRemainingTime(lesson, 0) <= EnterAheadSeconds;
}

QPair<int, int> CourseEngine::courseLessonCount(quint64 classId) const
{
    const SnapshotLessonPtr lesson = m_lessons.value(classId);
    if (!lesson)
        return {0, 0};
    const SnapshotLessons lessons = lessonsOf(lesson->courseId);
    // The pointer in m_lessons is the same one lessonsOf collects, so indexOf, which compares
    // pointers, finds it. The second of five lessons gives (2, 5).
    return {int(lessons.indexOf(lesson)) + 1, int(lessons.size())};
}

QPixmap CourseEngine::coursePixmap(quint64 courseId) const
{
    return AvatarManager::instance()->getClusterAvatar(ClusterID(courseId, ClusterType::Course));
}

QString CourseEngine::courseName(quint64 courseId) const
{
    const SnapshotCoursePtr course = snapshotCourse(courseId);
    return course ? course->name : QString();
}

quint64 CourseEngine::courseSchoolId(quint64 courseId) const
{
    const SnapshotCoursePtr course = snapshotCourse(courseId);
    return course ? course->schoolId : 0;
}

// A known id is replaced in place, so the course keeps its position, and signalCourseAdded is
// emitted for a replacement too. The recent mark is overwritten on each call, so the default
// argument clears an earlier one; it is set before the signal so listeners see it.
SnapshotCoursePtr CourseEngine::addCourse(const SnapshotCourse &course, bool recent)
{
    auto record = SnapshotCoursePtr::create(course);
    const auto it = std::find_if(m_courses.begin(), m_courses.end(),
                                 [&course](const SnapshotCoursePtr &c) { return c->courseId == course.courseId; });
    if (it != m_courses.end())
        *it = record;
    else
        m_courses << record;
    setRecentLessonCourse(course.courseId, recent);
    emit signalCourseAdded(course.schoolId, course.courseId);
    return record;
}

void CourseEngine::removeCourse(quint64 courseId)
{
    const SnapshotCoursePtr course = snapshotCourse(courseId);
    if (!course)
        return;
    m_recent.remove(courseId);
    // These lessons get no signalRemoveLesson of their own; signalRemoveCourse stands for them.
    // Their ids must leave m_lessonOrder as well, and erase already returns the next position, so
    // only the other branch advances.
    for (auto it = m_lessons.begin(); it != m_lessons.end();) {
        if (it.value()->courseId == courseId) {
            m_lessonOrder.removeAll(it.key());
            it = m_lessons.erase(it);
        } else {
            ++it;
        }
    }
    // Listeners still find the course record (its kind) while they hear of the removal.
    emit signalRemoveCourse(course->schoolId, courseId);
    // Removes by pointer, so a new record that a listener stored under the same id during the
    // signal stays.
    m_courses.removeAll(course);
}

// Stores without emitting; each caller picks the signal that fits. An id enters m_lessonOrder only
// when it is new, so an update keeps its place. Setting the clock's last look here means that
// times already past when the first lesson arrives are not reported as crossings.
SnapshotLessonPtr CourseEngine::storeLesson(const SnapshotLesson &lesson)
{
    auto record = SnapshotLessonPtr::create(lesson);
    if (!m_lessons.contains(lesson.classId))
        m_lessonOrder << lesson.classId;
    m_lessons.insert(lesson.classId, record);
    // The clock is looked at from the first lesson on.
    if (m_lastClock == 0)
        m_lastClock = CoreEngine::instance()->serverTime();
    if (!m_wallClock->isActive())
        m_wallClock->start();
    return record;
}

SnapshotLessonPtr CourseEngine::addLesson(const SnapshotLesson &lesson)
{
    const SnapshotLessonPtr record = storeLesson(lesson);
    emit signalLessonAdded(lesson.schoolId, lesson.courseId, lesson.classId);
    return record;
}

SnapshotLessonPtr CourseEngine::updateLesson(const SnapshotLesson &lesson)
{
    const SnapshotLessonPtr record = storeLesson(lesson);
    emit signalLessonInfoChanged(lesson.schoolId, lesson.courseId, lesson.classId);
    return record;
}

// All the records are stored before the one signal, so a listener that reads any of these lessons
// finds it updated. An empty list emits nothing.
void CourseEngine::updateLessons(const QVector<SnapshotLesson> &lessons)
{
    if (lessons.isEmpty())
        return;
    LessonTriples changed;
    for (const SnapshotLesson &lesson : lessons) {
        storeLesson(lesson);
        changed.emplace_back(lesson.schoolId, lesson.courseId, lesson.classId);
    }
    emit signalLessonsInfoChanged(changed);
}

// Changes a copy and stores it as a new record, so holders of the old pointer do not see the role
// change under them. With an identity of 0 the lesson stays in the snapshot; only the signal
// differs.
SnapshotLessonPtr CourseEngine::setLessonIdentity(quint64 lessonId, quint32 identity)
{
    const SnapshotLessonPtr old = m_lessons.value(lessonId);
    if (!old) {
        qWarning() << "no lesson to give a role in:" << lessonId;
        return {};
    }
    SnapshotLesson changed = *old;
    changed.identity = identity;
    const SnapshotLessonPtr record = storeLesson(changed);
    if (identity == 0)
        emit signalLessonRoleInvalid(changed.schoolId, changed.courseId, lessonId);
    else
        emit signalLessonInfoChanged(changed.schoolId, changed.courseId, lessonId);
    return record;
}

bool CourseEngine::setInClassroomCount(quint64 lessonId, int inClassroom, int total)
{
    const SnapshotLessonPtr lesson = m_lessons.value(lessonId);
    if (!lesson) {
        qWarning() << "classroom count of a lesson the engine does not hold:" << lessonId;
        return false;
    }
    m_inClassroom.insert(lessonId, qMakePair(inClassroom, total));
    emit signalInClassroomCountChanged(lesson->schoolId, lesson->courseId, lessonId, inClassroom, total);
    return true;
}

// Leaves both output arguments untouched when it returns false.
bool CourseEngine::inClassroomCount(quint64 lessonId, int &inClassroom, int &total) const
{
    const auto it = m_inClassroom.constFind(lessonId);
    if (it == m_inClassroom.constEnd())
        return false;
    inClassroom = it->first;
    total = it->second;
    return true;
}

// The record is gone before the signal, so listeners must work from the ids it carries.
// removeCourse does the opposite with its course record.
void CourseEngine::removeLesson(quint64 lessonId)
{
    const SnapshotLessonPtr lesson = m_lessons.take(lessonId);
    if (!lesson)
        return;
    m_lessonOrder.removeAll(lessonId);
    emit signalRemoveLesson(lesson->schoolId, lesson->courseId, lessonId);
}

void CourseEngine::completeSnapshot()
{
    emit signalSnapshotCompleted();
}

void CourseEngine::setRecentLessonCourse(quint64 courseId, bool recent)
{
    if (recent)
        m_recent.insert(courseId);
    else
        m_recent.remove(courseId);
}

// Checks and emits nothing. The value overrides the clock in lessonStatus, also after
// updateLesson, until it is set again or reset clears it.
void CourseEngine::setLessonStatus(quint64 lessonId, int status)
{
    m_status.insert(lessonId, status);
}

// The details are stored first because completeLessonInfo reads them back from m_infos. When not
// ready, a promise that already exists is kept, so callers waiting on it are still answered.
void CourseEngine::setLessonInfo(const LessonInfo &info, bool ready)
{
    m_infos.insert(info.classId, LessonInfoPtr::create(info));
    if (ready) {
        completeLessonInfo(info.classId);
    } else if (!m_pendingInfos.contains(info.classId)) {
        QFutureInterface<LessonInfoPtr> promise;
        promise.reportStarted();
        m_pendingInfos.insert(info.classId, promise);
    }
}

void CourseEngine::completeLessonInfo(quint64 lessonId)
{
    auto pending = m_pendingInfos.find(lessonId);
    if (pending == m_pendingInfos.end())
        return;
    // Read at completion, so the last details set win. The result has to be reported before the
    // finish, since a finished future takes no more results.
    pending->reportResult(m_infos.value(lessonId));
    pending->reportFinished();
    m_pendingInfos.erase(pending);
}

QFuture<SchoolInfoPtr> CourseEngine::requestSchoolInfo(quint64 schoolId, int option)
{
    m_recorder.record(QStringLiteral("requestSchoolInfo"), {schoolId, option});
    QFutureInterface<SchoolInfoPtr> answer;
    answer.reportStarted();
    // A copy: the record the future hands out is never changed under its reader.
    const SchoolInfoPtr known = m_schools.value(schoolId);
    const SchoolInfoPtr record = known ? SchoolInfoPtr::create(*known) : SchoolInfoPtr();
    // An unknown school still yields a result, a null pointer, so readers can take the result
    // without checking whether there is one. requestCourseInfo answers the same way.
    QTimer::singleShot(0, this, [answer, record]() mutable {
        answer.reportResult(record);
        answer.reportFinished();
    });
    return answer.future();
}

void CourseEngine::setSchoolInfo(const SchoolInfo &info)
{
    m_schools.insert(info.schoolId, SchoolInfoPtr::create(info));
    emit signalSchoolInfoChanged(info.schoolId);
}

void CourseEngine::reset()
{
    // Whoever waits on these futures is released by the cancel and finish; this has to happen
    // before the clear below drops the promises.
    for (auto &pending : m_pendingInfos) {
        pending.reportCanceled();
        pending.reportFinished();
    }
    m_pendingInfos.clear();
    m_courses.clear();
    m_lessons.clear();
    m_lessonOrder.clear();
    m_recent.clear();
    m_status.clear();
    m_infos.clear();
    m_schools.clear();
    m_inClassroom.clear();
    m_courseInfos.clear();
    // The timer rests until storeLesson starts it again, and the zeroed clock makes the next first
    // lesson set a new starting point.
    m_wallClock->stop();
    m_lastClock = 0;
    m_recorder.clear();
    m_publicCourses.clear();
    m_heldSearches.clear();
    m_holdSearches = false;
    // Answers already queued captured the old number and drop themselves. The count grows and does
    // not return to 0, or an old answer could match again.
    ++m_searchGeneration;
}

// The return value only tells whether the number holds any text. A blank one is still queued or
// held, and its failure arrives by signal like that of an unknown number.
bool CourseEngine::searchPublicCourse(const QString &serialNumber)
{
    m_recorder.record(QStringLiteral("searchPublicCourse"), {serialNumber});
    if (m_holdSearches)
        m_heldSearches.append(serialNumber);
    else
        answerPublicCourseSearch(serialNumber);
    return !serialNumber.trimmed().isEmpty();
}

void CourseEngine::answerPublicCourseSearch(const QString &serialNumber)
{
    const quint64 generation = m_searchGeneration;
    QTimer::singleShot(0, this, [this, generation, serialNumber]() {
        if (generation != m_searchGeneration)
            return;
        // Lower-cased to match the keys addPublicCourse makes. The lookup runs on the later turn,
        // so a course added after the search was started is still found.
        const auto found = m_publicCourses.constFind(serialNumber.toLower());
        if (serialNumber.trimmed().isEmpty() || found == m_publicCourses.constEnd()) {
            emit signalSearchPublicCourseFail(serialNumber, QStringLiteral("no public course of that number"));
            return;
        }
        PublicCourseSearchResult result = *found;
        // Hands back the number as it was typed, so a caller can match the answer to its search: a
        // course stored as "AB12" and searched as "ab12" returns "ab12".
        result.serialNumber = serialNumber;
        emit signalSearchPublicCourseOK(result);
    });
}

void CourseEngine::addPublicCourse(const PublicCourseSearchResult &course)
{
    m_publicCourses.insert(course.serialNumber.toLower(), course);
}

void CourseEngine::holdPublicCourseSearches(bool hold)
{
    m_holdSearches = hold;
}

// Compares with case, unlike the lookup itself. One entry is taken out per call, so a number held
// twice needs two calls.
bool CourseEngine::answerHeldPublicCourseSearch(const QString &serialNumber)
{
    const int held = m_heldSearches.indexOf(serialNumber);
    if (held < 0)
        return false;
    m_heldSearches.removeAt(held);
    answerPublicCourseSearch(serialNumber);
    return true;
}

QFuture<CourseInfoPtr> CourseEngine::requestCourseInfo(quint64 schoolId, quint64 courseId, int option)
{
    m_recorder.record(QStringLiteral("requestCourseInfo"), {schoolId, courseId, option});
    QFutureInterface<CourseInfoPtr> answer;
    answer.reportStarted();
    const CourseInfoPtr known = m_courseInfos.value(courseId);
    const CourseInfoPtr record = known ? CourseInfoPtr::create(*known) : CourseInfoPtr();
    QTimer::singleShot(0, this, [answer, record]() mutable {
        answer.reportResult(record);
        answer.reportFinished();
    });
    return answer.future();
}

// Stored before the signal, so a listener that calls requestCourseInfo in reply gets the new
// details.
void CourseEngine::setCourseInfo(const CourseInfo &info)
{
    m_courseInfos.insert(info.courseId, CourseInfoPtr::create(info));
    emit signalCourseInfoChanged(info.schoolId, info.courseId);
}

} // namespace KivEngine
