/*
 * Turns one press of a composer button into a chain of asynchronous service calls that ends with a
 * classroom created and announced in the conversation. A private conversation goes from settings
 * straight to creation, while a course passes a permission check, a settings request, a modal form
 * and a second permission check. The conversation is not sent as a request parameter for settings:
 * it travels beside each request in a QVariant and is compared with the one shown when the reply
 * arrives. Whom to invite is held in members until the creation is sent, then kept per
 * conversation until its reply. Callbacks hold weak pointers, since replies can outlive the
 * composer.
 */
#include "ChatTempClassroom.h"

#include "composer/CreateTmpClassroomWidget.h"
#include "composer/MentionsModel.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivTransferEngine/WebProxyHelper.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivHttpResponseParser.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/kivmessagebox>

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtDebug>

#include <algorithm>
#include <limits>

using namespace KivEngine;

namespace {

// The settings request and the creation request number their types differently: one-to-one is 2 in
// both, but a course is 3 when settings are asked for and 1 when the classroom is created. The two
// sets of constants can't be swapped for one another.
constexpr int OneToOneSettingType = 2;
constexpr int CourseSettingType = 3;
constexpr int CourseClassroomType = 1;
constexpr int OneToOneClassroomType = 2;
// Goes with the settings request that createTemporaryClassroom makes for private conversations.
// Its reply slot reads only the SID, so the on-stage count is fixed here instead of coming from
// the reply.
constexpr int OlderOnStageCount = 2;
constexpr int FormDialogType = 5;
const QSize FormSize(578, 258);

// Has no hover or pressed rules, unlike the normal style, so a forbidden button doesn't react
// visibly to the mouse.
const QString ForbiddenStyle = QStringLiteral(
    "QPushButton{background: transparent; border: none; text-align: right; image-position: left; color: #666; "
    "font-size:12px; image: url(':/chat/images/chat/tempClass_disabled.svg');}");
const QString NormalStyle = QStringLiteral(
    "QPushButton{background: transparent; border: none; text-align: right; image-position: left; color: #666; "
    "font-size:12px; image: url(':/chat/images/chat/tempClass_normal.svg');}QPushButton:hover{image: "
    "url(':/chat/images/chat/tempClass_hover.svg'); color: #6DCEA0;}QPushButton:pressed{image: "
    "url(':/chat/images/chat/tempClass_pressed.svg'); color: #2BA76B;}QPushButton:disabled{image: "
    "url(':/chat/images/chat/tempClass_normal.svg'); color: #e1e1e1;}");

// A null member counts as not teaching, so callers can pass the result of a failed lookup
// directly.
bool isTeachingRole(const ClusterMemberInfoPtr &member)
{
    return member && (member->lessonIdentity == ClusterMemberInfo::Teacher
                      || member->lessonIdentity == ClusterMemberInfo::AssistantTeacher);
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// What a settings reply slot is given.
struct SettingsReply
{
    QString data;
    int networkError = 0;
    // 1 is the success code, not an error. A failed transport leaves it at 1, so the slots have to
    // test networkError as well as errorNo.
    int errorNo = 1;
    QString errorString;
};

// The service's reply as the slots read it. With runningAsText, a running classroom's error
// text is the reply's data, which the failure text is made of.
SettingsReply adaptSettingsReply(const HandlerParam &reply, bool runningAsText)
{
    // A null reply becomes networkError -1. A body that isn't a JSON object parses to an empty
    // one, so errno reads as 0, which differs from 1 and is handled as a failure. A success
    // without "data" yields "{}", which still passes the slots' isObject test and is then stopped
    // in a private conversation by the missing SID.
    SettingsReply adapted;
    if (!reply) {
        adapted.networkError = -1;
        return adapted;
    }
    adapted.networkError = reply->networkError();
    adapted.errorString = reply->errorString();
    if (adapted.networkError == 0) {
        const QJsonObject body = QJsonDocument::fromJson(reply->responseData()).object();
        const QJsonObject info = body.value(QStringLiteral("error_info")).toObject();
        adapted.errorNo = info.value(QStringLiteral("errno")).toInt();
        adapted.errorString = info.value(QStringLiteral("error")).toString();
        const QJsonObject data = body.value(QStringLiteral("data")).toObject();
        if (adapted.errorNo == 1)
            adapted.data = compact(data);
        if (runningAsText && adapted.errorNo == WebProxyError::TempClassroomRunning)
            adapted.errorString = compact(data);
    }
    if (adapted.networkError != 0 || adapted.errorNo != 1)
        // The service's text may echo anything: its length only.
        qInfo() << QStringLiteral("networkError=%1, errorNo=%2, errorString=%3")
                       .arg(adapted.networkError)
                       .arg(adapted.errorNo)
                       .arg(adapted.errorString.size());
    return adapted;
}

QSharedPointer<CommonPostParamPod> postParam(QObject *receiver)
{
    return QSharedPointer<CommonPostParamPod>::create(0, receiver, false, false);
}

} // namespace

const QString ChatTempClassroom::ModeSettingKey = QStringLiteral("Classroom/TMPCLASSROOM_MODE");

// Being a child of the composer, this object is destroyed with it. The button is a plain pointer
// that must stay valid as long, and its look isn't set until the first setCluster.
ChatTempClassroom::ChatTempClassroom(QWidget *composer, QPushButton *button)
    : QObject(composer)
    , m_composer(composer)
    , m_button(button)
{
}

void ChatTempClassroom::setCluster(const ClusterID &cid)
{
    // Pending releases are deliberately left alone here: they are keyed by their own conversation,
    // so a creation already sent still posts its message and invitations there after a switch.
    m_clusterID = cid;
    // Whom a form chose to invite belongs to its conversation.
    m_isReleaseToAll = false;
    m_releaseMembers.clear();
    updateTempClassForbidden();
}

void ChatTempClassroom::updateTempClassForbidden()
{
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterID, false);
    const ClusterMemberInfoPtr mine = info ? info->getMember(CoreEngine::instance()->myUid()) : nullptr;
    // The role decides which restriction in the course attributes applies: teachers and assistants
    // are tested against the teacher one, everyone else against the student one.
    if (mine) {
        m_forbidTempClass = isTeachingRole(mine) ? ClusterInfo::forbidTeacherTempClass(info->courseAttr)
                                                 : ClusterInfo::forbidStuTempClass(info->courseAttr);
    }
    // Only the cursor and the style change; the button stays enabled and still receives presses.
    // start() doesn't look at the flag, so its caller has to ask isForbidden() first.
    m_button->setCursor(m_forbidTempClass ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
    m_button->setStyleSheet(m_forbidTempClass ? ForbiddenStyle : NormalStyle);
}

ClusterInfoPtr ChatTempClassroom::memberRecord() const
{
    // Returns null both when the conversation has no record and when the user isn't valid in it.
    // Callers treat the two alike and stop without a message.
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterID, false);
    if (!info || !info->isValid(CoreEngine::instance()->myUid()))
        return nullptr;
    return info;
}

void ChatTempClassroom::enableButton(bool enabled)
{
    m_button->setEnabled(enabled);
}

void ChatTempClassroom::warn(const QString &text)
{
    ThemeMessageBox<1>::warning(m_composer, KivUtils::getMessageBoxTitle(QMessageBox::Warning), text,
                                KivMessageBox::Ok, KivMessageBox::NoButton);
}

// ---- The press ----

void ChatTempClassroom::start()
{
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info = memberRecord();
    if (m_clusterID.type() == ClusterType::Private) {
        // Tested before the button is disabled, because with no request sent there would be no
        // reply to enable it again.
        if (!info)
            return;
        enableButton(false);
        // A one-to-one request has no school or course: the user's own uid stands as SID and as
        // teacher, and the course id is 0. The members are everyone in the conversation, whereas
        // the course request below names the user alone.
        requestGetTemporaryClassroomSettingNew(me, 0, OneToOneSettingType, me,
                                               membersJsonOfAll(*info, "can not find user info for"),
                                               QVariant::fromValue(m_clusterID));
        return;
    }
    if (!info)
        return;
    const quint64 schoolId = info->schoolId;
    const ClusterID startedFor = m_clusterID;
    // The continuation may run at once or after a course lookup, so the conversation and school
    // are captured by value. The button is disabled inside it, which leaves it usable when the
    // check refuses and the continuation never runs.
    checkStudentPermission(info, [this, schoolId, startedFor, me]() {
        // Settings of the course the check was for, for that course only.
        if (m_clusterID != startedFor) {
            qInfo() << "temporary classroom: the conversation changed during the check, id" << startedFor.id();
            return;
        }
        requestGetTemporaryClassroomSettingNew(schoolId, startedFor.id(), CourseSettingType, me, membersJsonOfMe(),
                                               QVariant::fromValue(startedFor));
        enableButton(false);
    });
}

void ChatTempClassroom::checkStudentPermission(const ClusterInfoPtr &info, std::function<void()> next)
{
    // When the record already carries the course attributes, the answer comes synchronously and
    // next runs before this returns. Otherwise the course is fetched and next runs later from the
    // event loop, so callers must not count on either order.
    if (info->hasCourseAttr) {
        checkedStudentPermission(info, info->disableCreateTempClass, next);
        return;
    }
    qInfo() << " GetCourseInfoRequest request ";
    auto *watcher = new QFutureWatcher<CourseInfoPtr>(this);
    // This object is the connection's context, so Qt drops the connection when it is destroyed.
    // The callers' continuations capture a bare this and depend on that.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, info, next]() {
        watcher->deleteLater();
        // A future that was cancelled or finished without a result has nothing for result() to
        // return, hence the count test. The course is then null, which counts as not disabled, and
        // the start goes on.
        const CourseInfoPtr course = watcher->future().resultCount() > 0 ? watcher->result() : CourseInfoPtr();
        checkedStudentPermission(info, course && course->disableCreateTempClass, next);
    });
    // Set after the connection is made, so that a future already finished can't signal before
    // anyone listens.
    watcher->setFuture(CourseEngine::instance()->requestCourseInfo(info->schoolId, m_clusterID.id(), 0));
}

void ChatTempClassroom::checkedStudentPermission(const ClusterInfoPtr &info, bool disabled,
                                                 const std::function<void()> &next)
{
    if (disabled) {
        const quint64 me = CoreEngine::instance()->myUid();
        const ClusterMemberInfoPtr mine = info->getMember(me);
        // The owner passes whatever their lesson identity is, as do teachers and assistants, but
        // each needs a member entry. A plain student gets the message box and next is never
        // called.
        if (!mine || (info->ownerUID != me && !isTeachingRole(mine))) {
            ThemeMessageBox<1>::information(m_composer, KivUtils::getMessageBoxTitle(QMessageBox::Information),
                                            tr("ID_ChatSend_NoAllowStudentsInitiateTempClassrooms"),
                                            KivMessageBox::Ok, KivMessageBox::NoButton);
            return;
        }
    }
    next();
}

QString ChatTempClassroom::membersJsonOfAll(const ClusterInfo &info, const char *logPrefix)
{
    QJsonArray members;
    for (const ClusterMemberInfoPtr &member : info.vaildMmembers()) {
        // Members without a user record are logged and left out, so the array can be shorter than
        // the member list. Uids are written as strings, which keeps every digit of values above
        // 2^53 that a JSON number held as a double would lose.
        const UserInfoPtr user = ContactsEngine::instance()->userInfo(member->id, 0);
        if (!user) {
            qInfo() << logPrefix << member->id;
            continue;
        }
        members.append(QJsonObject{{QStringLiteral("uid"), QString::number(user->uid)},
                                   {QStringLiteral("nickname"), user->nickname}});
    }
    return compact(members);
}

QString ChatTempClassroom::membersJsonOfMe()
{
    const CoreEngine *core = CoreEngine::instance();
    return compact(QJsonArray{QJsonObject{{QStringLiteral("uid"), QString::number(core->myUid())},
                                          {QStringLiteral("nickname"), core->myNickname()}}});
}

// ---- Settings ----

void ChatTempClassroom::requestGetTemporaryClassroomSettingNew(quint64 sid, quint64 clientCourseId, int type,
                                                               quint64 teacherUid, const QString &membersJson,
                                                               const QVariant &extra)
{
    const QMap<QString, QVariant> params{{QStringLiteral("SID"), QString::number(sid)},
                                         {QStringLiteral("temporaryClassroomType"), QString::number(type)},
                                         {QStringLiteral("clientCourseId"), QString::number(clientCourseId)},
                                         {QStringLiteral("teacherUID"), QString::number(teacherUid)},
                                         {QStringLiteral("members"), membersJson}};
    QPointer<ChatTempClassroom> self(this);
    KivHttpManager::noSetHeaderCommonPost(
        params,
        [self, extra](HandlerParam reply) {
            const SettingsReply adapted = adaptSettingsReply(reply, true);
            if (self)
                self->onGetTemporaryClassroomSettingNew(adapted.data, extra, adapted.networkError, adapted.errorNo,
                                                        adapted.errorString);
        },
        KivHttpManager::TemporaryClassroomSettingNewPath, postParam(this));
}

void ChatTempClassroom::onGetTemporaryClassroomSettingNew(QString data, QVariant extra, int networkError,
                                                          int errorNo, QString errorString)
{
    // Handles both kinds of conversation: a private one goes on to the creation without asking
    // anything, a course stores the settings and opens the form. Each early return enables the
    // button again, and a new exit has to do the same or the button stays disabled.
    const ClusterID replyFor = extra.value<ClusterID>();
    if (networkError != 0 || errorNo != 1) {
        warn(WebProxyError::convertCreateTemporaryClassroomError(networkError, errorNo, errorString));
        enableButton(true);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject()) {
        qWarning() << "parser data error:" << "length" << data.size();
        enableButton(true);
        return;
    }
    const QJsonObject settings = document.object();
    const QString sidKey = QStringLiteral("SID");
    if (m_clusterID.type() == ClusterType::Private) {
        // Only the conversation shown invites its members.
        if (replyFor != m_clusterID || !settings.contains(sidKey)) {
            enableButton(true);
            return;
        }
        const quint64 sid = TmpClassroomModeInfo::readCount(settings, sidKey);
        const TmpClassroomModeInfo oneToOne = TmpClassroomModeInfo::fromJson(TmpClassroomModeInfo::Online, settings);
        const ClusterInfoPtr info = memberRecord();
        if (info) {
            // Counts are read as unsigned 64-bit values, while the request takes int. Capping
            // before the cast turns 3000000000 into 2147483647, where a bare cast could give a
            // negative number.
            const int onStage = int(std::min<quint64>(oneToOne.onStageCount, std::numeric_limits<int>::max()));
            const int length = int(std::min<quint64>(oneToOne.classroomTimeLength, std::numeric_limits<int>::max()));
            requestCreateTemporaryClassroom(sid, 0, OneToOneClassroomType, CoreEngine::instance()->myUid(), onStage,
                                            membersJsonOfAll(*info, "can not find user info:"), extra, QString(),
                                            int(TmpClassroomModeInfo::Online), length);
        }
        enableButton(true);
        return;
    }
    // The settings below are stored in members that the form reads, so a reply for another course
    // must be turned away before any of them is written.
    if (replyFor.id() != m_clusterID.id()) {
        enableButton(true);
        return;
    }
    const QString wisdomKey = QStringLiteral("wisdomMode");
    const QString onlineKey = QStringLiteral("onlineMode");
    if (settings.contains(wisdomKey))
        m_wisdomModeInfo = TmpClassroomModeInfo::fromJson(TmpClassroomModeInfo::Wisdom, settings.value(wisdomKey).toObject());
    if (settings.contains(onlineKey))
        m_onlineModeInfo = TmpClassroomModeInfo::fromJson(TmpClassroomModeInfo::Online, settings.value(onlineKey).toObject());
    // The flat form wins over "onlineMode".
    if (settings.contains(sidKey)) {
        // Only the count and the length are taken over; the other fields of the online settings
        // stay as they were. With 7 on stage in "onlineMode" and 4 in the flat form, the stored
        // count is 4 and the form's subtitle reads 1V3.
        const TmpClassroomModeInfo flat = TmpClassroomModeInfo::fromJson(m_onlineModeInfo.mode, settings);
        m_onlineModeInfo.onStageCount = flat.onStageCount;
        m_onlineModeInfo.classroomTimeLength = flat.classroomTimeLength;
    }
    // The form runs a nested event loop in which the composer, and so this object, may be
    // destroyed. Touching the button afterwards without this test would use freed memory.
    QPointer<ChatTempClassroom> self(this);
    selectTemporaryClassroomMode();
    if (self)
        enableButton(true);
}

void ChatTempClassroom::onGetTemporaryClassroomSettingFinished(QString data, QVariant extra, int networkError,
                                                               int errorNo, QString errorString)
{
    if (networkError != 0 || errorNo != 1) {
        warn(WebProxyError::convertGetTemporaryClassroomSettingError(networkError, errorNo, errorString));
        enableButton(true);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    const QString sidKey = QStringLiteral("SID");
    if (!document.isObject()) {
        qWarning() << "parser data error:" << "length" << data.size();
        enableButton(true);
        return;
    }
    // Reads the record of the conversation now shown, so it is usable only together with the test
    // below that the reply belongs to that same conversation. Otherwise the members of one would
    // be invited for another.
    const ClusterInfoPtr info = memberRecord();
    if (!document.object().contains(sidKey) || extra.value<ClusterID>() != m_clusterID || !info) {
        enableButton(true);
        return;
    }
    enableButton(false);
    // Only the SID comes from the reply. The name is empty and the mode and length are invalid
    // QVariants, so this creation states none of the three.
    requestCreateTemporaryClassroom(TmpClassroomModeInfo::readCount(document.object(), sidKey), 0,
                                    OneToOneClassroomType, CoreEngine::instance()->myUid(), OlderOnStageCount,
                                    membersJsonOfAll(*info, "can not find user info:"), extra, QString(), QVariant(),
                                    QVariant());
    enableButton(true);
}

void ChatTempClassroom::onCreateCheckTemporaryClassroomNextTime(QString data, QVariant extra, int networkError,
                                                                int errorNo, QString errorString)
{
    Q_UNUSED(data)
    Q_UNUSED(extra)
    QPointer<ChatTempClassroom> self(this);
    // A successful check opens the form with the settings already stored; no new settings are
    // requested.
    if (networkError == 0 && errorNo == 1)
        selectTemporaryClassroomMode();
    else
        warn(WebProxyError::convertCreateTemporaryClassroomError(networkError, errorNo, errorString));
    if (self)
        enableButton(true);
}

// ---- The form ----

void ChatTempClassroom::selectTemporaryClassroomMode()
{
    // Conversations other than courses have no form, so they go directly to the creation step.
    if (m_clusterID.type() != ClusterType::Course) {
        createTemporaryClassroom();
        return;
    }
    const ClusterID shownFor = m_clusterID;
    auto *form = new CreateTmpClassroomWidget(m_clusterID, int(std::min<quint64>(m_onlineModeInfo.classroomTimeLength,
                                                                                  std::numeric_limits<int>::max())));
    form->setFixedSize(FormSize);
    form->setModeInfo(TmpClassroomModeInfo::Online, m_onlineModeInfo);
    form->setModeInfo(TmpClassroomModeInfo::Wisdom, m_wisdomModeInfo);
    // The dialog is parented two levels above the composer when both ancestors exist, and to the
    // composer itself otherwise.
    QWidget *anchor = m_composer->parentWidget() && m_composer->parentWidget()->parentWidget()
                          ? m_composer->parentWidget()->parentWidget()
                          : m_composer;
    // The dialog runs its own loop: its owner may go meanwhile, and this object with it.
    QPointer<KivCustomNormalDialog> dialog =
        new KivCustomNormalDialog(FormDialogType, anchor, Qt::WindowFlags(), nullptr, false);
    dialog->setCenterWidget(form, true);
    dialog->setTitleText(form->getTitleText());
    // The stored count includes the teacher's place, so one is taken off: 7 on stage shows as 1V6.
    // The cast to a signed type comes before the subtraction.
    dialog->setSubTitleText(QStringLiteral("1V%1").arg(qlonglong(m_onlineModeInfo.onStageCount) - 1));
    connect(form, &CreateTmpClassroomWidget::clickBtnOk, dialog, &QDialog::accept);
    connect(form, &CreateTmpClassroomWidget::clickBtnCancel, dialog, &QDialog::reject);
    QPointer<ChatTempClassroom> self(this);
    const int result = dialog->exec();
    // If the anchor was destroyed during exec, the dialog went with it and the form can't be read.
    // If only this object is gone, the dialog still has to be deleted; deleting a null pointer
    // does nothing.
    if (!self || !dialog) {
        delete dialog;
        return;
    }
    const bool accepted = result == QDialog::Accepted;
    // The form sits inside the dialog, so its answers are copied out before the dialog is deleted.
    const bool releaseToAll = form->isReleaseToAll();
    const std::vector<quint64> members = form->getSelectedMembers();
    const QString name = form->getClassroomName();
    delete dialog;
    if (!accepted)
        return;
    // The nested loop lets the user switch conversations while the form is open. Storing the
    // choice then would undo the reset in setCluster and invite one course's members into another
    // conversation.
    if (m_clusterID != shownFor) {
        qInfo() << "temporary classroom: the form's conversation is no longer shown, id" << shownFor.id();
        return;
    }
    m_isReleaseToAll = releaseToAll;
    m_releaseMembers = members;
    m_tmpClassroomMode = TmpClassroomModeInfo::Online;
    m_tmpClassroomName = name;
    createTemporaryClassroom();
    KivSettings::instance()->setSetting(ModeSettingKey, m_tmpClassroomMode);
}

void ChatTempClassroom::onTmpClassroomCreateClicked()
{
    // Continues with the mode, name and invitations already stored, without showing a form.
    delete m_tmpClassroomPopup.data();
    m_tmpClassroomPopup = nullptr;
    createTemporaryClassroom();
}

void ChatTempClassroom::onTmpClassroomCancelClicked()
{
    if (!m_tmpClassroomPopup)
        return;
    m_tmpClassroomPopup->close();
    delete m_tmpClassroomPopup.data();
    m_tmpClassroomPopup = nullptr;
}

// ---- The creation ----

void ChatTempClassroom::createTemporaryClassroom()
{
    // For a private conversation this only asks for the SID; the creation itself is sent from
    // onGetTemporaryClassroomSettingFinished when the reply arrives.
    if (m_clusterID.type() == ClusterType::Private) {
        enableButton(false);
        const QVariant extra = QVariant::fromValue(m_clusterID);
        const QMap<QString, QVariant> params{
            {QStringLiteral("UID"), QString::number(CoreEngine::instance()->myUid())}};
        QPointer<ChatTempClassroom> self(this);
        KivHttpManager::noSetHeaderCommonPost(
            params,
            [self, extra](HandlerParam reply) {
                const SettingsReply adapted = adaptSettingsReply(reply, false);
                // Recorded before the test of self, so a failure is counted even when the composer
                // closed before the reply.
                if (adapted.networkError != 0 || adapted.errorNo != 1)
                    WebProxyError::updateWebErrorStatistic(
                        QStringLiteral("onGetTemporaryClassroomSettingFinished"),
                        QStringLiteral("networkError=%1, errorNo=%2").arg(adapted.networkError).arg(adapted.errorNo));
                if (self)
                    self->onGetTemporaryClassroomSettingFinished(adapted.data, extra, adapted.networkError,
                                                                 adapted.errorNo, adapted.errorString);
            },
            KivHttpManager::TemporaryClassroomSettingPath, postParam(this));
        return;
    }
    const ClusterInfoPtr info = memberRecord();
    if (!info)
        return;
    const TmpClassroomModeInfo &mode =
        m_tmpClassroomMode == TmpClassroomModeInfo::Online ? m_onlineModeInfo : m_wisdomModeInfo;
    // The chosen mode's numbers are copied before the check starts. The check may finish later,
    // after another settings reply has overwritten the members that mode refers to.
    const int onStage = int(std::min<quint64>(mode.onStageCount, std::numeric_limits<int>::max()));
    const qlonglong length =
        qlonglong(std::min<quint64>(mode.classroomTimeLength, quint64(std::numeric_limits<qlonglong>::max())));
    const quint64 schoolId = info->schoolId;
    const ClusterID startedFor = m_clusterID;
    // The permission is checked again although start() did so, because this step can be reached
    // without it and the course may have changed while the form was open.
    checkStudentPermission(info, [this, schoolId, startedFor, onStage, length]() {
        if (m_clusterID != startedFor) {
            qInfo() << "temporary classroom: the conversation changed during the check, id" << startedFor.id();
            return;
        }
        const QString members = membersJsonOfMe();
        enableButton(false);
        // An empty name from the form is replaced by the user's display name followed by a
        // translated suffix.
        if (m_tmpClassroomName.isEmpty())
            m_tmpClassroomName = CoreEngine::instance()->myDisplayName() + tr("ID_ChatSend_SomeOneTemporaryClassroom");
        requestCreateTemporaryClassroom(schoolId, startedFor.id(), CourseClassroomType, CoreEngine::instance()->myUid(),
                                        onStage, members, QVariant::fromValue(startedFor), m_tmpClassroomName,
                                        m_tmpClassroomMode, length);
    });
}

void ChatTempClassroom::requestCreateTemporaryClassroom(quint64 sid, quint64 courseId, int classroomType,
                                                        quint64 teacherUid, int onStageCount,
                                                        const QString &membersJson, const QVariant &extra,
                                                        QString name, const QVariant &mode,
                                                        const QVariant &timeLength)
{
    // The creation takes whom the last form chose; the next one chooses again.
    m_pendingReleases.insert(extra.value<ClusterID>(), Release{m_isReleaseToAll, m_releaseMembers});
    m_isReleaseToAll = false;
    m_releaseMembers.clear();
    QPointer<ChatTempClassroom> self(this);
    KivHttpManager::requestCreateTemporaryClassroom(
        sid, courseId, classroomType, teacherUid, onStageCount, membersJson, extra, name, mode, timeLength,
        WebProxyHelper::getTrackJson(),
        [self, onStageCount, extra, name, mode](HandlerParam reply) {
            KivHttpResponseParser::parseRequestCreateTemporaryClassroom(
                reply, onStageCount, extra, name, mode,
                [self](const QString &data, const QVariant &replyExtra, int networkError, int errorNo,
                       const QString &errorString) {
                    if (self)
                        self->onCreateTemporaryClassroomFinished(data, replyExtra, networkError, errorNo, errorString);
                });
        },
        postParam(this));
}

void ChatTempClassroom::onCreateTemporaryClassroomFinished(QString data, QVariant extra, int networkError,
                                                           int errorNo, QString errorString)
{
    const ClusterID cid = extra.value<ClusterID>();
    // Taken before the result is looked at, so a failed creation also drops its entry. The
    // conversation comes from extra, not from the one shown: after a switch, the classroom is
    // still announced where it was started. The message goes out first and the invitations follow
    // it.
    const Release release = m_pendingReleases.take(cid);
    if (networkError != 0 || errorNo != 1) {
        warn(WebProxyError::convertCreateTemporaryClassroomError(networkError, errorNo, errorString));
    } else if (cid.id() == 0) {
        qWarning() << "temporary classroom: a creation without its conversation";
    } else {
        ChatEngine::instance()->sendCustomMsg(int(ChatMsgType::TempClassroom), cid, data, QString(), {}, 0);
        postRelease(cid, release);
    }
    enableButton(true);
}

void ChatTempClassroom::postRelease(const ClusterID &cid, const Release &release)
{
    ChatEngine *chat = ChatEngine::instance();
    // Everyone is invited only by whoever may mention everyone there.
    if (release.toAll && MentionsModel::canMentionEveryone(cid)) {
        chat->sendText(cid, QStringLiteral("@%1").arg(tr("ID_all")), {0}, 0, QString(), 0);
        return;
    }
    if (release.members.empty())
        return;
    qInfo() << "get cluster member nickname, cid" << cid.id() << "members:" << release.members;
    const std::map<quint64, QString> names = ContactsEngine::instance()->memberDisplayNames(
        cid, release.members, std::nullopt, false, false, false, false, false);
    QString text;
    std::vector<quint64> mentioned;
    // The map yields ascending uids, not the order of choice, and text and mention list are built
    // together so they match. Names A for uid 5 and B for uid 9 give "@A  @B  " and {5, 9}. A
    // member for whom no name came back appears in neither, and if none did, nothing is sent.
    for (const auto &name : names) {
        text += QLatin1Char('@') + name.second + QStringLiteral("  ");
        mentioned.push_back(name.first);
    }
    if (!text.isEmpty())
        chat->sendText(cid, text, mentioned, 0, QString(), 0);
}
