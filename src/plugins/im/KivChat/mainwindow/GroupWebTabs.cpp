/*
 * Decides when a group page's web tabs load and turns outside requests into tab switches. The
 * constructor subscribes to the host bus, the state store and the gesture source, whose handlers
 * mostly call the page's own click methods, so a switch takes the same path as a user's click. The
 * loaders combine the page's cluster id with schoolId() and courseRole() and skip a view that
 * already shows the right course. An LMS load that comes before the cluster info sets a pending
 * flag, which others read through isLmsLoadPending() to try again.
 */
#include "mainwindow/GroupWebTabs.h"

#include "common/GroupChatPageIndex.h"
#include "common/ScriptString.h"
#include "mainwindow/GroupChatWidget.h"
#include "web/ClusterCloudDiskWidget.h"

#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCourse/LMSWebWidget.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivTouchSupport/KivGesture.h>
#include <KivWidgets/KivTabButton.h>

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtDebug>

using namespace KivEngine;
using Page = GroupChatPageIndex;

namespace {

// The reload button is locked for this fixed time, however long the page takes to load.
constexpr int ReloadLockMs = 2000;
// Identities that give a course role, and the lesson identities of the school's managers.
constexpr quint8 ManagerIdentity = 255;
constexpr quint8 ManagerLessonIdentities[] = {193, 194, 255};

bool isManagerLessonIdentity(quint8 identity)
{
    for (quint8 manager : ManagerLessonIdentities) {
        if (identity == manager)
            return true;
    }
    return false;
}

} // namespace

GroupWebTabs::GroupWebTabs(GroupChatWidget *page)
    : QObject(page)
    , m_page(page)
{
    connectRequests();
}

// The bus is shared, so each of the three lambdas compares the cluster id before acting. They use
// the page as context and the other connections use this object, so they all end when their
// receiver is destroyed.
void GroupWebTabs::connectRequests()
{
    auto *bus = ImSignalObject::instance();
    GroupChatWidget *page = m_page;
    connect(bus, &ImSignalObject::openHomework, page,
            [page](quint64 clusterId, quint64 a, quint64 b, const QString &query) {
                if (clusterId != page->m_clusterId.id())
                    return;
                page->adjustBtnsPos();
                page->openHomeworkTab(clusterId, a, b, query);
            });
    connect(bus, &ImSignalObject::openScore, page, [page](quint64 clusterId, quint64 a, quint64 b, const QString &query) {
        if (clusterId != page->m_clusterId.id())
            return;
        page->adjustBtnsPos();
        page->openScoreTab(clusterId, a, b, query);
    });
    connect(bus, &ImSignalObject::openExam, page, [page](quint64 clusterId, quint64 a, quint64 b) {
        if (clusterId != page->m_clusterId.id())
            return;
        page->adjustBtnsPos();
        page->openExamTab(true, a, b);
    });
    connect(bus, &ImSignalObject::chatWithAndActive, this, &GroupWebTabs::switchByItem);
    auto *store = StateStore::instance();
    connect(store, &StateStore::signalWebSwitchNativeTab, this, &GroupWebTabs::switchByName);
    connect(store, &StateStore::signalSwitchCourseListAndCreateActivity, this, &GroupWebTabs::createActivity);
    connect(KivGesture::instance(), &KivGesture::swipeStart, this, &GroupWebTabs::swipe);
}

// ---- Role and school ----

QString GroupWebTabs::courseRole() const
{
    // The order of the checks decides the role. An identity other than 0, 1 or 255 is unknown even
    // with a manager's lesson identity: 2 with 193 gives "unknown", while 1 with 193 gives
    // "manager". A user missing from the member list counts as 0 and 0 and so becomes "student".
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_page->m_clusterId, false);
    if (!info)
        return QStringLiteral("unknown");
    const ClusterMemberInfoPtr me = info->getMember(CoreEngine::instance()->myUid());
    const auto identity = quint8(me ? me->identity : 0);
    const auto lessonIdentity = quint8(me ? me->lessonIdentity : 0);
    qInfo() << "member identity: " << identity;
    if (identity != 0 && identity != 1 && identity != ManagerIdentity)
        return QStringLiteral("unknown");
    if (identity == ManagerIdentity || isManagerLessonIdentity(lessonIdentity))
        return QStringLiteral("manager");
    if (lessonIdentity == ClusterMemberInfo::Teacher || lessonIdentity == ClusterMemberInfo::AssistantTeacher)
        return QStringLiteral("teacher");
    return QStringLiteral("student");
}

// The bool tells whether the cluster info was found, not whether the school is known. If
// CourseEngine supplies school 12, the result is {12, false}, and both loaders still hold back
// because they require the cluster info.
std::pair<quint64, bool> GroupWebTabs::schoolId() const
{
    const quint64 id = m_page->m_clusterId.id();
    if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(ClusterID(id, ClusterType::Course), false))
        return {info->schoolId, true};
    if (const quint64 school = CourseEngine::instance()->courseSchoolId(id))
        return {school, false};
    // The last source is keyed by the course id as decimal text.
    const QMap<QString, QString> schools = StateStore::instance()->courseSchoolId();
    const auto found = schools.constFind(QString::number(id));
    if (found == schools.cend())
        return {0, false};
    // A value that is no whole number counts as no school.
    return {found.value().toULongLong(), false};
}

// ---- Loads ----

void GroupWebTabs::loadUrlForLms(bool forceLoad, const QString &extraQuery)
{
    // Cleared on each attempt and set again only if the cluster info is missing, so the flag
    // describes the latest attempt.
    m_pendingLmsLoad = false;
    const quint64 id = m_page->m_clusterId.id();
    const auto [school, found] = schoolId();
    if (!found) {
        m_pendingLmsLoad = true;
        qInfo() << "miss cluster info, chatWidthId:" << id;
        return;
    }
    LMSWebWidget *view = m_page->m_lmsWebWidget;
    // Here the cluster info exists but a school or view is lacking, so the load is given up
    // without being marked as pending.
    if (school == 0 || !view) {
        qInfo() << "oops failed to get school id, chatWidthId:" << id;
        return;
    }
    // A load is skipped only if the course and school match, the view has loaded, nothing forces
    // it and there is no extra query. The query is not compared with the earlier one, so any
    // non-empty query loads again.
    if (view->getCourseId() == id && view->getSchoolId() == school && !forceLoad && view->loaded()
        && extraQuery.isEmpty()) {
        qInfo() << "oops, got clusterInfo but not load url:" << id;
        return;
    }
    view->loadUrl(id, courseRole(), school, extraQuery);
}

// Follows the same rules as loadUrlForLms, except that missing cluster info leaves no pending
// mark: the load simply does not happen.
void GroupWebTabs::loadUrlForScore(bool forceLoad, const QString &extraQuery)
{
    const quint64 id = m_page->m_clusterId.id();
    const auto [school, found] = schoolId();
    LMSWebWidget *view = m_page->m_scoreWebWidget;
    if (!found || school == 0 || !view)
        return;
    if (view->getCourseId() == id && view->getSchoolId() == school && !forceLoad && view->loaded()
        && extraQuery.isEmpty())
        return;
    view->loadScoreUrl(id, courseRole(), school, extraQuery);
}

void GroupWebTabs::reload()
{
    qInfo() << "reload im tab webpage";
    QPushButton *button = m_page->m_btnReload;
    button->setEnabled(false);
    // The button is the timer's context, so the lambda does not run if the button is destroyed
    // before the time is up.
    QTimer::singleShot(ReloadLockMs, button, [button]() { button->setEnabled(true); });
    const int shown = m_page->m_stackedWidget->currentIndex();
    // Page numbers and stack positions are separate numberings, so the page is translated before
    // the comparison.
    const auto showing = [this, shown](Page page) { return shown == m_page->stackIndexOf(int(page)); };
    if (showing(Page::LmsCourse)) {
        m_page->loadLMS(true, false, QString());
    } else if (showing(Page::Score)) {
        m_page->loadScore(true, false, QString());
    } else if (showing(Page::ClassFiles)) {
        m_page->loadFile();
    } else if (showing(Page::TeachingPlan) && m_page->m_teachPlanWebWidget) {
        const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_page->m_clusterId, false);
        if (info && info->schoolId != 0)
            m_page->m_teachPlanWebWidget->loadTeachPlanUrl(m_page->m_clusterId.id(), info->schoolId);
    }
}

// ---- Tab requests ----

void GroupWebTabs::switchByItem(const ClusterID &id, int item, bool forceReload)
{
    const ClusterID &shown = m_page->m_clusterId;
    // Only a course page with a real id accepts these requests, and only for the cluster it shows
    // now.
    if (id != shown || shown.type() != ClusterType::Course || shown.id() == 0)
        return;
    // Asks whether the button would be visible if the page were, so a tab can still be switched
    // while the page itself is hidden. A tab button hidden on its own refuses the request.
    const auto visible = [this](QAbstractButton *button) { return button->isVisibleTo(m_page); };
    switch (Page(item)) {
    case Page::LmsCourse:
        // Of these tabs, only the LMS one takes the forceReload flag.
        if (visible(m_page->m_btnLMS))
            m_page->onClickBtnLMS(true, forceReload);
        break;
    case Page::Chat:
        if (visible(m_page->m_btnChat))
            m_page->onClickBtnChat(true);
        break;
    case Page::CourseDetail:
        if (visible(m_page->m_btnCourse))
            m_page->onClickBtnCourse(true);
        break;
    case Page::Score:
        if (visible(m_page->m_btnScore))
            m_page->onClickBtnScore(true);
        break;
    case Page::ClassFiles:
        if (visible(m_page->m_btnFile))
            m_page->onClickBtnFile(true);
        break;
    // A number without a case, the teaching plan's included, leaves the current tab alone.
    default:
        break;
    }
}

QString GroupWebTabs::callbackScript(const QString &name, const QString &value)
{
    // One substitution: a "%2" inside the name stays text.
    return QStringLiteral("window.kivClientAPI.callback(%1, %2)")
        .arg(KivChat::scriptString(name), KivChat::scriptString(value));
}

void GroupWebTabs::switchByName(const CommonRecordPodPtr &record)
{
    if (!record)
        return;
    // value1 holds the tab's name, while value2 and value3 are the name and value of the callback
    // that answers the web page.
    const QString name = record->value1.toString();
    if (name.isEmpty())
        return;
    const QString script = callbackScript(record->value2.toString(), record->value3.toString());
    // Only lengths are logged, which keeps text supplied by the web page out of the log.
    qInfo() << "web page asks for a tab, name length" << name.size() << "callback length" << script.size();
    const auto answerWhenLoaded = [script](LMSWebWidget *view) {
        if (!view)
            return;
        // The callback is stored in the view and may run later, so it holds a guarded pointer
        // instead of a raw one.
        QPointer<LMSWebWidget> guarded(view);
        view->setCallbackWhenPageLoadFinished([guarded, script]() {
            if (guarded)
                guarded->runJs(script);
        });
    };
    if (name == QLatin1String("lms")) {
        m_page->onClickBtnLMS(true, false);
        // The member is read after the click handler has run, so a view created there is found
        // too.
        answerWhenLoaded(m_page->m_lmsWebWidget);
    } else if (name == QLatin1String("score")) {
        m_page->onClickBtnScore(true);
        answerWhenLoaded(m_page->m_scoreWebWidget);
    } else if (name == QLatin1String("chat")) {
        m_page->onClickBtnChat(true);
        m_page->m_btnChat->setChecked(true);
    } else if (name == QLatin1String("kejie")) {
        m_page->onClickBtnCourse(true);
    } else if (name == QLatin1String("banjiwenjian")) {
        m_page->onClickBtnFile(true);
    }
}

// Opens the LMS tab first, then registers the script for when the page has loaded. The script is a
// fixed text, so it needs no escaping.
void GroupWebTabs::createActivity()
{
    m_page->onClickBtnLMS(true, false);
    LMSWebWidget *view = m_page->m_lmsWebWidget;
    if (!view)
        return;
    QPointer<LMSWebWidget> guarded(view);
    view->setCallbackWhenPageLoadFinished([guarded]() {
        if (guarded)
            guarded->runJs(QStringLiteral("window.kivClientAPI.callback('createActivity', '')"));
    });
}

void GroupWebTabs::swipe(QObject *target, Qt::Orientation orientation, int delta)
{
    // Swipes on other widgets, vertical ones, and bars with fewer than two tabs are ignored.
    const QList<QAbstractButton *> &tabs = m_page->m_tabButtons;
    if (target != m_page || orientation != Qt::Horizontal || tabs.size() < 2)
        return;
    int start = -1;
    for (int i = 0; i < tabs.size() && start < 0; ++i) {
        if (tabs.at(i)->isVisibleTo(m_page) && tabs.at(i)->isChecked())
            start = i;
    }
    // Without a tab that is both visible and checked there is no starting point.
    if (start < 0)
        return;
    // A positive delta moves to the previous tab, any other to the next.
    const int step = delta > 0 ? -1 : 1;
    int next = start;
    do {
        // Adding the size keeps the remainder from going negative at the left end: with 4 tabs,
        // going back from 0 gives (0 - 1 + 4) % 4 = 3. Hidden tabs are stepped over, and returning
        // to the start means that no other tab is visible, so nothing is clicked.
        next = (next + step + int(tabs.size())) % int(tabs.size());
    } while (next != start && !tabs.at(next)->isVisibleTo(m_page));
    if (next != start)
        tabs.at(next)->click();
}
