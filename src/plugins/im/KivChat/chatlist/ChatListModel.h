#pragma once

#include "chatlist/ChatListSortKey.h"
#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/LessonTriple.h>
#include <KivCommonEngine/Session.h>
#include <KivCourseEngine/SnapshotCourse.h>
#include <KivCourseEngine/SnapshotLesson.h>

#include <QAbstractListModel>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QVector>

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

class QTimer;

// Data roles of the conversation list.
namespace ChatListRole {
enum Role : int {
    ClusterIdRole = Qt::UserRole, // KivEngine::ClusterID
    SessionRole,                  // KivEngine::SessionPtr
    LessonsRole,                  // the listed lessons, KivEngine::SnapshotLessons
    HasLessonRole,                // bool
    EnterLessonRole,              // written only: a lesson id whose classroom is being entered
    EnteringLessonIdsRole,        // QList<quint64>
    FakeSessionTypeRole,          // int
    DetachedRole                  // bool: open in a window of its own
};
} // namespace ChatListRole

// The one list of the user's conversations, in display order, following the chat, contacts and
// course engines. A process-wide singleton.
//
// Each row keeps the key it is placed by, and a hash leads from a conversation to its row, so a
// row is found, and its new place too, by binary search, even after the engine changed the
// record in place; a row that changes place is moved by one shift of small row handles. The
// list is sorted whole only when it is rebuilt or the course snapshot is taken anew.
class KIVCHAT_EXPORT ChatListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Per conversation: the draft's time (server seconds, 0 = none) and the composer's draft.
    // Hashed: every change of a row and every paint of one looks its draft up.
    using SessionDraft = std::unordered_map<KivEngine::ClusterID, std::pair<uint, QTextDocumentFragment>>;

    static ChatListModel *instance();
    // Deletes the instance later; the next instance() builds a new one.
    static void release();

    // The rows' records in display order, as of this call.
    const KivEngine::Sessions &sessions() const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;

    QTextDocumentFragment draft(const KivEngine::ClusterID &id);
    // A draft's time is when it was written: taking it out into the composer (the conversation
    // opened) and putting the same draft back (left again unchanged) keep the row where it is.
    void setDraft(const KivEngine::ClusterID &id, const QTextDocumentFragment &fragment);
    bool hasDraft(const KivEngine::ClusterID &id);
    // A number that changes whenever any conversation's draft does.
    quint64 draftsRevision() const { return m_draftsRevision; }

    // The messages page has opened the conversation.
    void onChatWith(const KivEngine::ClusterID &id, bool bScroll);
    // The row of a conversation (a one-lesson course's too), or an invalid index.
    QModelIndex indexOfConversation(const KivEngine::ClusterID &id) const;
    // Opens the next unread conversation, or asks the view to scroll to the top.
    void onPollUnread();

    // Removes the first row of a conversation with a teacher of the school everywhere.
    void hideSchoolTeacherSession(const KivEngine::ClusterID &id);
    bool hasLesson(const KivEngine::ClusterID &id) const;
    // The listed lesson at a position of a row, or null.
    KivEngine::SnapshotLessonPtr getLesson(int row, int position) const;

signals:
    // Select the row (scroll to it with bScroll); an invalid index selects nothing.
    void chatWith(const QModelIndex &index, bool bScroll);
    // The conversation shown under oldId goes on under newId.
    void resetRight(const KivEngine::ClusterID &oldId, const KivEngine::ClusterID &newId);
    void scrollToTop();

private slots:
    void onInitComplete();
    void onUpdateSessions(const KivEngine::Sessions &sessions);
    void onDeleteSessions(const KivEngine::Sessions &sessions);
    void onAddSessions(const KivEngine::Sessions &sessions);
    void onClearAllChatMessage();
    void onDelFriend(const KivEngine::ClusterID &id);
    void onUpdateContactsInfo(const std::vector<KivEngine::ClusterID> &ids);
    void onUpdateClusterMemberNicknames(const KivEngine::ClusterID &id, const std::vector<quint64> &uids);
    void onUserAvatarChanged(const std::vector<quint64> &uids);
    void onClusterAvatarChanged(const std::vector<KivEngine::ClusterID> &ids);
    void onUpdateTasks(const std::vector<quint64> &courseIds);
    void closePreviewFile(const KivEngine::ChatMsgPtr &msg, const QString &tip);

    void onSnapshotCompleted();
    void onCourseAdded(quint64 schoolId, quint64 courseId);
    void onRemoveCourse(quint64 schoolId, quint64 courseId);
    void onLessonTick(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void onLessonChanged(quint64 schoolId, quint64 courseId, quint64 lessonId);
    void onLessonsChanged(const KivEngine::LessonTriples &lessons);
    void onInClassroomCountChanged(quint64 schoolId, quint64 courseId, quint64 lessonId, int inClassroom, int total);
    void onStartupClassroom(quint64 courseId, quint64 classroomId, int code);

private:
    using CourseLessons = QVector<KivEngine::SnapshotLessonPtr>;

    explicit ChatListModel(QObject *parent = nullptr);

    void init();
    void connectEngines();

    // Rows. Positions below count the rows as they are stored; the views' row numbers differ
    // from them only between the two halves of a re-placing (see m_gap).
    using Handle = quint32;
    ChatListSortKey sortKey(const KivEngine::Session &session) const;
    const KivEngine::SessionPtr &rowAt(int row) const; // by the views' row number
    const KivEngine::SessionPtr &sessionAt(int position) const { return m_records[m_order[size_t(position)]]; }
    const ChatListSortKey &keyAt(int position) const { return m_keys[m_order[size_t(position)]]; }
    // Where the row stands, found by its stored key.
    int positionOf(Handle handle) const;
    // Where a row with this key goes once the row at position (-1: none) is taken out.
    int placeFor(const ChatListSortKey &key, int position) const;
    Handle newRow(const KivEngine::SessionPtr &session);
    void shiftRow(int from, int to);
    void clearRows();
    int indexOf(const KivEngine::ClusterID &id) const;
    int findSession(const KivEngine::ClusterID &id) const;
    // findSession for the open conversation, which every change asks for: its row's handle is
    // kept while it holds that conversation.
    int findCurrent() const;
    int findSessionFuzzy(const KivEngine::ClusterID &id, quint64 uid) const;
    bool hasSession(const KivEngine::ClusterID &id) const;
    // Inside a model reset: rows taken or added without signals; a sort or a merge of the rows
    // appended from `first` on ends the change.
    void appendRow(const KivEngine::SessionPtr &session);
    void dropRow(int position);
    void sortSessions();
    void mergeAppendedRows(size_t first);
    // Changes announced row by row. A re-placed row goes where its new key places it: replace
    // announces the removal of the row and the insertion of its record, move announces a move
    // (and repaints the row, where it stays too).
    void insertSession(const KivEngine::SessionPtr &session);
    void removeSession(int position);
    void replaceSession(int position, const ChatListSortKey &key);
    void moveSession(int position);
    // The same with the row's new key, when the caller has it at hand.
    void moveSession(int position, const ChatListSortKey &key);
    void activeChatWith(bool bScroll);
    uint draftTime(const KivEngine::ClusterID &id) const;
    // A re-keyed conversation's stored draft goes to its new key (unless one is stored there).
    // Inside the change that re-keys it: no signal.
    void carryDraft(const KivEngine::ClusterID &from, const KivEngine::ClusterID &to);
    void repaintRow(int row, const QVector<int> &roles = QVector<int>());
    QString displayName(const KivEngine::SessionPtr &session) const;

    // Detached windows.
    void onShowSingleChat(const KivEngine::ClusterID &id);
    void onCloseSingleChat(const KivEngine::ClusterID &id);
    bool isDetached(const KivEngine::ClusterID &id) const;

    // Courses.
    CourseLessons getValidLesson(quint64 schoolId, quint64 courseId) const;
    CourseLessons filterLessons(const CourseLessons &lessons) const;
    bool isUnknowLesson(const KivEngine::SnapshotCoursePtr &course, const CourseLessons &lessons) const;
    bool isSingleLesson(const KivEngine::SnapshotCoursePtr &course) const;
    bool isSingleLesson(const CourseLessons &lessons) const;
    void removeTemporaryLesson(CourseLessons &lessons) const;
    void insertMapCourse2Lessons(const KivEngine::ClusterID &key, const CourseLessons &lessons);
    void removeMapCourse2Lessons(const KivEngine::ClusterID &key);
    // Drops a course row and its lessons; when it was the open conversation, the conversation
    // becomes none and everyone is told the course's session is gone. True in that case.
    bool dropCourseRow(int position, const KivEngine::ClusterID &key, quint64 courseId);
    QStringList setMapCourse2Lessons(const KivEngine::ClusterID &key, const CourseLessons &lessons);
    // The row key of a course: type 100 for a one-lesson course, else 0 (also without a record).
    KivEngine::ClusterID courseKey(quint64 courseId, const KivEngine::SnapshotCoursePtr &course) const;
    KivEngine::ClusterID courseKey(quint64 courseId) const;
    // The lessons a course row is given when a course or a lesson changes.
    CourseLessons courseRowLessons(quint64 schoolId, const KivEngine::SnapshotCoursePtr &course,
                                   const KivEngine::ClusterID &key) const;
    KivEngine::SessionPtr makeCourseSession(const KivEngine::ClusterID &key, const CourseLessons &lessons) const;
    // For non-empty lessons, in the passes that sort at their end: a new course row, or the
    // existing row's lesson time from the first lesson.
    void listCourseRow(const KivEngine::ClusterID &key, const CourseLessons &lessons);
    void recentLessonCourses(QList<KivEngine::ClusterID> *stale);
    void coursePass();
    // Steps shared by the lesson handlers; false when the course was left alone for having only
    // temporary lessons.
    bool refreshCourse(quint64 schoolId, quint64 courseId, QStringList &ids);
    void reportMissedLesson(quint64 schoolId, quint64 courseId, quint64 lessonId, const QStringList &ids);

    static ChatListModel *m_pInstance;

    KivEngine::ClusterID m_current;
    mutable Handle m_currentHandle = 0;
    // By handle (a freed handle is reused): each row's record, and apart from the records the key
    // it is placed by, so that a search of the order reads keys that lie close together. A
    // listed record keeps its ClusterID.
    std::vector<KivEngine::SessionPtr> m_records;
    std::vector<ChatListSortKey> m_keys;
    std::vector<Handle> m_freeHandles;
    // Rows of one-lesson courses: while there are none, a conversation is looked up under its
    // own key alone.
    int m_singleLessonRows = 0;
    QHash<KivEngine::ClusterID, Handle> m_handles;
    std::vector<Handle> m_order; // the rows in display order
    // False while rows appended inside a reset wait for the sort or merge that ends it: rows are
    // then looked up one by one.
    bool m_ordered = true;
    // Between the removal and the insertion that re-place a row, the views do not see the stored
    // position m_gap (the row already stands there); -1 otherwise.
    int m_gap = -1;
    mutable KivEngine::Sessions m_sessionsView;
    mutable bool m_sessionsViewStale = true;
    QMap<KivEngine::ClusterID, CourseLessons> m_courseLessons;
    QMap<quint64, QSet<quint64>> m_enteringLessons;
    SessionDraft m_drafts;
    // The draft last taken out into the composer, by conversation, as HTML.
    std::map<KivEngine::ClusterID, QString> m_draftsTakenOut;
    QTimer *m_chatWithTimer = nullptr;
    std::vector<KivEngine::ClusterID> m_detached;
    quint64 m_draftsRevision = 0;
};
