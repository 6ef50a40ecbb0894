/*
 * Runs the teaching-plan button's popup menu and keeps the teaching-plan tab and web view in step
 * with permission and imports. Hovering builds and registers the menu if the button has none, then
 * places it; leaving hides and unregisters it, and a click switches between the two. Permission
 * changes and web callbacks act only when they concern the page's current cluster, and the plan is
 * loaded only once a non-zero school id is known.
 */
#include "mainwindow/GroupTeachPlan.h"

#include "common/GroupChatPageIndex.h"
#include "mainwindow/GroupChatWidget.h"

#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCourse/LMSWebWidget.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/CustomMenu.h>
#include <KivWidgets/KivHoverButton.h>
#include <KivWidgets/KivTabButton.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

using namespace KivEngine;
using Page = GroupChatPageIndex;

namespace {

constexpr int MenuItemWidth = 175;
constexpr int ShadowMargin = 20;
constexpr int MenuRightShift = 44;
constexpr int MenuDownShift = 12;

} // namespace

const QString GroupTeachPlan::ImportWindow = QStringLiteral("TeachPlanImportFromQuorvelin");

GroupTeachPlan::GroupTeachPlan(GroupChatWidget *page)
    : QObject(page)
    , m_page(page)
{
}

GroupTeachPlan::~GroupTeachPlan()
{
    // The menu is a window of its own: it goes with the page.
    delete m_menu.data();
}

// Puts the menu's right edge MenuRightShift to the right of the given x. For a button at (1000,
// 200) and a width of 215, x is 1000 - 215 + 44 = 829 and y is 212.
QPoint GroupTeachPlan::menuPos(const QPoint &buttonGlobal, int menuWidth)
{
    return QPoint(buttonGlobal.x() - menuWidth + MenuRightShift, buttonGlobal.y() + MenuDownShift);
}

// Needs a registered popup, since its width is read without a null check.
void GroupTeachPlan::placeAndShow()
{
    KivHoverButton *button = m_page->m_btnTeachPlanOp;
    QWidget *popup = button->popupWidget();
    button->showPopupWidget(menuPos(button->mapToGlobal(button->pos()), popup->width()));
}

void GroupTeachPlan::hoverOpButton(bool isHover)
{
    KivHoverButton *button = m_page->m_btnTeachPlanOp;
    if (!isHover) {
        // Hidden (and let go) while still registered, so that the menu does not stay behind.
        button->hidePopupWidget(true);
        button->unRegisterPopupWidget();
        return;
    }
    if (!button->popupWidget()) {
        auto *menu = new CustomMenu(m_page);
        menu->setItemMargins(16, 0, 16, 0);
        menu->setItemMinimumWidth(MenuItemWidth);
        menu->addAction(tr("ID_TeachingPlanImportFromQuorvelin"), m_page,
                        &GroupChatWidget::onImportFromQuorvelinActionTriggered);
        menu->addAction(tr("ID_TeachingPlanExportToQuorvelin"), m_page,
                        &GroupChatWidget::onExportToQuorvelinActionTriggered);
        QWidget *carpace = menu->carpace();
        // The size has to be settled before placeAndShow reads the width to align the menu.
        carpace->adjustSize();
        KivUtils::handleShadowClick(carpace, QMargins(ShadowMargin, ShadowMargin, ShadowMargin, ShadowMargin));
        button->registerPopupWidget(carpace);
        // Kept so that the destructor can delete the menu; the QPointer is null if it has already
        // been destroyed.
        m_menu = carpace;
    }
    placeAndShow();
}

void GroupTeachPlan::clickOpButton()
{
    const QWidget *popup = m_page->m_btnTeachPlanOp->popupWidget();
    // A missing or hidden popup is shown, and a visible one is hidden.
    hoverOpButton(!popup || !popup->isVisible());
}

void GroupTeachPlan::setTeachPlanVisible(const ClusterID &id, int permision)
{
    if (id != m_page->m_clusterId)
        return;
    auto *contacts = ContactsEngine::instance();
    // When the permission goes while the tab is open, the page is first asked to move to the LMS
    // or chat tab. GroupWebTabs::switchByItem receives this signal and acts on it for course
    // clusters only.
    if (m_page->m_btnTeachPlan->isChecked() && permision == 0) {
        const int item = contacts->clusterTabItem(id, true) != 0 ? int(Page::LmsCourse) : int(Page::Chat);
        auto *bus = ImSignalObject::instance();
        emit bus->chatWithAndActive(id, item, false);
    }
    m_page->m_btnTeachPlan->setVisible(permision != 0);
    m_page->adjustHomepageRedDotPos();
    // With permission, each call loads the plan again, provided the view exists and the school is
    // known.
    if (m_page->m_teachPlanWebWidget && permision != 0) {
        const ClusterInfoPtr info = contacts->clusterInfo(id, false);
        if (info && info->schoolId != 0)
            m_page->m_teachPlanWebWidget->loadTeachPlanUrl(id.id(), info->schoolId);
    }
}

void GroupTeachPlan::webCallback(const QString &key, const QString &json)
{
    if (!m_page->m_teachPlanWebWidget || key != ImportWindow)
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().contains(QStringLiteral("courseId")))
        return;
    // A number or a decimal text, whole and unsigned.
    const QJsonValue value = document.object().value(QStringLiteral("courseId"));
    bool ok = false;
    // Numbers go through text so that both forms meet the same strict parse: 12 and "12" give 12,
    // while 12.5 or -3 leave ok false and the callback is ignored.
    const quint64 courseId =
        value.isString() ? value.toString().toULongLong(&ok) : value.toVariant().toString().toULongLong(&ok);
    if (!ok || courseId != m_page->m_clusterId.id())
        return;
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(ClusterID(courseId, ClusterType::Course), false);
    if (info && info->schoolId != 0) {
        qInfo() << "teaching plan imported into" << courseId << ", reloading";
        m_page->m_teachPlanWebWidget->loadTeachPlanUrl(courseId, info->schoolId);
    }
}
