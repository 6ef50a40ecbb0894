#include "ChatSendPermission.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivContactsEngine/SchoolChartManager.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

using namespace KivEngine;

namespace {

constexpr int UnmuteCountdownMs = 60000;
constexpr int ResolveProtectionMs = 1000;
// The countdown gives way to the engine's own word this close to the end of a mute.
constexpr qint64 UnmuteEndSlackSecs = 5;
// The engine is asked again at the mute's end, and never sooner than this after its answer.
constexpr qint64 MuteEndAskMinMs = 1000;

ChatSendPermission::Verdict blocked(const QString &reason, bool leftClass = false)
{
    ChatSendPermission::Verdict verdict;
    verdict.kind = ChatSendPermission::Verdict::Blocked;
    verdict.reason = reason;
    verdict.leftClass = leftClass;
    return verdict;
}

} // namespace

ChatSendPermission::ChatSendPermission(QObject *parent)
    : QObject(parent)
{
}

void ChatSendPermission::setCluster(const ClusterID &id)
{
    m_clusterID = id;
    if (m_unmuteTimer)
        m_unmuteTimer->stop();
    if (m_muteEndTimer)
        m_muteEndTimer->stop();
}

// ---- Whether and why the user may write ----

ChatSendPermission::Verdict ChatSendPermission::evaluate()
{
    // Armed again below when the mute still ends soon.
    if (m_muteEndTimer)
        m_muteEndTimer->stop();
    auto *contacts = ContactsEngine::instance();
    if (contacts->isUserLoggedOut(m_clusterID))
        return blocked(tr("ID_ChatSend_UserHasLoggedOut"));
    const ClusterInfoPtr info = contacts->clusterInfo(m_clusterID, false);
    if (!info)
        return Verdict();
    if (isOutsider(*info)) {
        if (m_clusterID.type() == ClusterType::Private)
            return Verdict();
        return blocked(info->status == ClusterInfo::Dissolved ? tr("ID_ChatMessage_Sissolved")
                                                              : tr("ID_ChatMessage_YouLeftTheClass"),
                       true);
    }
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterMemberInfoPtr member = info->getMember(me);
    if (!member || member->identity == ClusterMemberInfo::Privileged)
        return Verdict();
    if (info->isMute() && !member->isTeacher())
        return blocked(tr("ID_ChatSend_Silencing"));
    if (!member->isMute)
        return Verdict();
    if (member->allowSpeakTime == 0)
        return blocked(tr("ID_ChatSend_Silencing"));
    if (qint64(member->allowSpeakTime) > qint64(CoreEngine::instance()->serverTime())) {
        startCountdown(member, info);
        Verdict verdict;
        verdict.secondsLeft = stepCountdown();
        if (verdict.secondsLeft > 0)
            verdict.kind = Verdict::Counting;
        return verdict;
    }
    // The mute has run out by the server's clock, but the record still says muted.
    endOfMute(*info, member->allowSpeakTime);
    return Verdict();
}

bool ChatSendPermission::isOutsider(const ClusterInfo &info) const
{
    const quint64 me = CoreEngine::instance()->myUid();
    if (info.isValid(me))
        return false;
    // A one-to-one conversation with someone of the school's staff stays open.
    if (m_clusterID.type() == ClusterType::Private) {
        const ClusterMemberInfoPtr party = info.targetMember(me);
        if (party && SchoolChartManager::instance()->isEmployee(party->id, 0))
            return false;
    }
    return true;
}

bool ChatSendPermission::isSelfMuted(const ClusterID &id) const
{
    if (id.type() == ClusterType::Private)
        return false;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    return info && info->isMute(CoreEngine::instance()->myUid());
}

bool ChatSendPermission::isStrangerSession(bool &clusterValid) const
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterID, false);
    if (!info)
        return false;
    clusterValid = info->isValid();
    return isOutsider(*info);
}

bool ChatSendPermission::canPublishNotice() const
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterID, false);
    if (!info)
        return false;
    const quint64 me = CoreEngine::instance()->myUid();
    if (info->ownerUID == me)
        return true;
    const ClusterMemberInfoPtr member = info->getMember(me);
    return member && member->isTeacher();
}

// ---- The countdown of a timed mute ----

void ChatSendPermission::startCountdown(const ClusterMemberInfoPtr &member, const ClusterInfoPtr &info)
{
    if (!m_unmuteTimer) {
        m_unmuteTimer = new QTimer(this);
        connect(m_unmuteTimer, &QTimer::timeout, this, &ChatSendPermission::onCountdownTimeout);
    }
    m_countdownMember = member;
    m_countdownCluster = info;
    m_unmuteTimer->setInterval(UnmuteCountdownMs);
    m_unmuteTimer->start();
}

qint64 ChatSendPermission::stepCountdown()
{
    const qint64 secs = CoreEngine::instance()->currentDateTime().secsTo(
        QDateTime::fromSecsSinceEpoch(qint64(m_countdownMember->allowSpeakTime)));
    if (secs > UnmuteEndSlackSecs)
        return secs;
    endOfMute(*m_countdownCluster, m_countdownMember->allowSpeakTime);
    m_unmuteTimer->stop();
    return 0;
}

void ChatSendPermission::onCountdownTimeout()
{
    if (!m_countdownMember || !m_countdownCluster)
        return;
    if (qint64(m_countdownMember->allowSpeakTime) > qint64(CoreEngine::instance()->serverTime())) {
        // Once the step ends the countdown, the bar keeps its text until the engine's word.
        const qint64 secondsLeft = stepCountdown();
        if (secondsLeft > 0)
            emit countdownTicked(secondsLeft);
        return;
    }
    endOfMute(*m_countdownCluster, m_countdownMember->allowSpeakTime);
    m_unmuteTimer->stop();
}

void ChatSendPermission::endOfMute(const ClusterInfo &info, uint until)
{
    // A member hears from the engine when the mute is lifted; anyone else may write at once.
    if (!info.isValid(CoreEngine::instance()->myUid())) {
        emit mayWriteAgain();
        return;
    }
    // The engine's answer is evaluated again: before the mute's end it still says muted, and
    // asking at once would go on until the end.
    auto *core = CoreEngine::instance();
    const bool ended = qint64(until) <= qint64(core->serverTime());
    const bool asked = m_muteAsked.cluster == m_clusterID && m_muteAsked.until == until;
    if (!asked || (ended && !m_muteAsked.afterEnd)) {
        m_muteAsked = {m_clusterID, until, ended};
        ContactsEngine::instance()->requestMemberSetting(m_clusterID);
        return;
    }
    if (ended)
        return; // asked since the end: the engine's word comes, the composer is open meanwhile
    if (!m_muteEndTimer) {
        m_muteEndTimer = new QTimer(this);
        m_muteEndTimer->setSingleShot(true);
        connect(m_muteEndTimer, &QTimer::timeout, this, &ChatSendPermission::askAtEndOfMute);
    }
    const qint64 toEnd = core->currentDateTime().msecsTo(QDateTime::fromSecsSinceEpoch(qint64(until)));
    m_muteEndTimer->start(int(qMax(toEnd, MuteEndAskMinMs)));
}

void ChatSendPermission::askAtEndOfMute()
{
    m_muteAsked.afterEnd = qint64(m_muteAsked.until) <= qint64(CoreEngine::instance()->serverTime());
    ContactsEngine::instance()->requestMemberSetting(m_clusterID);
}

// ---- Conversations the engine has yet to resolve ----

bool ChatSendPermission::holdSend(const QString &html, std::function<void()> send)
{
    // Sending the same again while it waits for its conversation sends it once, there or from
    // the conversation with its teacher.
    if (!m_heldSendText.isEmpty() && m_heldSendText == html
        && (m_clusterID == m_heldFor || isTeacherConversation(m_clusterID, m_heldFor)))
        return true;
    if (m_clusterID.type() != ClusterType::SchoolTeacher)
        return false;
    if (!m_resolveTimer) {
        m_resolveTimer = new QTimer(this);
        m_resolveTimer->setSingleShot(true);
        m_resolveTimer->setInterval(ResolveProtectionMs);
    }
    m_resolveTimer->start();
    const ClusterID pending = m_clusterID;
    m_heldFor = pending;
    const quint64 held = ++m_lastHeld;
    m_heldActions.emplace(held, std::move(send));
    m_heldSendText = html;
    // The answer may come on an engine thread: only the application's thread touches this
    // object, and only while it exists.
    QPointer<ChatSendPermission> self(this);
    ContactsEngine::instance()->requestCluster({pending},
                                               [self, held, pending](const std::vector<ClusterID> &resolved) {
                                                   QMetaObject::invokeMethod(
                                                       QCoreApplication::instance(),
                                                       [self, held, pending, resolved]() {
                                                           if (self)
                                                               self->onSessionResolved(held, pending, resolved);
                                                       },
                                                       Qt::QueuedConnection);
                                               });
    return true;
}

bool ChatSendPermission::keepsTextFor(const ClusterID &id) const
{
    const bool protecting = m_resolveTimer && m_resolveTimer->isActive();
    return protecting && (id == m_heldFor || isTeacherConversation(id, m_heldFor));
}

bool ChatSendPermission::isTeacherConversation(const ClusterID &cid, const ClusterID &pending) const
{
    if (pending.type() != ClusterType::SchoolTeacher || cid.type() != ClusterType::Private)
        return false;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(cid, false);
    const ClusterMemberInfoPtr party = info ? info->targetMember(CoreEngine::instance()->myUid()) : nullptr;
    return party && party->id == pending.id();
}

void ChatSendPermission::onSessionResolved(quint64 held, const ClusterID &pending,
                                           const std::vector<ClusterID> &resolved)
{
    const auto action = m_heldActions.find(held);
    if (action == m_heldActions.end())
        return;
    const std::function<void()> send = std::move(action->second);
    m_heldActions.erase(action);
    m_heldSendText.clear();
    if (resolved.empty())
        return;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(resolved.front(), false);
    if (!info)
        return;
    // Held back for the conversation on screen then: not for another one shown since.
    if (m_clusterID != pending && m_clusterID != info->id) {
        qInfo() << "held send dropped, the composer shows another conversation:" << m_clusterID.toString()
                << "held for:" << pending.toString();
        emit heldSendDropped(pending);
        return;
    }
    m_clusterID = info->id;
    emit conversationResolved(m_clusterID);
    send();
    if (m_resolveTimer)
        m_resolveTimer->stop();
}
