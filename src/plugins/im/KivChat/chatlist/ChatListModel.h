#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/LessonTriple.h>
#include <KivCommonEngine/Session.h>
#include <KivCourseEngine/SnapshotCourse.h>
#include <KivCourseEngine/SnapshotLesson.h>

#include <QAbstractListModel>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QVector>

#include <map>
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
class KIVCHAT_EXPORT ChatListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Per conversation: the draft's time (server seconds, 0 = none) and the composer's draft.
    using SessionDraft = std::map<KivEngine::ClusterID, std::pair<uint, QTextDocumentFragment>>;

    static ChatListModel *instance();
    // Deletes the instance later; the next instance() builds a new one.
    static void release();

    const KivEngine::Sessions &sessions() const { return m_sessions; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;

    QTextDocumentFragment draft(const KivEngine::ClusterID &id);
    void setDraft(const KivEngine::ClusterID &id, const QTextDocumentFragment &fragment);
    bool hasDraft(const KivEngine::ClusterID &id);

    // The messages page has opened the conversation.
    void onChatWith(const KivEngine::ClusterID &id, bool bScroll);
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

    // Rows.
    int indexOf(const KivEngine::ClusterID &id) const;
    KivEngine::Sessions::iterator findSession(const KivEngine::ClusterID &id);
    KivEngine::Sessions::iterator findSessionFuzzy(const KivEngine::ClusterID &id, quint64 uid);
    bool hasSession(const KivEngine::ClusterID &id) const;
    bool sessionLessThan(const KivEngine::SessionPtr &a, const KivEngine::SessionPtr &b) const;
    void sortSessions();
    void insertSession(const KivEngine::SessionPtr &session);
    void removeSession(KivEngine::Sessions::iterator it);
    void activeChatWith(bool bScroll);
    uint draftTime(const KivEngine::ClusterID &id) const;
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
    bool dropCourseRow(KivEngine::Sessions::iterator row, const KivEngine::ClusterID &key, quint64 courseId);
    QStringList setMapCourse2Lessons(const KivEngine::ClusterID &key, const CourseLessons &lessons);
    KivEngine::ClusterID courseKey(quint64 courseId) const;
    KivEngine::SessionPtr makeCourseSession(const KivEngine::ClusterID &key, const CourseLessons &lessons) const;
    void recentLessonCourses(QList<KivEngine::ClusterID> *stale);
    void coursePass();
    // Steps shared by the lesson handlers; false when the course was left alone for having only
    // temporary lessons.
    bool refreshCourse(quint64 schoolId, quint64 courseId, QStringList &ids);
    void reportMissedLesson(quint64 schoolId, quint64 courseId, quint64 lessonId, const QStringList &ids);

    static ChatListModel *m_pInstance;

    KivEngine::ClusterID m_current;
    KivEngine::Sessions m_sessions;
    QMap<KivEngine::ClusterID, CourseLessons> m_courseLessons;
    QMap<quint64, QSet<quint64>> m_enteringLessons;
    SessionDraft m_drafts;
    QTimer *m_chatWithTimer = nullptr;
    std::vector<KivEngine::ClusterID> m_detached;
};
