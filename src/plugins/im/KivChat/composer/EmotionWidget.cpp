/*
 * Shows a package's stickers as a grid of cells in a vertical scroll area and passes their clicks
 * on. The constructor builds just the empty frame; the first show, or an earlier call of
 * ensureFilled(), queries the stickers, makes the cells and sets the content's final height.
 */
#include "EmotionWidget.h"

#include "composer/EmotionItemWidget.h"

#include <KivWidgets/EmotionManager.h>
#include <KivWidgets/KivScrollArea.h>

#include <QGridLayout>
#include <QHBoxLayout>

EmotionWidget::EmotionWidget(const PEmotionPackage &package, QWidget *parent)
    : QWidget(parent)
    , m_package(package)
{
    m_content = new QWidget;
    m_content->setFixedWidth(ContentWidth);
    m_content->setStyleSheet(EmotionItemWidget::LabelStyle);
    m_grid = new QGridLayout(m_content);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new KivScrollArea(this, true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{border:none;}"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_content);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(12, 10, 8, 10);
    layout->addWidget(scroll);
    // One row high until the cells exist.
    m_content->setFixedHeight(EmotionItemWidget::CellSize);
}

void EmotionWidget::ensureFilled()
{
    if (m_filled)
        return;
    // Set before the query, so a null package or an empty result also counts as filled and is not
    // asked for again.
    m_filled = true;
    std::vector<PEmotionItem> items;
    if (m_package)
        EmotionManager::instance()->queryEmotionItems(m_package->id(), items);
    int placed = 0;
    for (const PEmotionItem &item : items) {
        if (!item)
            continue;
        auto *cell = new EmotionItemWidget(item, m_content);
        connect(cell, &EmotionItemWidget::clicked, this, &EmotionWidget::clicked);
        // Counts placed cells, not items, so a null item leaves no gap. The seventh cell has
        // placed = 6: row 1, column 0.
        m_grid->addWidget(cell, placed / Columns, placed % Columns);
        ++placed;
    }
    // Rounds up: 13 stickers need (13 + 5) / 6 = 3 rows, 201 pixels. An empty page keeps one row.
    const int rows = qMax(1, (placed + Columns - 1) / Columns);
    m_content->setFixedHeight(rows * EmotionItemWidget::CellSize);
}

void EmotionWidget::showEvent(QShowEvent *event)
{
    ensureFilled();
    QWidget::showEvent(event);
}
