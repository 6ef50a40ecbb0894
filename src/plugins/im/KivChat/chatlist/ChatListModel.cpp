/*
 * Keeps the conversation list in sort order and announces its changes to the views. A row is a
 * handle into the parallel vectors m_records and m_keys; m_order lists the handles in key order
 * and m_handles leads from a conversation's id to its handle. A row is found by a binary search
 * for its stored key, so keys and order have to change together, and rows added by appendRow need
 * a sort or merge before placeFor is used. Draft times are part of the key, so setting a draft can
 * move a row. The current conversation, the detached windows and the search for unread messages
 * work on top of these lookups.
 */
#include "ChatListModel.h"


#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>

#include <QFontMetrics>
#include <QFuture>
#include <QGuiApplication>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

ChatListModel *ChatListModel::m_pInstance = nullptr;

ChatListModel *ChatListModel::instance()
{
    if (!m_pInstance) {
        // Recorded before the fill, so that calls made during it find the model.
        m_pInstance = new ChatListModel(nullptr);
        m_pInstance->init();
    }
    return m_pInstance;
}

void ChatListModel::release()
{
    if (m_pInstance) {
        // The object lives on until the event loop deletes it, but the pointer is cleared at once,
        // so a call to instance() in between creates a new model.
        m_pInstance->deleteLater();
        m_pInstance = nullptr;
    }
}

ChatListModel::ChatListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_chatWithTimer(new QTimer(this))
{
    m_chatWithTimer->setSingleShot(true);
    m_chatWithTimer->setInterval(200);
}

// ---- Data ----

int ChatListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: its rows have no children.
    if (parent.isValid())
        return 0;
    // While replaceSession is between its removal and its insertion, the moved row is hidden from
    // the views and the count is one less than m_order holds.
    return int(m_order.size()) - (m_gap >= 0 ? 1 : 0);
}

const SessionPtr &ChatListModel::rowAt(int row) const
{
    // Skips the hidden row: with the gap at 2, rows 0 and 1 are positions 0 and 1, and row 2 is
    // position 3.
    const int position = m_gap >= 0 && row >= m_gap ? row + 1 : row;
    return sessionAt(position);
}

const Sessions &ChatListModel::sessions() const
{
    // The list is rebuilt on demand, after a change of rows or order has marked it stale. The
    // reference leads to the same vector each time, so its contents change with a later call.
    if (m_sessionsViewStale) {
        m_sessionsView.clear();
        m_sessionsView.reserve(m_order.size());
        for (Handle handle : m_order)
            m_sessionsView.push_back(m_records[handle]);
        m_sessionsViewStale = false;
    }
    return m_sessionsView;
}

QVariant ChatListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const SessionPtr &session = rowAt(index.row());
    const ClusterID &id = session->clusterID();
    switch (role) {
    case Qt::DisplayRole:
        return displayName(session);
    case ChatListRole::ClusterIdRole:
        return QVariant::fromValue(id);
    case ChatListRole::SessionRole:
        return QVariant::fromValue(session);
    case ChatListRole::LessonsRole: {
        const auto entry = m_courseLessons.constFind(id);
        if (entry == m_courseLessons.constEnd())
            return QVariant();
        // A course whose lessons are all filtered out answers like one without an entry: with an
        // invalid value.
        const CourseLessons listed = filterLessons(*entry);
        return listed.isEmpty() ? QVariant() : QVariant::fromValue(listed);
    }
    case ChatListRole::HasLessonRole:
        return id.type() == ClusterType::Course && hasLesson(id);
    case ChatListRole::EnteringLessonIdsRole:
        return QVariant::fromValue(m_enteringLessons.value(id.id()).values());
    case ChatListRole::FakeSessionTypeRole:
        return int(session->fsType());
    case ChatListRole::DetachedRole:
        return isDetached(id);
    default:
        return QVariant();
    }
}

bool ChatListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == ChatListRole::EnterLessonRole && index.isValid() && index.row() >= 0 && index.row() < rowCount()) {
        const quint64 courseId = rowAt(index.row())->clusterID().id();
        // Kept by the course's id number alone, as EnteringLessonIdsRole reads it; entering the
        // same lesson twice leaves one entry.
        m_enteringLessons[courseId].insert(value.toULongLong());
        emit dataChanged(index, index);
    }
    return QAbstractListModel::setData(index, value, role);
}

QString ChatListModel::displayName(const SessionPtr &session) const
{
    const ClusterID &id = session->clusterID();
    switch (id.type()) {
    case ClusterType::Questionnaire:
        return SurveyManager::instance()->desc(SurveyManager::Name);
    case ClusterType::SingleLessonCourse: {
        const CourseLessons listed = filterLessons(m_courseLessons.value(id));
        if (listed.isEmpty())
            return QString();
        // Never wait: the name shows once the engine has the details.
        const QFuture<LessonInfoPtr> details = CourseEngine::instance()->singleLessons(listed.first());
        if (details.isResultReadyAt(0)) {
            if (const LessonInfoPtr info = details.resultAt(0))
                return info->name;
        }
        return QString();
    }
    default:
        break;
    }
    auto *contacts = ContactsEngine::instance();
    const ClusterInfoPtr info = contacts->clusterInfo(id, false);
    // The name stays empty while the cluster's data is not there, and also when the current user
    // is not among its members.
    if (!info || !info->getMember(CoreEngine::instance()->myUid()))
        return QString();
    if (id.type() == ClusterType::Private)
        return contacts->displayName(id, false);
    QString name = info->name;
    if (name.isEmpty() && id.type() == ClusterType::Group)
        name = contacts->clusterDisplayName(id, QFontMetrics(QGuiApplication::font()), 500);
    return name;
}

// ---- Order ----

uint ChatListModel::draftTime(const ClusterID &id) const
{
    // Looks without adding an entry, unlike draft(), so computing keys leaves m_drafts as it is.
    const auto it = m_drafts.find(id);
    return it == m_drafts.end() ? 0 : it->second.first;
}

ChatListSortKey ChatListModel::sortKey(const Session &session) const
{
    return ChatListSortKey(session, draftTime(session.clusterID()));
}

int ChatListModel::positionOf(Handle handle) const
{
    // After appendRow the order no longer follows the keys, and a binary search could miss the
    // row; the handles are compared one by one until the next sort.
    if (!m_ordered)
        return int(std::find(m_order.begin(), m_order.end(), handle) - m_order.begin());
    // Finds the row by the key it was placed under. Changing m_keys for a row without moving it
    // would make this search end at another place.
    const int position = placeFor(m_keys[handle], -1);
    Q_ASSERT(position < int(m_order.size()) && m_order[size_t(position)] == handle);
    return position;
}

int ChatListModel::placeFor(const ChatListSortKey &key, int position) const
{
    // The row at position still stands there under its old key: a place after it moves up by
    // one once it is taken out. Keys are never equal, so the place is the only one.
    const auto it = std::lower_bound(m_order.begin(), m_order.end(), key,
                                     [this](Handle row, const ChatListSortKey &k) { return m_keys[row] < k; });
    const int place = int(it - m_order.begin());
    // If the row at 2 gets a key that belongs at 5, the result is 4, since taking the row out
    // moves the later ones up. A result of 3 becomes 2: the row stays where it is.
    return position >= 0 && place > position ? place - 1 : place;
}

ChatListModel::Handle ChatListModel::newRow(const SessionPtr &session)
{
    Q_ASSERT(!m_handles.contains(session->clusterID()));
    Handle handle = 0;
    // A freed slot is used again before the vectors grow, and the handles of the other rows stay
    // valid. The new handle is not in m_order yet; the caller puts it there.
    if (m_freeHandles.empty()) {
        handle = Handle(m_records.size());
        m_records.push_back(session);
        m_keys.push_back(sortKey(*session));
    } else {
        handle = m_freeHandles.back();
        m_freeHandles.pop_back();
        m_records[handle] = session;
        m_keys[handle] = sortKey(*session);
    }
    m_handles.insert(session->clusterID(), handle);
    if (session->clusterID().type() == ClusterType::SingleLessonCourse)
        ++m_singleLessonRows;
    return handle;
}

void ChatListModel::shiftRow(int from, int to)
{
    // Only handles move, the records keep their slots. For a b c d, moving 3 to 1 gives a d b c,
    // and moving 1 to 3 gives a c d b.
    const auto first = m_order.begin();
    if (to < from)
        std::rotate(first + to, first + from, first + from + 1);
    else if (to > from)
        std::rotate(first + from, first + from + 1, first + to + 1);
    m_sessionsViewStale = true;
}

void ChatListModel::clearRows()
{
    // Sends no model signals, so the caller has to announce the change. m_currentHandle may be
    // left pointing past the end, which findCurrent tests for.
    m_records.clear();
    m_keys.clear();
    m_freeHandles.clear();
    m_singleLessonRows = 0;
    m_handles.clear();
    m_order.clear();
    m_ordered = true;
    m_sessionsViewStale = true;
}

void ChatListModel::appendRow(const SessionPtr &session)
{
    // One row per conversation: a later record takes the place of an earlier one.
    const int listed = findSession(session->clusterID());
    if (listed >= 0)
        dropRow(listed);
    // Added at the end without a signal or a search for its place, which suits filling in many
    // rows before one sort.
    m_order.push_back(newRow(session));
    m_ordered = false;
    m_sessionsViewStale = true;
}

void ChatListModel::dropRow(int position)
{
    const Handle handle = m_order[size_t(position)];
    m_order.erase(m_order.begin() + position);
    // The id is read from the key, not from the session, because the reference has to outlive the
    // record released below. The old key stays in the free slot until newRow overwrites it.
    const ClusterID &id = m_keys[handle].clusterID();
    if (id.type() == ClusterType::SingleLessonCourse)
        --m_singleLessonRows;
    m_handles.remove(id);
    m_records[handle].reset();
    m_freeHandles.push_back(handle);
    m_sessionsViewStale = true;
}

void ChatListModel::sortSessions()
{
    // All keys are computed anew before any comparison, so the old order cannot be relied on and
    // the merge starts from 0, which makes it a full sort.
    for (Handle handle : m_order)
        m_keys[handle] = sortKey(*m_records[handle]);
    mergeAppendedRows(0);
}

void ChatListModel::mergeAppendedRows(size_t first)
{
    // The rows before first are in order; the others have their keys.
    const auto byKey = [this](Handle a, Handle b) { return m_keys[a] < m_keys[b]; };
    // Sorts the added rows and merges them into the ordered front: with keys 1 4 9 before first
    // and 7 2 after it, the tail becomes 2 7 and the whole 1 2 4 7 9.
    const auto middle = m_order.begin() + std::ptrdiff_t(first);
    std::sort(middle, m_order.end(), byKey);
    std::inplace_merge(m_order.begin(), middle, m_order.end(), byKey);
    m_ordered = true;
    m_sessionsViewStale = true;
}

void ChatListModel::insertSession(const SessionPtr &session)
{
    const int listed = findSession(session->clusterID());
    if (listed >= 0)
        removeSession(listed);
    // The record and its key are stored before the insertion is announced, but m_order, and with
    // it rowCount(), does not change until after beginInsertRows.
    const Handle handle = newRow(session);
    const int place = placeFor(m_keys[handle], -1);
    beginInsertRows(QModelIndex(), place, place);
    m_order.insert(m_order.begin() + place, handle);
    m_sessionsViewStale = true;
    endInsertRows();
}

void ChatListModel::removeSession(int position)
{
    if (position < 0 || position >= int(m_order.size())) {
        qWarning() << "removing invalid iter of Sesstions";
        return;
    }
    beginRemoveRows(QModelIndex(), position, position);
    dropRow(position);
    endRemoveRows();
}

void ChatListModel::replaceSession(int position, const ChatListSortKey &key)
{
    // Announced as the removal of the row and the insertion of its record, done by one shift:
    // between the two the views do not see the row at its new place.
    const int place = placeFor(key, position);
    beginRemoveRows(QModelIndex(), position, position);
    m_keys[m_order[size_t(position)]] = key;
    shiftRow(position, place);
    // Set before endRemoveRows, when views may read the model. Moving a from 0 to 2 in a b c d
    // gives b c a d with the gap at 2: the views see b c d, then a appears at row 2.
    m_gap = place;
    endRemoveRows();
    beginInsertRows(QModelIndex(), place, place);
    m_gap = -1;
    endInsertRows();
}

void ChatListModel::moveSession(int position)
{
    moveSession(position, sortKey(*sessionAt(position)));
}

void ChatListModel::moveSession(int position, const ChatListSortKey &key)
{
    const int place = placeFor(key, position);
    // Written after placeFor, whose search needs the row's old key still in place to find the
    // order intact.
    m_keys[m_order[size_t(position)]] = key;
    if (place != position) {
        // Qt counts the destination as it is before the move: going down from 1 to 3 passes 4,
        // going up from 3 to 1 passes 1. A move to the row's own place is not allowed, hence the
        // test above.
        beginMoveRows(QModelIndex(), position, position, QModelIndex(), place > position ? place + 1 : place);
        shiftRow(position, place);
        endMoveRows();
    }
    // What the row shows changed with its place (a mark, a draft).
    repaintRow(place);
}

int ChatListModel::findSession(const ClusterID &id) const
{
    const auto it = m_handles.constFind(id);
    return it == m_handles.constEnd() ? -1 : positionOf(*it);
}

int ChatListModel::findCurrent() const
{
    const Handle kept = m_currentHandle;
    // The kept handle saves a lookup but may be out of date: the tests catch a cleared list, a
    // dropped row and a slot since given to another conversation.
    if (kept < m_records.size() && m_records[kept] && m_keys[kept].clusterID() == m_current)
        return positionOf(kept);
    const auto it = m_handles.constFind(m_current);
    if (it == m_handles.constEnd())
        return -1;
    m_currentHandle = *it;
    return positionOf(*it);
}

int ChatListModel::indexOf(const ClusterID &id) const
{
    // A one-lesson course row answers to its id whatever kind the caller knows it as.
    const auto listedAt = [this](const ClusterID &key) {
        const int position = key == m_current ? findCurrent() : findSession(key);
        return position >= 0 && sessionAt(position)->fsType() == FakeSessionType::None ? position : -1;
    };
    const int found = listedAt(id);
    // With no one-lesson course rows in the list, the second lookup is skipped.
    if (m_singleLessonRows == 0 || id.type() == ClusterType::SingleLessonCourse)
        return found;
    const int course = listedAt(ClusterID(id.id(), ClusterType::SingleLessonCourse));
    // When both kinds are listed, the upper row wins: 5 and 2 give 2. If just one is found, that
    // one is taken, and -1 means neither.
    return found < 0 || (course >= 0 && course < found) ? course : found;
}

int ChatListModel::findSessionFuzzy(const ClusterID &id, quint64 uid) const
{
    // A row of a teacher of the school answers to the teacher's id; any other row to its key.
    int found = findSession(ClusterID(uid, ClusterType::SchoolTeacher));
    // An id that is itself a teacher's is not looked up; the uid alone decides then. Otherwise the
    // upper of the two rows is returned.
    if (id.type() != ClusterType::SchoolTeacher) {
        const int position = findSession(id);
        if (position >= 0 && (found < 0 || position < found))
            found = position;
    }
    return found;
}

bool ChatListModel::hasSession(const ClusterID &id) const
{
    return m_handles.contains(id);
}

QModelIndex ChatListModel::indexOfConversation(const ClusterID &id) const
{
    // No row has the empty key.
    const int row = id == ClusterID() ? -1 : indexOf(id);
    return row < 0 ? QModelIndex() : index(row);
}

void ChatListModel::activeChatWith(bool bScroll)
{
    emit chatWith(indexOfConversation(m_current), bScroll);
}

void ChatListModel::repaintRow(int row, const QVector<int> &roles)
{
    // Lets callers pass the result of a search straight on, as -1 does nothing.
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

// ---- Drafts ----

QTextDocumentFragment ChatListModel::draft(const ClusterID &id)
{
    auto it = m_drafts.find(id);
    // A missing draft gets an empty entry with time 0, which leaves the row's sort key as it was.
    if (it == m_drafts.end())
        it = m_drafts.emplace(id, std::make_pair(0u, QTextDocumentFragment())).first;
    return it->second.second;
}

void ChatListModel::setDraft(const ClusterID &id, const QTextDocumentFragment &fragment)
{
    // The entry holds the old draft, an empty one when there was none.
    auto &entry = m_drafts.try_emplace(id, 0u, QTextDocumentFragment()).first->second;
    const auto takenOut = m_draftsTakenOut.find(id);
    if (!entry.second.isEmpty() && fragment.isEmpty()) {
        // Taken out into the composer: the row stays where the draft's time put it.
        m_draftsTakenOut[id] = entry.second.toHtml();
    } else if (entry.second.isEmpty() && !fragment.isEmpty() && takenOut != m_draftsTakenOut.end()
               && takenOut->second == fragment.toHtml()) {
        // The same draft back: its time stands.
        m_draftsTakenOut.erase(takenOut);
    } else {
        if (takenOut != m_draftsTakenOut.end())
            m_draftsTakenOut.erase(takenOut);
        // A new or edited draft takes the server's time. Say "hi" is set at 500: taking it out and
        // putting "hi" back keeps 500, putting back "hi!" takes the new time, and setting an empty
        // draft twice in a row brings the time to 0.
        entry.first = entry.second.isEmpty() && fragment.isEmpty() ? 0 : CoreEngine::instance()->serverTime();
    }
    entry.second = fragment;
    ++m_draftsRevision;
    // The draft's time is part of the row's key: the row goes where it now belongs.
    const int row = findSession(id);
    // The lookup is by the exact kind of id. If it fails, indexOf may still find a one-lesson
    // course row with the same number, which is repainted without moving.
    if (row >= 0)
        moveSession(row, ChatListSortKey(*sessionAt(row), entry.first));
    else
        repaintRow(indexOf(id));
    // The row may have moved, so the current conversation's index is sent again, without scrolling
    // to it.
    activeChatWith(false);
}

void ChatListModel::carryDraft(const ClusterID &from, const ClusterID &to)
{
    const auto it = m_drafts.find(from);
    // An existing draft of the target is not overwritten, and an empty one is not carried.
    if (it == m_drafts.end() || it->second.second.isEmpty() || hasDraft(to))
        return;
    // The time goes along with the text. No row moves here: the stored keys keep the old draft
    // times until they are computed again.
    m_drafts[to] = it->second;
    it->second = std::make_pair(0u, QTextDocumentFragment());
    ++m_draftsRevision;
}

bool ChatListModel::hasDraft(const ClusterID &id)
{
    return !draft(id).isEmpty();
}

// ---- Current conversation ----

void ChatListModel::onChatWith(const ClusterID &id, bool bScroll)
{
    const ClusterID previous = m_current;
    m_current = id;
    if (id.type() == ClusterType::SchoolTeacher && !hasSession(id)) {
        // A first conversation with a teacher of the school: listed before its first message.
        auto session = std::make_shared<Session>(id);
        // The row has no message to take a time from, so it gets the server's present time.
        session->setMsgTime(CoreEngine::instance()->serverTime());
        insertSession(session);
        activeChatWith(true);
        return;
    }
    if (bScroll) {
        const int row = indexOf(m_current);
        if (row < 0)
            m_chatWithTimer->start(); // the row is on its way: select it when it comes
        emit chatWith(row < 0 ? QModelIndex() : index(row), true);
    }
    ChatEngine::instance()->setCurrentChat(m_current, previous);
}

// ---- Detached windows ----

bool ChatListModel::isDetached(const ClusterID &id) const
{
    if (id.type() == ClusterType::SingleLessonCourse) {
        // The number alone is compared, since the window may have been opened under another kind
        // of id for the same course, as in indexOf.
        return std::any_of(m_detached.begin(), m_detached.end(),
                           [&id](const ClusterID &detached) { return detached.id() == id.id(); });
    }
    return std::find(m_detached.begin(), m_detached.end(), id) != m_detached.end();
}

void ChatListModel::onShowSingleChat(const ClusterID &id)
{
    // The list lets go of the conversation first. onChatWith tells the chat engine that no chat is
    // current, so the call at the end, which makes id current, has to come after it.
    if (id == m_current) {
        onChatWith(ClusterID(), false);
        emit chatWith(QModelIndex(), true);
    }
    // Held once, so that one close brings the row back.
    if (std::find(m_detached.begin(), m_detached.end(), id) == m_detached.end())
        m_detached.push_back(id);
    repaintRow(indexOf(id), {Qt::SizeHintRole});
    ChatEngine::instance()->setCurrentChat(id, ClusterID());
}

void ChatListModel::onCloseSingleChat(const ClusterID &id)
{
    const auto held = std::remove(m_detached.begin(), m_detached.end(), id);
    // With no window held under this id the row is not repainted, but the chat engine is still
    // told that the conversation was left.
    if (held != m_detached.end()) {
        m_detached.erase(held, m_detached.end());
        repaintRow(indexOf(id), {Qt::SizeHintRole});
    }
    ChatEngine::instance()->setCurrentChat(ClusterID(), id);
}

// ---- Next unread conversation ----

void ChatListModel::onPollUnread()
{
    auto *contacts = ContactsEngine::instance();
    // Searches from the top of the list and stops at the first conversation that has unread
    // messages and is not set to message-free.
    for (Handle handle : m_order) {
        const SessionPtr &session = m_records[handle];
        const ClusterID &id = session->clusterID();
        const ClusterInfoPtr info = contacts->clusterInfo(id, false);
        if (info && info->userConfig && info->userConfig->isMsgFree)
            continue;
        if (session->unreadCount() == 0)
            continue;
        // A conversation without data still counts when no sync is pending for it. If one is
        // pending the search ends there, without trying the rows below, and the list scrolls to
        // the top.
        if (info || !contacts->isSyncPending(id)) {
            emit ImSignalObject::instance()->chatWith(id, true, false, false, false);
            return;
        }
        // Its data is still to come: what looks unread here may not be.
        break;
    }
    emit scrollToTop();
}
