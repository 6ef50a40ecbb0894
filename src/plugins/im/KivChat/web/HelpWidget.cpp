/*
 * Loads the service's notice page into a web view and ties it to the application. The constructor
 * registers the script bridge before it starts the load, so the page finds the bridge when its
 * script runs. Test bank requests go out on the shared bus, and mouse releases are reported to the
 * pop-up activity manager.
 */
#include "web/HelpWidget.h"

#include "web/HelpWebBridge.h"

#include <KivCommon/ImSignalObject.h>
#include <KivCommon/UserGuidanceHelper.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/PopupActivityManager.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/QCefWebPage.h>

#include <QEvent>
#include <QtDebug>

using namespace KivEngine;

namespace {

constexpr int NonClientHeight = 60;
constexpr int OpenLinkPolicy = 3;

} // namespace

HelpWidget::HelpWidget(QWidget *parent)
    : KivWebView(parent)
{
    setObjectName(QStringLiteral("HelpWidget"));
    registerObject(new HelpWebBridge(this, this), QStringLiteral("nativeBridge"));
    webPage()->setOpenLinkPolicy(OpenLinkPolicy);
    setTheme(KivWebView::Light);
    // While the first-run guidance shows, it holds the strip; the page takes it when it closes.
    if (!CoreEngine::instance()->userConfig(QStringLiteral("userGuidance"), false).toBool())
        captureNonClientArea(NonClientHeight, QString());
    // Runs on every such signal, even if the strip was already captured above.
    connect(UserGuidanceHelper::getInstance(), &UserGuidanceHelper::closedUserGuidanceWidget, this,
            [this]() { captureNonClientArea(NonClientHeight, QString()); });
    // The widget filters its own events, so eventFilter sees a mouse release before the widget's
    // normal handling does.
    installEventFilter(this);
    initHtml();
}

void HelpWidget::initHtml()
{
    const QUrl url(
        KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(), QStringLiteral("/client/pages/notice/index.html")),
        QUrl::TolerantMode);
    qInfo() << "help page loads" << url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    load(url, QString());
}

bool HelpWidget::isContainCloseRect(const QPoint &point) const
{
    Q_UNUSED(point)
    return false;
}

void HelpWidget::showTestBank()
{
    auto *bus = ImSignalObject::instance();
    emit bus->showTestBank();
}

// Only takes note of the release; whether the event goes on is left to the base class.
bool HelpWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        PopupActivityManager::instance()->setActivedBeforeTriggered();
    return KivWebView::eventFilter(watched, event);
}
