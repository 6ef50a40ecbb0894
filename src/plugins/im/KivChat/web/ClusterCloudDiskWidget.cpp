/*
 * Shows the shared files of one class in a web view, with a banner above it for problems with the
 * school's service. reset chooses the class and passes it to the two script bridges before the
 * page is loaded or reloaded. Changes of storage state, from the user's web data or a school's
 * record, are reduced to one JSON object and sent on through the cloud disk bridge. The banner
 * follows the signals of SchoolInfoAbnormalManager, filtered by the school of the current class
 * and by the user's role in it, so m_clusterId is the state these paths share.
 */
#include "web/ClusterCloudDiskWidget.h"

#include "common/PopupTimes.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/CloudDiskBridge.h>
#include <KivCommon/GroupBridge.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivCourseEngine/SchoolInfoAbnormalManager.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/AbnormalInfoDisplayWidget.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

namespace {

constexpr int OpenLinkPolicy = 3;
constexpr int UpgradeFromClassFiles = 2;
const QString CoursePath = QStringLiteral("/client/cloud/resource/course");

// The teacher side of a class: teachers, assistants and the school's staff.
bool seesBanner(int lessonIdentity)
{
    return lessonIdentity == ClusterMemberInfo::Teacher || lessonIdentity == ClusterMemberInfo::AssistantTeacher
        || lessonIdentity == ClusterMemberInfo::TeachingRole;
}

// The class record the banner rules read: the bound number as a course.
ClusterInfoPtr courseRecord(const ClusterID &id)
{
    // Takes just the number of the given id and looks it up with the course type. The result can
    // be null, as it may be before reset has set a class, so callers test it.
    return ContactsEngine::instance()->clusterInfo(ClusterID(id.id(), ClusterType::Course), false);
}

} // namespace

ClusterCloudDiskWidget::ClusterCloudDiskWidget(QWidget *parent)
    : QWidget(parent)
{
    m_webView = new KivWebView(this);
    m_groupBridge = new GroupBridge(m_webView, this);
    // The course number is 0 until reset supplies the real one.
    m_cloudDiskBridge = new CloudDiskBridge(m_webView, 0, this);
    m_webView->registerObject(m_groupBridge, QStringLiteral("group"));
    m_webView->registerObject(m_cloudDiskBridge, QStringLiteral("cloudDisk"));
    m_webView->webPage()->setOpenLinkPolicy(OpenLinkPolicy);
    m_webView->setTheme(KivWebView::Light);
    m_webView->setAcceptDrops(true);

    CoreEngine *core = CoreEngine::instance();
    // Catches up on a first load that has not happened yet; a page that already has an address is
    // left alone on reconnection.
    connect(core, &CoreEngine::signalBasicReconnected, this, [this]() {
        if (isVisible() && m_webView->url().isEmpty())
            reloadCloudDisk();
    });
    // A loaded page is asked to refresh itself through its own script function, which spares a
    // full reload; a blank view has no such function and gets the page first.
    connect(ImSignalObject::instance(), &ImSignalObject::signalRefreshCloudDisk, this, [this]() {
        if (m_webView->url().isEmpty())
            reloadCloudDisk();
        else
            m_webView->webPage()->runJavaScript(QStringLiteral("refresh()"));
    });
    connect(core, &CoreEngine::signalWebDataChanged, this, &ClusterCloudDiskWidget::onWebDataChanged);
    connect(CourseEngine::instance(), &CourseEngine::signalSchoolInfoChanged, this,
            &ClusterCloudDiskWidget::onSchoolInfoChanged);

    // Made without a parent; adding it to the layout below makes it a child of this widget. The
    // explicit hide keeps it hidden when this widget is shown.
    m_banner = new AbnormalInfoDisplayWidget;
    m_banner->hide();
    connect(m_banner, &AbnormalInfoDisplayWidget::closeWidget, this, &ClusterCloudDiskWidget::onCloseBanner);
    connect(m_banner, &AbnormalInfoDisplayWidget::clickLinkText, this, &ClusterCloudDiskWidget::onUpgradeLink);
    SchoolInfoAbnormalManager *abnormal = SchoolInfoAbnormalManager::instance();
    connect(abnormal, &SchoolInfoAbnormalManager::showSchoolInfoAbnormalPopup, this,
            &ClusterCloudDiskWidget::onShowAbnormal);
    connect(abnormal, &SchoolInfoAbnormalManager::hideSchoolInfoAbnormalPopup, this,
            &ClusterCloudDiskWidget::onHideAbnormal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_banner);
    layout->addWidget(m_webView);
}

// An id of 0 or one without a session is logged and ignored, and the previous class stays in
// place.
void ClusterCloudDiskWidget::reset(const ClusterID &id)
{
    if (id.id() == 0 || !ChatEngine::instance()->session(id)) {
        qWarning() << "class files for a conversation the engine does not hold:" << id.toString();
        return;
    }
    // The class and both bridges are switched before loading, so the page finds the new numbers
    // when it starts. The address itself names no class, which is why a reload is enough to change
    // from one to another.
    m_clusterId = id;
    m_groupBridge->reset(id);
    m_cloudDiskBridge->resetCourseId(id.id());
    if (m_webView->url().isEmpty())
        reloadCloudDisk();
    else
        m_webView->reload();
}

void ClusterCloudDiskWidget::reloadCloudDisk()
{
    const QString address = KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(), CoursePath);
    m_webView->load(QUrl(KivUtils::handleToDebugUrlForFrontEnd(CoursePath, address), QUrl::TolerantMode), QString());
}

void ClusterCloudDiskWidget::reload()
{
    m_webView->reload();
}

void ClusterCloudDiskWidget::setAbnormalWidgetVisible(bool visible)
{
    m_banner->setVisible(visible);
}

bool ClusterCloudDiskWidget::isAbnormalWidgetVisible() const
{
    // Tests the banner's own hidden state. isVisible() would also report false whenever this
    // widget or its window is not shown.
    return !m_banner->isHidden();
}

void ClusterCloudDiskWidget::onWebDataChanged(const QString &data)
{
    qInfo() << "signalWebDataChanged, length" << data.size();
    // The web data belongs to the signed-in user, so the user's number serves as sid; for a school
    // record it is the school's number.
    updateStorageState(QStringLiteral("web data"), data, QString::number(CoreEngine::instance()->myUid()));
}

// The record arrives later through a future. Each call has its own watcher, so overlapping
// requests keep their own school number, and being a child of this widget the watcher goes away
// with it.
void ClusterCloudDiskWidget::onSchoolInfoChanged(quint64 schoolId)
{
    auto *watcher = new QFutureWatcher<SchoolInfoPtr>(this);
    connect(watcher, &QFutureWatcher<SchoolInfoPtr>::finished, this, [this, watcher, schoolId]() {
        watcher->deleteLater();
        // A cancelled future also reports finished but may hold no result, and result() must not
        // be called on it then.
        const SchoolInfoPtr info = watcher->future().resultCount() > 0 ? watcher->result() : SchoolInfoPtr();
        if (!info) {
            qWarning() << "signalSchoolInfoChanged: no record of school" << schoolId;
            return;
        }
        qInfo() << "signalSchoolInfoChanged" << schoolId << "length" << info->jsonText.size();
        updateStorageState(QStringLiteral("school record"), info->jsonText, QString::number(schoolId));
    });
    // Set after the connection is made, so that a future that is already finished cannot report
    // before anyone listens.
    watcher->setFuture(CourseEngine::instance()->requestSchoolInfo(schoolId, 0));
}

// Passes on just the storage_info part, with sid added: {"storage_info":{"used":5}} and sid "42"
// become {"used":5,"sid":"42"}. A sid already present is replaced. Text without that part is
// logged and dropped, so the last state sent stands.
void ClusterCloudDiskWidget::updateStorageState(const QString &source, const QString &json, const QString &sid)
{
    const QJsonObject object = KivUtils::stringToJsonObject(json);
    if (object.isEmpty() || !object.contains(QStringLiteral("storage_info"))) {
        qInfo() << source << "without storage state";
        return;
    }
    QJsonObject state = object.value(QStringLiteral("storage_info")).toObject();
    state.insert(QStringLiteral("sid"), sid);
    m_cloudDiskBridge->updateStorageState(state);
}

// Filters from the outside in: the signal must concern the school of the current class, and the
// user must be a member of that class. Then the role decides between banner and tip, and the type
// decides what the banner does.
void ClusterCloudDiskWidget::onShowAbnormal(quint64 schoolId, int abnormalType, int serviceType, const QString &text,
                                            const QString &linkText, const QString &tipText,
                                            const QString &iconPath, const QString &borderColor,
                                            const QString &backgroundColor, const QString &animationColor,
                                            bool animate)
{
    const ClusterInfoPtr info = courseRecord(m_clusterId);
    if (!info || info->schoolId != schoolId)
        return;
    const ClusterMemberInfoPtr me = info->getMember(CoreEngine::instance()->myUid());
    if (!me)
        return;
    // Other members get at most a passing tip, and a banner still showing is taken down. This
    // comes before the type check, so for them types 1 and 4 can still bring a tip.
    if (!seesBanner(me->lessonIdentity)) {
        m_banner->hide();
        if (!tipText.isEmpty())
            SimpleMessagePopup::popupSimpleMessage(tipText, this, KivChat::TipPopupMs);
        return;
    }
    // Types 1 and 4 are told elsewhere: the banner stays as it is.
    if (abnormalType == 1 || abnormalType == 4)
        return;
    // Texts, icon and colours are all set before show(), so the banner does not appear with the
    // content of an earlier problem.
    m_banner->setAbnormalInfoText(text, linkText);
    m_banner->setWarningIconPath(iconPath);
    m_banner->setBorderColor(borderColor);
    m_banner->setBackgroupColor(backgroundColor);
    m_banner->show();
    m_banner->update();
    // The animation needs both the caller's wish and type 3; types 0 and 2 show a still banner.
    if (!m_banner->isHidden() && animate && abnormalType == 3)
        m_banner->playAnimation(animationColor);
    // Counts the display for these three types; any further type would show the banner without
    // being tracked. A missing link text is recorded as a case the user cannot settle alone.
    // Storage state 1 is recorded as nearly full, and every other value as full.
    if (abnormalType == 0 || abnormalType == 2 || abnormalType == 3) {
        const QMap<QString, QVariant> properties{
            {QStringLiteral("school_service_type"), QString::number(serviceType)},
            {QStringLiteral("banner_name"),
             linkText.isEmpty() ? QStringLiteral("不可自助操作") : QStringLiteral("立即升级")},
            {QStringLiteral("popup_source"), KivUtils::getSchoolStorageState(schoolId) == 1
                                                 ? QStringLiteral("存储将满文件")
                                                 : QStringLiteral("存储已满文件")},
        };
        KivTrack::instance()->track(QStringLiteral("AdvertisementPopup"), properties);
    }
}

// A signal about another school leaves the banner alone, as it may be showing a problem of the
// current one.
void ClusterCloudDiskWidget::onHideAbnormal(quint64 schoolId)
{
    const ClusterInfoPtr info = courseRecord(m_clusterId);
    if (!m_banner->isHidden() && info && info->schoolId == schoolId)
        m_banner->hide();
}

// The banner goes away in any case; the time of closing is stored per school, so it needs the
// class record. It is the server's time, which does not depend on this computer's clock.
void ClusterCloudDiskWidget::onCloseBanner()
{
    m_banner->hide();
    if (const ClusterInfoPtr info = courseRecord(m_clusterId))
        SchoolInfoAbnormalManager::instance()->updateClosePopupWidgetTime(info->schoolId,
                                                                        CoreEngine::instance()->serverTime());
}

// Asks the host for the upgrade through the signal bus, naming both the school and the class.
// Without a class record the school is unknown and the click does nothing.
void ClusterCloudDiskWidget::onUpgradeLink()
{
    if (const ClusterInfoPtr info = courseRecord(m_clusterId)) {
        auto *bus = ImSignalObject::instance();
        emit bus->signalServiceVersionUpgrade(info->schoolId, m_clusterId.id(), UpgradeFromClassFiles, true, nullptr);
    }
}
