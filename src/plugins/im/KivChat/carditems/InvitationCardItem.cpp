/*
 * Carries what the invitation rows have in common: the end check with its timer, the decision how
 * a lesson may be entered, the signal that starts a classroom, and the mouse handling of the one
 * button. A derived row fills in the ids, start and length, then calls startChecking with its own
 * check, which is expected to call reachEnd. Mouse events go to the base item first and then to
 * the derived row's button hooks.
 */
#include "InvitationCardItem.h"

#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>

#include <QAbstractItemModel>
#include <QCursor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QtDebug>

using namespace KivEngine;

InvitationCardItem::InvitationCardItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
}

InvitationCardItem::~InvitationCardItem()
{
    // The timer has no parent to delete it. Its connection ends with this row, so a timeout before
    // the deferred deletion no longer reaches the row.
    if (m_timer)
        m_timer->deleteLater();
}

bool InvitationCardItem::isChecking() const
{
    return m_timer && m_timer->isActive();
}

const QJsonObject *InvitationCardItem::contentObject(const char *kind) const
{
    // The message is used without a test, so callers check m_chatMessage first. The pointer leads
    // into the message's own content and is not the caller's to delete.
    if (m_chatMessage->contentJson().isObject())
        return &m_chatMessage->contentJson().object();
    qWarning() << kind << "invitation without a content object, msgID" << m_chatMessage->msgID() << "length"
               << m_chatMessage->content().size();
    return nullptr;
}

qint64 InvitationCardItem::secondsSinceStart() const
{
    return QDateTime::fromSecsSinceEpoch(m_startTime).secsTo(CoreEngine::instance()->currentDateTime());
}

bool InvitationCardItem::reachEnd()
{
    // With a start of 1000 and a length of 600, a clock at 1599 gives false and at 1600 true.
    // Later calls give false again, so a caller can act on the change once.
    if (m_isEnded || secondsSinceStart() < m_duration)
        return false;
    m_isEnded = true;
    if (m_timer)
        m_timer->stop();
    return true;
}

InvitationCardItem::LessonEntry InvitationCardItem::lessonEntry() const
{
    const SnapshotLessonPtr lesson = CourseEngine::instance()->snapshotLesson(m_classId);
    // The cancel mark counts only for a lesson in state 1; in another state even a cancelled one
    // leads to Join.
    if (!lesson || lesson->state != 1)
        return LessonEntry::Join;
    // A cancelled lesson is entered by nobody, whether the invitation names its members or not.
    return lesson->isCancel ? LessonEntry::Cancelled : LessonEntry::Direct;
}

void InvitationCardItem::startClassroom(RoomType type, const QString &name) const
{
    qInfo() << "invitation row starts the classroom, type" << int(this->type()) << "lesson" << m_classId << "course"
            << m_courseId << "room" << int(type);
    // The signal takes the class before the course, unlike the usual school, course, class order;
    // all three are plain numbers, so a swap would compile unnoticed.
    emit ImSignalObject::instance()->signalStartupClassroom(m_schoolId, m_classId, m_courseId, type, false, name,
                                                           QSharedPointer<OpaqueCommonPod>(), true);
}

QString InvitationCardItem::myselfAsMember()
{
    auto *core = CoreEngine::instance();
    // The uid is written as text because a JSON number read as a double loses digits above 2^53:
    // 9007199254740993 would become 9007199254740992.
    const QJsonObject me{{QStringLiteral("uid"), QString::number(core->myUid())},
                         {QStringLiteral("account"), core->myTelephone()},
                         {QStringLiteral("nickname"), core->myNickname()}};
    return QString::fromUtf8(QJsonDocument(QJsonArray{me}).toJson(QJsonDocument::Compact));
}

bool InvitationCardItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index))
        return true;
    const QMouseEvent *release = leftRelease(event);
    if (!release || !buttonTakesClick())
        return false;
    if (calcButtonRect(option, index).contains(release->pos()) && model && m_chatMessage)
        sendButtonRequest(model, index);
    // While the button takes clicks, a left release beside it counts as handled too, though it
    // sends nothing.
    return true;
}

bool InvitationCardItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (ChatMessageItem::mouseMoveEvent(event, model, option, index))
        return true;
    if (event->type() == QEvent::MouseMove && showsHand()) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
        // Called for positions off the button as well, which is what takes the hand away again.
        updateHandCursor(option.widget, calcButtonRect(option, index).contains(pos));
    }
    return true;
}
