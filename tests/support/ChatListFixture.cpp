/*
 * Prepares the process-wide engines for chat list tests and reads the resulting model back in a
 * form that is easy to compare. A test starts from reset, fills the engines through the add
 * functions, gets the model from open and checks it with rows or rowOf. The engines and the model
 * are shared, so what one test leaves behind reaches the next unless it is cleared. The add
 * functions do not run the event loop; settle does that.
 */
#include "ChatListFixture.h"

#include "ClusterBuilder.h"
#include "EngineFixture.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDateTime>
#include <QSignalBlocker>

using namespace KivEngine;

namespace ChatListFixture {

uint now()
{
    return CoreEngine::instance()->serverTime();
}

void setNow(uint time)
{
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(time));
}

void close()
{
    ChatListModel::release();
    // Carries out pending deleteLater calls now instead of waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void reset()
{
    // The model goes first, so it does not see the engines being reset.
    close();
    EngineFixture::reset();
}

ChatListModel *open(bool connected)
{
    ChatListModel *model = ChatListModel::instance();
    // Owned by the model and deleted with it. A broken model rule becomes a failure of the running
    // test.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    // Without this, events already posted stay pending for the caller to deliver.
    if (connected)
        settle();
    return model;
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void addClusterInfo(const ClusterID &id, bool top, bool free, const QString &name, quint64 schoolId, quint64 peerUid)
{
    ClusterBuilder info(id);
    info.named(name).school(schoolId).pinned(top).quiet(free).member(EngineFixture::MyUid);
    // A peer of 0 means that the user is the only member added.
    if (peerUid != 0)
        info.member(peerUid);
    ContactsEngine::instance()->addCluster(info);
}

SessionPtr addConversation(const ClusterID &id, uint msgTime, bool top, uint unread, const QString &name)
{
    // The pinned state goes into both the cluster and the session, so the two agree.
    addClusterInfo(id, top, false, name);
    Session session(id);
    session.setMsgTime(msgTime);
    session.setIsTop(top);
    session.setUnreadCount(unread);
    return ChatEngine::instance()->addSession(session);
}

SnapshotCoursePtr addCourse(quint64 courseId, quint16 courseType, bool recent, quint32 identity)
{
    SnapshotCourse course;
    course.schoolId = 1;
    course.courseId = courseId;
    course.courseType = courseType;
    course.identity = identity;
    course.name = QStringLiteral("Course %1").arg(courseId);
    return CourseEngine::instance()->addCourse(course, recent);
}

SnapshotLessonPtr addLesson(quint64 courseId, quint64 lessonId, qint64 startTime, quint8 state, quint16 courseType,
                            quint32 identity)
{
    SnapshotLesson lesson;
    lesson.schoolId = 1;
    lesson.courseId = courseId;
    lesson.classId = lessonId;
    lesson.courseType = courseType;
    lesson.state = state;
    lesson.startTime = startTime;
    // Lessons last 45 minutes, in seconds: a start of 1000 gives an end of 3700.
    lesson.endTime = startTime + 45 * 60;
    lesson.identity = identity;
    lesson.name = QStringLiteral("Lesson %1").arg(lessonId);
    return CourseEngine::instance()->addLesson(lesson);
}

QStringList rows(const ChatListModel *model)
{
    QStringList texts;
    for (const SessionPtr &session : model->sessions()) {
        if (session->fsType() == FakeSessionType::AddFriendsTip)
            texts << QStringLiteral("tip");
        else
            texts << session->clusterID().toString();
    }
    return texts;
}

int rowOf(const ChatListModel *model, const ClusterID &id)
{
    const Sessions &sessions = model->sessions();
    for (size_t row = 0; row < sessions.size(); ++row) {
        // A row with a fake type never matches, even if its cluster ID is equal. With no match the
        // result is -1.
        if (sessions[row]->fsType() == FakeSessionType::None && sessions[row]->clusterID() == id)
            return int(row);
    }
    return -1;
}

} // namespace ChatListFixture
