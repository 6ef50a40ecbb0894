#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QTimer;

// Whether and why the user may write into the composer's conversation, with the countdown of a
// timed mute, and the sends held while the engine resolves a school teacher's conversation. It
// has no widget: the composer asks it and shows the answer (the bar, the countdown's text).
class KIVCHAT_EXPORT ChatSendPermission : public QObject
{
    Q_OBJECT
public:
    // What the composer shows: an open editor, the bar with a reason (the editor cleared), or
    // the bar with the time left of a mute.
    struct Verdict
    {
        enum Kind { Open, Blocked, Counting };
        Kind kind = Open;
        QString reason;           // Blocked
        qint64 secondsLeft = 0;   // Counting
        bool leftClass = false;   // Blocked because the class was left or dissolved
    };

    explicit ChatSendPermission(QObject *parent = nullptr);

    // The conversation asked about; a switch stops the countdown.
    void setCluster(const KivEngine::ClusterID &id);
    const KivEngine::ClusterID &clusterID() const { return m_clusterID; }

    // Whether the user may write now, the reasons in their order; a timed mute starts the
    // countdown (countdownTicked, then mayWriteAgain or the engine's word at its end).
    Verdict evaluate();

    // Outside the conversation: not a member, except in a one-to-one conversation with someone
    // of the school's staff.
    bool isOutsider(const KivEngine::ClusterInfo &info) const;
    bool isSelfMuted(const KivEngine::ClusterID &id) const;
    bool isStrangerSession(bool &clusterValid) const;
    // The owner and the teachers of a conversation publish its notices.
    bool canPublishNotice() const;

    // A send into a school teacher's conversation waits for the engine to resolve it: send runs
    // then, in the resolved conversation (true: held, or held already with the same html).
    bool holdSend(const QString &html, std::function<void()> send);
    // While a send waits, the switch to its conversation (or to the one-to-one conversation
    // with its teacher) keeps the editor's text.
    bool keepsTextFor(const KivEngine::ClusterID &id) const;
    // Whether a send waits for its conversation.
    bool holdsSend() const { return !m_heldActions.empty(); }

signals:
    // The seconds left of the mute, once a minute while it runs.
    void countdownTicked(qint64 secondsLeft);
    // The mute of someone who is not a member has ended: the editor opens.
    void mayWriteAgain();
    // The engine has resolved the held send's conversation into id; the send follows.
    void conversationResolved(const KivEngine::ClusterID &id);
    // The held send was not sent: by the time its conversation was resolved the composer showed
    // another one.
    void heldSendDropped(const KivEngine::ClusterID &heldFor);

private:
    void startCountdown(const KivEngine::ClusterMemberInfoPtr &member, const KivEngine::ClusterInfoPtr &info);
    // The time left, or 0 once the countdown has ended.
    qint64 stepCountdown();
    void onCountdownTimeout();
    // The mute ends (until, seconds since the epoch): the engine is asked once, and asked again
    // only when the mute's end comes, however often its answer still says muted.
    void endOfMute(const KivEngine::ClusterInfo &info, uint until);
    void askAtEndOfMute();

    // Whether cid is the one-to-one conversation with the teacher of a pending conversation.
    bool isTeacherConversation(const KivEngine::ClusterID &cid, const KivEngine::ClusterID &pending) const;
    void onSessionResolved(quint64 held, const KivEngine::ClusterID &pending,
                           const std::vector<KivEngine::ClusterID> &resolved);

    KivEngine::ClusterID m_clusterID;
    QTimer *m_unmuteTimer = nullptr;
    QTimer *m_resolveTimer = nullptr;
    // The records the running countdown reads.
    KivEngine::ClusterMemberInfoPtr m_countdownMember;
    KivEngine::ClusterInfoPtr m_countdownCluster;
    // The mute the engine was last asked about, and whether it had ended by then.
    struct MuteAsked
    {
        KivEngine::ClusterID cluster;
        uint until = 0;
        bool afterEnd = false;
    };
    MuteAsked m_muteAsked;
    QTimer *m_muteEndTimer = nullptr;
    // Sends held back until the engine has resolved their conversation, by request; they stay
    // on this object's thread, only the request's number travels with the engine's answer.
    std::map<quint64, std::function<void()>> m_heldActions;
    quint64 m_lastHeld = 0;
    // What the held send carries (HTML, empty when none waits): the same content is not held twice.
    QString m_heldSendText;
    // The conversation the held send is for.
    KivEngine::ClusterID m_heldFor;
};
