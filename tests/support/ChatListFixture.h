#pragma once

#include <KivChat/chatlist/ChatListModel.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/Session.h>
#include <KivCourseEngine/SnapshotCourse.h>
#include <KivCourseEngine/SnapshotLesson.h>

#include <QSignalSpy>
#include <QString>
#include <QStringList>

// Builds conversation lists on the stand-in engines and opens the model over them.
namespace ChatListFixture {

// Spies on the row signals of a model: resets, changes, removals, insertions and moves.
struct RowSignals
{
    explicit RowSignals(QAbstractItemModel *model)
        : resets(model, &QAbstractItemModel::modelReset)
        , changed(model, &QAbstractItemModel::dataChanged)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , moved(model, &QAbstractItemModel::rowsMoved)
    {
    }
    void clear()
    {
        resets.clear();
        changed.clear();
        removed.clear();
        inserted.clear();
        moved.clear();
    }
    int total() const { return resets.count() + changed.count() + removed.count() + inserted.count() + moved.count(); }

    QSignalSpy resets;
    QSignalSpy changed;
    QSignalSpy removed;
    QSignalSpy inserted;
    QSignalSpy moved;
};

// The fixture clock (2026-03-02 09:00) in server seconds.
uint now();
// Sets the frozen clock to a server time.
void setNow(uint time);

// Resets every engine; releases a model left by the previous test.
void reset();
// The model with a checker attached; with connected, also runs the deferred connections.
ChatListModel *open(bool connected = true);
// Lets queued work (deferred connections, queued signals) run.
void settle();
// Releases the model and runs its deferred deletion.
void close();

// A conversation the user belongs to, known to the contacts and chat engines; returns the
// chat engine's record.
KivEngine::SessionPtr addConversation(const KivEngine::ClusterID &id, uint msgTime, bool top = false, uint unread = 0,
                                      const QString &name = QString());
// Cluster information only (no conversation).
void addClusterInfo(const KivEngine::ClusterID &id, bool top = false, bool free = false,
                    const QString &name = QString(), quint64 schoolId = 1, quint64 peerUid = 0);

// A course of school 1 in the course engine.
KivEngine::SnapshotCoursePtr addCourse(quint64 courseId, quint16 courseType = 1, bool recent = true,
                                       quint32 identity = 1);
// A lesson of a course, starting at a server time.
KivEngine::SnapshotLessonPtr addLesson(quint64 courseId, quint64 lessonId, qint64 startTime, quint8 state = 1,
                                       quint16 courseType = 1, quint32 identity = 1);

// The rows as ClusterID texts ("2_501"); the add-friends row is "tip".
QStringList rows(const ChatListModel *model);
// Row of a conversation, -1 when it has none.
int rowOf(const ChatListModel *model, const KivEngine::ClusterID &id);

} // namespace ChatListFixture
