/*
 * Shows a stack of pages above a tab bar, inside a window that paints its own shadow, body and
 * arrow. Clicks in the pages arrive at onItemClicked() or onEmotionClicked(), which emit the
 * choice and hide the panel. The bar's index is used directly as the stack's index, so tabs and
 * pages must keep the same order: emoji at 0, the first package at 1. loadEmotionPackages()
 * rebuilds both together.
 */
#include "EmoteWidget.h"

#include "composer/EmojiWidget.h"
#include "composer/EmotionNavigationWidget.h"
#include "composer/EmotionWidget.h"

#include <KivUtils/KivUtils.h>
#include <KivWidgets/EmotionManager.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <qdrawutil.h>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtDebug>

const QMargins EmoteWidget::ShadowMargins(20, 16, 20, 24);

EmoteWidget::EmoteWidget(QWidget *parent)
    : QWidget(parent, Qt::Widget | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The fixed size includes the shadow: 430 + 20 + 20 by 385 + 16 + 24, that is 470 x 425.
    setFixedSize(ContentWidth + ShadowMargins.left() + ShadowMargins.right(),
                 ContentHeight + ShadowMargins.top() + ShadowMargins.bottom());
    setMouseTracking(true);
    KivUtils::handleShadowClick(this, ShadowMargins);

    m_emoji = new EmojiWidget;
    connect(m_emoji, &EmojiWidget::selected, this, &EmoteWidget::onItemClicked);
    m_stack = new QStackedWidget;
    m_stack->addWidget(m_emoji);
    m_navigation = new EmotionNavigationWidget;
    connect(m_navigation, &EmotionNavigationWidget::selected, m_stack, &QStackedWidget::setCurrentIndex);

    auto *inner = new QWidget(this);
    inner->setStyleSheet(QStringLiteral("QWidget{background: transparent;}"));
    auto *column = new QVBoxLayout(inner);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);
    column->addWidget(m_navigation);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(ShadowMargins);
    layout->addWidget(inner);
    // The panel filters its own events, which is how eventFilter() gets to see its FocusOut.
    installEventFilter(this);

    // The packages come one turn later, when the constructor's caller has connected.
    QMetaObject::invokeMethod(this, &EmoteWidget::loadEmotionPackages, Qt::QueuedConnection);
}

void EmoteWidget::showAt(const QPoint &pos)
{
    move(pos);
    raise();
    show();
}

void EmoteWidget::loadEmotionPackages()
{
    std::vector<PEmotionPackage> packages;
    EmotionManager::instance()->queryEmotionPackages(packages);
    // Must be read before the loop, because removing pages changes the current index.
    const bool stickerPageShown = m_stack->currentIndex() > 0;
    // Removes from the end and stops at one page, so the emoji page at index 0 survives each
    // reload. removeWidget() does not delete a page; deleteLater() does so once control is back in
    // the event loop.
    while (m_stack->count() > 1) {
        QWidget *page = m_stack->widget(m_stack->count() - 1);
        m_stack->removeWidget(page);
        page->deleteLater();
    }
    m_navigation->setEmotionPackages(packages);
    for (const PEmotionPackage &package : packages) {
        auto *page = new EmotionWidget(package);
        connect(page, &EmotionWidget::clicked, this, &EmoteWidget::onEmotionClicked);
        m_stack->addWidget(page);
    }
    // The page that showed is gone: the emoji page shows, with its tab.
    if (stickerPageShown) {
        m_stack->setCurrentIndex(0);
        // The bar drives the stack and not the other way round, so the tab has to be checked
        // separately. The button may be null.
        if (QAbstractButton *emojiTab = m_navigation->buttonGroup()->button(0))
            emojiTab->setChecked(true);
    }
    qInfo() << "sticker packages loaded into the picker:" << packages.size();
}

// An empty path, from a cell without an emoji, still closes the panel but emits nothing. Clearing
// the selection keeps the clicked cell from being selected at the next opening.
void EmoteWidget::onItemClicked(const QString &path)
{
    if (!path.isEmpty())
        emit selectedEmoji(path);
    hide();
    m_emoji->clearSelection();
}

void EmoteWidget::onEmotionClicked(const PEmotionItem &item)
{
    if (item)
        emit selectedEmotion(item);
    hide();
}

bool EmoteWidget::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::event(event);
}

bool EmoteWidget::eventFilter(QObject *watched, QEvent *event)
{
    // While the panel is hidden there is nothing to close, so events are simply passed on. Hiding
    // does not consume the event either: the base class still gets it.
    if (isVisible()) {
        const QEvent::Type type = event->type();
        if ((type == QEvent::FocusOut && watched == this) || type == QEvent::ApplicationActivate
            || type == QEvent::ApplicationDeactivate)
            hide();
    }
    return QWidget::eventFilter(watched, event);
}

void EmoteWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    static const QPixmap shadow(QStringLiteral(":/common/images/common/menu_shadow.png"));
    if (!shadow.isNull())
        qDrawBorderPixmap(&painter, rect(), ShadowMargins, shadow, shadow.rect(), ShadowMargins);
    // The body is painted over the shadow's middle; the other order would let the shadow cover it.
    const QRectF content = QRectF(rect()).marginsRemoved(ShadowMargins);
    QPainterPath rounded;
    rounded.addRoundedRect(content, 3.0, 3.0);
    painter.fillPath(rounded, QColor(QStringLiteral("#FFFFFF")));
    // The arrow continues the bar's colour below the content, at its centre.
    const qreal bottom = content.bottom() - 1;
    const qreal centre = content.center().x();
    QPainterPath arrow;
    // The body spans x 20 to 450 and ends at y 401, so the arrow runs from (228, 400) and (242,
    // 400) to its tip at (235, 407). It overlaps the body by 1 px, leaving no gap, and fits in the
    // 24 px bottom margin.
    arrow.moveTo(centre - 7, bottom);
    arrow.lineTo(centre + 7, bottom);
    arrow.lineTo(centre, bottom + 7);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(QStringLiteral("#F0F1F2")));
}
