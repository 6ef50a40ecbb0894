/*
 * Words chat messages for the conversation list, the pinned bar, the quote block and the message
 * rows. The two of() functions first copy a chat message or a session's message into one Message;
 * summary then picks the wording by place and kind, and sender tells where the sender's name
 * belongs. The list and the pinned bar read the content in switches of their own but share the
 * event, mute and blocked lines, and kindText labels the kinds without special wording.
 * eventDisplay builds an event's rich text, plain text and link flags in one pass, and eventLine
 * keeps only the plain text.
 */
#include "MessageTexts.h"

#include "common/MemberNames.h"
#include "common/OncePerPeriod.h"
#include "common/Translate.h"

#include <KivCommon/UserGuidanceHelper.h>
#include <KivCommonEngine/Session.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <vector>

using namespace KivEngine;
using namespace KivChat;

namespace {

// Translated once, as the library loads.
const QString s_linkText = trId("ID_ChatMessage_SentVerify");
const QString s_nameSeparator = trId("ID_comma1");

// Reads the id through a variant, so a number and a decimal string both work; a missing or
// unreadable value gives 0.
quint64 uidOf(const QJsonValue &value)
{
    return value.toVariant().toULongLong();
}

// The member's name in the conversation, trimmed; an empty text when the engine has none.
QString memberNameOf(const ClusterID &clusterId, quint64 uid)
{
    return memberName(clusterId, uid, MemberNameOptions::plain().logged()).value_or(QString()).trimmed();
}

// An owner's name, falling back on the engine's cached user name.
QString ownerNameOf(const ClusterID &clusterId, quint64 uid)
{
    const std::optional<QString> name = memberName(clusterId, uid, MemberNameOptions::plain().logged());
    // Only a missing entry falls back on the cached name. An entry that is there but empty stays
    // empty.
    return name ? name->trimmed() : cachedUserName(uid).trimmed();
}

// The names of the "members" array, joined by the separator, escaped for the rich line and
// plain for the other; the uids collected in order.
struct MemberList
{
    QString display;
    QString plain;
    std::vector<quint64> uids;

    bool holds(quint64 uid) const { return std::find(uids.begin(), uids.end(), uid) != uids.end(); }
};

// Walks the array once and fills both texts and the uids side by side. A name carried by the
// message wins, and the engine is asked only where that name is blank, one query for each such
// member.
MemberList memberListOf(const ClusterID &clusterId, const QJsonObject &object)
{
    MemberList list;
    for (const QJsonValue &value : object.value(QStringLiteral("members")).toArray()) {
        const QJsonObject member = value.toObject();
        const quint64 uid = uidOf(member.value(QStringLiteral("uid")));
        // Every array element adds a uid, also one without a readable id, which adds 0; the size
        // is therefore the number of elements, which the welcome line in eventDisplay relies on.
        list.uids.push_back(uid);
        QString name = member.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            name = memberNameOf(clusterId, uid);
        list.display += KivUtils::constEscapeHtmlTag(name) + s_nameSeparator;
        list.plain += name + s_nameSeparator;
    }
    // Without the trailing separator.
    list.display.chop(list.display.isEmpty() ? 0 : s_nameSeparator.size());
    // With the separator ", " the text "A, B, " loses two characters and becomes "A, B". A single
    // member without a name leaves just the separator, which is cut to an empty text.
    list.plain.chop(list.plain.isEmpty() ? 0 : s_nameSeparator.size());
    return list;
}

// The line about the user alone (aboutMe), else the one that names the members.
QString membersText(const MemberList &members, bool aboutMe, const char *selfId, const char *namedId,
                    QString &plainText)
{
    // The line about the user holds no name, so the rich and the plain text are the same. Both
    // branches append to plainText and do not replace what the caller already has in it.
    if (aboutMe) {
        const QString text = trId(selfId);
        plainText += text;
        return text;
    }
    // One format is filled twice: the escaped names go into the returned rich text, the names as
    // they are into plainText.
    const QString format = trId(namedId);
    plainText += format.arg(members.plain);
    return format.arg(members.display);
}

// The anchor's address is the translated link text itself and not a web address. verifyLinkTarget
// hands out the same string, so a change here must keep the two equal.
QString linkOf(bool centred)
{
    return (centred ? QStringLiteral("<a href='%1' align=center>%2</a>") : QStringLiteral("<a href='%1'>%2</a>"))
        .arg(s_linkText, s_linkText);
}

// "Not a friend yet" with the verification link; the link is off once the peer is a friend of
// a member.
QString notFriendYet(const ClusterInfoPtr &info, quint64 me, bool centred, bool &hasLink, bool &linkDisabled,
                     QString &plainText, QString &linkText)
{
    hasLink = true;
    const QString text = trId("ID_ChatMessage_NotHisFriendYet");
    plainText += text + s_linkText;
    linkText += s_linkText;
    // Without cluster info linkDisabled keeps the caller's value, while the link itself is shown
    // in either case. With it, both conditions must hold for the link to be off.
    if (info)
        linkDisabled = info->isValid(me) && info->isFriendly;
    return text + linkOf(centred);
}

QString muteDurationText(qint64 minutes)
{
    // Hours are whole and the rest is dropped: 59 stays 59 minutes, 60 and 90 both give 1 with the
    // hours word, 120 gives 2.
    if (minutes >= 60)
        return QStringLiteral("%1 %2").arg(QString::number(minutes / 60), trId("ID_hours"));
    return QStringLiteral("%1 %2").arg(QString::number(minutes), trId("ID_minutes"));
}

// The same reading as uidOf, by key: a missing key gives 0.
quint64 uidAt(const QJsonObject &object, const QString &key)
{
    return object.value(key).toVariant().toULongLong();
}

// Names of users in the conversation, falling back on the engine's cached user names.
std::map<quint64, QString> namesOf(const ClusterID &clusterId, const std::vector<quint64> &uids)
{
    std::map<quint64, QString> names = memberNames(clusterId, uids, MemberNameOptions::plain().logged());
    // Afterwards every requested uid has an entry, so the callers can index the map with [] and
    // get a name from the engine or its cache. An entry the engine returned empty is not replaced.
    for (quint64 uid : uids) {
        if (names.find(uid) == names.end())
            names[uid] = cachedUserName(uid);
    }
    return names;
}

// The block time: the clock today, "yesterday", a weekday within the week, else the date.
QString formatOperTime(uint seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds);
    const QDateTime now = CoreEngine::instance()->currentDateTime();
    // Compares dates, not hours, so a block at 23:50 seen at 00:10 already reads as yesterday. A
    // time ahead of now gives a negative number and falls through to the date formats below.
    const qint64 d = t.date().daysTo(now.date());
    const QString clock = KivUtils::toString(t, QStringLiteral("hh:mm"));
    if (d == 0)
        return clock;
    if (d == 1)
        return trId("ID_yesterday") + QLatin1Char(' ') + clock;
    // Seven days back still counts as a weekday here, while formatTime in FormatTime.cpp changes
    // to the date at seven.
    if (d >= 2 && d <= 7) {
        // Only the first two letters count, so regional variants of a language are treated alike.
        const QString lang = KivSettings::instance()->getUiLang().left(2);
        if (lang == QLatin1String("zh"))
            return KivUtils::toString(t, QStringLiteral("dddd ")) + clock;
        // English gets its own short forms for Tuesday and Thursday; its other days take the "ddd"
        // form below.
        if (lang == QLatin1String("en") && t.date().dayOfWeek() == Qt::Tuesday)
            return QStringLiteral("Tues ") + clock;
        if (lang == QLatin1String("en") && t.date().dayOfWeek() == Qt::Thursday)
            return QStringLiteral("Thur ") + clock;
        return KivUtils::toString(t, QStringLiteral("ddd ")) + clock;
    }
    // The year is left out while it is the current one. Across New Year even a block from eight
    // days ago shows it.
    if (t.date().year() == now.date().year())
        return KivUtils::toString(t, QStringLiteral("MM/dd hh:mm"));
    // Chinese puts the year first; every other language gets month, day, year.
    if (KivSettings::instance()->getUiLocaleLang().language() == QLocale::Chinese)
        return KivUtils::toString(t, QStringLiteral("yyyy/MM/dd hh:mm"));
    return KivUtils::toString(t, QStringLiteral("MM/dd/yyyy hh:mm"));
}

// Built once, as the library loads.
const QString s_unsupportedText = QStringLiteral("[%1]").arg(trId("ID_ChatMessageUnsupported_MessageNoSupported"));

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The keys are plain Latin-1 literals, and the empty default makes an absent field read as empty
// text, so the callers join the pieces without testing for them.
QString contentString(const MessageTexts::Message &message, const char *key)
{
    return message.content.value(QString::fromLatin1(key), QString()).toString();
}

QString stickerName(const MessageTexts::Message &message)
{
    // There are two names in the content: Chinese users get name_zh, all others name_en.
    const bool chinese = KivSettings::instance()->getUiLocaleLang().language() == QLocale::Chinese;
    return contentString(message, chinese ? "name_zh" : "name_en");
}

// With both ids zero there is no message to speak of. The summaries then return an empty line
// where an unknown kind would otherwise be reported as unsupported.
bool saysNothing(const MessageTexts::Message &message)
{
    return message.msgId == 0 && message.localId == 0;
}

// The conversation list's line (its own reading of the content: keys present or not).
QString listSummary(const MessageTexts::Message &message)
{
    const QJsonObject &object = message.content.object(); // empty unless the content is a JSON object
    const auto stringOf = [&object](const char *key) {
        return object.value(QLatin1String(key)).toVariant().toString();
    };
    QString body;
    // Plain text must not come this far: it has no case and no label, so it would end as the
    // unsupported line. summary answers text and recalled messages before calling this function.
    switch (message.type) {
    case int(ChatMsgType::Event):
        return MessageTexts::eventLine(message.clusterId, message.msgId, message.content);
    case int(ChatMsgType::Emotion):
        return QStringLiteral("[%1]").arg(stickerName(message));
    case int(ChatMsgType::Mute):
        return MessageTexts::muteLine(message.clusterId, message.content);
    case int(ChatMsgType::ClusterNotice):
        body = QStringLiteral("[%1]").arg(trId("ID_Cluster_Notice_Title_Notice"));
        if (object.contains(QLatin1String("noticeContent")))
            body += stringOf("noticeContent");
        return oneLine(body);
    case int(ChatMsgType::Assistant):
        // An assistant message with a link shows only its title; richContent is read only when
        // linkUrl is empty.
        if (!stringOf("linkUrl").isEmpty())
            return stringOf("title");
        if (message.content.isObject()) {
            QString rich = stringOf("richContent");
            // Line feeds and "<br>" become blanks before the HTML is parsed, so the words on both
            // sides stay apart in the one-line result. Only this exact spelling of the tag is
            // replaced.
            rich.replace(QLatin1Char('\n'), QLatin1Char(' '));
            rich.replace(QLatin1String("<br>"), QLatin1String(" "));
            QTextDocument document;
            document.setHtml(rich);
            // The document is used just to strip the markup. The texts of its blocks are joined
            // with nothing between them.
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
                body += block.text();
        }
        return body;
    case int(ChatMsgType::LmsActivityCard):
        // The bracketed name is added only when the key is present. The pinned bar does not test
        // for it and shows "[] " for a missing name.
        if (object.contains(QLatin1String("linkName")))
            body += QStringLiteral("[%1] ").arg(stringOf("linkName"));
        if (object.contains(QLatin1String("title")))
            body += stringOf("title");
        return oneLine(body);
    case int(ChatMsgType::ClusterHomepage):
        body = QStringLiteral("[%1] ").arg(trId("ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER"));
        if (object.contains(QLatin1String("title")))
            body += stringOf("title");
        return oneLine(body);
    case int(ChatMsgType::Shielded):
        return MessageTexts::blockedLine(message.extra, message.clusterId);
    case int(ChatMsgType::Sensitive):
        return MessageTexts::systemBlockedLine(message.extra);
    case int(ChatMsgType::MessageTop):
        return MessageTexts::pinLine(MessageTexts::Place::List, message);
    case int(ChatMsgType::Survey):
        return message.content.text();
    default:
        break;
    }
    // Kinds without a case of their own are tried here; an empty label means that kindText does
    // not know the kind either.
    const QString label = MessageTexts::kindText(message.type);
    if (!label.isEmpty())
        return label;
    return saysNothing(message) ? QString() : MessageTexts::unsupportedLine();
}

QString pinnedBarSummary(const MessageTexts::Message &message)
{
    // Width 0 means no padding, so the text goes in unchanged, followed by a blank before the
    // title.
    const auto bracketedBefore = [](const QString &text) {
        return QStringLiteral("[%1] ").arg(text, 0, QLatin1Char(' '));
    };
    // Neither recalled messages nor pin lines are handled in this switch. summary catches both
    // first for the rows, but calls this function directly for the pinned bar.
    switch (message.type) {
    case int(ChatMsgType::Text):
        return QString();
    case int(ChatMsgType::Event):
        return MessageTexts::eventLine(message.clusterId, message.msgId, message.content);
    case int(ChatMsgType::Emotion):
        return QStringLiteral("[%1]").arg(stickerName(message), 0, QLatin1Char(' '));
    case int(ChatMsgType::Mute):
        return MessageTexts::muteLine(message.clusterId, message.content);
    case int(ChatMsgType::ClusterNotice):
        // Unlike the list and the quote, the bar shows the notice text without the bracketed title
        // in front.
        return oneLine(contentString(message, "noticeContent"));
    case int(ChatMsgType::LmsActivityCard):
        return oneLine(bracketedBefore(contentString(message, "linkName")) + contentString(message, "title"));
    case int(ChatMsgType::ClusterHomepage):
        return oneLine(bracketedBefore(trId("ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER")) + contentString(message, "title"));
    case int(ChatMsgType::Shielded):
        return MessageTexts::blockedLine(message.extra, message.clusterId);
    case int(ChatMsgType::Sensitive):
        return MessageTexts::systemBlockedLine(message.extra);
    case int(ChatMsgType::Survey):
        return message.content.text();
    default:
        break;
    }
    const QString label = MessageTexts::kindText(message.type);
    if (!label.isEmpty())
        return label;
    return saysNothing(message) ? QString() : MessageTexts::unsupportedLine();
}

// What the quote block says; known is false for a kind it has no words for.
QString quoteSummary(const MessageTexts::Message &message, bool &known)
{
    known = true;
    // Tested before the kind, so a recalled message reads as recalled whatever it was, a blocked
    // one included.
    if (message.undone)
        return QStringLiteral("[%1]").arg(trId("ID_MsgReply_MsgRecalled"));
    switch (message.type) {
    case int(ChatMsgType::Shielded):
        return QStringLiteral("[%1]").arg(trId("ID_MsgReply_MsgBlocked"));
    case int(ChatMsgType::Text):
    case int(ChatMsgType::Image):
    case int(ChatMsgType::Emotion):
        // The text is empty but known stays true, so quoteSaysNothing does not take such a message
        // for one without words.
        return QString(); // text walk and thumbnails, not labels
    case int(ChatMsgType::File):
    case int(ChatMsgType::Homework):
    case int(ChatMsgType::Exam):
    case int(ChatMsgType::TestPaper):
        // A quote names the file itself, where the list and the pinned bar show only the label of
        // the kind.
        return contentString(message, "fileName");
    case int(ChatMsgType::ClusterNotice):
        return oneLine(QStringLiteral("[%1] ").arg(trId("ID_Cluster_Notice_Title_Notice"))
                       + contentString(message, "noticeContent"));
    case int(ChatMsgType::LmsActivityCard):
        return oneLine(QStringLiteral("[%1] ").arg(contentString(message, "linkName")) + contentString(message, "title"));
    case int(ChatMsgType::ClusterHomepage):
        return oneLine(QStringLiteral("[%1] ").arg(trId("ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER"))
                       + contentString(message, "title"));
    default:
        break;
    }
    const QString label = MessageTexts::kindText(message.type);
    if (!label.isEmpty())
        return label;
    // Reached only by a kind with neither a case nor a label. The flag lets quoteSaysNothing tell
    // this apart from an empty text that is meant to be empty.
    known = false;
    return saysNothing(message) ? QString() : MessageTexts::unsupportedLine();
}

} // namespace

// Both overloads must fill the same fields, because the functions that word a message cannot tell
// which of the two built it. A field added to Message has to be set in both.
MessageTexts::Message MessageTexts::Message::of(const ChatMsg &msg)
{
    Message message;
    message.type = int(msg.type());
    message.clusterId = msg.clusterID();
    message.msgId = msg.msgID();
    message.localId = msg.localID();
    message.talker = msg.talkerUID();
    message.strTalker = msg.strTalker();
    message.content = msg.contentJson();
    message.extra = msg.extraJson();
    message.undone = msg.isUndone();
    return message;
}

MessageTexts::Message MessageTexts::Message::of(const Session &session)
{
    Message message;
    message.type = int(session.msgType());
    message.clusterId = session.clusterID();
    message.msgId = session.msgID();
    message.localId = session.msgLocalID();
    message.talker = session.talkerUID();
    message.strTalker = session.strTalker();
    message.content = session.msgContentJson();
    message.extra = session.msgExtraJson();
    message.undone = session.msgIsUndone();
    return message;
}

// A text message that was not recalled gives an empty string for each place, as its words are no
// label. The list and the rows test for a recall before anything else, the quote tests inside
// quoteSummary, and the pinned bar does not test at all.
QString MessageTexts::summary(Place place, const Message &message)
{
    switch (place) {
    case Place::List:
        if (message.undone)
            return recalledLine(place, message);
        return message.type == int(ChatMsgType::Text) ? QString() : listSummary(message);
    case Place::PinnedBar:
        return pinnedBarSummary(message);
    case Place::Quote: {
        bool known = true;
        return quoteSummary(message, known);
    }
    // Rows share the pinned bar's wording, but only after the recalled and pin lines below, which
    // the bar's switch does not have.
    case Place::Row:
        break;
    }
    if (message.undone)
        return recalledLine(place, message);
    if (message.type == int(ChatMsgType::MessageTop))
        return pinLine(place, message);
    return pinnedBarSummary(message);
}

// The list and the pinned bar have opposite defaults. In the list a kind starts with the sender
// unless it is named here; in the bar it gets no sender unless it is named. A new kind therefore
// needs a decision in both switches, and in step with the summary of the same place.
MessageTexts::Sender MessageTexts::sender(Place place, int type)
{
    switch (place) {
    case Place::List:
        // Event, mute, assistant, pin and questionnaire lines, and kinds with no summary of
        // their own, do not start with the sender.
        switch (type) {
        case -1:
        case int(ChatMsgType::Event):
        case int(ChatMsgType::Mute):
        case int(ChatMsgType::Assistant):
        case 100:
        case 101:
        case 102:
        case 104:
        case 106:
        case int(ChatMsgType::MessageTop):
        case int(ChatMsgType::Survey):
            return Sender::None;
        default:
            return Sender::Before;
        }
    case Place::PinnedBar:
        switch (type) {
        case int(ChatMsgType::Text):
        case int(ChatMsgType::Image):
        case int(ChatMsgType::TempClassroom):
        case int(ChatMsgType::Card):
        case int(ChatMsgType::ClusterCard):
        case int(ChatMsgType::Audio):
        case int(ChatMsgType::File):
        case int(ChatMsgType::Emotion):
        case int(ChatMsgType::Homework):
        case int(ChatMsgType::Exam):
        case int(ChatMsgType::TestPaper):
            return Sender::Before;
        // The two kinds answered with Inside are those whose bar summary opens with a bracketed
        // label before the title.
        case int(ChatMsgType::LmsActivityCard):
        case int(ChatMsgType::ClusterHomepage):
            return Sender::Inside;
        default:
            return Sender::None;
        }
    case Place::Quote:
    case Place::Row:
        break;
    }
    return Sender::None; // the quote block and the rows name the sender apart
}

// Runs quoteSummary for its flag alone and drops the text. True needs both an unworded kind and
// two zero ids: a text message with zero ids is a known kind and gives false.
bool MessageTexts::quoteSaysNothing(const Message &message)
{
    bool known = true;
    quoteSummary(message, known);
    return !known && saysNothing(message);
}

// These are the two cases in which quoteSummary returns a bracketed state in place of the content.
// A further state added there has to be added here as well.
bool MessageTexts::quoteShowsState(const Message &message)
{
    return message.undone || message.type == int(ChatMsgType::Shielded);
}

// The common fallback of the list, the bar and the quote. An empty result is how a caller learns
// that a kind has no label, so a case added here also stops that kind from being reported as
// unsupported.
QString MessageTexts::kindText(int type)
{
    switch (type) {
    case int(ChatMsgType::Image):
        return trId("ID_MeetingChatList_Image");
    case int(ChatMsgType::TempClassroom):
        return trId("ID_MeetingChatList_TempClassroom");
    case int(ChatMsgType::Card):
    case int(ChatMsgType::ClusterCard):
        return trId("ID_MeetingChatList_Card");
    case int(ChatMsgType::Audio):
        return trId("ID_MeetingChatList_Voice");
    case int(ChatMsgType::File):
        return trId("ID_MeetingChatList_File");
    case int(ChatMsgType::Homework):
        return trId("ID_MeetingChatList_TaskTemplate");
    case int(ChatMsgType::TrialClassroom):
        return trId("ID_MeetingChatList_FreeClassroom");
    case int(ChatMsgType::Meeting):
        return trId("ID_MeetingChatList_Meeting");
    case int(ChatMsgType::Exam):
        return trId("ID_MeetingChatList_ExamQuestion");
    case int(ChatMsgType::TestPaper):
        return trId("ID_MeetingChatList_TestPaper");
    case int(ChatMsgType::MicrolectureShare):
    case int(ChatMsgType::MicrolectureInvite):
        return trId("ID_MeetingChatList_Microlecture");
    default:
        return QString();
    }
}

// The reference stays valid as long as the library is loaded, and it is the same string that
// linkOf writes as the anchor's address.
const QString &MessageTexts::verifyLinkTarget()
{
    return s_linkText;
}

// Runs the full eventDisplay and keeps only the plain text, so both forms of an event come from
// one place. The line is empty for content that is not a JSON object and for an event type without
// a case.
QString MessageTexts::eventLine(const ClusterID &clusterId, quint64 msgId, const JsonText &content)
{
    ChatMsg::EventMsgType eventType = ChatMsg::UnknownEvent;
    bool hasLink = false;
    bool linkDisabled = false;
    bool isOwnerCard = false;
    QString plain;
    QString link;
    eventDisplay(clusterId, msgId, content, eventType, hasLink, linkDisabled, isOwnerCard, plain, link);
    return plain;
}

QString MessageTexts::systemBlockedLine(const JsonText &extra)
{
    Q_UNUSED(extra)
    return trId("ID_ChatMessageSensitive_SystemBlockedMessage");
}

QString MessageTexts::unsupportedLine()
{
    return s_unsupportedText;
}

QString MessageTexts::recalledLine(Place place, const Message &message)
{
    // The user's own recall needs no name, so it is answered before any lookup in the engine.
    if (message.talker == CoreEngine::instance()->myUid())
        return trId("ID_YouRetractedAMessage");
    // The list paints often: it does not log a member it cannot name.
    const MemberNameOptions options =
        place == Place::List ? MemberNameOptions::nickname() : MemberNameOptions::nickname().logged();
    const ClusterID &cid = message.clusterId;
    // A private conversation takes its display name, since the other person is its only other
    // side; elsewhere the talker's nickname is looked up.
    QString name = cid.type() == ClusterType::Private ? ContactsEngine::instance()->displayName(cid, true)
                                                      : memberName(cid, message.talker, options).value_or(QString());
    // Covers an empty name from either source with the sender text that the message itself
    // carries.
    if (name.isEmpty())
        name = message.strTalker;
    return QStringLiteral("%1 %2").arg(name, trId("ID_RetractedAMessage"));
}

QString MessageTexts::pinLine(Place place, const Message &message)
{
    QString who = trId("ID_yours");
    if (message.talker != CoreEngine::instance()->myUid()) {
        const MemberNameOptions options =
            place == Place::List ? MemberNameOptions::plain() : MemberNameOptions::plain().logged();
        const std::optional<QString> name = memberName(message.clusterId, message.talker, options);
        // The conversation's name stands in only when the engine has no entry for the talker; an
        // empty entry stays empty.
        who = name ? name->trimmed()
                   : QString::fromStdString(ContactsEngine::instance()->clusterName(message.clusterId)).trimmed();
    }
    // Only operation 1 is a pin. A missing value reads as 0 and, like any other number, gives the
    // line for taking the pin off.
    const bool pinned = message.extra.value(QStringLiteral("operation"), 0).toInt() == 1;
    return who + (pinned ? trId("ID_MessageToped") : trId("ID_MessageCancelToped"));
}

// Returns the rich text, with names escaped, and reports the rest through the references. The
// caller must set these beforehand: flags are written only by the cases that need them, and
// plainText and linkText are appended to. When the content is not a JSON object, all of them stay
// untouched, eventType included.
QString MessageTexts::eventDisplay(const ClusterID &clusterId, quint64 msgId, const JsonText &content,
                                  ChatMsg::EventMsgType &eventType, bool &hasLink, bool &linkDisabled, bool &isOwnerCard,
                                  QString &plainText, QString &linkText)
{
    const quint64 me = CoreEngine::instance()->myUid();
    if (!content.isObject()) {
        // Also called while the conversation list paints: say it once in a while.
        const QString warning = QStringLiteral("event content is not a JSON object, cid %1").arg(clusterId.toString());
        KIV_WARNING_ONCE_PER(KivChat::RepeatedLogPeriodSecs, warning) << warning;
        return QString();
    }
    const QJsonObject &object = content.object();
    eventType = ChatMsg::EventMsgType(object.value(QStringLiteral("type")).toInt());
    const bool oneToOne = clusterId.type() == ClusterType::Private;
    QString text;

    switch (eventType) {
    case ChatMsg::ClusterStatus: {
        // Narrowing to eight bits makes -1 and 255 the same status, the dissolved one. 1 is the
        // locked one, and for all others the message id decides: 10001 reads as created, any other
        // id as restored.
        const quint8 status = quint8(object.value(QStringLiteral("clusterStatus")).toInt());
        if (status == 255)
            text = trId("ID_ChatMessage_Sissolved");
        else if (status == 1)
            text = trId("ID_ChatMessage_Locked");
        else
            text = msgId == 10001 ? trId("ID_ChatMessage_Created") : trId("ID_ChatMessage_Restore");
        plainText += text;
        break;
    }
    case ChatMsg::ClusterRenamed: {
        const QString newName = object.value(QStringLiteral("newName")).toString().trimmed();
        const QString oldName = object.value(QStringLiteral("oldName")).toString().trimmed();
        const QString format = trId("ID_ChatMessage_ClassNameIsChanged2To1");
        // Both names at once: a name holding "%1" must not take the other's place.
        text = format.arg(KivUtils::constEscapeHtmlTag(newName), KivUtils::constEscapeHtmlTag(oldName));
        plainText += format.arg(newName, oldName);
        break;
    }
    case ChatMsg::OwnerChanged: {
        const quint64 oldOwner = uidOf(object.value(QStringLiteral("oldOwner")));
        const quint64 newOwner = uidOf(object.value(QStringLiteral("newOwner")));
        // The order matters: becoming the owner is tested first, then losing the role, and only
        // then does the line need somebody else's name.
        if (newOwner == me) {
            isOwnerCard = true;
            hasLink = true;
            const QString headTeacher = trId("ID_ChatMessage_IsheadTeacher");
            const QString shareInvite = trId("ID_ChatMessage_ShareInvite");
            text = headTeacher + QStringLiteral("<br>") + shareInvite;
            auto *guidance = UserGuidanceHelper::getInstance();
            // For the guidance course's first messages, up to id 10002, the plain line is the
            // welcome text. The rich text stays the same in both cases.
            if (guidance->getCourseId() == clusterId.id() && msgId <= 10002)
                plainText += guidance->getWelcomes();
            else
                plainText += headTeacher + shareInvite;
            // The link stays on only while the user is valid in the conversation and still its
            // owner, so an old message does not offer it after a later change. Without cluster
            // info the flag keeps the caller's value.
            if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(clusterId, false))
                linkDisabled = !(info->isValid(me) && info->ownerUID == newOwner);
        } else if (oldOwner == me) {
            text = trId("ID_ChatMessage_YouAreHeadTeacherHasBeenCalledOff");
            plainText += text;
        } else {
            // New owner 0 means that the role was taken away with no successor. The line then
            // names the old owner; otherwise it names the new one.
            const bool removed = newOwner == 0;
            const QString name = ownerNameOf(clusterId, removed ? oldOwner : newOwner);
            const QString format =
                removed ? trId("ID_ChatMessage_HeadTeacherHasBeenTakeOff") : trId("ID_ChatMessage_AlreadyTeacher");
            text = format.arg(KivUtils::constEscapeHtmlTag(name));
            plainText += format.arg(name);
        }
        break;
    }
    case ChatMsg::MembersJoined: {
        if (!oneToOne) {
            const MemberList members = memberListOf(clusterId, object);
            // The welcome is for a user who joined alone. When others joined in the same event,
            // the line names all of them, the user included.
            text = membersText(members, members.holds(me) && members.uids.size() == 1, "ID_ChatMessage_Welcome",
                               "ID_ChatMessage_AJoinedClass", plainText);
            break;
        }
        const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(clusterId, false);
        // Missing cluster info counts as being friends already, so the temporary-session line with
        // its link appears only when the engine says otherwise.
        if (info && !info->isFriendly) {
            hasLink = true;
            const QString temporary = trId("ID_ChatMessage_TemporarySessioncanAddEachOtherAsFriends");
            text = temporary + linkOf(false);
            plainText += temporary + s_linkText;
            linkText += s_linkText;
        } else {
            // The one who sent the invitation reads a different line from the one who accepted it.
            text = uidOf(object.value(QStringLiteral("inviteUID"))) == me
                ? trId("ID_ChatMessage_AddFriendBePass")
                : trId("ID_ChatMessageEventIteme_PassedAddFriend");
            plainText += text;
        }
        break;
    }
    case ChatMsg::MembersLeft: {
        if (oneToOne) {
            // With only two people, the other one leaving is worded as not being friends and not
            // as a departure.
            text = notFriendYet(ContactsEngine::instance()->clusterInfo(clusterId, false), me, false, hasLink,
                                linkDisabled, plainText, linkText);
            break;
        }
        const MemberList members = memberListOf(clusterId, object);
        // Unlike joining, the user's presence in the list is enough here, even if others left in
        // the same event.
        text = membersText(members, members.holds(me), "ID_ChatMessage_YouLeftTheClass", "ID_ChatMessage_ALeftClass",
                           plainText);
        break;
    }
    case ChatMsg::NotFriendYet:
        // The same line as for a one-to-one departure, except that the link is centred.
        text = notFriendYet(ContactsEngine::instance()->clusterInfo(clusterId, false), me, true, hasLink, linkDisabled,
                            plainText, linkText);
        break;
    case ChatMsg::RemovedFromGroupChat:
        text = trId("ID_ChatMessage_BeenRemovedFromGroupChat");
        plainText += text;
        break;
    case ChatMsg::ClassDissolved:
        text = trId("ID_ChatMessage_ClassIsDissolved");
        plainText += text;
        break;
    default:
        break;
    }
    return text;
}

// Picks one sentence from who muted whom. Type 0 concerns the whole conversation and names at most
// the operator; type 1 concerns one member and depends on whether the user is the operator, the
// target or neither. Any other type gives an empty line.
QString MessageTexts::muteLine(const ClusterID &clusterId, const JsonText &content)
{
    const quint64 me = CoreEngine::instance()->myUid();
    if (!content.isObject()) {
        // Also called while the conversation list paints: say it once in a while.
        const QString warning = QStringLiteral("mute content is not a JSON object, cid %1").arg(clusterId.toString());
        KIV_WARNING_ONCE_PER(KivChat::RepeatedLogPeriodSecs, warning) << warning;
        return QString();
    }
    const QJsonObject &object = content.object();
    const int kind = object.value(QStringLiteral("Type")).toInt();
    const quint64 operatorUid = uidAt(object, QStringLiteral("OperatorUID"));
    const bool isMute = object.value(QStringLiteral("IsMute")).toBool();

    if (kind == 0) {
        if (operatorUid == me)
            return isMute ? trId("ID_ChatMessageMute_MutedStudentMSG") : trId("ID_ChatMessageMute_UnMutedStudentMSG");
        const QString name = namesOf(clusterId, {operatorUid})[operatorUid];
        return (isMute ? trId("ID_ChatMessageMute_SomeOneMutedStudentMSG")
                       : trId("ID_ChatMessageMute_SomeOneUnMutedStudentMSG"))
            .arg(name);
    }
    if (kind != 1)
        return QString();

    // Counted in minutes, as muteDurationText takes it. 0, also the result of a missing value,
    // selects the sentences without a time further down.
    const qint64 duration = object.value(QStringLiteral("Duration")).toVariant().toLongLong();
    const QString d = muteDurationText(duration);
    const quint64 targetUid = uidAt(object, QStringLiteral("TargetUID"));

    // The operator's view comes first and needs only the target's name, so just one member is
    // looked up.
    if (operatorUid == me) {
        const QString target = namesOf(clusterId, {targetUid})[targetUid];
        // Lifting a mute has no duration, so this is settled before the duration is looked at.
        if (!isMute)
            return trId("ID_ChatMessageMute_UnMutedByYou").arg(target);
        if (duration == 0)
            return trId("ID_ChatMessageMute_MutedByYou1").arg(target);
        return trId("ID_ChatMessageMute_MutedByYou").arg(target, d);
    }

    // Names go in all at once below: a name holding "%1" must not take the next one's place.
    std::map<quint64, QString> names = namesOf(clusterId, {operatorUid, targetUid});
    const QString operatorName = names[operatorUid];
    const QString target = names[targetUid];
    const bool targetIsMe = targetUid == me;
    // The target reads a sentence that names only the operator. Everybody else gets both names,
    // the target as %1 and the operator as %2.
    if (!isMute) {
        return targetIsMe ? trId("ID_ChatMessageMute_YouUnMutedBySomeOne").arg(operatorName)
                          : trId("ID_ChatMessageMute_SomeOneUnMutedSomeOne").arg(target, operatorName);
    }
    if (duration == 0) {
        return targetIsMe ? trId("ID_ChatMessageMute_YouMutedBySomeOne").arg(operatorName)
                          : trId("ID_ChatMessageMute_SomeOneMutedSomeOne1").arg(target, operatorName);
    }
    // The places shift between the two sentences: for the target %1 is the time and %2 the
    // operator, for others %1 is the target, %2 the time and %3 the operator. Translations must
    // keep to this order.
    return targetIsMe ? trId("ID_ChatMessageMute_UnMutedByYou1").arg(d, operatorName)
                      : trId("ID_ChatMessageMute_SomeOneMutedSomeOne").arg(target, d, operatorName);
}

QString MessageTexts::blockedLine(const JsonText &extra, const ClusterID &cid)
{
    // The operator decides the wording, so without one there is no line at all, just the warning.
    if (!extra.object().contains(QStringLiteral("opUID"))) {
        // Also called while the conversation list paints: say it once in a while.
        const QString warning = QStringLiteral("blocked message without its operator, cid %1").arg(cid.toString());
        KIV_WARNING_ONCE_PER(KivChat::RepeatedLogPeriodSecs, warning) << warning;
        return QString();
    }
    const QJsonObject &object = extra.object();
    const quint64 opUid = object.value(QStringLiteral("opUID")).toVariant().toULongLong();
    const uint opTime = object.value(QStringLiteral("opTime")).toVariant().toUInt();
    // The user's own block needs only the time; the other sentence takes the name as %1 and the
    // time as %2.
    if (opUid == CoreEngine::instance()->myUid())
        return trId("ID_ChatMessageShielding_BlockedMessage").arg(formatOperTime(opTime));
    // The name and the time at once: a name holding "%2" must not take the time's place.
    return trId("ID_ChatMessageShielding_SomeBodyBlockedMessage").arg(blockerName(opUid, cid), formatOperTime(opTime));
}

QString MessageTexts::blockerName(quint64 uid, const ClusterID &cid)
{
    const QString yours = trId("ID_yours");
    if (uid == CoreEngine::instance()->myUid())
        return yours;
    // The user's own id is already ruled out, so in a private conversation the operator is the
    // other side and the conversation's display name serves without a member lookup.
    if (cid.type() == ClusterType::Private)
        return ContactsEngine::instance()->displayName(cid, true);
    return memberName(cid, uid, MemberNameOptions::nickname().logged()).value_or(yours);
}
