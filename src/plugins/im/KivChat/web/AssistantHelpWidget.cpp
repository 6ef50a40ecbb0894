#include "web/AssistantHelpWidget.h"

#include "common/WebAddressRule.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>
#include <KivWidgets/FramelessManager.h>

#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

namespace {

constexpr int TitleHeight = 48;

} // namespace

AssistantHelpWidget::AssistantHelpWidget(HelpWidgetType widgetType, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_widgetType(widgetType)
{
    setObjectName(QStringLiteral("AssistantHelpWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 640);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new KivWebView(this);
    layout->addWidget(m_webView);
    FramelessManager::instance()->addFramelessWidget(this, TitleHeight);
}

void AssistantHelpWidget::openHelpDoc(int docId, const QString &title)
{
    QUrl address(KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(),
                                       QStringLiteral("/client/basic/helper/pc/%1").arg(docId)));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("title"), title);
    address.setQuery(query);
    load(address, title);
}

void AssistantHelpWidget::openUrl(const QString &url, const QString &title)
{
    const QUrl address(url, QUrl::StrictMode);
    if (KivChat::isForWebView(address, CoreEngine::instance()->webBaseUrl(), "help centre:"))
        load(address, title);
}

void AssistantHelpWidget::load(const QUrl &address, const QString &title)
{
    m_titles << title;
    m_webView->resetLoadedFinishedFlag();
    m_webView->load(address);
}
