/*
 * Lays out a page title over a choice label, which it hands to the base class through the
 * inherited m_choiceLabel, and keeps the query it was made with.
 */
#include "CloudFileSelectWidget.h"

#include <QLabel>
#include <QVBoxLayout>

CloudFileSelectWidget::CloudFileSelectWidget(QWidget *parent, const QString &parameters)
    : CloudFileSelectBaseWidget(parent)
    , m_parameters(parameters)
{
    setAccessibleName(QStringLiteral("cloudFileSelect"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto *page = new QLabel(tr("ID_SelectFiles"), this);
    page->setStyleSheet(QStringLiteral("QLabel{color: #232323; font-size: 14px;}"));
    m_choiceLabel = new QLabel(this);
    m_choiceLabel->setStyleSheet(QStringLiteral("QLabel{color: #555555; font-size: 12px;}"));
    layout->addWidget(page);
    // The stretch gives this label the spare height, while AlignTop holds its text under the
    // title.
    layout->addWidget(m_choiceLabel, 1, Qt::AlignTop);
}
