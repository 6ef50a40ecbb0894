/*
 * Styles a frameless menu through a style sheet and can embed it in a translucent container that
 * paints a shadow around it. carpace moves the menu out of its own window into a MenuCarpace,
 * whose layout margins equal the width of the painted border, so the menu fills just the area
 * inside the shadow.
 */
#include "KivMenu.h"

#include <QPainter>
#include <qdrawutil.h>
#include <QVBoxLayout>

namespace {

constexpr int ShadowMargin = 20;

// The translucent frame around a carpaced menu.
class MenuCarpace : public QWidget
{
public:
    explicit MenuCarpace(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Loaded at the first paint and then shared by all containers.
        static const QPixmap shadow(QStringLiteral(":/common/images/common/menu_shadow.png"));
        QPainter painter(this);
        if (shadow.isNull())
            return;
        // Nine parts: the corners as they are, the edges stretched.
        const QMargins m(ShadowMargin, ShadowMargin, ShadowMargin, ShadowMargin);
        qDrawBorderPixmap(&painter, rect(), m, shadow, shadow.rect(), m);
    }
};

} // namespace

KivMenu::KivMenu(int menuType, QWidget *parent)
    : QMenu(parent)
    , m_menuType(menuType)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    applyStyle();
}

void KivMenu::setItemMargins(int left, int top, int right, int bottom)
{
    m_itemMargins = QMargins(left, top, right, bottom);
    applyStyle();
}

void KivMenu::applyStyle()
{
    // Style sheets take padding as top, right, bottom, left, while setItemMargins starts at the
    // left. The default margins give 8px 20px 8px 20px.
    setStyleSheet(QStringLiteral("QMenu { background: #FFFFFF; border: none; border-radius: 4px; padding: 4px 0px; }"
                                 "QMenu::item { color: #232323; font-size: 12px; min-height: 32px;"
                                 " padding: %1px %2px %3px %4px; }"
                                 "QMenu::item:selected { background: #F4F6F8; }")
                      .arg(m_itemMargins.top())
                      .arg(m_itemMargins.right())
                      .arg(m_itemMargins.bottom())
                      .arg(m_itemMargins.left()));
}

QWidget *KivMenu::carpace(QWidget *parent)
{
    auto *container = new MenuCarpace(parent);
    setParent(container, Qt::Widget);
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(ShadowMargin, ShadowMargin, ShadowMargin, ShadowMargin);
    layout->setSpacing(0);
    layout->addWidget(this);
    // setParent hides the menu, so it is shown explicitly here; it then appears and disappears
    // with the container.
    show();
    container->hide();
    connect(this, &QMenu::triggered, container, &QWidget::hide);
    return container;
}
