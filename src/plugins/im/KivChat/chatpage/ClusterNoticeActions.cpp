/*
 * Runs the actions on a class notice: sharing it as a poster, editing, withdrawing, viewing and
 * reminding students. Sharing is handled in a modal dialog, and editing and viewing are handed on
 * as signals. Withdrawing and reminding are chains of requests in which a step starts only after
 * the one before succeeded. Their callbacks hold a QPointer to this object and stop if it is gone.
 * A service reply counts as successful in the reminder chain when the network error is 0 and
 * "errno" is 1.
 */
#include "chatpage/ClusterNoticeActions.h"

#include "carditems/ChatMessageClusterNoticeItem.h"
#include "chatpage/ChatPageContext.h"
#include "common/PopupTimes.h"
#include "messagelist/ChatMessageItem.h"
#include "notices/ClusterNoticeReply.h"
#include "notices/ShareNoticeWidget.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QtDebug>

#include <algorithm>
#include <cmath>

using namespace KivEngine;

namespace {

// The dialog kind of the kit that frames the poster.
constexpr int PosterDialogType = 5;
// A member the class removed.
constexpr int RemovedMemberStatus = 255;
// The notice's replies the user hears of, as the service's notice errors.
constexpr int NoticeErrors[] = {400000, 400201};

// The poster of the notices floor, fetching its share link as it is made.
QWidget *makeSharePoster(const ClusterNoticeActions::Poster &poster)
{
    auto *widget = new ShareNoticeWidget;
    widget->requestShareNoticeUrl(poster.contentId, poster.teacherName, poster.content, poster.sendTime,
                                  poster.className);
    return widget;
}

// One factory shared by all instances, made on first use; it is returned by reference so that
// setPosterFactory can replace it.
ClusterNoticeActions::PosterFactory &posterFactory()
{
    static ClusterNoticeActions::PosterFactory factory = makeSharePoster;
    return factory;
}

// A message without a content id, or with one that is no number, gives 0.
quint64 contentIdOf(const ChatMsg &msg)
{
    return msg.decodeFromExtra(QStringLiteral("contentID"), 0).toULongLong();
}

// A reply body's "errno"; 0 when it has none.
int errorNoOf(const QJsonObject &body)
{
    // A missing level yields an empty object, so even an unreadable body ends in 0. The callers
    // take 1 for success and therefore treat such a body as a failure.
    return body.value(QStringLiteral("error_info")).toObject().value(QStringLiteral("errno")).toInt(0);
}

// A user id of the service's list: a whole number from 0 up, as a number or a decimal text.
bool readUid(const QJsonValue &entry, quint64 *uid)
{
    if (entry.isString()) {
        bool number = false;
        *uid = entry.toString().toULongLong(&number, 10);
        // False for text that is no decimal number or does not fit 64 bits.
        return number;
    }
    // Doubles hold whole numbers exactly up to 2^53.
    constexpr double Exact = 9007199254740992.0;
    // The default of -1 makes entries of other types fail the range test. 12.5 fails the floor
    // comparison, and 2^53 itself is refused because 2^53 + 1 would round to the same double.
    const double value = entry.toDouble(-1);
    if (!entry.isDouble() || value < 0 || value >= Exact || value != std::floor(value))
        return false;
    *uid = quint64(value);
    return true;
}

QSharedPointer<CommonPostParamPod> contextOf(QObject *page)
{
    // The QPointer lets the request's holder notice that the page has been deleted.
    return QSharedPointer<CommonPostParamPod>::create(0, QPointer<QObject>(page), false, false);
}

} // namespace

ClusterNoticeActions::ClusterNoticeActions(ChatPageContext *page)
    : QObject(page->widget())
    , m_page(page)
{
}

// Takes effect for every instance. With an empty factory, share() still reports the action but
// shows no dialog.
void ClusterNoticeActions::setPosterFactory(PosterFactory factory)
{
    posterFactory() = std::move(factory);
}

bool ClusterNoticeActions::isTeacherOf(const ClusterID &id)
{
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    if (!info || !info->isValid(me))
        return false;
    const ClusterMemberInfoPtr member = info->getMember(me);
    // The owner passes without a teacher's role, but must still be found in the member list.
    return member && (info->ownerUID == me || member->isTeacher());
}

// Picks from the details reply the user ids to remind, joined by commas. With the list [7, "7",
// 8.5, 9], where 7 is a student and 9 a teacher of the class, the result is "7": the second 7 is a
// duplicate, 8.5 is no id and 9 has the wrong role.
QString ClusterNoticeActions::studentsToRemind(const QByteArray &detailsReply, const ClusterInfoPtr &info,
                                               int *errorNo)
{
    const QJsonObject body = QJsonDocument::fromJson(detailsReply).object();
    // Set before the class information is checked, so the caller learns the service's error even
    // when no list can be made.
    if (errorNo)
        *errorNo = errorNoOf(body);
    if (!info)
        return QString();
    // A missing or misshapen level gives an empty array, and so an empty result.
    const QJsonArray unconfirmed =
        body.value(QStringLiteral("data")).toObject().value(QStringLiteral("unconfim_list")).toArray();
    auto *contacts = ContactsEngine::instance();
    QStringList ids;
    for (const QJsonValue &entry : unconfirmed) {
        quint64 uid = 0;
        // Ids are compared in their decimal form, so a number and the same number as text count as
        // one.
        if (!readUid(entry, &uid) || ids.contains(QString::number(uid)) || !info->isValid(uid))
            continue;
        const ClusterMemberInfoPtr member = info->getMember(uid);
        // Leaves only students and auditors who are still in the class and whose accounts are not
        // logged out.
        if (!member || member->memberStatus == RemovedMemberStatus || contacts->isLoggedOutUser(member->id)
            || (member->lessonIdentity != ClusterMemberInfo::Student
                && member->lessonIdentity != ClusterMemberInfo::Auditor))
            continue;
        ids << QString::number(uid);
    }
    return ids.join(QLatin1Char(','));
}

// msg must not be null: it is read without a check, as in edit().
void ClusterNoticeActions::share(const ChatMsgPtr &msg)
{
    const ClusterID id = m_page->clusterId();
    Poster poster;
    poster.contentId = contentIdOf(*msg);
    poster.content = msg->decodeFromContent(QStringLiteral("noticeContent"), QString()).toString();
    poster.sendTime = msg->time();
    const quint64 sender = msg->talkerUID();
    qInfo() << "get cluster member nickname, cid" << id.toString() << "uid:" << sender;
    auto *contacts = ContactsEngine::instance();
    const auto names = contacts->memberDisplayNames(id, {sender});
    const auto name = names.find(sender);
    // A sender without a known display name leaves the teacher's name empty; the poster is made
    // all the same.
    poster.teacherName = name == names.end() ? QString() : name->second;
    if (const ClusterInfoPtr info = contacts->clusterInfo(id, false))
        poster.className = info->name;
    // Reported before the poster is made, so the action counts even where no poster is available.
    m_page->trackMessageOperation(msg, QStringLiteral("分享通知"));

    QWidget *widget = posterFactory() ? posterFactory()(poster) : nullptr;
    if (!widget) {
        qInfo() << "notice poster not available here, contentId:" << poster.contentId;
        return;
    }
    KivCustomNormalDialog dialog(PosterDialogType, m_page->widget());
    dialog.setTitleText(tr("ID_Notice_ShareNotice"));
    dialog.setCenterWidget(widget, true);
    // Blocks in its own event loop until the dialog is closed, which is why the dialog can live on
    // the stack.
    dialog.exec();
}

void ClusterNoticeActions::edit(const ChatMsgPtr &msg)
{
    const quint64 contentId = contentIdOf(*msg);
    m_page->trackMessageOperation(msg, QStringLiteral("编辑通知"));
    auto *bus = ImSignalObject::instance();
    emit bus->signalCreateClusterNotice(true, contentId, m_page->clusterId(), nullptr);
}

// Deletes the notice at the service first and touches the chat message only after that succeeded.
// If the deletion fails, the message stays as it was and the user is told why.
void ClusterNoticeActions::withdraw(const ChatMsgPtr &notice, Withdrawal how)
{
    if (!notice)
        return;
    const quint64 contentId = contentIdOf(*notice);
    // The reply may arrive after the page was closed; the callback needs m_page, so it must first
    // see whether this object still exists.
    const QPointer<ClusterNoticeActions> self(this);
    KivHttpManager::requestDeleteClusterNotice(
        notice->talkerUID(), contentId, notice->clusterID().id(),
        [self, notice, contentId, how](HandlerParam pod) {
            if (!self)
                return;
            const ClusterNoticeReply reply = ClusterNoticeReply::read(pod);
            if (!reply.isSuccess()) {
                qWarning() << "class notice deletion failed, contentId" << contentId
                           << "networkError=" << reply.networkError << "errorNo=" << reply.errorNo;
                SimpleMessagePopup::popupSimpleMessage(
                    WebProxyError::convertClusterNoticeError(reply.networkError, reply.errorNo), self->m_page->widget(),
                    KivChat::TipPopupMs);
                return;
            }
            // A notice is recalled whenever its publisher asks: no time limit.
            if (how == Withdrawal::Recall)
                ChatEngine::instance()->requestUndoChatMsg(notice, 0);
            else
                ChatEngine::instance()->requestShieldingChatMsg(notice, false);
        },
        contextOf(m_page->widget()));
}

void ClusterNoticeActions::viewDetails(ChatMessageItem *item)
{
    // The null test comes first because the later ones use the item. Only a sent notice card in a
    // usable conversation has its details opened.
    if (!item || !qobject_cast<ChatMessageClusterNoticeItem *>(item) || !item->constChatMessage()
        || m_page->isConversationInvalid() || item->constChatMessage()->sentStatus() != ChatMsg::Sent)
        return;
    const quint64 contentId = contentIdOf(*item->constChatMessage());
    qInfo() << "View Notice Details, contentId:" << contentId;
    auto *bus = ImSignalObject::instance();
    emit bus->signalViewClusterNoticeDetails(0, contentId);
}

void ClusterNoticeActions::remind(ChatMessageItem *item)
{
    if (!item || !item->constChatMessage() || m_page->isConversationInvalid()
        || item->constChatMessage()->sentStatus() != ChatMsg::Sent)
        return;
    // The replies work on this message and not on the item, whose row may be gone or hold another
    // message by then.
    const ChatMsgPtr notice = item->constChatMessage();
    // Reminding the class is a teacher's, as sharing, editing and recalling are.
    if (!isTeacherOf(notice->clusterID())) {
        qInfo() << "remind refused: not a teacher of" << notice->clusterID().toString();
        return;
    }
    // Chooses the label of the usage event only; notices with and without confirmation go through
    // the same requests.
    const bool confirm = notice->decodeFromContent(QStringLiteral("isConfirm"), 0).toInt() != 0;
    m_page->trackMessageOperation(notice, confirm ? QStringLiteral("提醒未确认学生") : QStringLiteral("提醒未读学生"));
    // Placed after the report, so a row that is no notice card is counted but sends no request.
    if (!qobject_cast<ChatMessageClusterNoticeItem *>(item))
        return;
    const QString contentId = QString::number(contentIdOf(*notice));
    const QPointer<ClusterNoticeActions> self(this);
    // First of two requests: the details name the students who have not confirmed, and
    // onDetailsReply sends the reminder to them.
    KivHttpManager::requestClusterNoticeDetails(
        contentId,
        [self, notice, contentId](HandlerParam reply) {
            if (!self)
                return;
            // A null reply is passed on as network error -1 with an empty body, so it takes the
            // failure path without a case of its own.
            self->onDetailsReply(notice, contentId, reply ? reply->networkError() : -1,
                                 reply ? reply->responseData() : QByteArray(),
                                 reply ? reply->errorString() : QString());
        },
        contextOf(m_page->widget()));
}

void ClusterNoticeActions::onDetailsReply(const ChatMsgPtr &notice, const QString &contentId, int networkError,
                                          const QByteArray &body, const QString &errorText)
{
    // Starts as success because the body is read only when the network worked. After a network
    // failure it stays 1, and networkError alone stops the chain.
    int errorNo = 1;
    QString text = errorText;
    // Looked up when the reply arrives, so the students are filtered by the membership of that
    // moment.
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(notice->clusterID(), false);
    QString students;
    if (networkError == 0) {
        students = studentsToRemind(body, info, &errorNo);
        text = QJsonDocument::fromJson(body)
                   .object()
                   .value(QStringLiteral("error_info"))
                   .toObject()
                   .value(QStringLiteral("error"))
                   .toString();
    }
    // A failure at this step is logged and ends the reminder without a message to the user. An
    // "errno" of 0, as from a body without "error_info", stops it too.
    if (networkError != 0 || errorNo != 1) {
        // The last value is the length of the error text, not the text itself.
        qInfo() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                       .arg(networkError)
                       .arg(errorNo)
                       .arg(text.size());
        return;
    }
    const QPointer<ClusterNoticeActions> self(this);
    KivHttpManager::requestRemindStudentConfirm(
        contentId, info ? info->name : QString(), QString::number(notice->clusterID().id()), students,
        [self](HandlerParam reply) {
            if (!self)
                return;
            // The query is removed from the address, so its parameters do not reach the log.
            self->onRemindReply(reply ? reply->networkError() : -1, reply ? reply->responseData() : QByteArray(),
                                reply ? reply->requestUrl().toString(QUrl::RemoveQuery) : QString(),
                                reply ? reply->errorString() : QString());
        },
        contextOf(m_page->widget()));
}

void ClusterNoticeActions::onRemindReply(int networkError, const QByteArray &body, const QString &url,
                                         const QString &errorText)
{
    int errorNo = 1;
    // Read only from a reply that arrived; otherwise the initial 1 stays and the network error
    // decides.
    if (networkError == 0)
        errorNo = errorNoOf(QJsonDocument::fromJson(body).object());
    // Both tests are needed, since errorNo is also 1 after a network failure.
    if (networkError == 0 && errorNo == 1) {
        SimpleMessagePopup::popupSimpleMessage(tr("ID_Notice_RemindBySystemNotice"), m_page->widget(),
                                               KivChat::TipPopupMs);
        return;
    }
    qInfo() << QStringLiteral("url:%1, errorNo=%2, errorString:%3").arg(url).arg(errorNo).arg(errorText.size());
    // Of the failures, only the listed service errors are shown: 400201 brings a pop-up, while
    // another number or a network failure is just logged.
    if (networkError == 0 && std::find(std::begin(NoticeErrors), std::end(NoticeErrors), errorNo) != std::end(NoticeErrors))
        SimpleMessagePopup::popupSimpleMessage(WebProxyError::convertClusterNoticeError(0, errorNo), m_page->widget(),
                                               KivChat::TipPopupMs);
}
