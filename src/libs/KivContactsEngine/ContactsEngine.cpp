/*
 * Holds clusters, users and per-conversation state in hash tables and plays the server's part for
 * requests made of it. Queries copy shared pointers or values out under a read lock. Changes put a
 * modified copy in place of the held record under the write lock, so a pointer handed out earlier
 * keeps its old contents, and signals go out only after that lock is released. Requests are first
 * noted in the recorder; those that need an answer get it on a later event-loop turn, and work
 * queued through later() is dropped once reset() has run.
 */
#include "ContactsEngine.h"

#include <KivCommonEngine/StandIn.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QReadLocker>
#include <QTimer>
#include <QWriteLocker>
#include <QtDebug>

namespace KivEngine {

// Created on the first call and not deleted here. The object belongs to the thread that makes this
// call, so that thread needs a running event loop for the delayed answers to arrive.
ContactsEngine *ContactsEngine::instance()
{
    static ContactsEngine *engine = new ContactsEngine;
    return engine;
}

ContactsEngine::ContactsEngine(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

// Takes the read lock itself, and the lock is not recursive, so it must not be called while the
// write lock is held. An unknown id gives a null pointer; a found record stays alive after the
// lock is gone because the pointer shares ownership.
ClusterInfoPtr ContactsEngine::findCluster(const ClusterID &id) const
{
    QReadLocker locker(&m_lock);
    return m_clusters.value(id);
}

ClusterInfoPtr ContactsEngine::clusterInfo(const ClusterID &id, bool refresh) const
{
    if (refresh)
        m_recorder.record(QStringLiteral("refreshClusterInfo"), {QVariant::fromValue(id)});
    // The lookup does not wait for a refresh: the caller gets the record held at this moment.
    return findCluster(id);
}

std::vector<ClusterInfoPtr> ContactsEngine::clusters() const
{
    QReadLocker locker(&m_lock);
    // Copies only the pointers, so the list is a snapshot that later additions and removals do not
    // touch.
    return std::vector<ClusterInfoPtr>(m_clusters.cbegin(), m_clusters.cend());
}

bool ContactsEngine::isSyncPending(const ClusterID &id) const
{
    QReadLocker locker(&m_lock);
    return m_syncPending.contains(id);
}

// The first source that applies wins: the user's alias if asked for and not empty, then the other
// party's user name, then the cluster's own name. When there is another party whose user record is
// not held, the result is empty, not the cluster's name.
QString ContactsEngine::displayName(const ClusterID &id, bool preferAlias) const
{
    const ClusterInfoPtr info = findCluster(id);
    if (!info)
        return QString();
    if (preferAlias && info->userConfig && !info->userConfig->alias.isEmpty())
        return info->userConfig->alias;
    const ClusterMemberInfoPtr peer = info->targetMember(CoreEngine::instance()->myUid());
    return peer ? userDisplayName(peer->id) : info->name;
}

std::string ContactsEngine::clusterName(const ClusterID &id) const
{
    const ClusterInfoPtr info = findCluster(id);
    return info ? info->name.toStdString() : std::string();
}

QString ContactsEngine::clusterDisplayName(const ClusterID &id, const QFontMetrics &fm, int width) const
{
    const ClusterInfoPtr info = findCluster(id);
    if (!info)
        return QString();
    QStringList names;
    // A member without a name adds no empty part.
    for (const auto &member : info->vaildMmembers()) {
        const QString name = userDisplayName(member->id);
        if (!name.isEmpty())
            names << name;
    }
    // The names "Ann", "" and "Bo" give "Ann, Bo"; text wider than width pixels is cut at the
    // right and ends in an ellipsis.
    return fm.elidedText(names.join(QStringLiteral(", ")), Qt::ElideRight, width);
}

// For each uid the nickname in the cluster comes first, then the user's own name, then the
// fallback. A uid for which all of them are empty gets no entry, so callers must expect the map to
// be smaller than uids.
std::map<quint64, QString> ContactsEngine::memberDisplayNames(const ClusterID &id, const std::vector<quint64> &uids,
                                                              const std::optional<QString> &fallback, bool useAlias,
                                                              bool useRemark, bool useNickname, bool skipLoggedOut,
                                                              bool refresh) const
{
    Q_UNUSED(useAlias)
    Q_UNUSED(useRemark)
    Q_UNUSED(refresh)
    std::map<quint64, QString> names;
    const ClusterInfoPtr info = findCluster(id);
    for (quint64 uid : uids) {
        if (skipLoggedOut && isLoggedOutUser(uid))
            continue;
        QString name;
        // An unknown cluster only removes the nickname source; the user's own name is still tried.
        if (info && useNickname) {
            if (const ClusterMemberInfoPtr member = info->getMember(uid))
                name = member->nickname;
        }
        if (name.isEmpty())
            name = userDisplayName(uid);
        if (name.isEmpty() && fallback)
            name = *fallback;
        if (!name.isEmpty())
            names.emplace(uid, name);
    }
    return names;
}

QString ContactsEngine::userDisplayName(quint64 uid, bool preferRemark) const
{
    Q_UNUSED(preferRemark)
    const UserInfoPtr user = userInfo(uid);
    if (!user)
        return QString();
    // The nickname stands in only when the display name is empty; both may be empty, and then so
    // is the result.
    return user->displayName.isEmpty() ? user->nickname : user->displayName;
}

void ContactsEngine::refreshCourseMembers(quint64 courseId, quint64 classId, const ClusterID &conversation)
{
    m_recorder.record(QStringLiteral("refreshCourseMembers"), {courseId, classId, QVariant::fromValue(conversation)});
}

UserInfoPtr ContactsEngine::userInfo(quint64 uid, int refresh) const
{
    Q_UNUSED(refresh)
    QReadLocker locker(&m_lock);
    return m_users.value(uid);
}

UserInfoPtr ContactsEngine::targetUserInfo(const ClusterID &id) const
{
    const ClusterInfoPtr info = findCluster(id);
    if (!info)
        return nullptr;
    const ClusterMemberInfoPtr peer = info->targetMember(CoreEngine::instance()->myUid());
    return peer ? userInfo(peer->id) : nullptr;
}

ClusterInfoPtr ContactsEngine::userClusterInfo(quint64 uid) const
{
    // Read before the lock is taken, so the core engine is not called while this engine's lock is
    // held.
    const quint64 me = CoreEngine::instance()->myUid();
    QReadLocker locker(&m_lock);
    // There is no index by user, so this walks the held clusters until one matches; the cost grows
    // with their number.
    for (const ClusterInfoPtr &info : m_clusters) {
        if (info->id.type() == ClusterType::Private && info->hasMember(uid) && info->hasMember(me))
            return info;
    }
    return nullptr;
}

int ContactsEngine::clusterTabItem(const ClusterID &id, bool refresh) const
{
    Q_UNUSED(refresh)
    QReadLocker locker(&m_lock);
    // An id whose tab was not set reads as 0, the same as one set to 0.
    return m_tabItems.value(id, 0);
}

void ContactsEngine::setClusterTabItem(const ClusterID &id, int tab)
{
    m_recorder.record(QStringLiteral("setClusterTabItem"), {QVariant::fromValue(id), tab});
    QWriteLocker locker(&m_lock);
    m_tabItems.insert(id, tab);
}

// The three output arguments are written only when the result is true; on false they keep what the
// caller put there.
bool ContactsEngine::topMessageInfo(const ClusterID &id, quint64 &msgID, quint64 &operatorUID, bool &closed) const
{
    QReadLocker locker(&m_lock);
    const auto it = m_topMessages.constFind(id);
    if (it == m_topMessages.constEnd())
        return false;
    msgID = it->msgID;
    operatorUID = it->operatorUID;
    closed = it->closed;
    return true;
}

void ContactsEngine::setTopMessage(const ClusterID &id, quint64 msgID, quint64 operatorUID, bool closed)
{
    QWriteLocker locker(&m_lock);
    // Removing on 0 keeps a rule for readers: an entry in the table has a message id other than 0,
    // so topMessageInfo never returns true with id 0.
    if (msgID == 0)
        m_topMessages.remove(id);
    else
        m_topMessages.insert(id, TopMessage{msgID, operatorUID, closed});
}

// The new value is the opposite of current as passed, not of the stored setting: two calls with
// current false both leave the pin on.
void ContactsEngine::switchMsgTop(const ClusterID &id, bool current)
{
    m_recorder.record(QStringLiteral("switchMsgTop"), {QVariant::fromValue(id), current});
    changeUserConfig(id, [current](ClusterUserConfig &config) { config.isMsgTop = !current; });
}

void ContactsEngine::switchMsgFree(const ClusterID &id, bool current)
{
    m_recorder.record(QStringLiteral("switchMsgFree"), {QVariant::fromValue(id), current});
    changeUserConfig(id, [current](ClusterUserConfig &config) { config.isMsgFree = !current; });
}

// Stores the result through addCluster, so a change of settings also emits updateClusterInfo and
// clears the cluster's pending-sync mark. An unknown cluster is left alone without a signal.
void ContactsEngine::changeUserConfig(const ClusterID &id, const std::function<void(ClusterUserConfig &)> &change)
{
    const ClusterInfoPtr info = findCluster(id);
    if (!info)
        return;
    // A new record with a new configuration: readers keep the one they hold.
    ClusterInfo copy = *info;
    // Copying the cluster copies only the pointer to its configuration. Without this second copy,
    // change would write into the object that readers of the old record still see.
    auto config = std::make_shared<ClusterUserConfig>(copy.userConfig ? *copy.userConfig : ClusterUserConfig());
    change(*config);
    copy.userConfig = config;
    addCluster(copy);
}

void ContactsEngine::requestAssistantInfo()
{
    m_recorder.record(QStringLiteral("requestAssistantInfo"));
}

AssistantMenuInfo ContactsEngine::assistantMenu(const ClusterID &id) const
{
    QReadLocker locker(&m_lock);
    return m_assistantMenus.value(id);
}

void ContactsEngine::setAssistantMenu(const ClusterID &id, const AssistantMenuInfo &menu)
{
    QWriteLocker locker(&m_lock);
    m_assistantMenus.insert(id, menu);
}

// Stores the user silently, replacing a record with the same uid; changeUsers is the way to
// announce new records.
void ContactsEngine::addUser(const UserInfo &user)
{
    QWriteLocker locker(&m_lock);
    m_users.insert(user.uid, std::make_shared<UserInfo>(user));
}

void ContactsEngine::addCluster(const ClusterInfo &info)
{
    bool added = false;
    {
        QWriteLocker locker(&m_lock);
        added = !m_clusters.contains(info.id);
        // Records are shared with readers on other threads: replace, never change in place.
        m_clusters.insert(info.id, std::make_shared<ClusterInfo>(info));
        // The arrival of a full record ends the wait for it, so isSyncPending turns false before
        // the signals below are sent.
        m_syncPending.remove(info.id);
    }
    // The lock's scope has ended here because a directly connected slot may call clusterInfo,
    // which would block on the write lock. For a new cluster, listeners hear of the addition
    // before the update.
    if (added)
        emit signalAddCluster({info.id});
    emit updateClusterInfo({info.id});
}

// The change function runs with the write lock held, so it must work on its argument alone and not
// call engine methods that lock. No signal is sent here; callers emit the one that fits once this
// has returned true.
bool ContactsEngine::changeCluster(const ClusterID &id, const std::function<bool(ClusterInfo &)> &change)
{
    QWriteLocker locker(&m_lock);
    const ClusterInfoPtr info = m_clusters.value(id);
    if (!info) {
        qWarning() << "no cluster to change:" << id.toString();
        return false;
    }
    // The copy is shallow: its member pointers still lead to the objects of the old record. A
    // change function must therefore put a new member object into the map instead of writing to
    // the one it finds.
    auto copy = std::make_shared<ClusterInfo>(*info);
    // A refusal throws the copy away, so whatever the function altered in it before returning
    // false is lost.
    if (!change(*copy))
        return false;
    m_clusters.insert(id, copy);
    return true;
}

// False also covers the undecidable cases: a group, a conversation not held, or one without
// another party.
bool ContactsEngine::isUserLoggedOut(const ClusterID &id) const
{
    if (id.type() != ClusterType::Private)
        return false;
    const ClusterInfoPtr info = findCluster(id);
    const ClusterMemberInfoPtr peer = info ? info->targetMember(CoreEngine::instance()->myUid()) : nullptr;
    return peer && isLoggedOutUser(peer->id);
}

void ContactsEngine::requestMemberSetting(const ClusterID &id)
{
    m_recorder.record(QStringLiteral("requestMemberSetting"), {QVariant::fromValue(id)});
    later([this, id]() {
        const uint now = CoreEngine::instance()->serverTime();
        std::vector<quint64> uids;
        const bool held = changeCluster(id, [now, &uids](ClusterInfo &info) {
            for (auto &entry : info.members) {
                if (!entry.second)
                    continue;
                // Collected for members whether or not their mute ends, so the signal names all
                // that have a record.
                uids.push_back(entry.first);
                const ClusterMemberInfo &member = *entry.second;
                // With the server's clock at 1000, a mute until 1000 ends and one until 1001
                // stays. An end time of 0 means no end and must be excluded first, since 0 is
                // below any clock value.
                if (member.isMute && member.allowSpeakTime != 0 && member.allowSpeakTime <= now) {
                    auto ended = std::make_shared<ClusterMemberInfo>(member);
                    ended->isMute = false;
                    ended->allowSpeakTime = 0;
                    entry.second = ended;
                }
            }
            // Accepts the copy even if no mute ended, because the request is to be answered with a
            // signal either way.
            return true;
        });
        if (held)
            emit updateClusterMemberSetting(id, uids);
    });
}

// Ids without a resolution are skipped, so the callback's list can be shorter than ids and
// positions need not match; it may even be empty. After a reset the queued answer, and with it the
// callback, does not come.
void ContactsEngine::requestCluster(const std::vector<ClusterID> &ids, ClusterCallback callback)
{
    QVariantList asked;
    for (const ClusterID &id : ids)
        asked << QVariant::fromValue(id);
    m_recorder.record(QStringLiteral("requestCluster"), asked);
    std::vector<ClusterID> resolved;
    int delayMs = 0;
    {
        QReadLocker locker(&m_lock);
        for (const ClusterID &id : ids) {
            const auto it = m_resolutions.constFind(id);
            if (it == m_resolutions.constEnd())
                continue;
            resolved.push_back(it->resolved);
            // All ids share one answer, sent after the longest delay: delays of 0, 50 and 20 give
            // a single callback after 50 ms.
            delayMs = qMax(delayMs, it->delayMs);
        }
    }
    // The resolved ids were collected at the time of the request and are captured by value, so a
    // resolution changed during the delay does not alter this answer.
    later(
        [this, resolved, callback = std::move(callback)]() {
            // The answer comes from the network, on a thread of the engine's own.
            m_workers.start([resolved, callback]() {
                if (callback)
                    callback(resolved);
            });
        },
        delayMs);
}

// Differs from addCluster in that it refuses an unknown id, leaves the pending-sync mark as it is
// and emits updateClusterInformation.
bool ContactsEngine::updateCluster(const ClusterInfo &info)
{
    {
        QWriteLocker locker(&m_lock);
        if (!m_clusters.contains(info.id)) {
            qWarning() << "no cluster to update:" << info.id.toString();
            return false;
        }
        m_clusters.insert(info.id, std::make_shared<ClusterInfo>(info));
    }
    emit updateClusterInformation({info.id});
    return true;
}

bool ContactsEngine::deleteFriend(const ClusterID &id)
{
    {
        // One write lock spans the check and the replacement, so no other thread can remove or
        // replace the record in between.
        QWriteLocker locker(&m_lock);
        const ClusterInfoPtr info = m_clusters.value(id);
        if (!info || id.type() != ClusterType::Private) {
            qWarning() << "no one-to-one conversation to end the friendship of:" << id.toString();
            return false;
        }
        auto copy = std::make_shared<ClusterInfo>(*info);
        copy->isFriendly = false;
        m_clusters.insert(id, copy);
    }
    emit signalDelFriend(id);
    return true;
}

void ContactsEngine::load(bool syncing)
{
    // Set before the signal, so that a slot of initComplete already reads the right
    // isSyncComplete.
    m_syncComplete = !syncing;
    emit initComplete();
}

// Takes away the cluster record only; its tab, menu, pin and resolution entries stay. An id that
// is not held emits nothing.
void ContactsEngine::removeCluster(const ClusterID &id)
{
    {
        QWriteLocker locker(&m_lock);
        if (!m_clusters.remove(id))
            return;
    }
    emit signalDelCluster({id});
    if (id.type() == ClusterType::Private)
        emit signalDelFriend(id);
}

void ContactsEngine::setSyncPending(const ClusterID &id, bool pending)
{
    QWriteLocker locker(&m_lock);
    if (pending)
        m_syncPending.insert(id);
    else
        m_syncPending.remove(id);
}

// Passing false marks synchronisation as running again without a signal.
void ContactsEngine::setSyncComplete(bool complete)
{
    m_syncComplete = complete;
    if (complete)
        emit syncComplete();
}

void ContactsEngine::setLoggedOutUser(quint64 uid, bool loggedOut)
{
    QWriteLocker locker(&m_lock);
    if (loggedOut)
        m_loggedOut.insert(uid);
    else
        m_loggedOut.remove(uid);
}

// A uid that has no member record in the cluster gets one, holding just the id and the nickname;
// only the nickname signal is sent for it.
void ContactsEngine::setMemberNickname(const ClusterID &id, quint64 uid, const QString &nickname)
{
    {
        QWriteLocker locker(&m_lock);
        const ClusterInfoPtr info = m_clusters.value(id);
        if (!info)
            return;
        auto copy = std::make_shared<ClusterInfo>(*info);
        auto member = std::make_shared<ClusterMemberInfo>();
        // Carries over the old record's other fields, such as mute and identity, which a fresh
        // object would lose.
        if (const ClusterMemberInfoPtr old = copy->getMember(uid))
            *member = *old;
        member->id = uid;
        member->nickname = nickname;
        copy->members[uid] = member;
        m_clusters.insert(id, copy);
    }
    emit updateClusterMemberNicknames(id, {uid});
}

bool ContactsEngine::setClusterMute(const ClusterID &id, bool mute)
{
    if (!changeCluster(id, [mute](ClusterInfo &info) {
            info.mutedAll = mute;
            return true;
        }))
        return false;
    emit updateClusterSetting({id});
    return true;
}

void ContactsEngine::switchClusterMute(const ClusterID &id, bool isMuted)
{
    m_recorder.record(QStringLiteral("switchClusterMute"), {QVariant::fromValue(id), isMuted});
    QTimer::singleShot(0, this, [this, id, isMuted]() {
        const ClusterInfoPtr info = clusterInfo(id);
        // The state is compared when the answer is due, not when the switch was asked for, so a
        // change made in between wins and this request does nothing.
        if (!info || info->isMute() != isMuted) {
            qWarning() << "mute switch of a cluster that is gone or switched already:" << id.toString();
            return;
        }
        setClusterMute(id, !isMuted);
    });
}

bool ContactsEngine::setMemberMute(const ClusterID &id, quint64 uid, bool mute, uint allowSpeakTime)
{
    const bool changed = changeCluster(id, [uid, mute, allowSpeakTime](ClusterInfo &info) {
        const ClusterMemberInfoPtr old = info.getMember(uid);
        if (!old)
            return false;
        auto member = std::make_shared<ClusterMemberInfo>(*old);
        member->isMute = mute;
        // Ending a mute drops its end time too, so an unmuted member does not keep a stale one.
        member->allowSpeakTime = mute ? allowSpeakTime : 0;
        info.members[uid] = member;
        return true;
    });
    if (changed)
        emit updateClusterMemberSetting(id, {uid});
    return changed;
}

bool ContactsEngine::setClusterOwner(const ClusterID &id, quint64 uid)
{
    if (!changeCluster(id, [uid](ClusterInfo &info) {
            info.ownerUID = uid;
            return true;
        }))
        return false;
    emit updateClusterOwner({id});
    return true;
}

// A member with the same id is replaced and still reported as joined; updateMember is the
// counterpart that insists on an existing member.
bool ContactsEngine::addMember(const ClusterID &id, const ClusterMemberInfo &member)
{
    if (!changeCluster(id, [&member](ClusterInfo &info) {
            info.members[member.id] = std::make_shared<ClusterMemberInfo>(member);
            return true;
        }))
        return false;
    emit addClusterMember(id, {member.id});
    return true;
}

bool ContactsEngine::updateMember(const ClusterID &id, const ClusterMemberInfo &member)
{
    if (!changeCluster(id, [&member](ClusterInfo &info) {
            if (!info.hasMember(member.id))
                return false;
            info.members[member.id] = std::make_shared<ClusterMemberInfo>(member);
            return true;
        }))
        return false;
    emit updateClusterMemberInfo(id, {member.id});
    return true;
}

bool ContactsEngine::removeMember(const ClusterID &id, quint64 uid)
{
    // erase returns 0 for a uid that is not a member; the change then counts as refused and no
    // signal follows.
    if (!changeCluster(id, [uid](ClusterInfo &info) { return info.members.erase(uid) != 0; }))
        return false;
    emit deleteClusterMember(id, {uid});
    return true;
}

// The whole batch is stored under one lock and announced once. If a uid occurs twice, the last
// record stays and the signal lists the uid twice; an empty batch is silent.
void ContactsEngine::changeUsers(const std::vector<UserInfo> &users)
{
    std::vector<quint64> uids;
    {
        QWriteLocker locker(&m_lock);
        for (const UserInfo &user : users) {
            m_users.insert(user.uid, std::make_shared<UserInfo>(user));
            uids.push_back(user.uid);
        }
    }
    if (!uids.empty())
        emit updateUserInfo(uids);
}

void ContactsEngine::setClusterResolution(const ClusterID &pending, const ClusterID &resolved, int delayMs)
{
    QWriteLocker locker(&m_lock);
    m_resolutions.insert(pending, Resolution{resolved, delayMs});
}

void ContactsEngine::later(std::function<void()> work, int delayMs)
{
    // Remembers the generation at queueing time. Work queued in generation 3 finds 4 after a reset
    // and is skipped, so old answers cannot reach the cleared engine.
    const quint64 generation = m_generation;
    QTimer::singleShot(delayMs, this, [this, generation, work = std::move(work)]() {
        if (generation == m_generation)
            work();
    });
}

// Clears silently: listeners get no removal signals. It must not be called from a requestCluster
// callback, as waiting for the pool on one of its own threads would never end.
void ContactsEngine::reset()
{
    ++m_generation;
    // Waits before taking the lock: a callback still running on a worker may need the lock to read
    // a cluster, and holding it here would block both sides.
    m_workers.waitForDone();
    QWriteLocker locker(&m_lock);
    m_resolutions.clear();
    m_clusters.clear();
    m_users.clear();
    m_syncPending.clear();
    m_loggedOut.clear();
    m_tabItems.clear();
    m_assistantMenus.clear();
    m_topMessages.clear();
    m_syncComplete = true;
    m_chinese = false;
    m_recorder.clear();
    m_lookupFailures.clear();
}

// The failure text and the cluster are both looked up when the answer is due, so changes made
// after the call still count. If a reset comes first, the promise is neither resolved nor
// rejected.
QtPromise::Promise<ClusterInfoPtr> ContactsEngine::findClusterInfo(const ClusterID &id)
{
    m_recorder.record(QStringLiteral("findClusterInfo"), {QVariant::fromValue(id)});
    return QtPromise::Promise<ClusterInfoPtr>([this, id](const auto &resolve, const auto &reject) {
        later([this, id, resolve, reject]() {
            const QString failure = m_lookupFailures.value(id);
            if (!failure.isEmpty())
                reject(QtPromise::PromiseError(failure));
            else
                resolve(findCluster(id));
        });
    });
}

void ContactsEngine::setClusterLookupFailure(const ClusterID &id, const QString &error)
{
    // Only texts that are not empty are stored, which lets findClusterInfo take an empty lookup
    // result as "no failure set".
    if (error.isEmpty())
        m_lookupFailures.remove(id);
    else
        m_lookupFailures.insert(id, error);
}

} // namespace KivEngine

// ---- Member actions ----

namespace KivEngine {

// Rests on the private conversation alone: without one the answer is false, even if the user's
// record is held.
bool ContactsEngine::isFriend(quint64 uid) const
{
    const ClusterInfoPtr pair = userClusterInfo(uid);
    return pair && pair->isFriendly;
}

namespace {

bool mayMute(const ClusterInfo &info, quint64 me)
{
    const ClusterMemberInfoPtr mine = info.getMember(me);
    return mine && (mine->identity == ClusterMemberInfo::Privileged || mine->isTeacher());
}

bool isStudentSide(int lessonIdentity)
{
    return lessonIdentity == ClusterMemberInfo::Student || lessonIdentity == ClusterMemberInfo::Auditor
        || lessonIdentity == ClusterMemberInfo::StudentSide1 || lessonIdentity == ClusterMemberInfo::StudentSide2;
}

} // namespace

// The request is recorded before rights are checked, so refused requests appear in the recorder as
// well.
void ContactsEngine::setMembersMute(const ClusterID &id, const std::vector<quint64> &uids, uint duration, bool unmute)
{
    QVariantList asked;
    for (quint64 uid : uids)
        asked << uid;
    m_recorder.record(QStringLiteral("setMembersMute"), {QVariant::fromValue(id), asked, duration, unmute});
    later([this, id, uids, duration, unmute]() {
        const quint64 me = CoreEngine::instance()->myUid();
        // This snapshot serves the whole loop: setMemberMute replaces the held record, but the one
        // read here does not change. A member who has left since is caught by setMemberMute's own
        // lookup.
        const ClusterInfoPtr info = clusterInfo(id);
        if (!info || !mayMute(*info, me)) {
            qWarning() << "mute refused: no right in" << id.toString();
            return;
        }
        // The condition covers both tests before the "?". At server time 1000 a duration of 60
        // gives 1060; an unmute or a duration of 0 gives 0, which for a mute means no end.
        // Computed once, so all members share the same end.
        const uint until = unmute || duration == 0 ? 0 : CoreEngine::instance()->serverTime() + duration;
        for (quint64 uid : uids) {
            const ClusterMemberInfoPtr member = info->getMember(uid);
            if (uid == me || !member || !isStudentSide(member->lessonIdentity)) {
                qWarning() << "mute refused for member" << uid << "of" << id.toString();
                // A refusal concerns this member only; the others are still handled, each with its
                // own signal.
                continue;
            }
            setMemberMute(id, uid, !unmute, until);
        }
    });
}

void ContactsEngine::addClusterMembers(const ClusterID &id, const std::map<quint64, quint8> &members)
{
    QVariantList asked;
    QVariantList flags;
    // The map is walked in ascending uid order, so asked and flags line up: the flag at a position
    // belongs to the uid at the same position.
    for (const auto &member : members) {
        asked << member.first;
        flags << int(member.second);
    }
    m_recorder.record(QStringLiteral("addClusterMembers"), {QVariant::fromValue(id), asked, flags});
    later([this, id, members]() {
        const ClusterInfoPtr info = clusterInfo(id);
        if (!info || !info->isValid(CoreEngine::instance()->myUid())) {
            qWarning() << "adding members refused: not a member of" << id.toString();
            return;
        }
        // The users are read before the cluster is changed under the engine's lock.
        std::vector<ClusterMemberInfoPtr> joining;
        for (const auto &member : members) {
            // Skips uid 0 and those already members, so an existing member's record is not
            // overwritten by a bare new one.
            if (member.first == 0 || info->hasMember(member.first))
                continue;
            auto made = std::make_shared<ClusterMemberInfo>(member.first);
            // A user whose record is not held still joins, just without a nickname taken from it.
            if (const UserInfoPtr user = userInfo(member.first))
                made->nickname = user->nickname;
            joining.push_back(made);
        }
        std::vector<quint64> added;
        changeCluster(id, [&joining, &added](ClusterInfo &changed) {
            for (const ClusterMemberInfoPtr &member : joining) {
                // Checked again under the write lock, since the snapshot above may be out of date
                // by now if another thread has added the user.
                if (changed.hasMember(member->id))
                    continue;
                changed.members[member->id] = member;
                added.push_back(member->id);
            }
            // With nobody left to add, returning false discards the copy and the held record stays
            // as it was.
            return !added.empty();
        });
        // An empty list also covers a cluster removed in the meantime, as the change function does
        // not run then; this is why changeCluster's result is not needed.
        if (!added.empty())
            emit addClusterMember(id, added);
    });
}

} // namespace KivEngine
