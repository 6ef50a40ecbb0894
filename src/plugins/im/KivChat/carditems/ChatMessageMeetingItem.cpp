/*
 * Draws a meeting invitation as a card of fixed size and runs its single button. analyzeMessage()
 * fills the fields from the message's JSON, and the painting, the button rules and enter() read
 * them from there. A press leaves through the model in sendButtonRequest(); enter() opens the
 * notes, starts the classroom, or asks the server to add the user first. In that last case the
 * answer arrives in onAddClassStudentFinished(). m_isJoining ties the two together: it is set
 * before the request and cleared by the answer, and in between it greys the button and refuses
 * clicks.
 */
#include "ChatMessageMeetingItem.h"

#include "InvitationContent.h"

#include "common/RowPictures.h"
#include "common/RowStyle.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/kivmessagebox>

#include <asyncfuture.h>

#include <QAbstractItemModel>
#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;
namespace Style = KivChat::RowStyle::InvitationCard;

namespace {

// Sent along with the add request and compared again in onAddClassStudentFinished(), which drops
// an answer that carries a different tag.
const QString JoinExtra = QStringLiteral("MsgMeeting");
constexpr QSize CardSize(300, 116);

bool contains(const std::vector<quint64> &uids, quint64 uid)
{
    return std::find(uids.begin(), uids.end(), uid) != uids.end();
}

} // namespace

ChatMessageMeetingItem::ChatMessageMeetingItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : InvitationCardItem(msg, model)
{
    // Parsing comes before the repeated check is started, because the check slot reads the lesson
    // ids set here. A virtual call inside a constructor runs this class's version, even when a
    // subclass is being built.
    analyzeMessage();
    startChecking(this, &ChatMessageMeetingItem::onCheckFreeMeetingMsg);
}

ChatMessageMeetingItem::~ChatMessageMeetingItem() = default;

void ChatMessageMeetingItem::analyzeMessage()
{
    if (!m_chatMessage)
        return;
    // Without a content object the lesson fields keep the values they had, while the mentions and
    // the check below are still handled.
    if (const QJsonObject *object = contentObject("meeting")) {
        const QJsonObject &content = *object;
        using namespace InvitationContent;
        m_schoolId = readUnsigned(content, QStringLiteral("SID"));
        m_courseId = readUnsigned(content, QStringLiteral("CourseId"));
        m_classId = readUnsigned(content, QStringLiteral("CID"));
        m_startTime = readSeconds(content, QStringLiteral("StartTime"));
        m_duration = readSeconds(content, QStringLiteral("MeetingTimeLength"));
        m_teacherUid = readUnsigned(content, QStringLiteral("TeacherUID"));
        m_teacherName = content.value(QStringLiteral("TeacherName")).toString();
        m_className = content.value(QStringLiteral("ClassName")).toString();
        // The display name from the contacts replaces the name in the message; when the contacts
        // do not know the teacher, the name from the message stays.
        if (const UserInfoPtr teacher = ContactsEngine::instance()->userInfo(m_teacherUid, 0))
            m_teacherName = teacher->displayName;
    }
    m_mentions = m_chatMessage->mentions();
    // With mentions {5, 9} the user 9 gets the button and the user 7 sees the card without one.
    m_isForMe = m_mentions.empty() || contains(m_mentions, CoreEngine::instance()->myUid());
    // Checked once at the end of parsing, so that an already ended meeting need not wait for the
    // next round of the timer.
    onCheckFreeMeetingMsg();
}

ChatMessageItem::ItemType ChatMessageMeetingItem::type() const
{
    return ItemType::Meeting;
}

QSize ChatMessageMeetingItem::contentSize() const
{
    return CardSize;
}

// ---- State ----

void ChatMessageMeetingItem::onCheckFreeMeetingMsg()
{
    // Notes count only after the end, so the lesson info is not requested while the meeting is
    // open.
    if (!reachEnd())
        return;
    auto *courses = CourseEngine::instance();
    // Without a local snapshot of the lesson nothing is requested and m_hasNote keeps its value.
    // enter() later hands the same snapshot to the note signal.
    if (!courses->snapshotLesson(m_classId))
        return;
    // The context ties the callback to this item: if the item is destroyed before the answer
    // arrives, the lambda does not run. A null info leaves m_hasNote as it was.
    AsyncFuture::observe(courses->requestLessonInfo(m_schoolId, m_courseId, m_classId))
        .context(this, [this](LessonInfoPtr info) {
            if (!info)
                return;
            m_hasNote = info->hasMeetingNote();
            update();
        });
}

void ChatMessageMeetingItem::enter()
{
    auto *courses = CourseEngine::instance();
    // The end is tested first, so an ended meeting cannot fall through to joining. Without notes
    // the call does nothing.
    if (m_isEnded) {
        if (m_hasNote) {
            auto *bus = ImSignalObject::instance();
            emit bus->signalNoteClicked(courses->snapshotLesson(m_classId));
        }
        return;
    }
    // Stops a second call while the add request is still open, so one card has at most one such
    // request at a time.
    if (m_isJoining)
        return;
    // Direct needs no request and Cancelled ends in a warning; any other value goes on to add the
    // user to the lesson.
    const LessonEntry entry = lessonEntry();
    if (entry == LessonEntry::Direct) {
        startClassroom(RoomType::Lesson);
        return;
    }
    if (entry == LessonEntry::Cancelled) {
        ThemeMessageBox<1>::warning(nullptr, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                    tr("ID_ChatMessageMeeting_BeenCancelled"), KivMessageBox::Ok,
                                    KivMessageBox::NoButton);
        return;
    }
    const quint64 me = CoreEngine::instance()->myUid();
    const UserInfoPtr user = ContactsEngine::instance()->userInfo(me, 0);
    // The request needs the user's nickname and telephone. Returning here, before m_isJoining is
    // set, leaves the button usable.
    if (!user) {
        qWarning() << "meeting row: the contacts engine does not know the user, lesson" << m_classId;
        return;
    }
    // The uid is written as text, which keeps all its digits; a JSON number held as a double is
    // exact only up to 2^53.
    const QJsonObject student{{QStringLiteral("nickname"), user->nickname},
                              {QStringLiteral("telephone"), user->telephone},
                              {QStringLiteral("uid"), QString::number(user->uid)}};
    // The server gets an array even for one person, in the compact form
    // [{"nickname":"A","telephone":"1","uid":"42"}].
    const QString members = QString::fromUtf8(QJsonDocument(QJsonArray{student}).toJson(QJsonDocument::Compact));
    // Set before the request goes out, so that buttonTakesClick() already refuses and the repaint
    // shows the button in grey.
    m_isJoining = true;
    update();
    qInfo() << "meeting row adds the user to lesson" << m_classId;
    KivHttpManager::requestAddClassStudent(
        JoinExtra, m_schoolId, m_courseId, m_classId, members,
        [this](HandlerParam reply) {
            // A null reply is passed on as network error -1, so it takes the normal failure path,
            // which shows the warning and clears m_isJoining.
            if (!reply) {
                onAddClassStudentFinished(JoinExtra, -1, 0, QString());
                return;
            }
            onAddClassStudentFinished(JoinExtra, reply->networkError(), reply->pareseErrorNo(),
                                      reply->errorString());
        },
        QSharedPointer<CommonPostParamPod>::create(m_classId, this, false, false));
}

void ChatMessageMeetingItem::onAddClassStudentFinished(QVariant extra, int networkError, int errorNo,
                                                       QString errorJsonString)
{
    // Answers are taken only while a join is under way; once m_isJoining is cleared, a repeated
    // answer cannot start the classroom again.
    if (!m_isJoining || extra.toString() != JoinExtra)
        return;
    qInfo() << "meeting row: add to lesson" << m_classId << "answered, network" << networkError << "errno" << errorNo;
    // Success needs both values: network 0 with errno 1. The pairs 0 and 2, or -1 and 0, both lead
    // to the warning.
    if (networkError == 0 && errorNo == 1) {
        startClassroom(RoomType::Lesson);
    } else {
        ThemeMessageBox<1>::warning(nullptr, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                    WebProxyError::convertAddClassStudentError(networkError, errorNo, errorJsonString),
                                    KivMessageBox::Ok, KivMessageBox::NoButton);
    }
    // Cleared on success and failure alike, so the user can try again after a refusal.
    m_isJoining = false;
    update();
}

// ---- Input ----

bool ChatMessageMeetingItem::buttonTakesClick() const
{
    return m_isForMe && !m_isJoining && (!m_isEnded || m_hasNote);
}

bool ChatMessageMeetingItem::showsHand() const
{
    return buttonTakesClick();
}

QRect ChatMessageMeetingItem::calcButtonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Follows the layout of drawContent(): padding off, then down past the head. A change to the
    // painted button's place has to be made here too.
    QRect band = shapeRect(option, index).marginsRemoved(Style::Padding);
    band.setTop(band.top() + Style::HeadAdvance);
    band.setHeight(Style::HitBandHeight);
    // Centres the button in the band: a band of 40 and a button of 28 leave 6 above and below. An
    // odd difference is rounded down, which makes the rectangle one pixel taller than the button.
    const int vertical = (Style::HitBandHeight - Style::ButtonSize.height()) / 2;
    return band.adjusted(band.width() - Style::ButtonSize.width(), vertical, 0, -vertical);
}

void ChatMessageMeetingItem::sendButtonRequest(QAbstractItemModel *model, const QModelIndex &index) const
{
    // Nothing is joined here; the press is reported to the model as the message's msgID().
    model->setData(index, QVariant::fromValue<quint64>(m_chatMessage->msgID()), ChatItemModelRole::EnterMeetingRole);
}

// ---- Painting ----

QString ChatMessageMeetingItem::dayText() const
{
    // Calendar days are compared, not hours: at 23:50 a start at 00:10 is already tomorrow.
    const QDate today = CoreEngine::instance()->currentDateTime().date();
    const QDate day = QDateTime::fromSecsSinceEpoch(m_startTime).date();
    if (day == today)
        return tr("ID_today");
    // Tested before the year, so that on 31 December a start on 1 January reads as tomorrow and
    // not as a full date.
    if (today.addDays(1) == day)
        return tr("ID_tomorrow");
    // The C locale keeps the digits the same in every interface language; 9 July of the current
    // year gives "07-09".
    if (day.year() == today.year())
        return QLocale::c().toString(day, QStringLiteral("MM-dd"));
    return QLocale::c().toString(day, QStringLiteral("yyyy-MM-dd"));
}

void ChatMessageMeetingItem::drawShape(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(shapeRect(option, index), Style::CardRadius, Style::CardRadius);
    painter->save();
    painter->fillPath(path, Qt::white);
    painter->restore();
}

void ChatMessageMeetingItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The top of this rectangle moves down from the head to the time band and then to the class
    // name, so the steps below depend on their order.
    QRect area = shapeRect(option, index).marginsRemoved(Style::Padding);

    const QRect head(area.topLeft(), QSize(area.width(), Style::HeadHeight));
    const QSize avatarSize(Style::HeadHeight, Style::HeadHeight);
    const QPixmap avatar = KivChat::RowPictures::shapedPicture(AvatarManager::instance()->getUserAvatar(m_teacherUid),
                                                               KivChat::RowPictures::Shape::Circle, avatarSize,
                                                               KivChat::RowPictures::pixelRatioOf(painter));
    painter->drawPixmap(QRect(head.topLeft(), avatarSize), avatar);

    painter->setPen(Style::Grey);
    // Stays 0 while the meeting is open, which leaves the name the rest of the head.
    int endedWidth = 0;
    if (m_isEnded) {
        painter->setFont(pixelFont(painter->font(), Style::TextPixelSize));
        const QString ended = tr("ID_MeetingDetail_ended");
        painter->drawText(head.adjusted(0, 0, -Style::EndedGap, 0), Qt::AlignRight | Qt::AlignVCenter, ended);
        // Measured while the label's font is still set. A label of 36 and a gap of 8 take 44 from
        // the right, so the name ends where the label begins.
        endedWidth = painter->fontMetrics().horizontalAdvance(ended) + Style::EndedGap;
    }
    painter->setFont(pixelFont(painter->font(), Style::NamePixelSize));
    const QRect nameRect = head.adjusted(Style::HeadHeight + Style::AvatarGap, 0, -endedWidth, 0);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      KivUtilsHelper::limitString(painter->fontMetrics(), m_teacherName, nameRect.width()));

    area.setTop(area.top() + Style::HeadAdvance);
    const QRect band(area.topLeft(), QSize(area.width(), Style::TimeHeight));
    int timeWidth = 0;
    {
        // The fonts below are derived from painter->font(), so without this inner save and restore
        // the weight of the time would carry over to the day, the button and the class name.
        painter->save();
        painter->setPen(Style::Time);
        QFont font = pixelFont(painter->font(), Style::TimePixelSize);
        font.setWeight(Style::TimeWeight);
        painter->setFont(font);
        const QString time = KivUtils::toString(QDateTime::fromSecsSinceEpoch(m_startTime), QStringLiteral("hh:mm"));
        painter->drawText(band, Qt::AlignLeft | Qt::AlignVCenter, time);
        // Has to be measured before restore(), which brings back the earlier font and with it
        // other widths.
        timeWidth = painter->fontMetrics().horizontalAdvance(time);
        painter->restore();
    }
    painter->setPen(Style::Day);
    painter->setFont(pixelFont(painter->font(), Style::DayPixelSize));
    const QRect dayRect = band.adjusted(timeWidth + Style::DayGap, 0, 0, 0);
    painter->drawText(dayRect, Qt::AlignLeft | Qt::AlignTop, dayText());
    // The day sits at the top and the length at the bottom of one rectangle. Whole minutes only:
    // 5400 s and 5459 s both give "(90min)".
    painter->drawText(dayRect, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("(%1min)").arg(m_duration / 60));

    QString buttonText;
    QColor buttonColour;
    // For a user who is not invited, or an ended meeting without notes, the text stays empty and
    // no button is drawn.
    if (m_isForMe && !m_isEnded) {
        buttonText = tr("ID_Enter");
        buttonColour = Style::Enter;
    } else if (m_isForMe && m_hasNote) {
        buttonText = tr("ID_ChatMessageMeeting_Note");
        buttonColour = Style::Note;
    }
    if (!buttonText.isEmpty()) {
        if (m_isJoining)
            buttonColour = Style::Grey;
        painter->setPen(buttonColour);
        painter->setFont(pixelFont(painter->font(), Style::TextPixelSize));
        const int vertical = (band.height() - Style::ButtonSize.height()) / 2;
        // The band's width less the button's width moves the left edge, so the button ends flush
        // with the right padding.
        const QRect button = band.adjusted(band.width() - Style::ButtonSize.width(), vertical, 0, -vertical);
        painter->drawRoundedRect(button, Style::ButtonRadius, Style::ButtonRadius);
        painter->drawText(button, Qt::AlignCenter, buttonText);
    }

    area.setTop(area.top() + Style::BandAdvance);
    painter->setPen(Style::ClassName);
    painter->setFont(pixelFont(painter->font(), Style::TextPixelSize));
    // Aligned to the bottom of what is left of the card, so the name keeps to the lower padding
    // whatever its font height.
    painter->drawText(area, Qt::AlignLeft | Qt::AlignBottom,
                      KivUtilsHelper::limitString(painter->fontMetrics(), m_className, area.width()));
    painter->restore();
}
