/*
 * Wraps the list view in a window whose outer margins hold the shadow, and steers it through an
 * event filter on the application object. While visible, the filter acts on mouse, key, focus and
 * activation events, swallowing the keys it handles and letting clicks through. Whether the screen
 * is composited is read once, at construction, and decides between the painted shadow and the
 * masked border.
 */
#include "MentionsWidget.h"

#include "composer/MentionsView.h"

#include <KivWidgets/WindowComposition.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace {
const QString ShadowPicture = QStringLiteral(":/common/images/common/menu_shadow.png");
const QColor BorderColour(QStringLiteral("#D3D3D3"));
} // namespace

MentionsWidget::MentionsWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint | Qt::ToolTip | Qt::NoDropShadowWindowHint)
    , m_view(new MentionsView)
    , m_shadow(WindowComposition::isComposited(parent ? parent->screen() : QGuiApplication::primaryScreen()))
{
    // Without composition the clear pixels of a translucent window would show black.
    setAttribute(Qt::WA_TranslucentBackground, m_shadow);
    setMouseTracking(true);

    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("innerWidget"));
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setSpacing(0);
    innerLayout->setContentsMargins(ListMargins);
    innerLayout->addWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(ShadowMargins);
    layout->addWidget(inner);

    setStyleSheet(QStringLiteral("QWidget#innerWidget{background: #FFFFFF; border:none; border-radius: 3px;}"
                                 "QListView{background: #FFFFFF; border: none; border-radius: 3px;}"));
    // The keyboard focus stays in the editor, so its key presses can be caught only by watching
    // the application. The destructor takes the filter off again.
    QCoreApplication::instance()->installEventFilter(this);
}

MentionsWidget::~MentionsWidget()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool MentionsWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The filter stays installed while the pop-up is hidden; without this test it would take the
    // arrow keys and Enter from the editor.
    if (!isVisible())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The click still reaches what it was meant for.
        if (!rect().contains(mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPos())))
            hide();
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = m_view->currentIndex();
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // Above the first row or below the last, sibling() is invalid and the current row
            // stays. The key is swallowed all the same, so the editor's caret does not move.
            const QModelIndex next = current.sibling(current.row() + (key == Qt::Key_Up ? -1 : 1), current.column());
            if (next.isValid())
                m_view->setCurrentIndex(next);
            return true;
        }
        case Qt::Key_Enter:
        case Qt::Key_Return:
            // Enter takes the same path as a click on the row, so a receiver handles both in one
            // place.
            emit m_view->clicked(current);
            return true;
        case Qt::Key_Escape:
            // Closes the pop-up alone: the text stays as typed, and nothing else hears the key.
            hide();
            return true;
        default:
            return false;
        }
    }
    case QEvent::FocusOut:
        // Focus changes of other widgets pass through here too and must not close the pop-up.
        if (watched == this)
            hide();
        break;
    case QEvent::ApplicationActivate:
    case QEvent::ApplicationDeactivate:
        hide();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QRect MentionsWidget::borderRect() const
{
    // Takes off the shadow's room, then grows by one pixel for the border. A window of 210 x 100
    // gives 170 x 60 for the list and 172 x 62 at (19, 15) with the border.
    return rect().marginsRemoved(ShadowMargins).adjusted(-1, -1, 1, 1);
}

void MentionsWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_shadow) {
        const QPixmap shadow(ShadowPicture);
        // The margins split the picture into nine parts: the corners keep their size, and the
        // edges stretch to the window's size.
        qDrawBorderPixmap(&painter, rect(), ShadowMargins, shadow, shadow.rect(), ShadowMargins);
    } else {
        painter.setPen(BorderColour);
        // drawRect() with a one-pixel pen reaches one pixel further right and down than the
        // rectangle, so it is shrunk to stay within the mask.
        painter.drawRect(borderRect().adjusted(0, 0, -1, -1));
    }
    painter.end();
    QWidget::paintEvent(event);
}

void MentionsWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The room of the shadow is left out of the window: what lies beneath shows there.
    if (!m_shadow)
        setMask(borderRect());
}
