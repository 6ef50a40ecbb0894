#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QString>

namespace KivEngine {
class Session;
}

// What each kind of message says outside its own row: the conversation list's line, the pinned
// bar, the quote block, and the one-line forms of the rows that show only a line. Texts are
// the host's translations of text ids; the sender's name is not part of them (sender() says
// where a place puts it).
class KIVCHAT_EXPORT MessageTexts
{
public:
    enum class Place {
        List,      // the conversation list's last-message line
        PinnedBar, // the pinned-message bar
        Quote,     // the quoted-message block
        Row        // a row of the conversation
    };
    // Where a place puts the sender's name for a kind.
    enum class Sender {
        None,   // no name
        Before, // the name goes before the text, whole
        Inside  // the name is part of the text and shortened with it
    };

    // What the texts read of a message.
    struct Message
    {
        int type = 0;
        KivEngine::ClusterID clusterId;
        quint64 msgId = 0;
        quint64 localId = 0;
        quint64 talker = 0;
        QString strTalker; // the name the message carries
        // Read once with the record; a text assigned here is read once, then.
        KivEngine::JsonText content;
        KivEngine::JsonText extra;
        bool undone = false;

        static Message of(const KivEngine::ChatMsg &msg);
        static Message of(const KivEngine::Session &session);
    };

    // What the message says at the place, in one line without its sender; the text of a text
    // message and of a pin notice is left to the caller (it walks emoji, or measures). Empty for
    // a kind the place shows nothing for; a message with neither id says nothing.
    static QString summary(Place place, const Message &message);
    static Sender sender(Place place, int type);
    // Whether the quote block shows a state of the quoted message (recalled, blocked) instead of
    // what it says.
    static bool quoteShowsState(const Message &message);
    // Whether the quote block leaves out the quoted message: a kind it has no words for, with
    // neither id.
    static bool quoteSaysNothing(const Message &message);

    // The label of a kind that says only what it is ("ID_MeetingChatList_Image", ...); empty for
    // the others.
    static QString kindText(int type);

    // The event line in its rich form; the same line without markup is appended to plainText.
    // Content that is not a JSON object gives an empty line and leaves the out-parameters alone.
    static QString eventDisplay(const KivEngine::ClusterID &clusterId, quint64 msgId, const KivEngine::JsonText &content,
                                KivEngine::ChatMsg::EventMsgType &eventType, bool &hasLink, bool &linkDisabled,
                                bool &isOwnerCard, QString &plainText, QString &linkText);
    // The target of the verification link that event lines write (also its text).
    static const QString &verifyLinkTarget();
    // The event line without markup.
    static QString eventLine(const KivEngine::ClusterID &clusterId, quint64 msgId, const KivEngine::JsonText &content);
    // The mute notice, worded from the signed-in user's side; empty when the content is not a
    // JSON object or names no known kind of mute.
    static QString muteLine(const KivEngine::ClusterID &clusterId, const KivEngine::JsonText &content);
    // The blocked-message line from the extra's "opUID" and "opTime"; empty without "opUID".
    static QString blockedLine(const KivEngine::JsonText &extra, const KivEngine::ClusterID &clusterId);
    // The name under which the blocking member is shown.
    static QString blockerName(quint64 uid, const KivEngine::ClusterID &clusterId);
    // The line of a message the system blocked.
    static QString systemBlockedLine(const KivEngine::JsonText &extra);
    // The line of a kind this version cannot show.
    static QString unsupportedLine();
    // "You recalled a message", or the sender's name and "recalled a message".
    static QString recalledLine(Place place, const Message &message);
    // Who pinned or unpinned a message: "yours" or the member's name, then what was done.
    static QString pinLine(Place place, const Message &message);
};
