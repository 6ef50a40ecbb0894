/*
 * Shows an invitation to a temporary classroom with a countdown and one button, and takes the user
 * into the room. analyzeMessage() reads the times, ids and title, and the repeated check looks for
 * the end and repaints the card. A press goes to the model through sendButtonRequest(); enter()
 * posts the user as a member, onReply() turns the answer into error codes, and
 * onAddTemporaryClassStudentFinished() warns or starts the classroom. m_isEnabled is false from
 * enter() until that answer, and together with m_isEnded it decides the button's colour and
 * whether it takes a click.
 */
#include "ChatMessageTempClassroomItem.h"

#include "InvitationContent.h"

#include "common/RowStyle.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/kivmessagebox>

#include <QAbstractItemModel>
#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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


// Works on a copy of the given font, so the family and other settings stay and only size and
// weight change.
QFont titleFont(QFont font)
{
    font.setPixelSize(Style::TextPixelSize);
    font.setWeight(Style::TempTitleWeight);
    return font;
}

QString twoDigits(qint64 number)
{
    // Two is the least width, not a limit: 7 gives "07" and 125 stays "125".
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

ChatMessageTempClassroomItem::ChatMessageTempClassroomItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : InvitationCardItem(msg, model)
    , m_enterText(tr("ID_Enter_Classroom"))
    , m_endText(tr("ID_meetinglistdelegate_Ended"))
{
    // The fields have to be read before the repeated check starts, since its repaint shows the
    // countdown and title made from them.
    analyzeMessage();
    startChecking(this, &ChatMessageTempClassroomItem::onCheckTempClassRoomMsg);
}

ChatMessageTempClassroomItem::~ChatMessageTempClassroomItem() = default;

void ChatMessageTempClassroomItem::analyzeMessage()
{
    if (!m_chatMessage)
        return;
    if (const QJsonObject *object = contentObject("temporary classroom")) {
        using namespace InvitationContent;
        const QJsonObject &content = *object;
        m_startTime = readSeconds(content, QStringLiteral("StartTime"));
        m_duration = readSeconds(content, QStringLiteral("PrelectTimeLength"));
        m_schoolId = readUnsigned(content, QStringLiteral("SID"));
        m_courseId = readUnsigned(content, QStringLiteral("CourseID"));
        m_classId = readUnsigned(content, QStringLiteral("CID"));
        // A mode of 0 is raised to 1; larger values are kept.
        m_tmpClassroomMode = std::max<quint64>(readUnsigned(content, QStringLiteral("tmpClassroomMode")), 1);
        const quint64 onStage = readUnsigned(content, QStringLiteral("onStageCount"));
        // A count of 0 is taken as 2. stageText() subtracts one, so that shows as "1V1", and a
        // count of 7 as "1V6".
        m_onStageCount = onStage == 0 ? 2 : onStage;
        const QString name = content.value(QStringLiteral("tmpClassroomName")).toString();
        // The log gets the length of the room's name, not its text.
        qInfo() << "ChatMessageTempClassroomItem startTime:" << m_startTime << "duration:" << m_duration
                << "_schoolId:" << m_schoolId << "_courseId:" << m_courseId << "_classId:" << m_classId
                << "_tmpClassroomMode:" << m_tmpClassroomMode << "_onStageCount:" << m_onStageCount
                << "_tmpClassroomName length:" << name.size();

        const QFontMetrics metrics(pixelFont(QFont(), Style::TextPixelSize));
        // Two forms of the title are kept: m_tmpClassroomName is fitted to the card and painted,
        // m_fullName is what a private conversation passes to the classroom.
        if (!name.isEmpty()) {
            m_fullName = name;
            m_tmpClassroomName = KivUtilsHelper::limitString(metrics, name, Style::TempTitleWidth);
        } else {
            const ClusterID conversation = m_chatMessage->clusterID();
            const quint64 talker = m_chatMessage->talkerUID();
            auto *contacts = ContactsEngine::instance();
            QString sender;
            // In a private conversation the user's own display name is enough; elsewhere the name
            // is looked up among the members of that conversation. If the talker is not found,
            // sender stays empty and the suffix alone names the room.
            if (conversation.type() == ClusterType::Private) {
                sender = contacts->userDisplayName(talker, false);
            } else {
                qInfo() << "get cluster member nickname, cid" << conversation.toString() << "uid:" << talker;
                const auto names = contacts->memberDisplayNames(conversation, {talker}, std::nullopt, false, false,
                                                                false, false, false);
                const auto found = names.find(talker);
                if (found != names.end())
                    sender = found->second;
            }
            const QString suffix = tr("ID_ChatMessageTempClassroom_TempClassroom");
            // Giving both values to one arg() call replaces them in a single pass, so a sender
            // whose name contains "%2" does not disturb the suffix.
            m_fullName = QStringLiteral("%1 %2").arg(sender, suffix);
            // Only the sender is shortened and the suffix stays whole: a title width of 200 and a
            // suffix of 80 leave 120. A suffix wider than the title would make this negative,
            // hence the lower bound of 0 below.
            const int room = Style::TempTitleWidth - metrics.horizontalAdvance(suffix);
            m_tmpClassroomName =
                QStringLiteral("%1 %2").arg(KivUtilsHelper::limitString(metrics, sender, std::max(room, 0)), suffix);
        }
    }
    // Checked once right after parsing, so that the end state and the countdown match the new
    // times without waiting for the timer.
    onCheckTempClassRoomMsg();
}

ChatMessageItem::ItemType ChatMessageTempClassroomItem::type() const
{
    return ItemType::TempClassroom;
}

QSize ChatMessageTempClassroomItem::contentSize() const
{
    return Style::TempCardSize;
}

QRect ChatMessageTempClassroomItem::getItemSize(const QRect &rect, QModelIndex index) const
{
    QStyleOptionViewItem option;
    // Only the rectangle is filled in; the rest of the option keeps its defaults when shapeRect()
    // works out the card.
    option.rect = rect;
    return shapeRect(option, index);
}

QRect ChatMessageTempClassroomItem::getButtonItemSize(const QRect &rect, QModelIndex index) const
{
    // Insets from the card's edges: a card of 300 by 180 would give a button of 260 by 38.
    // Painting and hit testing take their margins from Style::TempButton and Style::TempButtonHit,
    // so a new layout concerns all three.
    return getItemSize(rect, index).adjusted(20, 126, -20, -16);
}

// ---- State ----

void ChatMessageTempClassroomItem::onCheckTempClassRoomMsg()
{
    // The result is not needed, because the card is repainted whether or not the classroom has
    // ended.
    reachEnd();
    update(); // the countdown moves on
}

QString ChatMessageTempClassroomItem::timeText() const
{
    if (m_isEnded)
        return QStringLiteral("%1: %2%3")
            .arg(tr("ID_ChatMessageTempClassroom_Duration"))
            .arg(m_duration / 60)
            .arg(tr("ID_min_minute"));
    // On the same clock as the end, so that the two agree; a clock behind the start shows the
    // whole length, never more.
    const qint64 passed = secondsSinceStart();
    // With a length of 600 s, 75 s passed leave 525, 30 s before the start still give 600, and 700
    // s passed give 0. std::clamp requires that m_duration is not negative.
    const qint64 remaining = std::clamp<qint64>(m_duration - std::max<qint64>(passed, 0), 0, m_duration);
    // Minutes are not carried over into hours: 525 s read "08:45" and 5400 s read "90:00".
    return QStringLiteral("%1: %2")
        .arg(tr("ID_ChatMessageTempClassroom_CountDown"),
             QStringLiteral("%1:%2").arg(twoDigits(remaining / 60), twoDigits(remaining % 60)));
}

QString ChatMessageTempClassroomItem::stageText() const
{
    return QStringLiteral("%1: 1V%2").arg(tr("ID_stage_NumberOfPeopleOnStage")).arg(m_onStageCount - 1);
}

void ChatMessageTempClassroomItem::enter()
{
    // The menu may call this while a join runs or after the end: neither asks again.
    if (!m_isEnabled || m_isEnded)
        return;
    // Locked before the post goes out, so that another call returns at the test above.
    // onAddTemporaryClassStudentFinished() is what unlocks it.
    m_isEnabled = false;
    const QMap<QString, QVariant> form{
        {QStringLiteral("SID"), QString::number(m_schoolId)},
        {QStringLiteral("clientCourseId"), QString::number(m_courseId)},
        {QStringLiteral("clientClassId"), QString::number(m_classId)},
        {QStringLiteral("members"), myselfAsMember()}};
    qInfo() << "temporary classroom row joins class" << m_classId;
    KivHttpManager::noSetHeaderCommonPost(
        form, [this](HandlerParam reply) { onReply(reply); }, KivHttpManager::AddTemporaryClassStudentPath,
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
    // Repaints at once, so the button shows the disabled colour while the request runs.
    update();
}

void ChatMessageTempClassroomItem::onReply(const HandlerParam &reply)
{
    // Starts at the success value, so that a failed connection is reported through networkError
    // alone; a null reply ends up as networkError -1 with errorNo 1.
    int errorNo = 1;
    int networkError = reply ? reply->networkError() : -1;
    QString errorText = reply ? reply->errorString() : QString();
    QString data;
    if (networkError == 0) {
        // The body is read only when the network call worked. A body that is not valid JSON gives
        // an empty object, whose missing errno reads as 0 and therefore counts as a failure.
        const QJsonObject body = QJsonDocument::fromJson(reply->responseData()).object();
        const QJsonObject info = body.value(QStringLiteral("error_info")).toObject();
        errorNo = info.value(QStringLiteral("errno")).toInt();
        errorText = info.value(QStringLiteral("error")).toString();
        if (errorNo == 1)
            data = QString::fromUtf8(
                QJsonDocument(body.value(QStringLiteral("data")).toObject()).toJson(QJsonDocument::Compact));
    }
    if (networkError != 0 || errorNo != 1) {
        const QString message = QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                                    .arg(networkError)
                                    .arg(errorNo)
                                    .arg(errorText);
        // The log line carries the two codes only; the error text goes into the message for the
        // statistic.
        qInfo() << "temporary classroom join failed, networkError" << networkError << "errorNo" << errorNo;
        WebProxyError::updateWebErrorStatistic(QStringLiteral("onAddTemporaryClassStudentFinished"), message);
    }
    // Called for success and failure alike, since the button is released there.
    onAddTemporaryClassStudentFinished(data, networkError, errorNo, errorText);
}

void ChatMessageTempClassroomItem::onAddTemporaryClassStudentFinished(QString data, int networkError, int errorNo,
                                                                      QString errorString)
{
    Q_UNUSED(data)
    m_isEnabled = true;
    // The button is enabled again before the result is looked at, so it is usable after a refusal
    // as well.
    update();
    if (networkError != 0 || errorNo != 1) {
        ThemeMessageBox<1>::warning(
            nullptr, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
            WebProxyError::convertAddTemporaryClassStudentError(networkError, errorNo, errorString), KivMessageBox::Ok,
            KivMessageBox::NoButton);
        return;
    }
    // The kind of conversation decides two things below: a course gets its member list refreshed,
    // as the user has just been added, and a private one gets its own room type and the name.
    const ClusterID conversation = m_chatMessage->clusterID();
    if (conversation.type() == ClusterType::Course)
        ContactsEngine::instance()->refreshCourseMembers(m_courseId, m_classId, conversation);
    const bool single = conversation.type() == ClusterType::Private;
    // The classroom takes the whole name; the title is only shortened to fit the card.
    startClassroom(single ? RoomType::TemporaryPrivate : RoomType::TemporaryGroup, single ? m_fullName : QString());
}

// ---- Input ----

QRect ChatMessageTempClassroomItem::calcButtonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The area that takes the mouse has its own margins, apart from those of the painted button in
    // drawContent().
    return shapeRect(option, index).marginsRemoved(Style::TempButtonHit);
}

bool ChatMessageTempClassroomItem::buttonTakesClick() const
{
    return !m_isEnded && m_isEnabled;
}

bool ChatMessageTempClassroomItem::showsHand() const
{
    // Unlike buttonTakesClick(), this leaves m_isEnabled out: while a join runs, the hand still
    // shows although a click is refused.
    return !m_isEnded;
}

void ChatMessageTempClassroomItem::sendButtonRequest(QAbstractItemModel *model, const QModelIndex &index) const
{
    // The message is identified by its localID() here, while the meeting card sends msgID();
    // whoever handles this role has to look it up by the same id.
    model->setData(index, QVariant::fromValue<quint64>(m_chatMessage->localID()),
                   ChatItemModelRole::EnterClassroomRole);
}

// ---- Painting ----

void ChatMessageTempClassroomItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    painter->save();
    const QRect shape = shapeRect(option, index);
    QPainterPath clip;
    clip.addRoundedRect(shape, Style::TempRadius, Style::TempRadius);
    // Everything painted from here on is cut to the rounded corners of the card, until restore()
    // lifts the clip.
    painter->setClipPath(clip);
    QRect area = shape.adjusted(Style::TempInset, Style::TempInset, -Style::TempInset, -Style::TempInset);

    painter->setPen(Style::TempTitle);
    painter->setFont(titleFont(painter->font()));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, m_tmpClassroomName);
    // Uses the height of the title's font, so it has to come before the next setFont(). Each line
    // moves the top for the one after it, and a larger font pushes the rest down.
    area.setTop(area.top() + painter->fontMetrics().height() + Style::TempTitleGap);

    painter->setFont(pixelFont(painter->font(), Style::TempLinePixelSize));
    painter->setPen(Style::TempLine);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, timeText());
    area.setTop(area.top() + painter->fontMetrics().height() + Style::TempLineGap);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, stageText());

    const QRect button = shape.marginsRemoved(Style::TempButton);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The same condition as in buttonTakesClick(), so the colour matches what a click would do.
    painter->setBrush(!m_isEnded && m_isEnabled ? Style::TempEnter : Style::TempDisabled);
    painter->drawRoundedRect(button, Style::TempButtonRadius, Style::TempButtonRadius);
    // The pen was switched off to fill the button without an outline; text is drawn with the pen,
    // so it has to be set again here.
    painter->setPen(Qt::white);
    painter->setFont(pixelFont(painter->font(), Style::TextPixelSize));
    // The text depends on the end alone: during a join the button keeps its enter text and only
    // the colour changes.
    painter->drawText(button, Qt::AlignCenter, m_isEnded ? m_endText : m_enterText);
    painter->restore();
}
