/*
 * Shows the service's report page in a web view and passes a finished report on as a Qt signal.
 * The constructor registers the bridge with the view before any page is loaded, and loadReportPage
 * then builds the address and loads it. When the page's script calls the bridge, the bridge takes
 * the widget from its parent and emits complaintsSubmit on it.
 */
#include "chatpage/FraudComplaintsWidget.h"

#include "common/ServicePageView.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>

#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

constexpr int OpenLinkPolicy = 1;
constexpr int BrowserType = 1;

} // namespace

FraudComplaintsWebBridge::FraudComplaintsWebBridge(KivWebView *view, FraudComplaintsWidget *widget)
    : GlobalWebBridge(view, widget)
{
}

void FraudComplaintsWebBridge::returnBackFound()
{
    if (auto *widget = qobject_cast<FraudComplaintsWidget *>(parent()))
        emit widget->complaintsSubmit();
}

FraudComplaintsWidget::FraudComplaintsWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FraudComplaintsWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_webView = new KivWebView(this);
    KivChat::setUpServicePageView(m_webView, OpenLinkPolicy, BrowserType);
    m_bridge = new FraudComplaintsWebBridge(m_webView, this);
    m_webView->registerObject(m_bridge, QStringLiteral("widget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
}

QString FraudComplaintsWidget::reportAddress(int channel, quint64 uid)
{
    // For channel 2 and uid 15 the path ends in ?channel=2&uid=15, and the web base address is
    // joined to it.
    const QString path = QStringLiteral("/client/pages/violationreport/?channel=%1&uid=%2").arg(channel).arg(uid);
    return KivUtils::urlSplicing(KivEngine::CoreEngine::instance()->webBaseUrl(), path);
}

void FraudComplaintsWidget::loadReportPage(int channel, quint64 uid)
{
    qInfo() << "fraud complaint page, channel" << channel << "id" << uid;
    m_webView->load(QUrl(reportAddress(channel, uid), QUrl::TolerantMode), QString());
}
