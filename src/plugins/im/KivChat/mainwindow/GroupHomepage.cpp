/*
 * Decides whether a class offers its homepage tab, changes its head image and explains the
 * homepage to teachers. The tab's switches are tried from the nearest source to the farthest:
 * configuration, then class data, then an asynchronous school request. Each verdict ends in
 * setHomepageAvailable, which keeps button, dot and guidance in agreement. Replies may arrive
 * after the page has moved on or gone, so the callbacks check a guarded pointer or the cluster id
 * before they touch anything. The guidance is built on demand and deletes itself when closed,
 * which its guarded pointer reflects.
 */
#include "mainwindow/GroupHomepage.h"

#include "mainwindow/GroupChatWidget.h"
#include "mainwindow/NewFeatureRedDotLabel.h"
#include "web/ClusterGroupImageSelectWidget.h"
#include "web/ClusterGroupImageViewer.h"
#include "web/ClusterHomepageWidget.h"

#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/NewFeatureGuidanceManager.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivHttpResponseParser.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivBubbleTipContentWidget.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivPointHandleWidget.h>
#include <KivWidgets/KivTabButton.h>
#include <KivWidgets/kivmessagebox>

#include <QDateTime>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

using namespace KivEngine;

namespace {

constexpr int DialogType = 5;
// Age in milliseconds up to which a class counts as just created and gets no homepage dot.
constexpr quint64 JustCreatedMs = 1000;
constexpr int GuidanceWidth = 230;
// Added to the bubble's own vertical interval to give the height of the guidance.
constexpr int GuidanceBaseHeight = 140;
// Subtracted from the homepage's right edge to give the guidance's x. It goes together with
// GuidanceWidth: 238 - 230 leaves 8 pixels, so changing one alone shifts that margin.
constexpr int GuidanceRightGap = 238;
constexpr int GuidanceTop = 5;
constexpr int GuidanceArrowPos = 209;
constexpr int GuidanceArrowWidth = 8;
// Bundled picture shown when the avatar cache has no image for the class.
const char *const DefaultHeadImage = ":/chat/images/chat/CourseImageDef.jpg";

// False without information and also when the user is not in the member list.
bool iTeach(const ClusterInfoPtr &info)
{
    const ClusterMemberInfoPtr me = info ? info->getMember(CoreEngine::instance()->myUid()) : nullptr;
    return me && me->isTeacher();
}

} // namespace

const QString GroupHomepage::CollectionIdPath = QStringLiteral("/zero-usercenter/newbee/getCollectionID");
// Serves twice: as the name of the background setting and as the key inside the "features" object
// of class and school.
const QString GroupHomepage::FeatureKey = QStringLiteral("Collabspace");

GroupHomepage::GroupHomepage(GroupChatWidget *page)
    : QObject(page)
    , m_page(page)
{
}

// Null before the first showing and again after the guidance was closed and deleted.
QWidget *GroupHomepage::rightsGuidance() const
{
    return m_guidance.data();
}

// ---- The head image ----

void GroupHomepage::updateClusterHeadImage(const ClusterID &id)
{
    // The avatar is fetched and converted only while the panel is not hidden. The colour comes
    // from that same cache call, so for a hidden panel or a class without an avatar the background
    // is set from a colour nobody filled in.
    ClusterGroupImageViewer *panel = m_page->m_imageViewer;
    QString colour;
    if (!panel->isHidden()) {
        auto *avatars = AvatarManager::instance();
        QPixmap head;
        if (avatars->hasHeadAavatar(id))
            head = avatars->getClusterHeadAvatar(id, colour);
        // A null pixmap covers both cases, no cached avatar and a cached one that is empty.
        panel->setImage(head.isNull() ? QImage(QString::fromLatin1(DefaultHeadImage)) : head.toImage());
    }
    panel->setBackgroundColor(colour);
}

// Runs a modal dialog, then sends the chosen preset to the service without waiting; the outcome
// comes back through the page's onEditCourseFinished.
void GroupHomepage::changeHeadImage()
{
    m_page->trackClassManagement(QString::fromUtf8("班级头图-编辑"), QString(), QString());
    auto *picker = new ClusterGroupImageSelectWidget(m_page);
    KivCustomNormalDialog dialog(DialogType, m_page, Qt::WindowFlags(), nullptr, false);
    dialog.setCenterWidget(picker, true);
    dialog.setTitleText(tr("ID_ClusterImage_SelectTitle"));
    connect(picker, &ClusterGroupImageSelectWidget::clickedCancelButton, &dialog,
            &KivCustomNormalDialog::onRejectBtnClicked);
    connect(picker, &ClusterGroupImageSelectWidget::clickedOKButton, &dialog,
            &KivCustomNormalDialog::onAcceptBtnClicked);
    // exec() runs its own event loop, so the page can change meanwhile. The cluster and its
    // information are therefore read only after it returns.
    if (dialog.exec() != QDialog::Accepted) {
        m_page->trackClassManagement(QString::fromUtf8("班级头图-关闭"), QString(), QString());
        return;
    }
    // The id is rebuilt with the course type, since the edit request addresses a course whatever
    // type the page's id carries.
    const ClusterID course(m_page->m_clusterId.id(), ClusterType::Course);
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(course, false);
    ClusterGroupImageInfo chosen;
    // Accepting without a selected image, or with the class's information gone, ends quietly: no
    // request, no message.
    if (!info || !picker->getSelectedImage(chosen))
        return;
    m_page->trackClassManagement(QString::fromUtf8("班级头图-保存"), QString::fromUtf8("推荐图片"), chosen.secondText);
    qInfo() << "class head image saved for" << course.toString();
    // The reply can arrive after the page has been destroyed; the guarded pointer is then null and
    // the result is dropped.
    QPointer<GroupChatWidget> page = m_page;
    KivHttpManager::requestEditCourse(
        info->schoolId, course.id(), HeadImageField, QStringList{chosen.firstText, chosen.secondText},
        [page](HandlerParam reply) {
            KivHttpResponseParser::commonParseDataObjectAndErrors(
                reply,
                [page](const QJsonObject &, int networkError, int errorNo, const QString &errorString) {
                    if (page)
                        page->onEditCourseFinished(networkError, errorNo, errorString);
                },
                false);
        },
        QSharedPointer<CommonPostParamPod>::create(0, m_page, false, false));
}

// Success needs both values: no network error and an errorNo of 1, not 0. So (0, 1) returns
// silently, while (0, 0) brings up the warning. The text shown is derived from the two numbers;
// the service's own string is not used.
void GroupHomepage::editCourseFinished(int networkError, int errorNo, const QString &errorString)
{
    Q_UNUSED(errorString)
    if (networkError == 0 && errorNo == 1)
        return;
    qWarning() << "class head image not saved: networkError" << networkError << "errno" << errorNo;
    ThemeMessageBox<1>::warning(m_page, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                WebProxyError::convertEditCourseError(networkError, errorNo), KivMessageBox::Ok,
                                KivMessageBox::NoButton);
}

// ---- Whether the class has the homepage ----

bool GroupHomepage::featureSwitch(const QString &json, int *value)
{
    // The value is written only when true is returned. Going through QVariant accepts a number as
    // well as a numeric string: {"features":{"Collabspace":"1"}} gives 1, and text that is no
    // number gives 0.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonValue features = document.object().value(QStringLiteral("features"));
    // Testing for the key keeps a missing switch apart from one set to 0; only the missing one
    // lets the caller look further.
    if (!features.isObject() || !features.toObject().contains(FeatureKey))
        return false;
    *value = features.toObject().value(FeatureKey).toVariant().toInt();
    return true;
}

void GroupHomepage::setHomepageAvailable(bool available)
{
    if (available) {
        // The button is shown before the dot is updated, because GroupClusterUpdates places no dot
        // for a hidden button.
        m_page->m_btnHomepage->show();
        updateHomepageRedDot();
        return;
    }
    m_page->m_btnHomepage->hide();
    m_page->m_homepageRedDot->hide();
    // Hidden, not closed: closing would delete the guidance, and hiding does not mark it as seen,
    // so it can come back when the homepage does.
    if (m_guidance)
        m_guidance->hide();
}

void GroupHomepage::processGrayUpgrade()
{
    const ClusterID id = m_page->m_clusterId;
    qInfo() << "processClusterHomepageGrayUpgrade, clusterId:" << id.id();
    // A setting of exactly 1 turns the tab on and ends the search; any other value does not turn
    // it off but leaves the decision to the class and its school.
    if (KivSettings::instance()->getBackgroundConfig(FeatureKey, 1).toInt() == 1) {
        qInfo() << "BackgroundConfig::Collabspace:1, groupId:" << id.id();
        setHomepageAvailable(true);
        return;
    }
    qInfo() << "processClusterHomepageGrayUpgrade, findClusterInfo clusterId:" << id.id();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    // Without information neither switch can be read, so the tab keeps its present state.
    if (!info)
        return;
    // The avatar text is the service's: its length is logged, not what it holds.
    qInfo() << "processClusterHomepageGrayUpgrade, Cluster Gray,  avatarUrl length:" << info->avatarURL.size()
            << " clusterId : " << id.id();
    // The features are read from the avatarURL field. An ordinary address there is not a JSON
    // object, so featureSwitch returns false and the school decides.
    int value = 0;
    if (featureSwitch(info->avatarURL, &value)) {
        // The class's own switch: only 0 turns the homepage off.
        setHomepageAvailable(value != 0);
        return;
    }
    qInfo() << "processClusterHomepageGrayUpgrade, isSchoolGray:" << true << " clusterId : " << id.id();
    // The tab stays as it is until the school's answer arrives.
    showSchoolFeatures(id, info->schoolId);
}

void GroupHomepage::showSchoolFeatures(const ClusterID &id, quint64 schoolId)
{
    auto *watcher = new QFutureWatcher<SchoolInfoPtr>(this);
    // Connected before setFuture, so that a future which has already finished is not missed. The
    // watcher is a child of this object, so a pending answer is dropped with it.
    connect(watcher, &QFutureWatcher<SchoolInfoPtr>::finished, this, [this, watcher, id]() {
        watcher->deleteLater();
        // The page may show another class by now.
        if (m_page->m_clusterId != id)
            return;
        const QFuture<SchoolInfoPtr> future = watcher->future();
        // A cancelled request can finish without a result, and result() must not be called then.
        // The null school leads to an empty text and so to a hidden tab.
        const SchoolInfoPtr school = future.resultCount() > 0 ? future.result() : SchoolInfoPtr();
        const QString brief = school ? school->brief : QString();
        qInfo() << "processClusterHomepageGrayUpgrade, School Gray,  brief length:" << brief.size()
                << " clusterId : " << id.id();
        // The school's switch: only 1 turns the homepage on.
        int value = 0;
        // Stricter than the class's switch: a value of 2 turns the homepage on for a class but
        // leaves it off when it comes from the school.
        setHomepageAvailable(featureSwitch(brief, &value) && value == 1);
    });
    watcher->setFuture(CourseEngine::instance()->requestSchoolInfo(schoolId, 0));
}

void GroupHomepage::updateHomepageRedDot()
{
    // When the feature needs no more pointing out, the dot is left in its present state.
    if (!NewFeatureGuidanceManager::instance()->isShowNewFeatureGuidance(GroupChatWidget::HomepageGuidance))
        return;
    quint64 createdMs = 0;
    ClusterID created;
    ImSignalObject::instance()->getCreatedCourseInfo(createdMs, created);
    const auto nowMs = quint64(QDateTime::currentMSecsSinceEpoch());
    // The limit is inclusive: at 1000 ms the class still counts as just created, at 1001 ms the
    // dot shows.
    if (created == m_page->m_clusterId && nowMs - createdMs <= JustCreatedMs) {
        m_page->m_homepageRedDot->hide();
        return;
    }
    m_page->m_homepageRedDot->show();
    m_page->adjustHomepageRedDotPos();
}

// ---- The rights guidance ----

void GroupHomepage::requestCollectionId()
{
    // The school id is part of the request, so without the class's information nothing is sent.
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_page->m_clusterId, false);
    if (!info)
        return;
    const QString address = CoreEngine::instance()->apiBaseUrl() + CollectionIdPath;
    const QMap<QString, QVariant> fields{{QStringLiteral("course_id"), QString::number(m_page->m_clusterId.id())},
                                         {QStringLiteral("sid"), QString::number(info->schoolId)}};
    // Success is the cue to show the guidance; a failure is only logged and the user sees nothing.
    // The guarded pointer covers a reply that outlives this object.
    QPointer<GroupHomepage> self = this;
    KivNetworkUtil::instance()->getPostByUrlEncodeTask(address, fields)->run(this, [self](KivNetworkTask::ResultPtr result) {
        if (!self || !result)
            return;
        if (result->isSuccess())
            self->showRightsGuidance(false);
        else
            qInfo() << "homepage collection not given, errno" << result->getErrorNo();
    });
}

// With onlyIfShown the call merely moves and raises a guidance already on screen. Otherwise it
// builds one if needed. Neither the seen state nor the user's role is checked here, so that is up
// to the caller.
void GroupHomepage::showRightsGuidance(bool onlyIfShown)
{
    ClusterHomepageWidget *homepage = m_page->m_homepageWidget;
    if (onlyIfShown && (!m_guidance || !m_guidance->isVisible()))
        return;
    if (!homepage)
        return;
    // A hidden guidance is reused. A closed one has deleted itself through WA_DeleteOnClose, which
    // clears m_guidance, and is built anew.
    if (!m_guidance) {
        auto *bubble = new KivBubbleTipContentWidget(tr("ID_CLUSTER_HOMEPAGE_RIGHTS_GUIDANCE_TITLE"),
                                                     tr("ID_CLUSTER_HOMEPAGE_RIGHTS_GUIDANCE_CONTENT"), tr("ID_Ok_d"),
                                                     homepage);
        auto *frame = new KivPointHandleWidget(homepage, false);
        frame->setHasArrow(true, QColor(QStringLiteral("#4EE06E")));
        frame->setWindowFlags(Qt::NoDropShadowWindowHint);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->setCurrentAlignment(KivPointHandleWidget::Top);
        frame->setCentreWidget(bubble);
        frame->setCutHeadWidth(GuidanceArrowWidth);
        frame->setCentreWidgetSize(QSize(GuidanceWidth, bubble->getYInterval() + GuidanceBaseHeight));
        frame->setCutHeadPos(GuidanceArrowPos);
        // Confirming closes the bubble and marks the feature as seen, so homepageCreated will not
        // bring it up again.
        connect(bubble, &KivBubbleTipContentWidget::clickedOkButton, this, [this]() {
            if (m_guidance)
                m_guidance->close();
            NewFeatureGuidanceManager::instance()->hideNewFeatureGuidance(GroupChatWidget::HomepageRightsGuidance);
        });
        m_guidance = frame;
    }
    // Recomputed at each call to follow the homepage's width: at 1000 pixels rect().right() is
    // 999, which gives an x of 761.
    m_guidance->movePos(QPoint(homepage->rect().right() - GuidanceRightGap, GuidanceTop));
    m_guidance->show();
    m_guidance->raiseWidget();
    // The image panel's tip gives way to the guidance.
    if (ClusterGroupImageViewer *panel = m_page->m_imageViewer)
        panel->closeTip();
}

void GroupHomepage::closeRightsGuidance()
{
    // If no guidance exists the feature is not marked as seen, so a teacher who has not met it yet
    // can still get it later.
    if (!m_guidance)
        return;
    m_guidance->close();
    NewFeatureGuidanceManager::instance()->hideNewFeatureGuidance(GroupChatWidget::HomepageRightsGuidance);
}

void GroupHomepage::homepageCreated()
{
    // The seen state is asked first, then the role: only a teacher of the class gets the guidance,
    // and missing information counts as not teaching.
    if (!NewFeatureGuidanceManager::instance()->isShowNewFeatureGuidance(GroupChatWidget::HomepageRightsGuidance))
        return;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_page->m_clusterId, false);
    if (info && iTeach(info))
        showRightsGuidance(false);
}
