/*
 * Paints a bar of two clickable halves and turns a mouse release into a signal on the host bus.
 * Mouse moves, presses and leaving only set the hover and pressed flags and ask for a repaint;
 * paintEvent() draws from those flags. Each paint also records where both labels lie and whether
 * they were shortened, and the tooltip handling in event() relies on that record. Hit testing
 * takes its own rectangles from the widget's size, so it needs no earlier paint.
 */
#include "chatlist/StartWidget.h"

#include "common/SvgPicture.h"

#include <KivCommon/ImSignalObject.h>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>

namespace {

constexpr int BarHeight = 72;
constexpr int FontPixelSize = 12;
constexpr int Margin = 10;
constexpr int IconGap = 10;
constexpr int IconWidth = 24;
constexpr int IconHeight = 22;
constexpr int Radius = 4;

const QColor EdgeColour(QStringLiteral("#EBEBEB"));
const QColor HoverColour(QStringLiteral("#F0F0F0"));
const QColor PressedColour(QStringLiteral("#E7E7E7"));
const QColor TextColour(QStringLiteral("#232323"));
const QColor DividerColour(17, 17, 17, 20);

const char Background[] = ":/chat/images/chat/quick_bg.png";
const char LeftIcon[] = ":/chat/images/chat/home_create_cluster.svg";
const char RightIcon[] = ":/chat/images/chat/home_create_course.svg";

// Drawn from a copy kept per size: the bar repaints as the mouse moves over it.
void renderIcon(QPainter *painter, const char *path, const QRect &rect)
{
    KivChat::drawCachedSvg(painter, QString::fromLatin1(path), rect);
}

} // namespace

StartWidget::StartWidget(const QString &firstText, const QString &secondText, const QString &thirdText, QWidget *parent)
    : QPushButton(parent)
    , m_firstText(firstText)
    , m_secondText(secondText)
    , m_thirdText(thirdText)
{
    // Without tracking, move events would come only while a button is held and the hover colour
    // would not follow the mouse.
    setMouseTracking(true);
    setFixedHeight(BarHeight);
}

void StartWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    QRect r = rect();
    painter.setPen(EdgeColour);
    painter.drawLine(r.topRight(), r.bottomRight());

    r.adjust(16, 0, -16, 0);
    painter.drawPixmap(r, QPixmap(QString::fromLatin1(Background)));

    // From here r is the area both halves share. A widget 300 wide and 72 high leaves w = 300 - 32
    // - 6 = 262 and h = 72 - 8 = 64.
    r.adjust(3, 1, -3, -7);
    const int w = r.width();
    const int h = r.height();
    if (m_hoverFirst || m_hoverThird) {
        // The clip rounds the outer corners of the highlighted half. It is undone by restore(), or
        // it would also cut what is drawn later.
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(r), Radius, Radius);
        painter.setClipPath(clip, Qt::ReplaceClip);
        const QRect half = m_hoverFirst ? r.adjusted(0, 0, -w / 2, -2) : r.adjusted(w / 2, 0, 0, -2);
        painter.fillRect(half, m_pressed ? PressedColour : HoverColour);
        painter.restore();
    }

    m_firstItem.text = m_firstText;
    m_thirdItem.text = m_thirdText;
    QFont font = painter.font();
    font.setPixelSize(FontPixelSize);
    painter.setFont(font);
    painter.setPen(TextColour);
    const QFontMetrics fm(font);

    // The room for one label: with w = 262 it is 131 - 20 - 10 - 24 = 77 pixels, and a longer text
    // is elided to fit.
    const int available = w / 2 - 2 * Margin - IconGap - IconWidth;
    const QString first = fm.elidedText(m_firstItem.text, Qt::ElideRight, available);
    const QString third = fm.elidedText(m_thirdItem.text, Qt::ElideRight, available);
    // Comparing the texts tells whether anything was cut; showTooltip() answers only for a label
    // marked here.
    m_firstItem.elided = first != m_firstItem.text;
    m_thirdItem.elided = third != m_thirdItem.text;

    // Both halves start their contents at the smaller offset, so that they line up.
    const int content = Margin + IconWidth;
    // With w = 262 and labels 60 and 40 pixels wide the offsets are (131 - 94) / 2 = 18 and (131 -
    // 74) / 2 = 28, so both halves use 18.
    const int x = qMin((w / 2 - (content + fm.horizontalAdvance(first))) / 2,
                       (w / 2 - (content + fm.horizontalAdvance(third))) / 2);
    const int textTop = (h - fm.height()) / 2;
    const int iconTop = (h - IconHeight) / 2;
    const int textLeft = x + IconWidth + IconGap;

    // A QRect made from two points includes both corners, hence the - 1. With h = 64 iconTop is
    // 21, which leaves 64 - 42 = 22 rows, the icon's height.
    renderIcon(
        &painter, LeftIcon,
        QRect(QPoint(r.left() + x, r.top() + iconTop), QPoint(r.left() + x + IconWidth - 1, r.bottom() - iconTop)));
    // The right inset takes off the whole right half as well as x, so this tooltip area ends
    // inside the left half.
    m_firstItem.rect = r.adjusted(textLeft, textTop, -(w / 2 + x), -textTop);
    painter.drawText(r.adjusted(textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, first);

    // r now starts at the middle, so the same x and textLeft place the right half's contents.
    r.adjust(w / 2, 0, 0, 0);
    painter.setPen(DividerColour);
    painter.drawLine(r.left(), r.top() + 13, r.left(), r.bottom() - 13);

    painter.setPen(TextColour);
    renderIcon(
        &painter, RightIcon,
        QRect(QPoint(r.left() + x, r.top() + iconTop), QPoint(r.left() + x + IconWidth - 1, r.bottom() - iconTop)));
    m_thirdItem.rect = r.adjusted(textLeft, textTop, -x, -textTop);
    painter.drawText(r.adjusted(textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, third);
}

QRect StartWidget::leftArea() const
{
    const QRect base = rect().adjusted(20, 1, -20, -7);
    return base.adjusted(0, 0, -base.width() / 2, 0);
}

// With an odd base width the halves share the middle column: 261 gives each half 131 columns.
// Painting and release both test the left half first, so that column acts as left.
QRect StartWidget::rightArea() const
{
    const QRect base = rect().adjusted(20, 1, -20, -7);
    return base.adjusted(base.width() / 2, 0, 0, 0);
}

void StartWidget::mouseMoveEvent(QMouseEvent *event)
{
    m_hoverFirst = leftArea().contains(event->pos());
    m_hoverThird = rightArea().contains(event->pos());
    m_pressed = event->buttons().testFlag(Qt::LeftButton);
    update();
}

void StartWidget::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    m_pressed = true;
    update();
}

// The half under the release point decides the action; a release outside both sends nothing.
void StartWidget::mouseReleaseEvent(QMouseEvent *event)
{
    auto *bus = ImSignalObject::instance();
    if (leftArea().contains(event->pos()))
        emit bus->menuCreateOpenClass();
    else if (rightArea().contains(event->pos()))
        emit bus->menuCreateCourse();
    m_pressed = false;
    update();
}

void StartWidget::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    m_hoverFirst = false;
    m_hoverThird = false;
    update();
}

bool StartWidget::showTooltip(const Item &item, const QPoint &pos, const QPoint &globalPos)
{
    if (!item.elided || !item.rect.contains(pos))
        return false;
    // Given the label's rectangle, Qt hides the tooltip once the mouse leaves it.
    QToolTip::showText(globalPos, item.text, this, item.rect);
    return true;
}

bool StartWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (showTooltip(m_firstItem, help->pos(), help->globalPos())
            || showTooltip(m_thirdItem, help->pos(), help->globalPos()))
            return true;
        // Neither label has a tooltip at this point, so one still showing from before is taken
        // away.
        QToolTip::hideText();
    }
    return QPushButton::event(event);
}
