/*
 * Holds the state of one conversation row together with a flat copy of its last message.
 * setLastMsg fills the message fields in one step, while the single setters change just their own
 * field and keep nothing else in step. Content and extra are stored as JsonText, so their parsing
 * happens on writing and reading stays cheap. Nothing here locks or signals a change, so callers
 * that share a SessionPtr must arrange both themselves.
 */
#pragma once

#include "ChatMsg.h"
#include "ClusterID.h"
#include "kivcommonengine_export.h"

#include <QMetaType>
#include <QString>

#include <memory>
#include <vector>

namespace KivEngine {

// Rows of the conversation list that stand for no real conversation.
enum class FakeSessionType : int {
    None = 0,
    AddFriendsTip = 1
};

// One conversation of the list, with a copy of its last message.
class KIVCOMMONENGINE_EXPORT Session
{
public:
    // Starts with an invalid cluster id; call setClusterID before using it as a key.
    Session() = default;
    explicit Session(const ClusterID &id)
        : m_clusterID(id)
    {
    }

    const ClusterID &clusterID() const { return m_clusterID; }
    void setClusterID(const ClusterID &id) { m_clusterID = id; }
    FakeSessionType fsType() const { return m_fsType; }
    void setFsType(FakeSessionType type) { m_fsType = type; }
    bool isTop() const { return m_isTop; }
    void setIsTop(bool top) { m_isTop = top; }
    uint helpTime() const { return m_helpTime; }
    void setHelpTime(uint time) { m_helpTime = time; }
    bool hasTask() const { return m_hasTask; }
    void setHasTask(bool task) { m_hasTask = task; }
    uint unreadCount() const { return m_unreadCount; }
    void setUnreadCount(uint count) { m_unreadCount = count; }
    bool isMentionMe() const { return m_isMentionMe; }
    void setIsMentionMe(bool mention) { m_isMentionMe = mention; }
    quint64 topMsgID() const { return m_topMsgID; }
    void setTopMsgID(quint64 id) { m_topMsgID = id; }
    // Can be higher than msgID(): setLastMsg with message 50 and then 40 gives msgID() 40 and
    // lastMsgID() 50.
    quint64 lastMsgID() const { return m_lastMsgID; }
    // Stores the value as given, even a lower one, unlike setLastMsg.
    void setLastMsgID(quint64 id) { m_lastMsgID = id; }
    quint64 svrIndex() const { return m_svrIndex; }
    void setSvrIndex(quint64 index) { m_svrIndex = index; }

    // The last message, as the list shows it.
    uint msgTime() const { return m_msgTime; }
    void setMsgTime(uint time) { m_msgTime = time; }
    quint64 msgID() const { return m_msgID; }
    // Does not raise lastMsgID(); only setLastMsg links the two.
    void setMsgID(quint64 id) { m_msgID = id; }
    quint64 msgLocalID() const { return m_msgLocalID; }
    void setMsgLocalID(quint64 id) { m_msgLocalID = id; }
    ChatMsgType msgType() const { return m_msgType; }
    void setMsgType(ChatMsgType type) { m_msgType = type; }
    bool msgIsUndone() const { return m_msgIsUndone; }
    void setMsgIsUndone(bool undone) { m_msgIsUndone = undone; }
    quint64 talkerUID() const { return m_talkerUID; }
    void setTalkerUID(quint64 uid) { m_talkerUID = uid; }
    const QString &strTalker() const { return m_strTalker; }
    void setStrTalker(const QString &name) { m_strTalker = name; }
    // Refers to the session's own text; copy it if it must outlive the next setMsgContent or
    // setLastMsg.
    const QString &msgContent() const { return m_msgContent.text(); }
    // The assignment builds a JsonText from the string, so a JSON object is parsed here and not on
    // each read.
    void setMsgContent(const QString &content) { m_msgContent = content; }
    const QString &msgExtra() const { return m_msgExtra.text(); }
    void setMsgExtra(const QString &extra) { m_msgExtra = extra; }
    // The last message's content and extra with their JSON objects, read once when set.
    const JsonText &msgContentJson() const { return m_msgContent; }
    const JsonText &msgExtraJson() const { return m_msgExtra; }
    ChatMsg::SentStatus msgSentStatus() const { return m_msgSentStatus; }
    void setMsgSentStatus(ChatMsg::SentStatus status) { m_msgSentStatus = status; }

    // Copies the fields of a message that the list shows as the last one.
    void setLastMsg(const ChatMsg &msg);

private:
    ClusterID m_clusterID;
    FakeSessionType m_fsType = FakeSessionType::None;
    bool m_isTop = false;
    uint m_helpTime = 0;
    bool m_hasTask = false;
    uint m_unreadCount = 0;
    bool m_isMentionMe = false;
    quint64 m_topMsgID = 0;
    quint64 m_lastMsgID = 0;
    quint64 m_svrIndex = 0;
    uint m_msgTime = 0;
    quint64 m_msgID = 0;
    quint64 m_msgLocalID = 0;
    // Reads as Text before a message is set, so the type alone does not show that there is one.
    ChatMsgType m_msgType = ChatMsgType::Text;
    bool m_msgIsUndone = false;
    quint64 m_talkerUID = 0;
    QString m_strTalker;
    JsonText m_msgContent;
    JsonText m_msgExtra;
    ChatMsg::SentStatus m_msgSentStatus = ChatMsg::Sent;
};

using SessionPtr = std::shared_ptr<Session>;
using Sessions = std::vector<SessionPtr>;

} // namespace KivEngine

// Also lets Qt accept Sessions, a std::vector of this pointer type, when it is registered.
Q_DECLARE_METATYPE(KivEngine::SessionPtr)
