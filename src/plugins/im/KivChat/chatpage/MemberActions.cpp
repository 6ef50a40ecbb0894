/*
 * Decides and carries out what the user can do with the sender of a chat row: mention, view the
 * profile, share the contact card, mute or remove from the class. showHeadMenu stores the row's
 * index and message id, and the menu's slots find the row again through headMenuItem, so they
 * depend on it having run first. The static rules that shape the menu are asked again before
 * muting and removing, since roles can change while a menu or box is open. lookInfo and
 * showDetails reach the same profile window without the menu.
 */
#include "chatpage/MemberActions.h"

#include "carditems/ChatMessageClusterCardItem.h"
#include "chatpage/ChatPageContext.h"
#include "common/ClassRoleLabel.h"
#include "common/MemberNames.h"
#include "common/PopupTimes.h"
#include "composer/ChatSendWidget.h"
#include "messagelist/ChatMessageItem.h"

#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivProfileCards/AssistantInfoWidget.h>
#include <KivProfileCards/PersonInfoWidget.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivMenuEx.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/kivmessagebox>

#include <QCursor>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPointer>
#include <QtDebug>

using namespace KivEngine;

namespace {

constexpr int ContactCardType = 3;

// These lesson identities count as students when muting. requestRemoval knows the same ones but
// splits them between the student and the auditor request.
bool isStudentSide(int lessonIdentity)
{
    return lessonIdentity == ClusterMemberInfo::Student || lessonIdentity == ClusterMemberInfo::Auditor
        || lessonIdentity == ClusterMemberInfo::StudentSide1 || lessonIdentity == ClusterMemberInfo::StudentSide2;
}

// The profile window takes a course id, so any other type of conversation gives 0 and a group's id
// is not mistaken for a course's.
quint64 courseIdOf(const ClusterID &id)
{
    return id.type() == ClusterType::Course ? id.id() : 0;
}

} // namespace

MemberActions::MemberActions(ChatPageContext *page, ChatSendWidget *composer)
    : QObject(page->widget())
    , m_page(page)
    , m_composer(composer)
{
}

// ---- The rules ----

bool MemberActions::mayRemove(const ClusterInfo &info, quint64 me, const ClusterMemberInfo &sender)
{
    // Removal belongs to the owner alone, so a teacher who may mute still cannot remove. The
    // Privileged identity keeps a member from being removed even by the owner.
    return info.hasMember(sender.id) && info.ownerUID == me && sender.id != me
        && sender.identity != ClusterMemberInfo::Privileged;
}

bool MemberActions::mayMute(const ClusterInfo &info, quint64 me, const ClusterMemberInfo &sender)
{
    const ClusterMemberInfoPtr mine = info.getMember(me);
    // The user is judged by the class identity or as a teacher, the sender by the lesson identity,
    // so a member who is not on the student side cannot be muted. A user who is no member has no
    // entry, which refuses as well.
    return mine && (mine->identity == ClusterMemberInfo::Privileged || mine->isTeacher()) && sender.id != me
        && info.hasMember(sender.id) && isStudentSide(sender.lessonIdentity);
}

QJsonObject MemberActions::contactCard(const UserInfo &user)
{
    // The uid is cast to a signed number because QJsonValue has no unsigned 64-bit form; cardUid
    // accepts only positive signed values when it reads a card.
    return QJsonObject{{QStringLiteral("name"), user.displayName},
                       {QStringLiteral("mobile"), user.telephone},
                       {QStringLiteral("gender"), user.gender},
                       {QStringLiteral("zodiac"), 0},
                       {QStringLiteral("location"), user.location},
                       {QStringLiteral("sign"), user.sign},
                       {QStringLiteral("uid"), qint64(user.uid)}};
}

// Returns 0 for content that names nobody, and both callers take 0 as the sign to open no profile.
quint64 MemberActions::cardUid(const QString &content)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().contains(QStringLiteral("uid"))) {
        // Only the length is logged, because a card's content carries a person's name and phone
        // number.
        qWarning() << "contact card without a uid, content length" << content.size();
        return 0;
    }
    // A number or a decimal text; anything else, or a negative number, names nobody.
    const QVariant uid = document.object().value(QStringLiteral("uid")).toVariant();
    // The JSON number 42 and the text "42" both give 42. The text "abc" fails the conversion and
    // -5 fails the test for a positive value, so both give 0.
    bool ok = false;
    const qlonglong value = uid.toLongLong(&ok);
    return ok && value > 0 ? quint64(value) : 0;
}

// An empty string means success, which needs a network error of 0 and the service's number 1; a
// service number of 0 is a failure here. A null reply counts as a failure too.
QString MemberActions::removalFailure(const HandlerParam &reply)
{
    if (reply && reply->networkError() == 0 && reply->pareseErrorNo() == 1)
        return QString();
    return WebProxyError::convertResponseError(reply);
}

// ---- The avatar menu ----

void MemberActions::showHeadMenu(const QModelIndex &index, const QPoint &pos)
{
    const auto *item = ChatPageContext::itemAt(index);
    if (!item || m_page->isConversationInvalid())
        return;
    const ChatMsgPtr &msg = item->constChatMessage();
    // The menu's slots run without arguments, so the row is kept here for them. The message id
    // goes with the index so that headMenuItem can look for this message and not just for a
    // position in the list.
    m_headMenuIndex = index;
    m_headMenuMsgId = msg->msgID();

    const ClusterID id = m_page->clusterId();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    if (!info)
        return;
    // A sender who is no longer in the class gets no menu at all, not even the entry for the
    // profile.
    const ClusterMemberInfoPtr sender = info->getMember(msg->talkerUID());
    if (!sender)
        return;
    const quint64 me = CoreEngine::instance()->myUid();

    auto *menu = new KivMenuEx(false);
    // An entry is added only when its action makes sense for this pair of people: users cannot
    // mention themselves, and sharing a card is offered for friends only.
    if (msg->talkerUID() != me)
        menu->addAction(QStringLiteral("%1%2").arg(tr("ID_NewChat_mention"), mentionName(item)), this,
                        &MemberActions::onMention);
    menu->addAction(tr("ID_NewChat_lookCard"), this, &MemberActions::onMenuLookCard);
    if (mayRemove(*info, me, *sender))
        menu->addAction(tr("ID_MeetingClusterInfo_OutGrade"), this, &MemberActions::onMenuOutGrade);
    if (ContactsEngine::instance()->isFriend(sender->id))
        menu->addAction(tr("ID_MeetingClusterInfo_ShareCard"), this, &MemberActions::onMenuShareCard);
    if (mayMute(*info, me, *sender)) {
        if (sender->isMute)
            menu->addAction(tr("ID_NewChat_unmute"), this, &MemberActions::onMenuUnMute);
        else
            menu->addAction(tr("ID_NewChat_mute"), this, &MemberActions::onMenuMute);
    }
    if (!menu->actions().isEmpty())
        menu->exec(m_page->widget()->mapToGlobal(pos));
    // The menu is created here without a parent given, so it is also disposed of here. deleteLater
    // waits for the event loop, which lets the menu finish its last events first.
    menu->deleteLater();
}

ChatMessageItem *MemberActions::headMenuItem() const
{
    return ChatPageContext::itemAt(m_headMenuIndex, m_headMenuMsgId);
}

QString MemberActions::mentionName(const ChatMessageItem *item) const
{
    const ChatMsgPtr &msg = item->constChatMessage();
    // The sender's name carried by the message is handed over as the fallback for a class that
    // yields no name.
    return KivChat::memberNameOr(m_page->clusterId(), msg->talkerUID(), KivChat::MemberNameOptions::nickname().logged(),
                                 msg->strTalker());
}

// ---- The menu's actions ----

void MemberActions::onMention()
{
    // Tracking comes first in the menu's slots, before the row is looked up, so a choice is
    // recorded even when it then comes to nothing.
    trackClassManagement(QStringLiteral("@"));
    const ChatMessageItem *item = headMenuItem();
    // The state is read anew because the menu may have been open for a while: without class
    // information, or when muted, the composer is left untouched.
    if (!item || !ContactsEngine::instance()->clusterInfo(m_page->clusterId(), false)
        || m_page->isMuted(m_page->clusterId()))
        return;
    m_composer->mentionOne(mentionName(item), item->constChatMessage()->talkerUID(), false);
}

void MemberActions::onMenuLookCard()
{
    trackClassManagement(QStringLiteral("查看资料"));
    const ChatMessageItem *item = headMenuItem();
    if (!item)
        return;
    // This records the operation on the message and needs the row, unlike the class record above,
    // which is made in any case.
    m_page->trackMessageOperation(item->constChatMessage(), QStringLiteral("查看资料"));
    showPersonInfo(item->constChatMessage()->talkerUID());
}

void MemberActions::onMenuShareCard()
{
    trackClassManagement(QStringLiteral("分享名片"));
    const ChatMessageItem *item = headMenuItem();
    if (!item)
        return;
    const quint64 uid = item->constChatMessage()->talkerUID();
    const UserInfoPtr user = ContactsEngine::instance()->userInfo(uid, 0);
    if (!user) {
        qInfo() << "can not find user info:" << uid;
        return;
    }
    // The card travels as compact JSON text, the same form that cardUid parses when a card is
    // clicked.
    const QString card = QString::fromUtf8(QJsonDocument(contactCard(*user)).toJson(QJsonDocument::Compact));
    ShareToChatTool::instance()->shareNoAttachChatMsg(ContactCardType, card, QString(), {}, {}, m_page->widget());
}

void MemberActions::onMenuMute()
{
    // The flag means unmute, so false mutes and true in onMenuUnMute lifts the mute.
    setMute(false, QStringLiteral("禁言"));
}

void MemberActions::onMenuUnMute()
{
    setMute(true, QStringLiteral("解除禁言"));
}

void MemberActions::setMute(bool unmute, const QString &label)
{
    trackClassManagement(label);
    const ChatMessageItem *item = headMenuItem();
    if (!item || m_page->isConversationInvalid())
        return;
    const ClusterID id = m_page->clusterId();
    const ChatMsgPtr &msg = item->constChatMessage();
    // The roles may have changed while the menu was open.
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    const ClusterMemberInfoPtr sender = info ? info->getMember(msg->talkerUID()) : nullptr;
    // The sender is null whenever the class information is, so testing the sender first keeps the
    // dereference of info in the same condition valid.
    if (!sender || !mayMute(*info, CoreEngine::instance()->myUid(), *sender)) {
        qInfo() << "mute no longer allowed, uid" << msg->talkerUID() << "in" << id.toString();
        tellNoRight();
        return;
    }
    m_page->trackMessageOperation(msg, label);
    ContactsEngine::instance()->setMembersMute(id, {sender->id}, 0, unmute);
}

void MemberActions::onMenuOutGrade()
{
    trackClassManagement(QStringLiteral("移出班级"));
    const ChatMessageItem *item = headMenuItem();
    if (!item || m_page->isConversationInvalid())
        return;
    const ClusterID id = m_page->clusterId();
    // The ids are copied as values because the item may not outlive the box opened further down.
    const quint64 uid = item->constChatMessage()->talkerUID();
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    if (!info)
        return;
    // The request needs the user's phone number for students and auditors, so without user
    // information the removal ends before any question is asked.
    const UserInfoPtr user = ContactsEngine::instance()->userInfo(uid, 0);
    if (!user) {
        qInfo() << "can not find user info:" << uid;
        return;
    }
    const ClusterMemberInfoPtr member = info->getMember(uid);
    if (!member)
        return;
    if (!mayRemove(*info, me, *member)) {
        qInfo() << "removal no longer allowed, uid" << uid << "in" << id.toString();
        tellNoRight();
        return;
    }
    // A member without a known name is still asked about, with an empty place in the question.
    const QString name = KivChat::memberName(id, uid, KivChat::MemberNameOptions::plain().logged()).value_or(QString());
    // The box logs the text it is made with: the name goes in only afterwards.
    const QString question = tr("ID_MeetingClusterInfo_IFDeleteMember");
    auto *box = ThemeMessageBox<1>::create(nullptr, KivUtils::getMessageBoxTitle(QMessageBox::Question), question,
                                           KivMessageBox::Yes | KivMessageBox::No, KivMessageBox::Yes);
    box->setText(question.arg(name));
    // The box runs its own event loop, in which the page can go and take this object with it. The
    // guard is therefore tested before any member is read again.
    const QPointer<MemberActions> self(this);
    const int answer = box->exec();
    if (!self || answer != KivMessageBox::Yes)
        return;
    // Anything may have changed while the box was open: the class, the member, the user's right.
    const ClusterInfoPtr now = ContactsEngine::instance()->clusterInfo(id, false);
    const ClusterMemberInfoPtr still = now ? now->getMember(uid) : nullptr;
    // The page must still show the class the question was about, because requestRemoval takes the
    // course id from the page and not from its arguments. Without this comparison, a switch of
    // conversation would send the request for another class.
    if (m_page->clusterId() != id || m_page->isConversationInvalid() || !still || !mayRemove(*now, me, *still)) {
        qInfo() << "removal no longer allowed after the confirmation, uid" << uid << "in" << id.toString();
        tellNoRight();
        return;
    }
    // The class and member just read are passed on, so the request follows the lesson identity the
    // member has now. The user information is the one read before the box.
    if (!requestRemoval(*now, *still, *user))
        qInfo() << "no removal request for lesson identity" << still->lessonIdentity << "uid" << uid;
}

// The result tells whether a request was sent, not whether the member was removed; that comes
// later through the callback.
bool MemberActions::requestRemoval(const ClusterInfo &info, const ClusterMemberInfo &member, const UserInfo &user)
{
    const quint64 courseId = m_page->clusterId().id();
    const quint64 uid = user.uid;
    const QPointer<QWidget> page(m_page->widget());
    // The callback captures the uid and a guarded page pointer instead of this object. A failure
    // is logged in any case, and the popup is shown only while the page exists.
    auto done = [page, uid](HandlerParam reply) {
        const QString failure = removalFailure(reply);
        if (failure.isEmpty()) {
            qInfo() << "member removed from the class, uid" << uid;
            return;
        }
        // A null reply is logged as network error -1 and error number 0, which keeps it apart from
        // a reply that did arrive.
        qWarning() << "member removal failed, uid" << uid << "networkError" << (reply ? reply->networkError() : -1)
                   << "errorNo" << (reply ? reply->pareseErrorNo() : 0);
        if (page)
            SimpleMessagePopup::popupSimpleMessage(failure, page, KivChat::TipPopupMs);
    };
    const auto pod = QSharedPointer<CommonPostParamPod>::create(0, QPointer<QObject>(m_page->widget()), false, false);
    // Each kind of member has its own request. StudentSide1 goes with the students and
    // StudentSide2 with the auditors, both by phone number and uid, while teachers and assistants
    // are named by uid alone.
    switch (member.lessonIdentity) {
    case ClusterMemberInfo::Student:
    case ClusterMemberInfo::StudentSide1:
        KivHttpManager::requestDelCourseStudent(info.schoolId, courseId, {user.telephone}, {uid}, done, pod);
        return true;
    case ClusterMemberInfo::Auditor:
    case ClusterMemberInfo::StudentSide2:
        KivHttpManager::requestDelCourseAudit(info.schoolId, courseId, {user.telephone}, {uid}, done, pod);
        return true;
    case ClusterMemberInfo::Teacher:
    case ClusterMemberInfo::AssistantTeacher:
        KivHttpManager::requestDelCourseTeacher(info.schoolId, courseId, uid, done, pod);
        return true;
    // mayRemove does not look at the lesson identity, so a member who passed it can still arrive
    // here. The false result makes the caller log that nothing was sent.
    default:
        return false;
    }
}

void MemberActions::tellNoRight() const
{
    SimpleMessagePopup::popupSimpleMessage(tr("ID_NewChat_MemberActionNoRight"), m_page->widget(), KivChat::TipPopupMs);
}

// ---- Cards ----

void MemberActions::lookInfo(const QModelIndex &index, bool isCardItem)
{
    const ChatMessageItem *item = ChatPageContext::itemAt(index);
    if (!item || m_page->isConversationInvalid())
        return;
    const ChatMsgPtr &msg = item->constChatMessage();
    // In an assistant conversation this test comes before the one for cards, so even a card sent
    // by the other side opens the assistant's window. The user's own messages go on to the cases
    // below.
    if (m_page->clusterId().type() == ClusterType::Assistant && msg->talkerUID() != CoreEngine::instance()->myUid()) {
        showAssistantInfo();
        return;
    }
    if (isCardItem) {
        // A card without a usable uid opens nothing; it does not fall back to the sender's
        // profile.
        if (const quint64 uid = cardUid(msg->content()))
            showPersonInfo(uid);
        return;
    }
    showPersonInfo(msg->talkerUID());
}

void MemberActions::showDetails(ChatMessageItem *item)
{
    if (!item)
        return;
    const ChatMsgPtr &msg = item->constChatMessage();
    // The message's type chooses the window here, whereas lookInfo relies on its caller's flag.
    // Messages that are no card lead to the sender's profile.
    switch (msg->type()) {
    case ChatMsgType::ClusterCard:
        // The course's information, fetched by the card; a failure is told over the page.
        if (auto *card = qobject_cast<ChatMessageClusterCardItem *>(item))
            card->requestOpenCourseInfo(m_page->widget());
        break;
    case ChatMsgType::Card:
        if (const quint64 uid = cardUid(msg->content()))
            showPersonInfo(uid);
        break;
    default:
        showPersonInfo(msg->talkerUID());
        break;
    }
}

void MemberActions::showPersonInfo(quint64 uid) const
{
    const ClusterID id = m_page->clusterId();
    // A uid of 0 is dropped only in a course; in other conversations it is passed on to the
    // profile window.
    if (uid == 0 && id.type() == ClusterType::Course)
        return;
    PersonInfoWidget::showFloatWidget(uid, QCursor::pos(), PersonInfoWidget::AtPoint, courseIdOf(id), false, false);
}

void MemberActions::showAssistantInfo() const
{
    AssistantInfoWidget::showFloatWidget(QCursor::pos(), AssistantInfoWidget::AtPoint);
}

// ---- Usage tracking ----

void MemberActions::trackClassManagement(const QString &operation) const
{
    const ClusterID id = m_page->clusterId();
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    // The user's entry is null whenever the class information is, so the single test below covers
    // both. Nothing is recorded for a user who is no member, as the record includes the role in
    // the class.
    const ClusterMemberInfoPtr mine = info ? info->getMember(me) : nullptr;
    if (!mine)
        return;
    KivTrack::instance()->track(QStringLiteral("ClassManagement"),
                                {{QStringLiteral("operation_type"), operation},
                                 {QStringLiteral("class_name"), info->name},
                                 {QStringLiteral("school_id"), QString::number(info->schoolId)},
                                 {QStringLiteral("class_id"), QString::number(id.id())},
                                 {QStringLiteral("class_role"), KivChat::classRoleLabel(*info, *mine, me)}});
}
