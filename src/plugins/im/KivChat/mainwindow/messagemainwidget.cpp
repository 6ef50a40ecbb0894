#include "mainwindow/messagemainwidget.h"

#include <QHBoxLayout>
#include <QStackedWidget>

MessageMainWidget::MessageMainWidget(QWidget *parent)
    : QWidget(parent)
    , m_rightStack(new QStackedWidget(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rightStack);
    connect(m_rightStack, &QStackedWidget::currentChanged, this, &MessageMainWidget::onStackWidgetCurrentChanged);
}

void MessageMainWidget::setActiveItem(ActiveItem item, bool show)
{
    if (item < Help || item > AssistantChat)
        return;
    auto it = m_pageIndexes.find(item);
    if (it == m_pageIndexes.end()) {
        // The index first: the stack reports its first page as current while it is added.
        it = m_pageIndexes.emplace(item, m_rightStack->count()).first;
        auto *page = new QWidget(m_rightStack);
        page->setObjectName(QStringLiteral("page%1").arg(int(item)));
        m_rightStack->addWidget(page);
    }
    if (show)
        m_rightStack->setCurrentIndex(it->second);
}

void MessageMainWidget::onStackWidgetCurrentChanged(int index)
{
    for (const auto &entry : m_pageIndexes) {
        if (entry.second == index) {
            m_currentActiveItem = entry.first;
            return;
        }
    }
}
