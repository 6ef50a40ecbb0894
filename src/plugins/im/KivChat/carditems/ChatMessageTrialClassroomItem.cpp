/*
 * Turns the content of a trial lesson invitation into the card's fields, paints the card from them
 * and takes the user into the lesson. Construction reads the content and checks the end once; the
 * base class's timer then repeats that check until the end is reached. A click on the button is
 * passed to the model with the message's id, while enter() does the joining: it starts the lesson,
 * warns that it is cancelled, or sends a join request whose reply comes back to
 * onAddMeetingClassStudentFinished. m_isEnabled ties these together: it is false while the request
 * runs, which stops clicks and a second request and greys the button.
 */
#include "ChatMessageTrialClassroomItem.h"

#include "InvitationContent.h"

#include "common/SvgPicture.h"
#include "common/RowStyle.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/kivmessagebox>

#include <QAbstractItemModel>
#include <QCursor>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QtDebug>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;
namespace Style = KivChat::RowStyle::InvitationCard;

ChatMessageTrialClassroomItem::ChatMessageTrialClassroomItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : InvitationCardItem(msg, model)
    , m_enterText(tr("ID_Enter"))
    , m_endText(tr("ID_MeetingDetail_ended"))
{
    // The content comes first: it sets the start and the length and runs the first end check, so
    // startChecking sees m_isEnded for a lesson already over and creates no timer.
    analyzeMessage();
    startChecking(this, &ChatMessageTrialClassroomItem::onCheckFreeMeetingMsg);
}

ChatMessageTrialClassroomItem::~ChatMessageTrialClassroomItem() = default;

void ChatMessageTrialClassroomItem::analyzeMessage()
{
    if (!m_chatMessage)
        return;
    // Without a content object the start and the length stay 0. The check at the end of the method
    // then puts the end at the epoch, and the row counts as ended.
    if (const QJsonObject *object = contentObject("trial classroom")) {
        const QJsonObject &content = *object;
        using namespace InvitationContent;
        m_schoolId = readUnsigned(content, QStringLiteral("SID"));
        m_courseId = readUnsigned(content, QStringLiteral("CourseId"));
        m_classId = readUnsigned(content, QStringLiteral("CID"));
        // Both values are held to 0 up to MaxSeconds, so the date shown is valid. With a StartTime
        // of 1700000000 and a length of 2400, the row ends when the engine's clock reads
        // 1700002400.
        m_startTime = readSeconds(content, QStringLiteral("StartTime"));
        m_duration = readSeconds(content, QStringLiteral("MeetingTimeLength"));
        m_teacherName = content.value(QStringLiteral("TeacherName")).toString();
    }
    // Checked here as well as by the timer, so that an old invitation has its ended look at the
    // first paint instead of up to 5 s later.
    onCheckFreeMeetingMsg();
}

ChatMessageItem::ItemType ChatMessageTrialClassroomItem::type() const
{
    return ItemType::TrialClassroom;
}

QSize ChatMessageTrialClassroomItem::contentSize() const
{
    return Style::TrialCardSize;
}

// ---- State ----

void ChatMessageTrialClassroomItem::onCheckFreeMeetingMsg()
{
    // No repaint: the ended look shows at the row's next paint.
    reachEnd();
}

void ChatMessageTrialClassroomItem::enter()
{
    // Join covers a lesson the course engine has no snapshot of as well as one in a state other
    // than 1; those go on to the request below.
    const LessonEntry entry = lessonEntry();
    if (entry == LessonEntry::Direct) {
        startClassroom(RoomType::Lesson);
        return;
    }
    // No join request for a cancelled lesson either.
    if (entry == LessonEntry::Cancelled) {
        ThemeMessageBox<1>::warning(nullptr, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                    tr("ID_ChatMessageMeeting_BeenCancelled"), KivMessageBox::Ok,
                                    KivMessageBox::NoButton);
        return;
    }
    // The menu may call this while a join runs: one request at a time.
    if (!m_isEnabled)
        return;
    // Cleared before the request goes out, so that another call returns at the test above. It is
    // set again in onAddMeetingClassStudentFinished, which therefore has to be reached on each
    // path of the reply, the null one included.
    m_isEnabled = false;
    const QString members = myselfAsMember();
    update();
    qInfo() << "trial classroom row adds the user to lesson" << m_classId;
    KivHttpManager::requestAddMeetingClassStudent(
        m_schoolId, m_courseId, m_classId, members,
        [this](HandlerParam reply) {
            // A null reply is reported as network error -1, so that it goes through the same error
            // conversion and the button is released.
            if (!reply) {
                onAddMeetingClassStudentFinished(QJsonArray(), -1, 0, QString(), QString());
                return;
            }
            // The parsed error number and text are used when the reply is ok. Otherwise the number
            // is 0 and the text is the reply's own errorString(), with the network error telling
            // the failure.
            const bool ok = reply->isOk();
            onAddMeetingClassStudentFinished(ok ? reply->getDataJsonArray() : QJsonArray(), reply->networkError(),
                                             ok ? reply->pareseErrorNo() : 0,
                                             ok ? reply->pareseErrorString() : reply->errorString(), QString());
        },
        QSharedPointer<CommonPostParamPod>::create(m_classId, this, false, false));
}

void ChatMessageTrialClassroomItem::onAddMeetingClassStudentFinished(QJsonArray jsonDataObject, int networkError,
                                                                     int errorNo, QString errorString,
                                                                     QString serialNumber)
{
    Q_UNUSED(serialNumber)
    m_isEnabled = true;
    // Repaints the button in its enabled colour before the lesson starts or the warning shows.
    update();
    const QString text =
        WebProxyError::convertAddMeetingClassStudentError(jsonDataObject, networkError, errorNo, errorString);
    // An empty text is the sign of success here: whatever the conversion puts into words is shown
    // to the user and the lesson is not started.
    if (text.isEmpty()) {
        startClassroom(RoomType::Lesson);
        return;
    }
    qInfo() << "trial classroom join failed, lesson" << m_classId << "network" << networkError << "errno" << errorNo;
    ThemeMessageBox<1>::warning(nullptr, KivUtils::getMessageBoxTitle(QMessageBox::Warning), text, KivMessageBox::Ok,
                                KivMessageBox::NoButton);
}

// ---- Input ----

QRect ChatMessageTrialClassroomItem::calcButtonRect(const QStyleOptionViewItem &option,
                                                    const QModelIndex &index) const
{
    const QRect shape = shapeRect(option, index);
    // The strip at the bottom of the card that the button is centred in. It is measured by
    // TrialFootHit, while drawContent lays out the visible foot by TrialFootHeight.
    const QRect foot = shape.adjusted(0, shape.height() - Style::TrialFootHit, -Style::TrialButtonInset, 0);
    const QFontMetrics metrics(pixelFont(option.font, Style::TrialSmallPixelSize));
    const int w = metrics.horizontalAdvance(m_enterText);
    const int fh = metrics.height();
    // Cuts the strip down to the text, at its right end and centred in height. With a strip of 200
    // by 40 and a text of 30 by 16, the left edge moves by 170, the top by 12 and the bottom by
    // -12, which leaves 30 by 16.
    return foot.adjusted(foot.width() - w, (foot.height() - fh) / 2, 0, (fh - foot.height()) / 2);
}

bool ChatMessageTrialClassroomItem::buttonTakesClick() const
{
    return !m_isEnded && m_isEnabled;
}

bool ChatMessageTrialClassroomItem::showsHand() const
{
    return !m_isEnded;
}

void ChatMessageTrialClassroomItem::sendButtonRequest(QAbstractItemModel *model, const QModelIndex &index) const
{
    // The row is const here and does not call enter() itself; the message id tells the receiver of
    // the role which invitation was clicked.
    model->setData(index, QVariant::fromValue<quint64>(m_chatMessage->msgID()),
                   ChatItemModelRole::EnterFreeMeetingRole);
}

// ---- Painting ----

QString ChatMessageTrialClassroomItem::startText() const
{
    // The seconds become local time, so the same invitation shows different hours in different
    // time zones.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(m_startTime);
    if (KivSettings::instance(QString())->getUiLocaleLang().language() == QLocale::Chinese)
        return QLocale(QLocale::Chinese, QLocale::AnyCountry).toString(start, QStringLiteral("yyyy-MM-dd hh:mm"));
    // The locale is named outright so that the month's name is English for the other interface
    // languages too, whatever the system's locale is.
    return QLocale(QLocale::English, QLocale::AnyCountry).toString(start, QStringLiteral("MMM dd,yyyy hh:mm"));
}

void ChatMessageTrialClassroomItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    const QRect shape = shapeRect(option, index);
    // The content area ends one pixel above the foot, which keeps it clear of the dividing line.
    QRect area = shape.adjusted(Style::TrialInset, 0, 0, -Style::TrialFootHeight - 1);
    painter->save();

    const int icon = Style::TrialIconSize;
    // Makes a square of the icon's size at the left of the area. With an area of 300 by 150, an
    // icon of 40 and a top of 10, the right edge moves by -260 and the bottom by -100, leaving 40
    // by 40.
    KivChat::renderSvg(painter, QStringLiteral(":/chat/images/chat/trialclassroom.svg"),
                       area.adjusted(0, Style::TrialIconTop, -(area.width() - icon),
                                     -(area.height() - icon - Style::TrialIconTop)));
    area.adjust(icon + Style::TrialIconGap, 0, 0, -Style::TrialInset);

    painter->setPen(Style::TrialTitle);
    painter->setFont(pixelFont(painter->font(), Style::TrialTitlePixelSize));
    // The width limit applies to the name alone, so a long name does not push out the invitation's
    // words. Both texts go into one arg() call, so a "%2" within a name is not taken for a
    // placeholder.
    const QString title =
        QStringLiteral("%1%2").arg(KivUtilsHelper::limitString(painter->fontMetrics(), m_teacherName,
                                                               Style::TrialNameWidth),
                                   tr("ID_ChatMessageTrialClassroom_InviteYouJoinTheMeeting"));
    painter->drawText(area.adjusted(0, Style::TrialTitleTop, 0, 0), Qt::AlignLeft | Qt::AlignTop, title);

    const QFont small = pixelFont(painter->font(), Style::TrialSmallPixelSize);
    painter->setFont(small);
    // At first the document only measures: with no text width set the title is laid out without
    // wrapping, in the small font, and its height plus 15 moves the area down to the start time.
    // The margin is set to 0 because Qt's default would add to that height.
    QTextDocument document;
    QTextOption textOption(Qt::AlignLeft);
    textOption.setWrapMode(QTextOption::WrapAnywhere);
    textOption.setTextDirection(Qt::LeftToRight);
    document.setDefaultTextOption(textOption);
    document.setDocumentMargin(0);
    document.setDefaultFont(small);
    document.setPlainText(title);
    area.setTop(area.top() + int(document.size().height() + 15.0));

    painter->setPen(Style::TrialText);
    // Whole minutes, rounded down: 5400 s shows as 90 and 59 s as 0.
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop,
                      QStringLiteral("%1  (%2%3)").arg(startText()).arg(m_duration / 60).arg(tr("ID_min_minute")));
    area.setTop(area.top() + painter->fontMetrics().height());

    document.setHtml(QStringLiteral("<p style='font-size:12px; color:#666666;'>%1</p>")
                         .arg(tr("ID_ChatMessageTrialClassroom_FreeMeetingTimeLimit").arg(m_duration / 60)));
    // Set after the measuring above, so that the note wraps at the column's width while the title
    // was measured unwrapped.
    document.setTextWidth(area.width());
    // A document draws from its own origin, so the painter is moved to the area. The rectangle
    // passed to drawContents is in the document's coordinates and clips a long note before it
    // reaches the foot; restore() then takes the move back.
    painter->translate(area.topLeft());
    document.drawContents(painter, QRectF(0, 0, area.width(), area.height()));
    painter->restore();

    QRect foot = shape.adjusted(0, shape.height() - Style::TrialFootHeight, 0, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Style::TrialLine, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(foot.topLeft(), foot.topRight());
    painter->setFont(small);
    painter->setPen(Style::TrialLabel);
    painter->drawText(foot.adjusted(Style::TrialInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, tr("ID_Meeting"));
    // The inset comes after the line and the label, so the line spans the whole card and just the
    // button is moved in from the edge.
    foot.adjust(0, 0, -Style::TrialButtonInset, 0);
    const QString button = m_isEnded ? m_endText : m_enterText;
    // During a join the button keeps the enter text but takes the grey of an ended one.
    painter->setPen(m_isEnded || !m_isEnabled ? Style::TrialText : Style::TrialEnter);
    // Measured on the text being drawn, since the ended text may differ in width from the enter
    // text that calcButtonRect uses.
    const int width = painter->fontMetrics().horizontalAdvance(button);
    painter->drawText(foot.adjusted(foot.width() - width, 0, 0, 0), Qt::AlignCenter, button);
    painter->restore();
}
