/*
 * Shows a class notice as a card and keeps its confirmation state in step with the service. Counts
 * and completion live in the message's content and extra data: analyzeMessage reads them into
 * fields and lays out the excerpt, while replies, pushes and signals update fields and write them
 * back. The user's role, looked up in the contacts when needed, decides footer, action and hit
 * areas. The card's size is fixed by the last analyzeMessage, so whatever adds or removes the
 * footer must run it again. Being shown marks the notice read and may send the confirmation, whose
 * reply closes the open state.
 */
#include "ChatMessageClusterNoticeItem.h"

#include "common/NoticeTracking.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "messagelist/ChatItemModelRole.h"
#include "notices/ClusterNoticeReply.h"
#include "notices/ClusterNoticeStateReply.h"

#include <KIVServerProxy/ServerProxySignals.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivHttpManager.h>

#include <QAbstractItemModel>
#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextLayout>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;
namespace Style = KivChat::RowStyle::NoticeCard;

namespace {

const QString NoticeIcon = QStringLiteral(":/chat/images/chat/cluster_notice.svg");
const QString AttachmentIcon = QStringLiteral(":/chat/images/chat/cluster_notice_attachment.svg");
const QString ArrowIcon = QStringLiteral(":/chat/images/chat/notice_arrow_right.svg");
const QString CompleteIcon = QStringLiteral(":/chat/images/chat/cluster_notice_complete.svg");

// The fonts the card measures in are default fonts, whatever the view's.
QFont measureFont(int pixelSize)
{
    return pixelFont(QFont(), pixelSize, Style::TextWeight);
}

// Reads an id that may come as text or as a number. Text is parsed directly and keeps its digits:
// 9007199254740993 survives, though a double cannot hold it. Negative, missing or unreadable
// values give 0; the double serves only to test the sign.
quint64 unsignedOf(const QVariant &value)
{
    if (value.userType() == QMetaType::QString)
        return value.toString().toULongLong();
    return value.toDouble() >= 0 ? value.toULongLong() : 0;
}

// Null when the class is unknown or gives no entry for the user, so callers test the result before
// using it.
ClusterMemberInfoPtr myMember(const ClusterInfoPtr &info)
{
    return info ? info->getMember(CoreEngine::instance()->myUid()) : nullptr;
}

// The confirmations the service refused in this run (the user no recipient, the notice gone):
// a read-only notice's card does not ask again, however often it is seen. GUI thread only.
QSet<QString> &refusedConfirmations()
{
    // One set serves all the cards, so a refusal met by one card also holds for another that is
    // built later for the same notice.
    static QSet<QString> refused;
    return refused;
}

QString confirmationKey(const ClusterID &cluster, quint64 contentId)
{
    // The user's id is part of the key, so a refusal met under one account does not silence
    // another account in the same run.
    return QStringLiteral("%1/%2/%3").arg(CoreEngine::instance()->myUid()).arg(cluster.toString()).arg(contentId);
}

bool contains(const std::vector<quint64> &uids, quint64 uid)
{
    return std::find(uids.cbegin(), uids.cend(), uid) != uids.cend();
}

} // namespace

ChatMessageClusterNoticeItem::ChatMessageClusterNoticeItem(const ChatMsgPtr &msg, QWidget *parent,
                                                           QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , m_parentWidget(parent)
{
    // This must come first: the refresh test below needs the counts and the completion flag, and
    // the request needs the notice's id.
    analyzeMessage();
    const bool teacher = isTeacher();
    // The counts a card was stored with may be old: a teacher's until everyone confirmed,
    // anyone else's while the notice is open or recent.
    const bool refresh = teacher ? m_confirmNum != m_total
                                 : m_hasComplete != 0 || ageInDays() < Style::FooterDays;
    // A teacher's card stored at 28 of 30 asks, one at 30 of 30 does not. Another user's card with
    // the flag at 0 asks only while it is younger than the footer limit; a flag of 1 or -1 asks at
    // any age.
    if (refresh)
        requestClusterNoticeDetails();
    // 0 is a teacher, 1 a student, 2 neither. The value is remembered so that onChangedCluster can
    // tell a real change of role from other changes to the class.
    m_userRole = teacher ? 0 : isStudent() ? 1 : 2;

    auto *bus = ImSignalObject::instance();
    // The item is the connection's context object, so the lambda is disconnected when the item is
    // destroyed and never runs on a dead card.
    connect(bus, &ImSignalObject::signalStudentConfirmdNotice, this,
            [this](quint64 contentId) { onStudentConfirmed(contentId); });
    connect(ContactsEngine::instance(), &ContactsEngine::signalAddCluster, this,
            &ChatMessageClusterNoticeItem::onChangedCluster);
    // Queued, so the handler runs later from the event loop with its own copy of the argument, not
    // inside the emit.
    connect(ServerProxySignals::instance(), &ServerProxySignals::responseNoticeRemindAndConfirmInform, this,
            &ChatMessageClusterNoticeItem::onResponseNoticeRemindAndConfirmInform, Qt::QueuedConnection);
}

// ---- Reading the message ----

void ChatMessageClusterNoticeItem::analyzeMessage()
{
    invalidateSize();
    // layoutExcerpt appends to the text and only ever sets the flag to true, so without this reset
    // a second run would double the excerpt and keep an old elision.
    m_elideText.clear();
    m_isElided = false;
    if (!m_chatMessage)
        return;
    checkJsonContent();
    const ChatMsg &msg = *m_chatMessage;
    // The notice's id and the completion flag come from the message's extra data; the texts and
    // counts come from its content.
    m_contentId = unsignedOf(msg.decodeFromExtra(QStringLiteral("contentID"), 0));
    m_title = msg.decodeFromContent(QStringLiteral("title"), QString()).toString();

    // Runs of line breaks are one break, and none starts or ends the text.
    QString text = msg.decodeFromContent(QStringLiteral("noticeContent"), QString()).toString();
    static const QRegularExpression breaks(QStringLiteral("\n+"));
    // Two breaks, A, three breaks, B and one break become one break, A, one break, B, one break.
    // After this at most one break is left at either end, so removing a single character there is
    // enough and the result is A, one break, B.
    text.replace(breaks, QStringLiteral("\n"));
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    m_noticeContent = text;

    m_creatorUid = unsignedOf(msg.decodeFromContent(QStringLiteral("creatorUid"), 0));
    // 0 is a notice that has to be confirmed, 1 one that only has to be read. The value selects
    // the texts and which of the two state fields applies.
    m_isConfirm = msg.decodeFromContent(QStringLiteral("isConfirm"), 0).toInt();
    m_confirmNum = msg.decodeFromContent(QStringLiteral("confirmNum"), 0).toInt();
    m_total = msg.decodeFromContent(QStringLiteral("total"), 0).toInt();
    m_attachCount = msg.decodeFromContent(QStringLiteral("attachNum"), 0).toInt();
    // 0 means done and 1 still open; -1 stands for a flag that was never stored, which
    // onDetailsReply later replaces.
    m_hasComplete = msg.decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt();

    // The single stored flag feeds the state that belongs to the notice's kind. With -1 neither
    // field is touched, so a state learnt earlier stays.
    if (isStudent() && (m_hasComplete == 0 || m_hasComplete == 1)) {
        if (m_isConfirm == 0)
            m_confirmState = m_hasComplete;
        else if (m_isConfirm == 1)
            m_readState = m_hasComplete;
    }

    // Asked only after m_isConfirm has been read, since hasFooter depends on it. The answer sets
    // both the number of excerpt lines and the heights below.
    const bool footer = hasFooter();
    layoutExcerpt(footer ? Style::LinesWithFooter : Style::LinesWithoutFooter);
    const bool attached = m_attachCount != 0;
    if (footer) {
        m_bodyHeight = m_textHeight + (attached ? Style::FooterBodyAttach : Style::FooterBody);
        m_footerHeight = Style::FooterHeight;
    } else if (m_isElided) {
        // Without a footer, an elided excerpt uses its own heights, because drawContent then adds
        // the view-all label near the card's bottom edge.
        m_bodyHeight = m_textHeight + (attached ? Style::ElidedBodyAttach : Style::ElidedBody);
        m_footerHeight = 0;
    } else {
        m_bodyHeight = m_textHeight + (attached ? Style::PlainBodyAttach : Style::PlainBody);
        m_footerHeight = 0;
    }
    m_cardSize = QSize(Style::Width, m_bodyHeight + m_footerHeight + Style::HeadHeight);
}

// Wraps the notice's text into at most lineLimit lines, stores them with hard line breaks in
// m_elideText and adds up their height. drawContent paints that text without wrapping, so the
// breaks chosen here are the ones seen. The caller must have cleared m_elideText and m_isElided.
void ChatMessageClusterNoticeItem::layoutExcerpt(int lineLimit)
{
    m_textHeight = 0;
    const QFont font = measureFont(Style::TextPixelSize);
    const QFontMetrics metrics(font);
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);

    const QStringList paragraphs = m_noticeContent.split(QLatin1Char('\n'));
    int used = 0;
    for (int p = 0; p < paragraphs.size() && used < lineLimit; ++p) {
        const QString &paragraph = paragraphs.at(p);
        // The allowance is what this paragraph may still use. With a limit of 5 and 3 lines used
        // it is 2: the first line passes the test below as 1 < 2, the second fails it as 2 < 2 and
        // becomes the last line, which brings used to 5 and ends the outer loop.
        const int allowance = lineLimit - used;
        int lineNumber = 1;
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line's start and length are read, as it decides
            // where the line ends. Lines get no position, since the layout is used only to find
            // the breaks.
            line.setLineWidth(Style::TextWidth);
            QString lineText = paragraph.mid(line.textStart(), line.textLength());
            // A blank line costs neither allowance nor height, so a paragraph of nothing but
            // spaces disappears from the excerpt.
            if (lineText.simplified().isEmpty())
                continue;
            if (lineNumber < allowance) {
                ++lineNumber;
                ++used;
                // The wrap becomes a real line break, so the painter repeats it without wrapping
                // again.
                if (!lineText.endsWith(QLatin1Char('\n')))
                    lineText += QLatin1Char('\n');
                m_elideText += lineText;
                m_textHeight += metrics.lineSpacing();
                continue;
            }
            // The last line the card may show takes the rest of the paragraph, elided.
            ++used;
            const QString rest = paragraph.mid(line.textStart());
            // Comparing the elided text with the original tells whether the rest of the paragraph
            // fits on this one line.
            const QString fitted = metrics.elidedText(rest, Qt::ElideRight, Style::TextWidth);
            // Only when the rest fits and no paragraph follows is nothing left out; then the text
            // stays whole and m_isElided stays false.
            if (rest == fitted && p == paragraphs.size() - 1) {
                m_elideText += rest;
            } else {
                m_isElided = true;
                // Dots are added even to a rest that fits, because more paragraphs follow: "Bring
                // pens" becomes "Bring pens...". The second elision shortens the result again if
                // the dots make it too wide.
                m_elideText += metrics.elidedText(rest + QStringLiteral("..."), Qt::ElideRight, Style::TextWidth);
            }
            // The last line adds its bare height, without the leading that lineSpacing includes
            // for the lines above it.
            m_textHeight += metrics.height();
            break;
        }
        layout.endLayout();
    }
    // When the text ends before the limit, its last line went through the branch that appends a
    // break; that break would stand for an empty line.
    if (m_elideText.endsWith(QLatin1Char('\n')))
        m_elideText.chop(1);
}

// ---- The user and the notice ----

ChatMessageItem::ItemType ChatMessageClusterNoticeItem::type() const
{
    return ItemType::ClusterNotice;
}

// False without a message or when the class is not known, so such a card is treated as a
// non-teacher's until the contacts can answer.
bool ChatMessageClusterNoticeItem::isTeacher() const
{
    if (!m_chatMessage)
        return false;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_chatMessage->clusterID(), false);
    if (!info)
        return false;
    // The owner is recognised before the member list is consulted, and so counts as a teacher even
    // without an entry there.
    if (info->ownerUID == CoreEngine::instance()->myUid())
        return true;
    const ClusterMemberInfoPtr me = myMember(info);
    return me && me->isTeacher();
}

// An auditor counts as a student. The test does not exclude isTeacher: an owner entered as a
// student passes both, which is why the constructor and onChangedCluster ask for the teacher
// first.
bool ChatMessageClusterNoticeItem::isStudent() const
{
    if (!m_chatMessage)
        return false;
    const ClusterMemberInfoPtr me =
        myMember(ContactsEngine::instance()->clusterInfo(m_chatMessage->clusterID(), false));
    return me
        && (me->lessonIdentity == ClusterMemberInfo::Student || me->lessonIdentity == ClusterMemberInfo::Auditor);
}

qint64 ChatMessageClusterNoticeItem::ageInDays() const
{
    if (!m_chatMessage)
        return 0;
    const QDateTime sent = QDateTime::fromSecsSinceEpoch(qint64(m_chatMessage->time()));
    // daysTo counts midnights, not spans of 24 hours: a notice sent at 23:50 is one day old at
    // 00:10. The present comes from the engine's clock rather than directly from the system's.
    return sent.daysTo(CoreEngine::instance()->currentDateTime());
}

// A teacher's card has a footer at any age and for either kind of notice. Anyone else sees one
// only on a notice to be confirmed, up to and including the last footer day, unless a reply has
// shown the student to be in neither list.
bool ChatMessageClusterNoticeItem::hasFooter() const
{
    if (isTeacher())
        return true;
    return !m_outOfLists && m_isConfirm == 0 && ageInDays() <= Style::FooterDays;
}

QString ChatMessageClusterNoticeItem::actionText(bool teacher) const
{
    // With 28 of 30 the teacher is offered a reminder, with 30 of 30 the text says that all have
    // confirmed or read. At 0 of 0 the counts are equal too, and drawFooter leaves that text out.
    if (teacher) {
        if (m_total == m_confirmNum)
            return m_isConfirm == 0 ? tr("ID_Notice_AllConfirm") : tr("ID_Notice_AllRead");
        return m_isConfirm == 0 ? tr("ID_Notice_RemindUnconfirmed") : tr("ID_Notice_RemindUnread");
    }
    return m_confirmState == 1 ? tr("ID_Cluster_Notice_ToConfirm") : tr("ID_Cluster_Notice_ConfirmSuccessfully");
}

// ---- Read marking ----

void ChatMessageClusterNoticeItem::onShown(const ClusterID &conversation)
{
    Q_UNUSED(conversation)
    setNoticeReaded();
}

// Does two separate things: it records once that the user has seen someone else's notice, then
// confirms a read-only notice if the user is one of its recipients. The second part runs even when
// the first was done earlier, so a confirmation that failed in transfer gets another try.
void ChatMessageClusterNoticeItem::setNoticeReaded()
{
    if (!m_chatMessage)
        return;
    const quint64 me = CoreEngine::instance()->myUid();
    if (m_chatMessage->talkerUID() != me
        && !m_chatMessage->decodeFromExtra(QStringLiteral("hasRead"), false).toBool()) {
        // The message in memory is changed at once, so the next call finds the flag set and
        // neither tracks nor saves a second time.
        m_chatMessage->encodeToExtra(QStringLiteral("hasRead"), true);
        KivChat::clusterNoticeReadTrack(m_chatMessage, QStringLiteral("聊天页面"));
        qInfo() << "update extra in ChatMessageClusterNoticeItem::setNoticeReaded, extra:" << "msg id:"
                << m_chatMessage->msgID() << "extra length:" << m_chatMessage->extra().size();
        ChatEngine::instance()->saveChatMsgExtra(m_chatMessage->clusterID(), m_chatMessage->localID(),
                                                 QStringLiteral("hasRead"), true);
    }
    // Someone the service listed as unconfirmed counts as a recipient even if the contacts do not
    // show a student. The list is filled by onDetailsReply.
    const bool listed = std::find(m_unconfirmUids.cbegin(), m_unconfirmUids.cend(), me) != m_unconfirmUids.cend();
    if (!isStudent() && !listed)
        return;
    // Seeing a read-only notice confirms it.
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_chatMessage->clusterID(), false);
    // Each condition stops a needless request: a notice that needs a real confirmation, one
    // already done, a request still on its way, a user the class no longer accepts, and a refusal
    // met earlier in this run.
    if (m_isConfirm == 1 && m_readState != 0 && !m_confirmRequesting && info && info->isValid(me)
        && !refusedConfirmations().contains(confirmationKey(m_chatMessage->clusterID(), m_contentId)))
        requestStudentConfirmNotice();
}

// ---- The notice's state at the service ----

void ChatMessageClusterNoticeItem::requestClusterNoticeDetails()
{
    // The reply may arrive after the card has been destroyed. The guarded pointer is then null and
    // the reply is dropped.
    const QPointer<ChatMessageClusterNoticeItem> self(this);
    KivHttpManager::requestClusterNoticeDetails(
        QString::number(m_contentId),
        [self](HandlerParam reply) {
            if (self)
                self->onDetailsReply(reply);
        },
        QSharedPointer<CommonPostParamPod>::create(0, QPointer<QObject>(this), false, false));
}

void ChatMessageClusterNoticeItem::onDetailsReply(const HandlerParam &reply)
{
    if (!m_chatMessage)
        return;
    const ClusterNoticeReply frame = ClusterNoticeReply::read(reply);
    // On failure the counts and states already on the card stay as they are. The log gets the
    // error text's length, not the text.
    if (!frame.isSuccess()) {
        qInfo() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                       .arg(frame.networkError)
                       .arg(frame.errorNo)
                       .arg(frame.error.size());
        return;
    }
    const ClusterNoticeStateReply::Details details = ClusterNoticeStateReply::readDetails(frame.data);
    if (details.isConfirm != -1)
        m_isConfirm = details.isConfirm;
    // The people the reply lists, counted as the details window shows them, else its counts.
    int confirmTotal = details.confirmTotal;
    int total = details.total;
    // With 12 people listed as confirmed and 18 as unconfirmed, the card takes 12 of 30, whatever
    // separate counts the reply gives.
    if (details.listed) {
        const ClusterNoticeStateReply::People people = ClusterNoticeStateReply::listedPeople(details);
        confirmTotal = int(people.confirmed.size());
        total = int(people.confirmed.size() + people.unconfirmed.size());
    }
    // Through the details the counts never go down: a push may be newer than the service's
    // answer. A count the reply does not give reads as -1 and is never taken.
    if (confirmTotal >= 0 && confirmTotal > m_confirmNum)
        m_confirmNum = confirmTotal;
    if (total >= 0 && total > m_total)
        m_total = total;
    writeContent(QStringLiteral("confirmNum"), m_confirmNum);
    writeContent(QStringLiteral("total"), m_total);
    // The order of these writes matters. A missing flag first becomes 1, open; equal counts then
    // make it 0; last, a student's own entry in the lists overrides both. At 12 of 30, a student
    // who has confirmed goes from -1 to 1 and then to 0.
    if (m_chatMessage->decodeFromExtra(QStringLiteral("hasComplete"), -1).toInt() == -1)
        writeExtra(QStringLiteral("hasComplete"), 1);
    if (m_total == m_confirmNum)
        writeExtra(QStringLiteral("hasComplete"), 0);
    // The unconfirmed list is kept because setNoticeReaded uses it to decide whether the user is a
    // recipient.
    m_confirmUids = details.confirmUids;
    m_unconfirmUids = details.unconfirmUids;

    if (isStudent()) {
        const quint64 me = CoreEngine::instance()->myUid();
        const bool confirmed = contains(m_confirmUids, me);
        const bool unconfirmed = contains(m_unconfirmUids, me);
        // Listed in both: the open state wins.
        for (const auto &[listed, state] : {std::make_pair(confirmed, 0), std::make_pair(unconfirmed, 1)}) {
            // The confirmed entry is handled first and the unconfirmed one second, so a later
            // write replaces the earlier one. A notice of another kind has no state field to set.
            if (!listed || (m_isConfirm != 0 && m_isConfirm != 1))
                continue;
            (m_isConfirm == 1 ? m_readState : m_confirmState) = state;
            writeExtra(QStringLiteral("hasComplete"), state);
        }
        // Out of both lists the card is no recipient's: no footer. A new student's card is laid
        // out again at every reply, as it may have been a teacher's or nobody's.
        if (m_becameStudent || (!confirmed && !unconfirmed)) {
            // Must be set before the new layout, since hasFooter reads it to decide on the footer.
            m_outOfLists = !confirmed && !unconfirmed;
            // The layout starts by reading the message again, so the counts and the flag had to be
            // written into it beforehand or the old values would return.
            analyzeMessage();
        }
    }
    logWritten("requestClusterNoticeDetails");
    update();
}

void ChatMessageClusterNoticeItem::requestStudentConfirmNotice()
{
    if (!m_chatMessage)
        return;
    // Set before sending, so that setNoticeReaded, when the card is shown again, does not send a
    // second confirmation. onConfirmReply clears it.
    m_confirmRequesting = true;
    const ClusterID id = m_chatMessage->clusterID();
    QStringList teachers;
    if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false)) {
        // The owner is collected along with the teachers, since ownership is kept apart from a
        // member's role. If the class is not known the list stays empty.
        for (const ClusterMemberInfoPtr &member : info->vaildMmembers()) {
            if (member && (member->id == info->ownerUID || member->isTeacher()))
                teachers << QString::number(member->id);
        }
    }
    // The ids are sent as text. The teacher list joins them with commas, as in 12,34, and the
    // parameter is left out altogether when there is no one to name.
    QMap<QString, QVariant> params{{QStringLiteral("uid"), QString::number(CoreEngine::instance()->myUid())},
                                   {QStringLiteral("cid"), QString::number(m_contentId)},
                                   {QStringLiteral("group_id"), QString::number(id.id())},
                                   {QStringLiteral("pushStudents"), 1}};
    if (!teachers.isEmpty())
        params.insert(QStringLiteral("teacherList"), teachers.join(QLatin1Char(',')));
    const QPointer<ChatMessageClusterNoticeItem> self(this);
    KivHttpManager::noSetHeaderCommonPost(
        params,
        [self](HandlerParam reply) {
            if (self)
                self->onConfirmReply(reply);
        },
        KivHttpManager::ClusterNoticeConfirmPath,
        QSharedPointer<CommonPostParamPod>::create(0, QPointer<QObject>(this), false, false), {});
}

void ChatMessageClusterNoticeItem::onConfirmReply(const HandlerParam &reply)
{
    // Cleared before any return, for success and failure alike; otherwise one lost reply would
    // keep this card from ever asking again.
    m_confirmRequesting = false;
    if (!m_chatMessage)
        return;
    const ClusterNoticeReply frame = ClusterNoticeReply::read(reply);
    // Confirmed already (in the details window, on another device): done, as the window takes it.
    const bool done =
        frame.isSuccess() || (frame.networkError == 0 && frame.errorNo == ClusterNoticeStateReply::AlreadyConfirmed);
    if (!done) {
        // The query is removed from the logged address and only the error text's length is
        // written.
        qInfo() << QStringLiteral("url:%1, errorNo=%2, errorString:%3")
                       .arg(reply ? reply->requestUrl().toString(QUrl::RemoveQuery) : QString())
                       .arg(frame.errorNo)
                       .arg(frame.error.size());
        // A failed transfer, or a body without the service's errno, is asked again at the next
        // visible pass; what the service refused it would refuse again.
        if (frame.networkError == 0 && frame.errorNo != -1)
            refusedConfirmations().insert(confirmationKey(m_chatMessage->clusterID(), m_contentId));
        // The state stays open here, so the next time the card is shown it asks again, unless the
        // key was just added to the refusals.
        return;
    }
    (m_isConfirm != 0 ? m_readState : m_confirmState) = 0;
    // Only the user's own completion is recorded. The counts are not raised here; they change
    // through a push or a details reply.
    m_chatMessage->encodeToExtra(QStringLiteral("hasComplete"), 0);
    qInfo() << "update extra in ChatMessageClusterNoticeItem::requestStudentConfirmNotice, extra:" << "msg id:"
            << m_chatMessage->msgID() << "extra length:" << m_chatMessage->extra().size();
    ChatEngine::instance()->saveChatMsgExtra(m_chatMessage->clusterID(), m_chatMessage->localID(),
                                             QStringLiteral("hasComplete"), 0);
    update();
}

void ChatMessageClusterNoticeItem::onResponseNoticeRemindAndConfirmInform(CustomMessageInformResponse inform)
{
    // Notices share this signal with informs of other kinds, which the tag tells apart.
    if (inform.GetTag() != ClusterNoticeStateReply::NoticeInformTag) {
        qInfo() << "useless tag:" << inform.GetTag();
        return;
    }
    const ClusterNoticeStateReply::Push push = ClusterNoticeStateReply::readPush(inform.GetAppendixData());
    if (!push.isObject || push.option != ClusterNoticeStateReply::CountsOption)
        return;
    // Zero is ruled out explicitly: a card whose own id could not be read also holds 0 and would
    // otherwise take the counts of any push without an id.
    if (m_chatMessage && push.contentId != 0 && push.contentId == m_contentId) {
        if (!push.hasCounts) {
            qWarning() << "notice push without its counts, contentId:" << push.contentId;
        } else {
            // A push is the service's latest word: it is taken even when its counts are smaller.
            m_confirmNum = push.confirmNum;
            m_total = push.total;
            writeContent(QStringLiteral("confirmNum"), m_confirmNum);
            writeContent(QStringLiteral("total"), m_total);
            // Equal counts mean everyone is done, this user included, so the stored flag is closed
            // as well.
            if (m_confirmNum == m_total)
                writeExtra(QStringLiteral("hasComplete"), 0);
            // The push brings only numbers, so the lists of people are fetched anew. The reply can
            // raise these counts but not lower them, so a slower, older answer cannot undo the
            // push.
            requestClusterNoticeDetails();
        }
    }
    update();
}

void ChatMessageClusterNoticeItem::onStudentConfirmed(quint64 contentId)
{
    // The signal reaches every notice card, so each one picks out its own notice by id.
    if (!m_chatMessage || contentId != m_contentId)
        return;
    // The state field is chosen by the notice's kind, as in analyzeMessage. The flag is written
    // too, because the next analyzeMessage would otherwise bring back the open state.
    if (m_isConfirm == 0)
        m_confirmState = 0;
    else if (m_isConfirm == 1)
        m_readState = 0;
    writeExtra(QStringLiteral("hasComplete"), 0);
    update();
}

void ChatMessageClusterNoticeItem::onChangedCluster(const std::vector<ClusterID> &ids)
{
    if (!m_chatMessage || std::find(ids.cbegin(), ids.cend(), m_chatMessage->clusterID()) == ids.cend())
        return;
    // A new teacher needs no request: the footer and its heights follow from the role alone, so a
    // new layout is enough. The comparison with m_userRole avoids a fresh layout each time the
    // class changes in some other way.
    if (isTeacher()) {
        if (m_userRole != 0) {
            m_userRole = 0;
            analyzeMessage();
            update();
        }
    } else if (isStudent() && m_userRole != 1) {
        // Tells onDetailsReply to lay the card out again even if the student is found in a list.
        // The layout waits for that reply, since only it shows whether the student is a recipient.
        m_becameStudent = true;
        m_userRole = 1;
        requestClusterNoticeDetails();
    }
}

// Changes the message in memory and passes the same value to the engine for saving. Using one
// helper keeps the two in step, so a later analyzeMessage reads what was saved. The caller must
// have checked that there is a message.
void ChatMessageClusterNoticeItem::writeContent(const QString &key, const QVariant &value)
{
    m_chatMessage->encodeToContent(key, value);
    ChatEngine::instance()->saveChatMsgContent(m_chatMessage->clusterID(), m_chatMessage->localID(), key, value);
}

// The counterpart of writeContent for the extra data, where the completion flag is kept; the same
// precondition holds.
void ChatMessageClusterNoticeItem::writeExtra(const QString &key, const QVariant &value)
{
    m_chatMessage->encodeToExtra(key, value);
    ChatEngine::instance()->saveChatMsgExtra(m_chatMessage->clusterID(), m_chatMessage->localID(), key, value);
}

void ChatMessageClusterNoticeItem::logWritten(const char *where) const
{
    // What the notice says stays out of the log: the message's id and the keys' lengths only.
    qInfo() << QStringLiteral("update extra in ChatMessageClusterNoticeItem::%1, extra:").arg(QLatin1String(where))
            << "msg id:" << m_chatMessage->msgID() << "extra length:" << m_chatMessage->extra().size();
    qInfo() << QStringLiteral("update content in ChatMessageClusterNoticeItem::%1, content:").arg(QLatin1String(where))
            << "msg id:" << m_chatMessage->msgID() << "content length:" << m_chatMessage->content().size();
}

// ---- Geometry ----

QSize ChatMessageClusterNoticeItem::contentSize() const
{
    return m_cardSize;
}

// Buttons are worked out relative to the card's top left corner, as drawContent paints them, and
// moved to view coordinates at the end. NoticeDetail returns the card itself, which is already in
// view coordinates.
QRect ChatMessageClusterNoticeItem::calcButtonRect(ButtonIndex button, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    const QRect card = shapeRect(option, index);
    const int w = card.width();
    const int h = card.height();
    QRect area;
    switch (button) {
    case MoreButton:
        area = QRect(QPoint(w - Style::MoreRight, Style::MoreTop), Style::MoreButton);
        break;
    case ActionButton: {
        // Without a footer there is no action. The empty rectangle contains no point, so callers
        // need no separate test.
        if (!hasFooter())
            return QRect();
        const int tw = QFontMetrics(measureFont(Style::FooterPixelSize)).horizontalAdvance(actionText(isTeacher()));
        // The same condition as in drawFooter: only someone other than a teacher with an open
        // confirmation gets an arrow. The two must stay alike, or the hit area drifts away from
        // the text.
        const bool arrow = !isTeacher() && m_confirmState == 1;
        const int pad = arrow ? Style::ArrowActionPad : Style::ActionPad;
        const int extent = arrow ? Style::ArrowExtent : 0;
        // The text's width is taken off the left edge and added to the width, so a longer label
        // grows to the left while the right edge stays in place.
        area = QRect(w - tw - extent - pad - Style::ActionHitShift, h - m_footerHeight,
                     tw + extent + Style::ActionHitGrowth, m_footerHeight);
        break;
    }
    case ViewAllButton:
        // The rectangle is returned whether or not the label is shown; drawContent draws the label
        // only on an elided card without a footer.
        area = QRect(Style::ViewAllHitLeft, h - Style::ViewAllHitTop,
                     QFontMetrics(measureFont(Style::TextPixelSize)).horizontalAdvance(tr("ID_Cluster_Notice_ViewAll")),
                     Style::ViewAllHeight);
        break;
    case NoticeDetail:
        return card;
    default:
        return QRect();
    }
    return area.translated(card.topLeft());
}

QRect ChatMessageClusterNoticeItem::buttonRectFor(ButtonIndex button, bool &visible, const QRect &rect,
                                                  const QModelIndex &index) const
{
    // The two buttons are reported to teachers only. For others visible is false and the rectangle
    // empty.
    visible = isTeacher();
    if (!visible)
        return QRect();
    QStyleOptionViewItem option;
    option.rect = rect;
    return calcButtonRect(button, option, index);
}

QRect ChatMessageClusterNoticeItem::getNoticeDetailRect(const QRect &rect, QModelIndex index)
{
    // There is no visibility flag here, since the whole card leads to the details for every role.
    QStyleOptionViewItem option;
    option.rect = rect;
    return shapeRect(option, index);
}

QRect ChatMessageClusterNoticeItem::getMoreButtonRect(bool &visible, const QRect &rect, QModelIndex index)
{
    return buttonRectFor(MoreButton, visible, rect, index);
}

QRect ChatMessageClusterNoticeItem::getActionButtonRect(bool &visible, const QRect &rect, QModelIndex index)
{
    return buttonRectFor(ActionButton, visible, rect, index);
}

// ---- Input ----

bool ChatMessageClusterNoticeItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // What the base class has handled must not trigger a button as well.
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index))
        return true;
    if (event->type() != QEvent::MouseButtonRelease)
        return true;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return true;
    const QPoint pos = mouse->pos();
    // Passes the wish to the model as a role, with the mouse position as its value. Without a
    // model the click has no effect but still counts as handled.
    const auto ask = [&](int role) {
        if (model)
            model->setData(index, pos, role);
    };
    // The small areas are tested before the card that surrounds them, which would otherwise take
    // their clicks. On the action, 28 of 30 asks for a reminder, while 30 of 30 opens the details
    // because nobody is left to remind.
    if (isTeacher()) {
        if (calcButtonRect(MoreButton, option, index).contains(pos))
            ask(ChatItemModelRole::ShowMenuRole);
        else if (calcButtonRect(ActionButton, option, index).contains(pos))
            ask(m_total != m_confirmNum ? ChatItemModelRole::RemindStudentNoticeRole
                                        : ChatItemModelRole::ViewNoticeDetailsRole);
        else if (calcButtonRect(NoticeDetail, option, index).contains(pos))
            ask(ChatItemModelRole::ViewNoticeDetailsRole);
        return true;
    }
    // The footer's action leads to the details too, where the student confirms.
    if (calcButtonRect(NoticeDetail, option, index).contains(pos))
        ask(ChatItemModelRole::ViewNoticeDetailsRole);
    return true;
}

bool ChatMessageClusterNoticeItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageItem::mouseMoveEvent(event, model, option, index))
        return true;
    if (event->type() != QEvent::MouseMove)
        return false;
    const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
    // The arrow is set first and replaced by the hand over the card, so moving off the shape
    // brings the arrow back.
    updateCursor(option.widget, QCursor(Qt::ArrowCursor));
    if (calcButtonRect(NoticeDetail, option, index).contains(pos))
        updateCursor(option.widget, QCursor(Qt::PointingHandCursor));
    return true;
}

// ---- Painting ----

void ChatMessageClusterNoticeItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    const QRect shape = shapeRect(option, index);
    const int w = shape.width();
    const int h = shape.height();
    const bool teacher = isTeacher();
    const Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;

    painter->save();
    // From here on all coordinates are relative to the card's corner, which is also how
    // calcButtonRect computes its areas before shifting them.
    painter->translate(shape.topLeft());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Fixes the direction so that left alignment stays on the left even under a right-to-left
    // interface; the measures assume that.
    painter->setLayoutDirection(Qt::LeftToRight);

    KivChat::drawCachedSvg(painter, NoticeIcon, Style::IconRect);
    painter->setFont(pixelFont(painter->font(), Style::TextPixelSize, Style::TitleWeight));
    painter->setPen(Style::Title);
    painter->drawText(QRect(QPoint(Style::TitleLeft, Style::TitleTop),
                            QPoint(w - Style::TitleRight, h - Style::HeadHeight)),
                      align, tr("ID_Cluster_Notice_Title_Notice"));

    // Only a teacher gets the menu dots, matching the release handler, which tests the menu area
    // only for teachers. They are drawn from right to left, and the inner save keeps the brush and
    // the antialiasing to them.
    if (teacher) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Style::Dots);
        for (int i = 0; i < 3; ++i)
            painter->drawEllipse(QPointF(w - Style::DotsRight - i * Style::DotStep, Style::DotsY), Style::DotRadius,
                                 Style::DotRadius);
        painter->restore();
    }

    const QRect excerpt(Style::TextInset, Style::HeadHeight, w - 2 * Style::TextInset,
                        h - m_footerHeight - Style::HeadHeight);
    painter->save();
    // The excerpt was measured in the default font but is drawn in one derived from the painter's.
    // Clipping keeps a taller text from running into the footer.
    painter->setClipRect(excerpt);
    painter->setFont(pixelFont(painter->font(), Style::TextPixelSize, Style::TextWeight));
    painter->setPen(Style::Text);
    painter->drawText(excerpt, align, m_elideText);
    painter->restore();

    if (m_attachCount != 0) {
        // The attachment row hangs directly below the measured text, so its position follows
        // m_textHeight; the body heights for cards with attachments include its room.
        const int top = Style::HeadHeight + Style::AttachGap + m_textHeight;
        KivChat::drawCachedSvg(painter, AttachmentIcon,
                               QRect(Style::AttachIconLeft, top, Style::IconSide, Style::IconSide));
        painter->setFont(pixelFont(painter->font(), Style::AttachPixelSize, Style::TextWeight));
        painter->setPen(Style::Grey);
        painter->drawText(QRect(Style::AttachTextLeft, top, w - Style::AttachTextLeft, Style::AttachLineHeight), align,
                          tr("ID_Cluster_Notice_Attachments").arg(m_attachCount));
    }

    // The footer and the view-all label exclude each other: an elided card with a footer shows
    // only the dots at the end of its text.
    if (!hasFooter()) {
        if (m_isElided) {
            painter->setFont(pixelFont(painter->font(), Style::TextPixelSize, Style::TextWeight));
            painter->setPen(Style::ViewAll);
            painter->drawText(QRect(QPoint(Style::ViewAllLeft, h - Style::ViewAllTop), QPoint(w, h - Style::ViewAllBottom)),
                              align, tr("ID_Cluster_Notice_ViewAll"));
        }
    } else {
        drawFooter(painter, QRect(0, h - m_footerHeight, w, m_footerHeight), teacher);
    }
    painter->restore();
}

void ChatMessageClusterNoticeItem::drawFooter(QPainter *painter, const QRect &footer, bool teacher) const
{
    const int w = footer.width();
    const Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    // The saved state confines the rule's pen to this one line.
    painter->save();
    painter->setPen(QPen(Style::Rule, 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter->drawLine(QPoint(Style::RuleLeft, footer.top()), QPoint(w - Style::RuleRight, footer.top()));
    painter->restore();

    painter->setFont(pixelFont(painter->font(), Style::FooterPixelSize, Style::TextWeight));
    painter->setPen(Style::Grey);
    // The kind chooses the label, then the counts follow after a space, as in 12/30.
    const QString count = (m_isConfirm == 0 ? tr("ID_Cluster_Notice_Confirmed") : tr("ID_Notice_NoticeReaded"))
        + QLatin1Char(' ') + QStringLiteral("%1/%2").arg(m_confirmNum).arg(m_total);
    painter->drawText(QRect(QPoint(Style::RuleLeft, footer.top() + Style::FooterInset),
                            QPoint(w, footer.bottom() - Style::FooterInset)),
                      align, count);

    const QString action = actionText(teacher);
    // Must follow the setFont above, as the width is taken from the painter's current font and
    // places both the text and the mark.
    const int tw = painter->fontMetrics().horizontalAdvance(action);
    const bool arrow = !teacher && m_confirmState == 1;
    if (arrow)
        KivChat::drawCachedSvg(painter, ArrowIcon,
                               QRect(w - Style::ArrowRight, footer.top() + Style::ArrowTop, Style::ArrowSide,
                                     Style::ArrowSide));
    // The action is aligned to the right: its start moves left as the text grows, and the arrow,
    // if there is one, takes a wider margin.
    const int x = w - (arrow ? Style::ArrowActionRight : Style::ActionRight) - tw;
    // This return has to precede the mark below, because 0 of 0 also counts as equal and would
    // show the notice as complete.
    if (teacher && m_total == 0)
        return; // nobody to remind: no action
    painter->setPen(Style::Action);
    painter->drawText(QRect(x, footer.top() + Style::FooterInset, tw, footer.height() - 2 * Style::FooterInset),
                      align, action);
    // The mark means done: for a teacher when all have confirmed or read, as at 30 of 30, for
    // anyone else when their own confirmation is in. It stands to the left of the text, so its
    // place depends on the text's width.
    if ((teacher && m_total == m_confirmNum) || (!teacher && m_confirmState == 0))
        KivChat::drawCachedSvg(painter, CompleteIcon,
                               QRect(w - tw - Style::MarkRight, footer.top() + Style::MarkTop, Style::IconSide,
                                     Style::IconSide));
}
