#pragma once

#include "ClusterID.h"
#include "JsonText.h"
#include "kivcommonengine_export.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace KivEngine {

// Message kinds as the server numbers them.
enum class ChatMsgType : int {
    Text = 0,
    Image = 1,
    TempClassroom = 2,
    Card = 3,
    Audio = 4,
    File = 6,
    Event = 7,
    Emotion = 8,
    Homework = 9,
    TrialClassroom = 10,
    Mute = 11,
    Meeting = 12,
    ClusterCard = 13,
    Exam = 14,
    TestPaper = 16,
    MicrolectureShare = 19,
    MicrolectureInvite = 20,
    ClusterNotice = 21,
    Assistant = 22,
    LmsActivityCard = 23,
    ClusterHomepage = 24,
    Shielded = 103,
    Sensitive = 105,
    MessageTop = 109,
    Survey = 201
};

enum class TranslateState : int {
    NotTranslated = 0,
    Translating = 1,
    Translated = 2,
    TranslateFailed = 3
};

// One message of a conversation. The engine shares one record among all its readers.
class KIVCOMMONENGINE_EXPORT ChatMsg
{
public:
    enum SentStatus : int {
        Sending = 0,
        Sent = 1,
        SendFailed = 2
    };

    // Kinds of system event line (type Event); the content's "type".
    enum EventMsgType : int {
        UnknownEvent = 0,
        ClusterStatus = 1,
        ClusterRenamed = 2,
        OwnerChanged = 3,
        MembersJoined = 4,
        MembersLeft = 5,
        NotFriendYet = 100,
        RemovedFromGroupChat = 101,
        ClassDissolved = 102
    };

    ChatMsg() = default;

    quint64 msgID() const { return m_msgID; }
    void setMsgID(quint64 id) { m_msgID = id; }
    quint64 localID() const { return m_localID; }
    void setLocalID(quint64 id) { m_localID = id; }
    const ClusterID &clusterID() const { return m_clusterID; }
    void setClusterID(const ClusterID &id) { m_clusterID = id; }
    quint64 talkerUID() const { return m_talkerUID; }
    void setTalkerUID(quint64 uid) { m_talkerUID = uid; }
    const QString &strTalker() const { return m_strTalker; }
    void setStrTalker(const QString &name) { m_strTalker = name; }
    uint time() const { return m_time; }
    void setTime(uint time) { m_time = time; }
    ChatMsgType type() const { return m_type; }
    void setType(ChatMsgType type) { m_type = type; }
    ChatMsgType originnalType() const { return m_originnalType; }
    void setOriginnalType(ChatMsgType type) { m_originnalType = type; }
    const QString &content() const { return m_content.text(); }
    void setContent(const QString &content) { m_content = content; }
    const QString &extra() const { return m_extra.text(); }
    void setExtra(const QString &extra) { m_extra = extra; }
    // The content and the extra with their JSON objects, read once when they were set.
    const JsonText &contentJson() const { return m_content; }
    const JsonText &extraJson() const { return m_extra; }
    SentStatus sentStatus() const { return m_sentStatus; }
    void setSentStatus(SentStatus status) { m_sentStatus = status; }
    bool isUndone() const { return m_isUndone; }
    void setIsUndone(bool undone) { m_isUndone = undone; }
    bool isDeleted() const { return m_isDeleted; }
    void setIsDeleted(bool deleted) { m_isDeleted = deleted; }
    bool isIgnore() const { return m_isIgnore; }
    void setIsIgnore(bool ignore) { m_isIgnore = ignore; }
    bool isMentionMe() const { return m_isMentionMe; }
    void setIsMentionMe(bool mention) { m_isMentionMe = mention; }
    bool isWeakUnread() const { return m_isWeakUnread; }
    void setIsWeakUnread(bool weak) { m_isWeakUnread = weak; }
    const std::vector<quint64> &mentions() const { return m_mentions; }
    void setMentions(const std::vector<quint64> &uids) { m_mentions = uids; }
    quint64 quoteMsgID() const { return m_quoteMsgID; }
    void setQuoteMsgID(quint64 id) { m_quoteMsgID = id; }
    bool isTranslated() const { return m_isTranslated; }
    void setIsTranslated(bool translated) { m_isTranslated = translated; }
    const QString &translated() const { return m_translated; }
    void setTranslated(const QString &text) { m_translated = text; }

    bool isValidType() const;

    // Typed reads of the JSON content and extra (of the objects kept with them). A text that is
    // not a JSON object, or a missing key, gives the default.
    QVariant decodeFromContent(const QString &key, const QVariant &defaultValue = QVariant()) const;
    QVariant decodeFromExtra(const QString &key, const QVariant &defaultValue = QVariant()) const;
    QJsonObject contentObject() const;

    // Writes one key into the extra (in memory only; the engine stores it on request). An extra
    // that is not a JSON object is replaced by a new object holding the key.
    void encodeToExtra(const QString &key, const QVariant &value);
    void encodeToContent(const QString &key, const QVariant &value);

    // The label of a translation state as the user reads it; empty for none.
    static QString translateStateToString(TranslateState state);

private:
    quint64 m_msgID = 0;
    quint64 m_localID = 0;
    ClusterID m_clusterID;
    quint64 m_talkerUID = 0;
    QString m_strTalker;
    uint m_time = 0;
    ChatMsgType m_type = ChatMsgType::Text;
    ChatMsgType m_originnalType = ChatMsgType::Text;
    JsonText m_content;
    JsonText m_extra;
    SentStatus m_sentStatus = Sent;
    bool m_isUndone = false;
    bool m_isDeleted = false;
    bool m_isIgnore = false;
    bool m_isMentionMe = false;
    bool m_isWeakUnread = false;
    std::vector<quint64> m_mentions;
    quint64 m_quoteMsgID = 0;
    bool m_isTranslated = false;
    QString m_translated;
};

using ChatMsgPtr = std::shared_ptr<ChatMsg>;
using ChatMsgs = std::vector<ChatMsgPtr>;

// Reads a JSON object from text; anything else gives an empty object.
KIVCOMMONENGINE_EXPORT QJsonObject jsonObjectFromText(const QString &text);
// One key of a JSON object held as text; the default when the text or the key is missing.
KIVCOMMONENGINE_EXPORT QVariant decodeJsonKey(const QString &text, const QString &key, const QVariant &defaultValue);

} // namespace KivEngine

Q_DECLARE_METATYPE(KivEngine::ChatMsgPtr)
Q_DECLARE_METATYPE(KivEngine::TranslateState)
