#include "web/HelpWidget.h"

#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

HelpWidget::HelpWidget(QWidget *parent)
    : QWidget(parent)
    , m_address(new QLabel(this))
{
    setObjectName(QStringLiteral("HelpWidget"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("HelpWidget{background: #FFFFFF;} QLabel{color: #929292; font-size: 12px;}"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_address, 0, Qt::AlignCenter);
    initHtml();
}

void HelpWidget::initHtml()
{
    m_url = QUrl(
        KivUtils::urlSplicing(CoreEngine::instance()->webBaseUrl(), QStringLiteral("/client/pages/notice/index.html")),
        QUrl::TolerantMode);
    m_address->setText(m_url.toString());
    qInfo() << "help page loads" << m_url.toString();
}
