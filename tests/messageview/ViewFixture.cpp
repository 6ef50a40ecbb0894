#include "ViewFixture.h"

#include "MessageModelFixture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgViewItem.h>
#include <KivCommon/ImSignalObject.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace KivEngine;

namespace ViewFixture {

bool RecordingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == ChatItemModelRole::EmotionVisibleRole) {
        if (const auto *item = index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>())
            told[item] = value.toBool();
    }
    return ChatMsgViewModel::setData(index, value, role);
}

ViewPage::ViewPage()
    : m_widget(std::make_unique<QWidget>())
{
    m_widget->resize(PageWidth, PageHeight);
    m_view = new ChatMsgView(m_widget.get());
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAutoScroll(false);
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setFocusPolicy(Qt::ClickFocus);
    m_view->setStyleSheet(QStringLiteral("ChatMsgView{background: #F5F5F5; border: none;}"));
    auto *layout = new QVBoxLayout(m_widget.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_model = new RecordingModel(m_widget.get(), m_view);
    m_tester =
        std::make_unique<QAbstractItemModelTester>(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ChatMsgViewItem(m_widget.get()));
    QObject::connect(m_model, &ChatMsgViewModel::updateTopTool, m_view, &ChatMsgView::onUpdateTopTool);
    QObject::connect(m_model, &ChatMsgViewModel::updateNewTool, m_view, &ChatMsgView::onUpdateNewTool);
    QObject::connect(m_model, &ChatMsgViewModel::showMentions, m_view, &ChatMsgView::onUpdateMentionsTool);
    QObject::connect(m_model, &ChatMsgViewModel::scrollDownProcessOver, m_view, &ChatMsgView::onScrollDownProcessOver,
                     Qt::QueuedConnection);
    QObject::connect(m_model, &ChatMsgViewModel::userGuidanceMessageAppend, m_view,
                     &ChatMsgView::onUserGuidanceMessageAppend, Qt::QueuedConnection);
}

ViewPage::~ViewPage()
{
    m_tester.reset();
    m_widget.reset();
    MessageModelFixture::settle();
}

void ViewPage::show()
{
    m_widget->show();
    QApplication::setActiveWindow(m_widget.get());
    QVERIFY(QTest::qWaitForWindowActive(m_widget.get()));
    auto *bus = ImSignalObject::instance();
    emit bus->activeSubmodule(1);
    m_view->setActiveItem(0);
    MessageModelFixture::settle();
}

void ViewPage::open(const ClusterID &id)
{
    m_model->setClusterID(id);
    m_view->setClusterID(id);
    m_model->chatWith(id, false, true);
    MessageModelFixture::settle();
}

QModelIndex ViewPage::index(int row) const
{
    return m_model->index(row);
}

ChatMessageItem *ViewPage::item(int row) const
{
    return index(row).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
}

QList<int> ViewPage::rowsOnScreen() const
{
    QList<int> rows;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_view->rect().intersects(m_view->visualRect(index(row))))
            rows << row;
    }
    return rows;
}

void ViewPage::wheel(int notches)
{
    QWidget *viewport = m_view->viewport();
    const QPoint pos = viewport->rect().center();
    QWheelEvent event(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace ViewFixture
