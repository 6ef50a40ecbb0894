/*
 * Lets a user pick people for the cluster shown by a group page and hands the picks to whichever
 * backend suits that cluster. A button click is checked against the cached cluster info and then
 * goes out as a bus signal. openPicker checks membership again, because its caller need not be the
 * button, and runs the picker inside a modal dialog with its own event loop. On acceptance,
 * addPicked sends the uids by cluster type, and a course's HTTP reply goes back to the page. The
 * cluster is read from m_page at each call, so a request for another cluster is ignored.
 */
#include "mainwindow/GroupMemberJoin.h"

#include "mainwindow/GroupChatWidget.h"

#include <KivCommon/ClusterJoinWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivTransferEngine/WebProxyHelper.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivHttpResponseParser.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/kivmessagebox>

#include <QMessageBox>
#include <QPointer>
#include <QVector>
#include <QtDebug>

#include <map>

using namespace KivEngine;

namespace {

constexpr int PickerDialogType = 5;
constexpr int DefaultLastTab = 1;
constexpr int PickerMinimumWidth = 688;
constexpr int PickerMinimumHeight = 568;

} // namespace

// Saved settings are stored under this exact text. If it changes, the remembered tab is no longer
// found and DefaultLastTab is used instead.
const QString GroupMemberJoin::LastTabKey = QStringLiteral("JoinLastWidget");

GroupMemberJoin::GroupMemberJoin(GroupChatWidget *page)
    : QObject(page)
    , m_page(page)
{
}

// Ownership is tested first, so an owner who also teaches gets 0. A uid that is not in the member
// list gets 2, the same as a plain member.
int GroupMemberJoin::pickerRole(const ClusterInfo &info, quint64 uid)
{
    if (info.ownerUID == uid)
        return 0;
    const ClusterMemberInfoPtr member = info.getMember(uid);
    return member && member->isTeacher() ? 1 : 2;
}

void GroupMemberJoin::addMemberClicked()
{
    const ClusterID id = m_page->clusterId();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    if (!info || !info->isValid(CoreEngine::instance()->myUid()) || !info->hasCourseAttr)
        return;
    const bool isAccess = info->everyoneCanJoin;
    // Queued so that the signal is emitted only after the click handler has returned. With m_page
    // as the context object, the call is dropped if the page is destroyed first, and the lambda
    // holds copies instead of reading the page later.
    QMetaObject::invokeMethod(
        m_page,
        [id, isAccess]() {
            auto *bus = ImSignalObject::instance();
            emit bus->openClusterJoinWidget(id, 0, false, isAccess);
        },
        Qt::QueuedConnection);
}

void GroupMemberJoin::openPicker(const ClusterID &id, int index, bool autoAction, bool isAccess)
{
    // The second test matters for a page without a cluster: there both ids would be 0 and compare
    // equal.
    if (id != m_page->clusterId() || id.id() == 0)
        return;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    const quint64 me = CoreEngine::instance()->myUid();
    // Whoever asks on the bus, only a member adds people to the cluster.
    if (!info || !info->isValid(me)) {
        qInfo() << "member picker refused: no member of" << id.toString();
        return;
    }
    KivSettings *settings = KivSettings::instance();
    // The remembered tab replaces whatever index the caller passed.
    if (autoAction)
        index = settings->value(LastTabKey, DefaultLastTab).toInt();

    // The QPointer turns null if the picker is destroyed while the dialog runs, which is why it is
    // tested again before its selection and tab are read.
    QPointer<ClusterJoinWidget> picker =
        new ClusterJoinWidget(info->schoolId, id.id(), false, isAccess, pickerRole(*info, me), nullptr, false, false);
    picker->setMinimumSize(PickerMinimumWidth, PickerMinimumHeight);
    picker->setTabWidgetIndex(index);
    picker->setDisableUsers(info->vaildMmembersUID());

    KivCustomNormalDialog dialog(true, PickerDialogType, GroupChatWidget::dialogParent(m_page->isDetachCopy()
                                                                                      || m_page->isDetached()),
                                 Qt::WindowFlags(), nullptr);
    dialog.setWindowFlags(Qt::Window);
    dialog.setCenterWidget(picker, true);
    dialog.setTitleText(tr("ID_ChatMessage_AddMembers"));
    connect(picker, &ClusterJoinWidget::signalAccept, &dialog, &QDialog::accept);
    connect(picker, &ClusterJoinWidget::signalReject, &dialog, &QDialog::reject);
    // Capturing the dialog by reference works because it is also the context object, so the
    // connection ends with it. The bus signal is queued and goes out only after this handler has
    // already rejected the dialog.
    connect(picker, &ClusterJoinWidget::onGoToOpenBtnChicked, &dialog, [&dialog, id]() {
        auto *bus = ImSignalObject::instance();
        QMetaObject::invokeMethod(
            bus, [bus, id]() { emit bus->gotoClusterManagement(id); }, Qt::QueuedConnection);
        dialog.reject();
    });
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // exec() runs a nested event loop in which the page, and this object as its child, can be
    // deleted. Without this guard the lines after it could use a dead object.
    const QPointer<GroupMemberJoin> alive(this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The page may have gone while the dialog ran.
    if (!alive)
        return;
    if (accepted && picker)
        addPicked(*info, picker->getSelectedUsers());
    // The tab is remembered after a cancel as well as after an acceptance.
    if (autoAction && picker) {
        settings->setSetting(LastTabKey, picker->currentIndex());
        settings->saveSettings();
    }
}

// Fills both containers in one pass, since the cluster type decides only later which is used. A
// uid without user info is left out of the students but stays in the members: for 7 and 9 with 9
// unknown, a course receives 7 while a group receives both.
void GroupMemberJoin::addPicked(const ClusterInfo &info, const std::vector<quint64> &uids)
{
    auto *contacts = ContactsEngine::instance();
    QVector<WebProxyEngine::_tagCourseStudentInfo> students;
    std::map<quint64, quint8> members;
    for (quint64 uid : uids) {
        if (const UserInfoPtr user = contacts->userInfo(uid, 0))
            students.append(WebProxyEngine::_tagCourseStudentInfo{user->nickname, user->telephone, user->uid});
        else
            qInfo() << "can not find user info:" << uid;
        members.emplace(uid, 0);
    }
    switch (info.id.type()) {
    case ClusterType::Course: {
        if (students.isEmpty())
            return;
        // The reply can arrive after the page is gone, so both nested callbacks carry this guarded
        // pointer by value and test it before calling the page.
        QPointer<GroupChatWidget> page = m_page;
        KivHttpManager::requestAddCourseStudent(
            info.schoolId, info.id.id(), WebProxyHelper::makeJson(students),
            [page](HandlerParam reply) {
                KivHttpResponseParser::parseRequestAddCourseStudent(
                    reply, [page](int networkError, int errorNo, const QString &errorJson) {
                        if (page)
                            page->onAddCourseStudentFinished(networkError, errorNo, errorJson);
                    });
            },
            QSharedPointer<CommonPostParamPod>::create(0, m_page, false, false));
        return;
    }
    case ClusterType::Group:
        contacts->addClusterMembers(info.id, members);
        return;
    // For other cluster types the picks are dropped without a message.
    default:
        return;
    }
}

void GroupMemberJoin::addCourseStudentFinished(int networkError, int errorNo, const QString &errorJson)
{
    // Success needs both values: no network error and an errorNo of 1. An errorNo of 0 therefore
    // leads to the warning.
    if (networkError == 0 && errorNo == 1)
        return;
    qInfo() << "adding course students failed, network" << networkError << "errno" << errorNo;
    ThemeMessageBox<1>::warning(m_page, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                WebProxyError::convertAddCourseStudentError(networkError, errorNo, errorJson),
                                KivMessageBox::Ok, KivMessageBox::NoButton);
}

void GroupMemberJoin::openClassManagement(const ClusterID &id)
{
    if (id != m_page->clusterId())
        return;
    auto *bus = ImSignalObject::instance();
    // A detached page is served by a different drawer signal from a page in the main window.
    if (m_page->isDetachCopy() || m_page->isDetached())
        emit bus->signalDrawerDetachClusterInfoWidget(id, true);
    else
        emit bus->signalDrawerClusterInfoWidget(false, id, true);
}
