#pragma once

#include "CourseInfo.h"
#include "LessonInfo.h"
#include "SchoolInfo.h"
#include "SnapshotCourse.h"
#include "SnapshotLesson.h"
#include "PublicCourseSearchResult.h"
#include "kivcourseengine_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivCommonEngine/LessonTriple.h>

#include <QFuture>
#include <QFutureInterface>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QTimer>

namespace KivEngine {

// Courses and lessons of the user's schools, kept in memory as the engine's snapshot.
class KIVCOURSEENGINE_EXPORT CourseEngine : public QObject
{
    Q_OBJECT
public:
    static CourseEngine *instance();

    // Every course of the snapshot, in the order they were added.
    SnapshotCourses snapshotCourses() const;
    // The courses that have lessons coming soon.
    SnapshotCourses recentLessonCourses() const;
    // The course's lessons that have not ended, earliest first.
    SnapshotLessons courseLessons(quint64 schoolId, quint64 courseId) const;
    // Every lesson of the course, earliest first.
    SnapshotLessons snapshotLessons(quint64 schoolId, quint64 courseId, bool refresh) const;
    SnapshotCoursePtr snapshotCourse(quint64 courseId) const;
    SnapshotLessonPtr snapshotLesson(quint64 lessonId) const;
    // 0 not started, 2 in class, 3 ended (or the value set by setLessonStatus).
    int lessonStatus(const SnapshotLessonPtr &lesson) const;
    // Seconds from now (plus offset) until the lesson starts; negative once it has started.
    qint64 lessonRemainingTime(const SnapshotLessonPtr &lesson, qint64 offset) const;
    // The lesson's details; the future may still be running (see setLessonInfo).
    QFuture<LessonInfoPtr> singleLessons(const SnapshotLessonPtr &lesson) const;
    // The lesson's details asked of the service: the future is answered on a later turn with
    // what setLessonInfo holds (null when it holds nothing), or when completeLessonInfo
    // completes a held one.
    QFuture<LessonInfoPtr> requestLessonInfo(quint64 schoolId, quint64 courseId, quint64 lessonId) const;
    // Whether the lesson's classroom can be entered now: from EnterAheadSeconds before its start
    // until it ends (or while setLessonStatus says it is in class).
    bool canEnterClassroom(quint64 classId) const;
    // The lesson's place in its course, counting from 1, and the course's number of lessons;
    // (0, 0) for a lesson the engine does not hold.
    QPair<int, int> courseLessonCount(quint64 classId) const;
    // The course's picture: its conversation's avatar.
    // The school's record, on a later turn (null for a school the engine does not know).
    QFuture<SchoolInfoPtr> requestSchoolInfo(quint64 schoolId, int option);
    QPixmap coursePixmap(quint64 courseId) const;
    QString courseName(quint64 courseId) const;
    // The school of a course of the snapshot; 0 for a course the engine does not hold.
    quint64 courseSchoolId(quint64 courseId) const;

    static constexpr qint64 EnterAheadSeconds = 1800;

    // How many are in the lesson's classroom, of how many; false when nothing was reported.
    bool inClassroomCount(quint64 lessonId, int &inClassroom, int &total) const;

    // The lessons follow the core engine's clock: when it passes a lesson's preparation (this
    // long before the start), its start or its end, signalLessonPrepare, signalLessonStart or
    // signalLessonEnd follows, and every move of the clock while a lesson is near (from its
    // preparation to its end) ticks it (signalLessonTicTac). A running wall clock is read
    // every second.
    static constexpr qint64 PrepareLeadSecs = 30 * 60;

    // ---- Feeding the stand-in (host start-up, tests, demo) ----
    // Each emits the signal the real engine emits for that change.
    SnapshotCoursePtr addCourse(const SnapshotCourse &course, bool recent = false);
    void removeCourse(quint64 courseId);
    SnapshotLessonPtr addLesson(const SnapshotLesson &lesson);
    // Replaces the record of the lesson with the same id by a new one.
    SnapshotLessonPtr updateLesson(const SnapshotLesson &lesson);
    // Several lessons at once: one signalLessonsInfoChanged.
    void updateLessons(const QVector<SnapshotLesson> &lessons);
    // The user's role in a lesson changed; 0 makes it invalid (signalLessonRoleInvalid).
    SnapshotLessonPtr setLessonIdentity(quint64 lessonId, quint32 identity);
    void removeLesson(quint64 lessonId);
    void completeSnapshot();
    // Devices entered or left the classroom: signalInClassroomCountChanged. False for a lesson
    // the engine does not hold.
    bool setInClassroomCount(quint64 lessonId, int inClassroom, int total);
    // Silent changes.
    void setRecentLessonCourse(quint64 courseId, bool recent);
    void setLessonStatus(quint64 lessonId, int status);
    // Details of a lesson; when not ready, singleLessons' future runs until completeLessonInfo.
    void setLessonInfo(const LessonInfo &info, bool ready = true);
    void completeLessonInfo(quint64 lessonId);
    // A school's record, new or changed: signalSchoolInfoChanged.
    void setSchoolInfo(const SchoolInfo &info);
    CallRecorder &recorder() { return m_recorder; }
    void reset();

    // ---- Public-course search ----
    // Looks for the public course of a serial number (compared without case): what it finds is
    // answered on a later turn with signalSearchPublicCourseOK, carrying the serial number as
    // it was searched, nothing with signalSearchPublicCourseFail. Recorded; false for a blank
    // serial number, which fails as well.
    bool searchPublicCourse(const QString &serialNumber);
    // Feeding: a public course the search finds by the record's serial number, replacing one
    // of the same number.
    void addPublicCourse(const PublicCourseSearchResult &course);
    // Feeding: from now on searches wait (until answerHeldPublicCourseSearch), or, with false,
    // are answered as they come again (the waiting ones stay held).
    void holdPublicCourseSearches(bool hold);
    // Answers, on a later turn, the oldest held search of that serial number (as searched);
    // false when none is held.
    bool answerHeldPublicCourseSearch(const QString &serialNumber);
    // ---- Course details (detached chat windows) ----
    // The course's details asked of the service, answered on a later turn (null for a course
    // nothing was set for).
    QFuture<CourseInfoPtr> requestCourseInfo(quint64 schoolId, quint64 courseId, int option);
    // A course's details, new or changed: signalCourseInfoChanged.
    void setCourseInfo(const CourseInfo &info);

signals:
    void signalSnapshotCompleted();
    void signalSchoolInfoChanged(quint64 schoolId);
    void signalCourseAdded(quint64 schoolId, quint64 courseId);
    void signalRemoveCourse(quint64 schoolId, quint64 courseId);
    void signalLessonRoleInvalid(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonAdded(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalRemoveLesson(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonInfoChanged(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonsInfoChanged(const KivEngine::LessonTriples &lessons);
    void signalLessonTicTac(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonPrepare(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonStart(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalLessonEnd(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalInClassroomCountChanged(quint64 schoolId, quint64 courseId, quint64 lessonId, int inClassroom,
                                       int total);
    // Sent by the conversation list when a lesson the engine reported is not among a course's
    // recent lessons.
    void signalLessonMissedFromCourseRecentLessons(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void signalSearchPublicCourseOK(const KivEngine::PublicCourseSearchResult &result);
    void signalSearchPublicCourseFail(const QString &serialNumber, const QString &errorString);
    void signalCourseInfoChanged(quint64 schoolId, quint64 courseId);
    void signalCoursePixmapChanged(quint64 schoolId, quint64 courseId);

private:
    explicit CourseEngine(QObject *parent = nullptr);
    SnapshotLessons lessonsOf(quint64 courseId) const;
    SnapshotLessonPtr storeLesson(const SnapshotLesson &lesson);
    // Emits what the clock's move since the last look means for the lessons.
    void followClock();

    SnapshotCourses m_courses;
    QHash<quint64, SnapshotLessonPtr> m_lessons;
    QVector<quint64> m_lessonOrder; // ids, in the order they were added
    QSet<quint64> m_recent;
    QHash<quint64, int> m_status;
    QHash<quint64, LessonInfoPtr> m_infos;
    mutable QHash<quint64, QFutureInterface<LessonInfoPtr>> m_pendingInfos;
    QHash<quint64, SchoolInfoPtr> m_schools;
    QHash<quint64, QPair<int, int>> m_inClassroom; // lesson id -> (in the classroom, total)
    QHash<quint64, CourseInfoPtr> m_courseInfos;
    QTimer *m_wallClock = nullptr;
    qint64 m_lastClock = 0; // server time of the last look; 0 before the first
    mutable CallRecorder m_recorder;
    // The public-course search: the courses by lower-cased serial number, the searches held
    // (as searched), and a count that reset bumps so that answers queued before it are dropped.
    void answerPublicCourseSearch(const QString &serialNumber);
    QHash<QString, PublicCourseSearchResult> m_publicCourses;
    QStringList m_heldSearches;
    bool m_holdSearches = false;
    quint64 m_searchGeneration = 0;
};

} // namespace KivEngine
