// The conversation list's filling from the engines and what it follows of them afterwards, and
// the courses' and lessons' rows.
#include "ChatListModel.h"

#include "common/OncePerPeriod.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/ExamManager.h>
#include <KivChatEngine/HomeworkManager.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivChatEngine/TaskSyncManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivContactsEngine/SchoolSettingManager.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/UserDeviceManager.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivCourseEngine/CourseUtilities.h>
#include <KivPluginPool/Extension.h>
#include <KivUtils/IClassRoomMgr.h>
#include <KivUtils/ICoursewareMgr.h>
#include <KivUtils/KivUtils.h>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFuture>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

namespace {

constexpr qint64 LessonListedWithin = 86400; // seconds before its start from which a lesson is listed
// Used with a strict comparison: 10 changed avatars are handled row by row, while 11 reset the
// whole model once, which costs the views less than a long run of single changes.
constexpr int AvatarChangesPerRowLimit = 10;
constexpr int StartingClassroomCode = 2;

// Evaluated afresh for every record: the guidance can start or end at any time.
bool userGuidanceRunning()
{
    return CoreEngine::instance()->userConfig(QStringLiteral("userGuidance"), false).toBool()
        || UserGuidanceHelper::getInstance()->getNeedProcess();
}

// The two kinds of row that are kept out of the list while the user guidance runs, both when
// conversations are added and when they are updated.
bool isAssistantOrQuestionnaire(const ClusterID &id)
{
    return id.type() == ClusterType::Assistant || id.type() == ClusterType::Questionnaire;
}

// Reads the lesson without a null check, so callers test the pointer first, as getValidLesson and
// filterLessons do.
bool isListedState(const SnapshotLessonPtr &lesson)
{
    return lesson->state == 1 || lesson->state == 2;
}

// The one place that decides which course types have a single lesson. The answer sets the type of
// the course's row key, which lessons the row is given, and whether filterLessons applies its time
// limit, so a new type added here changes all three.
bool isSingleLessonType(quint16 courseType)
{
    return courseType == 3 || courseType == 6;
}

// Start of the first lesson; 0 when the list holds none.
qint64 firstStartTime(const QVector<SnapshotLessonPtr> &lessons)
{
    // The condition groups as (empty or null first) ? 0 : start time. Only the first entry counts:
    // a null first lesson gives 0 even if valid lessons follow it. Callers use the 0 as "no lesson
    // time".
    return lessons.isEmpty() || !lessons.first() ? 0 : lessons.first()->startTime;
}

} // namespace

// ---- Filling and engine connections ----

void ChatListModel::init()
{
    // The connections wait for the next event-loop turn: the host finishes its start-up first.
    QObject trigger;
    // The local object is destroyed when init returns, and its destroyed signal is queued to this
    // model. So onInitComplete below fills the list first and connectEngines runs afterwards from
    // the event loop. With this model as the context object, the call is dropped if the model is
    // deleted before then.
    connect(
        &trigger, &QObject::destroyed, this, [this]() { connectEngines(); }, Qt::QueuedConnection);
    onInitComplete();
}

// Direct and queued connections are mixed on purpose of order: the chat, contacts and course slots
// run inside the emitting call when both sides share a thread, so the list has already changed
// when the emitter goes on. The avatar, task, survey and window signals are queued and reach the
// list on a later event-loop turn.
void ChatListModel::connectEngines()
{
    auto *chat = ChatEngine::instance();
    connect(chat, &ChatEngine::initComplete, this, &ChatListModel::onInitComplete);
    connect(chat, &ChatEngine::clearAllChatMsg, this, &ChatListModel::onClearAllChatMessage);
    connect(chat, &ChatEngine::undoChatMsg, this,
            [this](const ChatMsgPtr &msg) { closePreviewFile(msg, tr("ID_MessageBeenRecalled")); });
    connect(chat, &ChatEngine::shieldingChatMsg, this,
            [this](const ChatMsgPtr &msg) { closePreviewFile(msg, tr("ID_MessageBeenBlocked")); });
    connect(chat, &ChatEngine::updateSessions, this, &ChatListModel::onUpdateSessions);
    connect(chat, &ChatEngine::deleteSessions, this, &ChatListModel::onDeleteSessions);
    connect(chat, &ChatEngine::addSessions, this, &ChatListModel::onAddSessions);

    auto *contacts = ContactsEngine::instance();
    // Three contacts signals share one slot, since each needs the same answer: compare the pinned
    // flag in the contacts with the one in the row's record, then either move the row or repaint
    // it.
    connect(contacts, &ContactsEngine::updateClusterInfo, this, &ChatListModel::onUpdateContactsInfo);
    connect(contacts, &ContactsEngine::signalDelCluster, this, &ChatListModel::onUpdateContactsInfo);
    connect(contacts, &ContactsEngine::signalDelFriend, this, &ChatListModel::onDelFriend);
    connect(contacts, &ContactsEngine::updateClusterMemberNicknames, this,
            &ChatListModel::onUpdateClusterMemberNicknames);
    connect(contacts, &ContactsEngine::updateClusterInformation, this, &ChatListModel::onUpdateContactsInfo);

    auto *avatars = AvatarManager::instance();
    connect(avatars, &AvatarManager::userAvatarChanged, this, &ChatListModel::onUserAvatarChanged,
            Qt::QueuedConnection);
    connect(avatars, &AvatarManager::clusterAvatarChanged, this, &ChatListModel::onClusterAvatarChanged,
            Qt::QueuedConnection);
    connect(HomeworkManager::instance(), &HomeworkManager::updateHomeworks, this, &ChatListModel::onUpdateTasks,
            Qt::QueuedConnection);
    connect(ExamManager::instance(), &ExamManager::updateExams, this, &ChatListModel::onUpdateTasks,
            Qt::QueuedConnection);
    connect(TaskSyncManager::instance(), &TaskSyncManager::syncComplete, this, &ChatListModel::onUpdateTasks,
            Qt::QueuedConnection);

    // Most lesson signals lead to onLessonChanged, which recomputes the course from the engine
    // instead of relying on what kind of change was announced. The clock tick has its own slot
    // because it must filter first.
    auto *courses = CourseEngine::instance();
    connect(courses, &CourseEngine::signalSnapshotCompleted, this, &ChatListModel::onSnapshotCompleted);
    connect(courses, &CourseEngine::signalCourseAdded, this, &ChatListModel::onCourseAdded);
    connect(courses, &CourseEngine::signalRemoveCourse, this, &ChatListModel::onRemoveCourse);
    connect(courses, &CourseEngine::signalLessonRoleInvalid, this, &ChatListModel::onLessonChanged);
    connect(courses, &CourseEngine::signalLessonAdded, this, &ChatListModel::onLessonChanged);
    connect(courses, &CourseEngine::signalRemoveLesson, this, &ChatListModel::onLessonChanged);
    connect(courses, &CourseEngine::signalLessonInfoChanged, this, &ChatListModel::onLessonChanged);
    connect(courses, &CourseEngine::signalLessonsInfoChanged, this, &ChatListModel::onLessonsChanged);
    connect(courses, &CourseEngine::signalLessonTicTac, this, &ChatListModel::onLessonTick);
    connect(courses, &CourseEngine::signalLessonPrepare, this, &ChatListModel::onLessonChanged);
    connect(courses, &CourseEngine::signalLessonStart, this, &ChatListModel::onLessonChanged);
    connect(courses, &CourseEngine::signalLessonEnd, this, &ChatListModel::onLessonChanged);
    connect(courses, &CourseEngine::signalInClassroomCountChanged, this, &ChatListModel::onInClassroomCountChanged);
    connect(UserDeviceManager::instance(), &UserDeviceManager::signalClassroomStatusChanged, this,
            &ChatListModel::onLessonsChanged);
    // The classroom manager comes from the object pool and may be absent when this runs; then no
    // lesson is ever marked as being entered through onStartupClassroom.
    if (auto *classrooms = findPoolObject<IClassRoomMgr>())
        connect(classrooms, &IClassRoomMgr::startupClassroomResponse, this, &ChatListModel::onStartupClassroom);

    auto *bus = ImSignalObject::instance();
    connect(bus, &ImSignalObject::showSingleChat, this, &ChatListModel::onShowSingleChat, Qt::QueuedConnection);
    connect(bus, &ImSignalObject::closeSingleChat, this, &ChatListModel::onCloseSingleChat, Qt::QueuedConnection);
    connect(
        SurveyManager::instance(), &SurveyManager::unreadCountChanged, this,
        [this]() { repaintRow(indexOf(ClusterID(0, ClusterType::Questionnaire)), {Qt::DisplayRole}); },
        Qt::QueuedConnection);
    connect(
        bus, &ImSignalObject::signalGetRecentChatList, this,
        [this]() {
            // The receivers get the rows to read: what they do to them stays with them.
            Sessions rows = sessions();
            emit ImSignalObject::instance()->signalRecentChatList(rows);
        },
        Qt::QueuedConnection);
}

// Rebuilds the list from nothing inside one model reset: the chat engine's conversations, then the
// tip and the survey, then the course rows. Nothing is in order until sortSessions near the end,
// so the steps between may change records in place without moving rows. Also serves as the slot
// for a finished engine start and, through onClearAllChatMessage, for cleared messages.
void ChatListModel::onInitComplete()
{
    beginResetModel();
    clearRows();
    m_courseLessons.clear();
    Sessions listed;
    ChatEngine::instance()->sessions(listed);
    for (const SessionPtr &session : listed) {
        if (!session) {
            qWarning() << "the chat engine listed a null conversation";
            continue;
        }
        const ClusterID &id = session->clusterID();
        if (id.isUnknowType() || (id.type() == ClusterType::Assistant && userGuidanceRunning()))
            continue;
        appendRow(session);
    }
    if (!userGuidanceRunning()) {
        // A record made without a ClusterID, told apart by its fake session type. Like the survey
        // row, it is left out while the guidance runs.
        auto tip = std::make_shared<Session>();
        tip->setFsType(FakeSessionType::AddFriendsTip);
        appendRow(tip);
        if (const SessionPtr survey = SurveyManager::instance()->session())
            appendRow(survey);
    }
    // Runs after the engine's conversations are appended, so that a course which already has a
    // conversation gets its lesson time set on that row instead of a second row.
    coursePass();
    auto *contacts = ContactsEngine::instance();
    // Gives each row an entry in m_courseLessons, empty where no course pass stored lessons, and
    // copies the pinned flag from the contacts. Both happen before the sort because the flag takes
    // part in a row's place.
    for (Handle handle : m_order) {
        const SessionPtr &session = m_records[handle];
        const ClusterID &id = session->clusterID();
        if (!m_courseLessons.contains(id))
            m_courseLessons.insert(id, CourseLessons());
        const ClusterInfoPtr info = contacts->clusterInfo(id, false);
        if (info && info->userConfig && info->userConfig->isMsgTop != session->isTop())
            session->setIsTop(info->userConfig->isMsgTop);
    }
    sortSessions();
    endResetModel();
    activeChatWith(false);
    emit ImSignalObject::instance()->sigImSyncSessionFinished();
}

void ChatListModel::onClearAllChatMessage()
{
    onInitComplete();
}

// Replaces or adds conversations in one reset. For each record, the rows it supersedes are dropped
// and its pinned flag and lesson time are set first; only then are all kept records appended and
// merged. A conversation that began under a school teacher's key passes its draft, its detached
// window and its place as the open conversation on to the new key.
void ChatListModel::onAddSessions(const Sessions &sessions)
{
    beginResetModel();
    const quint64 me = CoreEngine::instance()->myUid();
    auto *contacts = ContactsEngine::instance();
    auto *courses = CourseEngine::instance();
    Sessions kept;
    for (const SessionPtr &record : sessions) {
        if (!record) {
            qWarning() << "added conversations hold a null record";
            continue;
        }
        const ClusterID id = record->clusterID();
        if (id.isUnknowType())
            continue;
        if (isAssistantOrQuestionnaire(id) && userGuidanceRunning())
            continue;
        // The survey row has no contacts entry, lessons or teacher key to deal with: its old row
        // is dropped and the new record takes its place.
        if (id.type() == ClusterType::Questionnaire) {
            const int row = findSession(id);
            if (row >= 0)
                dropRow(row);
            kept.push_back(record);
            continue;
        }
        const ClusterInfoPtr info = contacts->clusterInfo(id, false);
        // Stays 0 when the contacts do not know the conversation or it has no target member; no
        // draft is carried over in that case.
        quint64 targetUid = 0;
        if (info) {
            if (const ClusterMemberInfoPtr target = info->targetMember(me))
                targetUid = target->id;
        }
        // The same conversation, or the first row of a conversation with that teacher of the school;
        // and the same conversation in any case, so that it keeps one row. Every row the new
        // records replace goes here, before the merge below: a row dropped while they are
        // appended would move the end of the ordered part.
        if (const int fuzzy = findSessionFuzzy(id, targetUid); fuzzy >= 0)
            dropRow(fuzzy);
        // findSession gives one row at a time, so the lookup is repeated after each drop until it
        // returns -1. The row number must be fetched anew each time, since a drop shifts the rows
        // behind it.
        for (int row = findSession(id); row >= 0; row = findSession(id))
            dropRow(row);
        // The pinned flag and, below, the lesson time go into the record before it is appended,
        // because the merge places it by the key made from them.
        if (info && info->userConfig)
            record->setIsTop(info->userConfig->isMsgTop);
        if (info && info->isValid(me)) {
            // The lessons are stored under the course type whatever type the added conversation
            // has, with the same number: a record with id 42 stores its lessons under (42,
            // Course).
            const ClusterID courseRow(id.id(), ClusterType::Course);
            const CourseLessons lessons =
                courseRowLessons(info->schoolId, courses->snapshotCourse(courseRow.id()), courseRow);
            setMapCourse2Lessons(courseRow, lessons);
            if (!lessons.isEmpty())
                record->setHelpTime(uint(firstStartTime(lessons)));
        }
        const ClusterID teacherKey(targetUid, ClusterType::SchoolTeacher);
        if (targetUid != 0)
            carryDraft(teacherKey, id);
        // A conversation is either in a window of its own or the open one, and the window is
        // checked first. If the teacher's chat was detached, the list of windows swaps the old key
        // for the new one and m_current is left alone.
        const auto detached = std::find(m_detached.begin(), m_detached.end(), teacherKey);
        if (detached != m_detached.end()) {
            m_detached.erase(detached);
            m_detached.push_back(id);
            emit resetRight(teacherKey, id);
        } else if (m_current == teacherKey || m_current == id) {
            // The old key is saved before m_current changes, so the signal can name both. If the
            // teacher's chat was open, the pair is teacher key and new key; if the conversation
            // was already open under its own id, both are normally the same and listeners simply
            // hear that its record was replaced.
            const ClusterID oldKey = m_current;
            if (m_current.type() == ClusterType::SchoolTeacher)
                m_current = id;
            emit resetRight(oldKey, m_current);
        }
        kept.push_back(record);
    }
    // The rows left are in order and hold none of the new ones: those are merged in, the list is
    // not sorted again.
    const size_t first = m_order.size();
    for (const SessionPtr &record : kept)
        appendRow(record);
    mergeAppendedRows(first);
    endResetModel();
    activeChatWith(m_chatWithTimer->isActive());
}

// Handles each record on its own, without a reset. A record whose new key still lies strictly
// between its neighbours' keys is only repainted; otherwise the row is removed and inserted again
// where the new key puts it.
void ChatListModel::onUpdateSessions(const Sessions &sessions)
{
    const quint64 me = CoreEngine::instance()->myUid();
    for (const SessionPtr &record : sessions) {
        if (!record) {
            qWarning() << "updated conversations hold a null record";
            continue;
        }
        // Found by the key the row was placed by: the engine has changed the record already.
        const int position = findSession(record->clusterID());
        if (position < 0)
            continue;
        // The handle is read before anything moves: it leads to the row's record and key, whereas
        // the position is only good until the next change of order.
        const Handle handle = m_order[size_t(position)];
        if (m_records[handle] != record) {
            // An engine that makes new records: the row takes the new one.
            m_records[handle] = record;
            m_sessionsViewStale = true;
        }
        // The guidance may have started after the row was listed, so an update is also the moment
        // when such a row leaves the list.
        if (isAssistantOrQuestionnaire(record->clusterID()) && userGuidanceRunning()) {
            removeSession(position);
            continue;
        }
        const ChatListSortKey key = sortKey(*record);
        const int last = int(m_order.size()) - 1;
        // The first and last rows lack a neighbour on one side and always take the slower path
        // below. With rows 0 to 4, row 2 stays in place if key(1) < new key < key(3); the new key
        // must then be stored, or later binary searches would compare against the old one.
        if (position > 0 && position < last && keyAt(position - 1) < key && key < keyAt(position + 1)) {
            m_keys[handle] = key;
            repaintRow(position);
            continue;
        }
        replaceSession(position, key);
        bool scroll = m_chatWithTimer->isActive();
        if (!scroll) {
            // The user's own message in the open conversation: follow it to its new place.
            scroll = sessions.size() == 1 && record->clusterID() == m_current && record->talkerUID() == me
                && record->msgSentStatus() != ChatMsg::Sent;
        }
        // The removal and insertion can disturb the views' selection, so the open conversation is
        // announced again. The repaint path above needs no such call.
        activeChatWith(scroll);
    }
}

// Drops rows inside one reset. The lessons are forgotten even when the conversation has no row, so
// that no entry in m_courseLessons outlives a deleted conversation.
void ChatListModel::onDeleteSessions(const Sessions &sessions)
{
    beginResetModel();
    for (const SessionPtr &record : sessions) {
        if (!record) {
            qWarning() << "deleted conversations hold a null record";
            continue;
        }
        const int row = findSession(record->clusterID());
        if (row >= 0)
            dropRow(row);
        removeMapCourse2Lessons(record->clusterID());
    }
    endResetModel();
    activeChatWith(false);
}

// Only the pinned flag can change a row's place here; other contact changes just need a repaint.
// Conversations without a row, or without a user configuration in the contacts, are skipped.
void ChatListModel::onUpdateContactsInfo(const std::vector<ClusterID> &ids)
{
    auto *contacts = ContactsEngine::instance();
    for (const ClusterID &id : ids) {
        const int row = findSession(id);
        if (row < 0)
            continue;
        const ClusterInfoPtr info = contacts->clusterInfo(id, false);
        if (!info || !info->userConfig)
            continue;
        // A reference into m_records, not a copy: use it before the row is moved, not after.
        const SessionPtr &session = sessionAt(row);
        if (info->userConfig->isMsgTop != session->isTop()) {
            session->setIsTop(info->userConfig->isMsgTop);
            moveSession(row);
            // Asks the view to scroll only if the moved row is the open conversation, so pinning
            // another one does not pull the list away from what the user sees.
            activeChatWith(id == m_current);
        } else {
            repaintRow(row);
        }
    }
}

void ChatListModel::onUpdateClusterMemberNicknames(const ClusterID &id, const std::vector<quint64> &uids)
{
    Q_UNUSED(uids)
    onUpdateContactsInfo({id});
}

// An empty reset makes the views read every row again without changing the rows themselves. Since
// a reset also clears a view's selection, the open conversation is announced afterwards. For fewer
// changes, each user is mapped to a conversation and refreshed like any contact change.
void ChatListModel::onUserAvatarChanged(const std::vector<quint64> &uids)
{
    if (uids.size() > size_t(AvatarChangesPerRowLimit)) {
        beginResetModel();
        endResetModel();
        activeChatWith(false);
        return;
    }
    auto *contacts = ContactsEngine::instance();
    for (quint64 uid : uids) {
        if (const ClusterInfoPtr info = contacts->userClusterInfo(uid))
            onUpdateContactsInfo({info->id});
    }
}

void ChatListModel::onClusterAvatarChanged(const std::vector<ClusterID> &ids)
{
    if (ids.size() > size_t(AvatarChangesPerRowLimit)) {
        beginResetModel();
        endResetModel();
        activeChatWith(false);
        return;
    }
    for (const ClusterID &id : ids)
        onUpdateContactsInfo({id});
}

// The row stays but loses its pinned place: the flags are cleared in the contacts' record as well
// as in the session, so that a later onUpdateContactsInfo finds both equal and does not pin it
// again.
void ChatListModel::onDelFriend(const ClusterID &id)
{
    const int row = findSession(id);
    if (row < 0)
        return;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    if (!info || !info->userConfig)
        return;
    info->userConfig->setMsgFlags(0);
    sessionAt(row)->setIsTop(false);
    moveSession(row);
    activeChatWith(false);
}

// Recomputes for each course whether it has homework or an exam. An existing row takes the result,
// true or false, and moves; a course without a row gets one only if it has a task and the chat
// engine can supply a record for it.
void ChatListModel::onUpdateTasks(const std::vector<quint64> &courseIds)
{
    for (quint64 courseId : courseIds) {
        const ClusterID key(courseId, ClusterType::Course);
        const bool hasTask =
            HomeworkManager::instance()->hasHomework(courseId) || ExamManager::instance()->hasExam(courseId);
        const int row = findSession(key);
        if (row >= 0) {
            sessionAt(row)->setHasTask(hasTask);
            // The record was changed in place just before, but the row is still found because
            // lookups go by its stored key.
            moveSession(row);
        } else if (hasTask) {
            if (const SessionPtr record = ChatEngine::instance()->loadSession(key)) {
                record->setHasTask(true);
                insertSession(record);
            }
        }
    }
    activeChatWith(false);
}

// Closes the preview of a file whose message was recalled or blocked; other kinds of message are
// ignored.
void ChatListModel::closePreviewFile(const ChatMsgPtr &msg, const QString &tip)
{
    if (!msg)
        return;
    // A shielded or sensitive message hides its real kind behind its type. A blocked file arrives
    // as Shielded with File as its original type, and only the original type lets it pass the test
    // below.
    ChatMsgType kind = msg->type();
    if (kind == ChatMsgType::Shielded || kind == ChatMsgType::Sensitive)
        kind = msg->originnalType();
    if (kind != ChatMsgType::File)
        return;
    // Both ids travel as text in the message content. A missing field defaults to "0", and text
    // that is not a number also converts to 0.
    const quint64 shareId =
        msg->decodeFromContent(QStringLiteral("shareId"), QStringLiteral("0")).toString().toULongLong();
    const quint64 shareUid =
        msg->decodeFromContent(QStringLiteral("shareUid"), QStringLiteral("0")).toString().toULongLong();
    if (auto *courseware = findPoolObject<ICoursewareMgr>())
        courseware->closePreview(shareId, shareUid, tip);
}

// The row is not removed here but in onDeleteSessions, which the emitted signal reaches. The list
// passed along holds its own shared pointer, so the record stays alive while its row is dropped.
void ChatListModel::hideSchoolTeacherSession(const ClusterID &id)
{
    const int row = findSession(id);
    if (row < 0)
        return;
    // Every listener hears it, this model too.
    emit ChatEngine::instance()->deleteSessions({sessionAt(row)});
}

// ---- Courses ----

bool ChatListModel::hasLesson(const ClusterID &id) const
{
    // An entry alone proves nothing: onInitComplete stores empty lists for plain conversations.
    // The stored lessons are not filtered, so this can be true while getLesson finds nothing, as
    // when a course's only lesson starts in two days.
    const auto entry = m_courseLessons.constFind(id);
    return entry != m_courseLessons.constEnd() && !entry->isEmpty();
}

// The row is the views' number and the position counts in the filtered list, not the stored one.
// If the first of three stored lessons is filtered out, position 0 gives the second. Any number
// out of range gives null.
SnapshotLessonPtr ChatListModel::getLesson(int row, int position) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const auto entry = m_courseLessons.constFind(rowAt(row)->clusterID());
    if (entry == m_courseLessons.constEnd())
        return {};
    const CourseLessons listed = filterLessons(*entry);
    if (position < 0 || position >= listed.size())
        return {};
    return listed.at(position);
}

// Asks the course engine for the course's lessons and keeps, in the engine's order, those in a
// listed state whose current status is not 3. Null entries are dropped, so the result can be used
// without null checks.
ChatListModel::CourseLessons ChatListModel::getValidLesson(quint64 schoolId, quint64 courseId) const
{
    auto *courses = CourseEngine::instance();
    CourseLessons valid;
    for (const SnapshotLessonPtr &lesson : courses->snapshotLessons(schoolId, courseId, false)) {
        if (lesson && courses->lessonStatus(lesson) != 3 && isListedState(lesson))
            valid << lesson;
    }
    return valid;
}

// Chooses from the stored lessons the ones a row shows at this moment. The remaining time is read
// on each call, so a lesson can appear in the row without any change of m_courseLessons.
ChatListModel::CourseLessons ChatListModel::filterLessons(const CourseLessons &lessons) const
{
    auto *courses = CourseEngine::instance();
    const bool single = isSingleLesson(lessons);
    CourseLessons listed;
    for (const SnapshotLessonPtr &lesson : lessons) {
        if (!lesson || !isListedState(lesson))
            continue;
        // The limit itself is outside: with 86400 seconds left a lesson is still held back, with
        // 86399 it is listed. One-lesson courses skip this test and show their lesson however far
        // off it is.
        if (!single && courses->lessonRemainingTime(lesson, 0) >= LessonListedWithin)
            continue;
        listed << lesson;
    }
    return listed;
}

// True when the course record has identity 0 while its first lesson has identity 1: the two
// disagree about the user's role. With no lessons or no course record the answer is false, which
// callers treat as a known role.
bool ChatListModel::isUnknowLesson(const SnapshotCoursePtr &course, const CourseLessons &lessons) const
{
    if (lessons.isEmpty())
        return false;
    return course && course->identity == 0 && lessons.first() && lessons.first()->identity == 1;
}

bool ChatListModel::isSingleLesson(const SnapshotCoursePtr &course) const
{
    return course && isSingleLessonType(course->courseType);
}

// Judges by the first lesson alone, so it works for stored lessons whose course record is gone. An
// empty list counts as an ordinary course.
bool ChatListModel::isSingleLesson(const CourseLessons &lessons) const
{
    return !lessons.isEmpty() && lessons.first() && isSingleLessonType(lessons.first()->courseType);
}

// Takes out the lessons of course type 2 and keeps the others in order. A null entry is kept, not
// removed. The list is changed in place, so the caller must check afterwards whether it is empty.
void ChatListModel::removeTemporaryLesson(CourseLessons &lessons) const
{
    lessons.erase(std::remove_if(lessons.begin(), lessons.end(),
                                 [](const SnapshotLessonPtr &lesson) { return lesson && lesson->courseType == 2; }),
                  lessons.end());
}

// Replaces whatever was stored under the key. An empty list is stored too, without a log line, and
// means a known row with no lessons.
void ChatListModel::insertMapCourse2Lessons(const ClusterID &key, const CourseLessons &lessons)
{
    if (!lessons.isEmpty())
        qInfo() << "insert course recent lessons " << key.id() << CourseUtilities::idStrOfLessons(lessons);
    m_courseLessons.insert(key, lessons);
}

void ChatListModel::removeMapCourse2Lessons(const ClusterID &key)
{
    qInfo() << "remove session, remove course rencent lessons" << key.id();
    m_courseLessons.remove(key);
}

// Stores the lessons and returns their ids as text, which reportMissedLesson later searches.
// Lesson handlers can repeat this every second, hence the log limited to once per period for the
// same text.
QStringList ChatListModel::setMapCourse2Lessons(const ClusterID &key, const CourseLessons &lessons)
{
    const QStringList ids = CourseUtilities::idStrOfLessons(lessons);
    const QString text = QStringLiteral("cid:%1 lessons: %2").arg(key.id()).arg(ids.join(QLatin1Char(',')));
    KIV_INFO_ONCE_PER(KivChat::RepeatedLogPeriodSecs, text) << "set course recent lessons " << text;
    m_courseLessons.insert(key, lessons);
    return ids;
}

// A course's row, lessons and session must all be looked up under the same key, so the type is
// decided here. Course 42 of course type 3 becomes (42, SingleLessonCourse); of type 1, or with no
// record, it becomes (42, Course).
ClusterID ChatListModel::courseKey(quint64 courseId, const SnapshotCoursePtr &course) const
{
    return ClusterID(courseId, isSingleLesson(course) ? ClusterType::SingleLessonCourse : ClusterType::Course);
}

ClusterID ChatListModel::courseKey(quint64 courseId) const
{
    return courseKey(courseId, CourseEngine::instance()->snapshotCourse(courseId));
}

ChatListModel::CourseLessons ChatListModel::courseRowLessons(quint64 schoolId, const SnapshotCoursePtr &course,
                                                             const ClusterID &key) const
{
    // Every lesson of the course once the user's role in it is known; a one-lesson course keeps
    // its valid lessons.
    CourseLessons lessons = getValidLesson(schoolId, key.id());
    // An empty valid list does not count as an unknown role, so an ordinary course without valid
    // lessons still gets the engine's full list, which may hold lessons that getValidLesson leaves
    // out.
    if (key.type() != ClusterType::SingleLessonCourse && !isUnknowLesson(course, lessons))
        lessons = CourseEngine::instance()->courseLessons(schoolId, key.id());
    return lessons;
}

// Prefers the chat engine's own record, which may carry a conversation, and makes a bare one only
// when there is none. The lesson time is set before the caller lists the record, since it decides
// the row's place.
SessionPtr ChatListModel::makeCourseSession(const ClusterID &key, const CourseLessons &lessons) const
{
    SessionPtr record = ChatEngine::instance()->loadSession(key);
    if (!record)
        record = std::make_shared<Session>(key);
    record->setHelpTime(uint(firstStartTime(lessons)));
    return record;
}

void ChatListModel::listCourseRow(const ClusterID &key, const CourseLessons &lessons)
{
    // An existing row's time is changed in place without moving it, so its stored key no longer
    // matches until the caller's sort. Outside such a pass this would leave the order wrong for
    // later searches.
    const int row = findSession(key);
    if (row < 0)
        appendRow(makeCourseSession(key, lessons));
    else
        sessionAt(row)->setHelpTime(uint(firstStartTime(lessons)));
}

// Goes through the courses with recent lessons, one-lesson courses included, and stores their
// valid lessons even when there are none. Keys that were found again are taken off the stale list;
// coursePass passes null because a fresh list has nothing stale.
void ChatListModel::recentLessonCourses(QList<ClusterID> *stale)
{
    for (const SnapshotCoursePtr &course : CourseEngine::instance()->recentLessonCourses()) {
        if (!course)
            continue;
        const ClusterID key = courseKey(course->courseId, course);
        const CourseLessons lessons = getValidLesson(course->schoolId, course->courseId);
        insertMapCourse2Lessons(key, lessons);
        const int row = findSession(key);
        if (!lessons.isEmpty()) {
            listCourseRow(key, lessons);
            if (row >= 0 && stale)
                stale->removeAll(key);
        } else if (row >= 0) {
            // The conversation outlives its lessons while the chat engine keeps it, and then no
            // longer sorts by a lesson time.
            if (ChatEngine::instance()->session(key))
                sessionAt(row)->setHelpTime(0);
            else
                dropRow(row);
        }
    }
}

// The ordinary courses come first with all their lessons; recentLessonCourses then overrides the
// entries of the courses it covers with their valid lessons, and their lesson times too. Swapping
// the two would let the wider lists win.
void ChatListModel::coursePass()
{
    auto *courses = CourseEngine::instance();
    for (const SnapshotCoursePtr &course : courses->snapshotCourses()) {
        if (!course)
            continue;
        const CourseLessons lessons = courses->courseLessons(course->schoolId, course->courseId);
        // One-lesson courses are left to recentLessonCourses, which lists them under their own key
        // type.
        if (isUnknowLesson(course, lessons) || isSingleLesson(course) || lessons.isEmpty())
            continue;
        const ClusterID key(course->courseId, ClusterType::Course);
        listCourseRow(key, lessons);
        insertMapCourse2Lessons(key, lessons);
    }
    recentLessonCourses(nullptr);
}

// Brings the course rows in line with a complete snapshot without discarding the conversations,
// unlike onInitComplete. The keys known beforehand are noted, those met again are struck off, and
// what remains is either cleared or dropped before one final sort.
void ChatListModel::onSnapshotCompleted()
{
    qInfo() << "all snapshot sync completed, start construct model data";
    QElapsedTimer elapsed;
    elapsed.start();
    auto *courses = CourseEngine::instance();
    // Copied before new lessons are stored, so it holds only earlier keys. Being a copy, it also
    // lets the loop below erase entries of m_courseLessons while walking the keys.
    QList<ClusterID> stale = m_courseLessons.keys();

    beginResetModel();
    for (const SnapshotCoursePtr &course : courses->snapshotCourses()) {
        if (!course)
            continue;
        const CourseLessons lessons = courses->courseLessons(course->schoolId, course->courseId);
        const bool unknown = isUnknowLesson(course, lessons);
        const bool single = isSingleLesson(course);
        qInfo() << "Process Course" << course->schoolId << course->courseId << lessons.size() << " isUnkown:" << unknown
                << " isSingle:" << single;
        // The key is not struck off here, so an entry from an earlier pass stays stale and is
        // judged in the loop below.
        if (unknown || single)
            continue;
        const ClusterID key(course->courseId, ClusterType::Course);
        if (!lessons.isEmpty())
            listCourseRow(key, lessons);
        insertMapCourse2Lessons(key, lessons);
        stale.removeAll(key);
    }
    recentLessonCourses(&stale);

    // Courses the snapshot no longer holds (keys in key order).
    for (const ClusterID &key : qAsConst(stale)) {
        const auto entry = m_courseLessons.find(key);
        if (entry == m_courseLessons.end())
            continue;
        // A one-lesson course lives only by its lesson: its row and its entry go even if the chat
        // engine has a session for it.
        if (key.type() == ClusterType::SingleLessonCourse) {
            const int row = findSession(key);
            if (row >= 0) {
                dropRow(row);
                qInfo() << "remove session(1)" << key.id();
            }
            qInfo() << "remove session(2)" << key.id();
            m_courseLessons.erase(entry);
            continue;
        }
        // Such entries belong to plain conversations or to courses already without lessons;
        // neither row depends on the snapshot.
        if (entry->isEmpty())
            continue;
        const SessionPtr session = ChatEngine::instance()->session(key);
        const SnapshotCoursePtr course = courses->snapshotCourse(key.id());
        const bool single = isSingleLesson(*entry);
        const bool unknown = isUnknowLesson(course, *entry);
        // An ordinary course keeps its row if the chat engine has its conversation, or if the
        // course record exists and the role is known. For example, with the course gone but a
        // session present, the lessons are cleared and the row stays; with both gone, the row is
        // dropped.
        if (!single && (session || (course && !unknown))) {
            entry->clear();
            // Without lessons the row no longer sorts by a lesson time.
            const int row = findSession(key);
            if (row >= 0)
                sessionAt(row)->setHelpTime(0);
            continue;
        }
        const int row = findSession(key);
        if (row >= 0) {
            dropRow(row);
            qInfo() << "remove session(3)" << key.id();
        }
        // Logged before the erase below, which makes the iterator invalid.
        qInfo() << "remove session(4) iter.value():" << CourseUtilities::idStrOfLessons(*entry)
                << " isSingleLesson:" << single << " !session: " << !session << " !course: " << !course
                << " isUnknowLesson:" << unknown;
        m_courseLessons.erase(entry);
    }
    sortSessions();
    endResetModel();
    activeChatWith(false);
    qInfo() << "all snapshot sync completed, done construct model data, usedTime:" << elapsed.elapsed();
}

// Lists a course once it has lessons. A course that already has a row is left to the lesson
// handlers, and one without lessons gets its row from refreshCourse when a lesson arrives.
void ChatListModel::onCourseAdded(quint64 schoolId, quint64 courseId)
{
    const SnapshotCoursePtr course = CourseEngine::instance()->snapshotCourse(courseId);
    const ClusterID key = courseKey(courseId, course);
    if (hasSession(key))
        return;
    const CourseLessons lessons = courseRowLessons(schoolId, course, key);
    if (lessons.isEmpty())
        return;
    // The lessons first: the views read them when they hear of the new row.
    insertMapCourse2Lessons(key, lessons);
    insertSession(makeCourseSession(key, lessons));
    activeChatWith(false);
}

void ChatListModel::onRemoveCourse(quint64 schoolId, quint64 courseId)
{
    Q_UNUSED(schoolId)
    const ClusterID key = courseKey(courseId);
    // Asked before looking for the row: while the chat engine holds the session, neither the row
    // nor its stored lessons are touched.
    if (ChatEngine::instance()->session(key))
        return; // the conversation survives the course
    const int row = findSession(key);
    if (row < 0)
        return;
    dropCourseRow(row, key, courseId);
    activeChatWith(false);
}

bool ChatListModel::dropCourseRow(int position, const ClusterID &key, quint64 courseId)
{
    // A copy of the pointer, because the row gives up its hold on the record in the next step
    // while the record is still needed for the signal.
    const SessionPtr record = sessionAt(position);
    removeSession(position);
    removeMapCourse2Lessons(key);
    const ClusterID courseId0(courseId, ClusterType::Course);
    // The open conversation is compared under the plain course type, even when the row's key is
    // that of a one-lesson course.
    if (m_current != courseId0)
        return false;
    m_current = ClusterID();
    // The record may be given another ClusterID only now that it is unlisted, since a listed
    // record must keep its id. m_current is cleared before the signal, as this model hears it too
    // and must no longer find the course open.
    record->setClusterID(courseId0);
    emit ChatEngine::instance()->deleteSessions({record});
    return true;
}

// Recomputes a course's lessons and brings its row in line: drop it, move it, repaint it or add
// it. The ids handed back are those stored at the start, before temporary lessons are taken out,
// so a temporary lesson beside ordinary ones is not reported as missed.
bool ChatListModel::refreshCourse(quint64 schoolId, quint64 courseId, QStringList &ids)
{
    const SnapshotCoursePtr course = CourseEngine::instance()->snapshotCourse(courseId);
    const ClusterID key = courseKey(courseId, course);
    CourseLessons lessons = courseRowLessons(schoolId, course, key);
    // Stored before any row changes, because the views read the lessons as soon as they hear of a
    // row.
    ids = setMapCourse2Lessons(key, lessons);

    // Tells in the log which way was taken: 0 no row and no lessons, 1 row dropped, 11 the same
    // for the open conversation, 2 lessons gone but conversation kept, 3 repaint only, 4 new
    // lesson time, 5 row added from the engine's record, 105 row added with a new record.
    int caseNo = 0;
    const int row = findSession(key);
    const bool found = row >= 0;
    if (found) {
        const SessionPtr record = sessionAt(row);
        const qint64 lessonTime = lessons.isEmpty() ? 0 : firstStartTime(lessons);
        // A course row needs lessons or a session in the chat engine; with neither it has no
        // reason to stay.
        if (lessons.isEmpty() && !ChatEngine::instance()->session(key)) {
            if (dropCourseRow(row, key, courseId)) {
                activeChatWith(false);
                caseNo += 10;
            }
            caseNo += 1;
        } else if (lessons.isEmpty() || qint64(record->helpTime()) != lessonTime) {
            // The row keeps its conversation but moves to the place of its new lesson time.
            record->setHelpTime(uint(lessonTime));
            Org::SchoolSettingManager::getInstance()->getShoolSettingInfo(schoolId, false);
            replaceSession(row, sortKey(*record));
            activeChatWith(false);
            caseNo = lessons.isEmpty() ? 2 : 4;
        } else {
            // The first lesson's time is unchanged, so the place is too, but the lessons behind it
            // may differ in number or content. That can change the row's height, hence the size
            // hint among the roles.
            repaintRow(row, {Qt::SizeHintRole, Qt::DisplayRole, ChatListRole::LessonsRole, ChatListRole::SessionRole});
            caseNo = 3;
        }
    } else if (!lessons.isEmpty()) {
        // Temporary lessons alone do not create a row, though an existing row keeps them. With one
        // temporary and one ordinary lesson, the row is added with the ordinary one and sorts by
        // its start; with only the temporary one, the caller is told to stop.
        removeTemporaryLesson(lessons);
        if (lessons.isEmpty())
            return false; // only temporary lessons: no row for them
        // Overwrites the list stored above, which still held the temporary lessons.
        insertMapCourse2Lessons(key, lessons);
        SessionPtr record = ChatEngine::instance()->loadSession(key);
        if (!record) {
            record = std::make_shared<Session>(key);
            caseNo += 100;
        }
        record->setHelpTime(uint(firstStartTime(lessons)));
        Org::SchoolSettingManager::getInstance()->getShoolSettingInfo(schoolId, false);
        insertSession(record);
        activeChatWith(false);
        caseNo += 5;
    }
    // The lesson clock ticks this every second while a lesson is near: once per period and case.
    const QString line = QStringLiteral("found session %1 lessons: %2 case: %3")
                             .arg(found ? QStringLiteral("true") : QStringLiteral("false"), ids.join(QLatin1Char(',')))
                             .arg(caseNo);
    KIV_INFO_ONCE_PER(KivChat::RepeatedLogPeriodSecs, line) << line;
    return true;
}

// Tells the course engine's listeners that a lesson they were told about is not among the course's
// stored lessons. The ids are compared as decimal text, the form refreshCourse returns.
void ChatListModel::reportMissedLesson(quint64 schoolId, quint64 courseId, quint64 lessonId, const QStringList &ids)
{
    if (!ids.contains(QString::number(lessonId)))
        emit CourseEngine::instance()->signalLessonMissedFromCourseRecentLessons(schoolId, courseId, lessonId);
}

void ChatListModel::onLessonChanged(quint64 schoolId, quint64 courseId, quint64 lessonId)
{
    // One slot serves many signals, so the log names the one that called it. Called directly,
    // there is no sender or no valid signal index, and nothing is logged.
    if (sender() && senderSignalIndex() >= 0) {
        const QByteArray signature = sender()->metaObject()->method(senderSignalIndex()).methodSignature();
        qInfo().noquote() << signature << "schoolId:" << schoolId << " courseId:" << courseId
                          << " lessonId:" << lessonId;
    }
    QStringList ids;
    if (!refreshCourse(schoolId, courseId, ids))
        return;
    reportMissedLesson(schoolId, courseId, lessonId, ids);
}

// The lessons are grouped by course, with the school and the lesson ids as the value, so a course
// is refreshed once however many of its lessons changed: five lessons of one course cause one
// refresh and up to five missed reports.
void ChatListModel::onLessonsChanged(const LessonTriples &lessons)
{
    const auto courses = CourseUtilities::convertLessonsInfo(lessons);
    for (auto course = courses.cbegin(); course != courses.cend(); ++course) {
        const quint64 schoolId = course->first;
        QStringList ids;
        // Only this course's reports are skipped; the remaining courses are still handled.
        if (!refreshCourse(schoolId, course.key(), ids))
            continue;
        for (quint64 lessonId : course->second)
            reportMissedLesson(schoolId, course.key(), lessonId, ids);
    }
}

void ChatListModel::onLessonTick(quint64 schoolId, quint64 courseId, quint64 lessonId)
{
    // Ticks come every second: only lessons that are still to come and known refresh the course.
    const SnapshotLessonPtr lesson = CourseEngine::instance()->snapshotLesson(lessonId);
    if (!lesson || lesson->isEnd || lesson->identity == 0)
        return;
    QStringList ids;
    if (!refreshCourse(schoolId, courseId, ids))
        return;
    reportMissedLesson(schoolId, courseId, lessonId, ids);
}

// The counts are not stored in this model. The row is only told to repaint, and the course key is
// worked out first so that a one-lesson course's row is found too.
void ChatListModel::onInClassroomCountChanged(quint64 schoolId, quint64 courseId, quint64 lessonId, int inClassroom,
                                              int total)
{
    Q_UNUSED(schoolId)
    Q_UNUSED(lessonId)
    Q_UNUSED(inClassroom)
    Q_UNUSED(total)
    repaintRow(findSession(courseKey(courseId)));
}

// Keeps, per course, the classrooms whose start is under way. The starting code adds the id and
// any other code removes it; an answer that changes nothing returns early and causes no repaint.
// So the codes 2, 2, 0 for one classroom repaint twice: on the first and on the last.
void ChatListModel::onStartupClassroom(quint64 courseId, quint64 classroomId, int code)
{
    const auto entering = m_enteringLessons.find(courseId);
    const bool held = entering != m_enteringLessons.end() && entering->contains(classroomId);
    if (code == StartingClassroomCode) {
        if (held)
            return;
        // The index operator creates the course's set on its first start, so the iterator found
        // above is not used on this path.
        m_enteringLessons[courseId].insert(classroomId);
    } else {
        // Only a start under way marks a lesson: a failed one, even the first, leaves it free.
        if (!held)
            return;
        // Reached only when the id is held, which also guarantees that the iterator points to an
        // entry and not to the end.
        entering->remove(classroomId);
    }
    repaintRow(indexOf(ClusterID(courseId, ClusterType::Course)));
}
