/*
 * Lays out, draws and serves the bar from a single pass. paintEvent computes the places from the
 * current size, draws there, and stores the same rectangles, which the mouse handlers then test,
 * so what reacts is what was last drawn. The handlers change nothing but the cursor: a click
 * becomes a signal, and the owner of the bar does the work.
 */
#include "chatpage/MultiSelectWidget.h"

#include "common/SvgPicture.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The design the margins scale from.
constexpr double DesignWidth = 713.0;
constexpr int DesignSideMargin = 77;
constexpr int DesignCloseMargin = 50;
constexpr int VerticalPadding = 10;
constexpr int LabelInset = 20;
constexpr int LabelPixelSize = 13;
constexpr int CloseSide = 20;
const QColor LabelColour(QStringLiteral("#38404A"));

QFont labelFont(QFont font)
{
    font.setPixelSize(LabelPixelSize);
    return font;
}

// A square of side centred in rect.
QRect centredSquare(const QRect &rect, int side)
{
    // A 48-pixel circle with a side of 20 gives dx = 14 and 48 - 28 = 20. An odd difference would
    // leave the square one pixel larger than asked.
    const int dx = (rect.width() - side) / 2;
    const int dy = (rect.height() - side) / 2;
    return rect.adjusted(dx, dy, -dx, -dy);
}

QRect toGlobal(const QWidget *widget, const QRect &rect)
{
    // The two corners of a QRect are inclusive, so mapping both keeps the size.
    return QRect(widget->mapToGlobal(rect.topLeft()), widget->mapToGlobal(rect.bottomRight()));
}

} // namespace

MultiSelectWidget::MultiSelectWidget(QWidget *parent)
    : QWidget(parent)
    , m_forwardText(tr("ID_MsgSelect_Forward"))
    , m_saveAsText(tr("ID_SaveAs"))
    , m_saveToCloudText(tr("ID_savetocloud"))
{
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hovering.
    setMouseTracking(true);
    // Room for the circle, the gap below it, the label and padding at both ends: 48 + 20 + 10 = 78
    // plus the label's height.
    setMinimumHeight(m_iconDiameter + 2 * VerticalPadding + m_textSpacing + QFontMetrics(labelFont(QFont())).height());
}

void MultiSelectWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont(painter.font()));
    const QRect all = rect();
    const int w = all.width();
    const int h = all.height();
    // At a width of 713 the margin is 77, a cell (713 - 154) / 3 = 186, a label at most 146 wide,
    // and a circle's inset (186 - 48) / 2 = 69. DesignWidth is a double, so the division keeps its
    // fraction.
    const int margin = int(w / DesignWidth * DesignSideMargin);
    const int cell = (w - 2 * margin) / 3;
    const int labelWidth = cell - 2 * LabelInset;
    const QFontMetrics metrics = painter.fontMetrics();
    const int top = (h - m_iconDiameter - m_textSpacing - metrics.height()) / 2;
    const int inset = (cell - m_iconDiameter) / 2;

    struct Cell
    {
        const char *id;
        const QString *label;
        QRect *hit;
        int iconSide;
        const char *icon;
        QRect area;
    };
    // The first area is exactly one cell wide; the other two are measured from the right edge as
    // well and take up the division's remainder, 187 pixels at a width of 713.
    const Cell cells[] = {
        {"forward", &m_forwardText, &m_forwardRect, 18, ":/chat/images/chat/MultiSelectForward.svg",
         all.adjusted(margin, 0, -(w - margin - cell), 0)},
        {"saveas", &m_saveAsText, &m_saveAsRect, 20, ":/chat/images/chat/MultiSelectSaveAs.svg",
         all.adjusted(margin + cell, 0, -(margin + cell), 0)},
        {"savetocloud", &m_saveToCloudText, &m_saveToCloudRect, 24, ":/chat/images/chat/MultiSelectSaveToCloud.svg",
         all.adjusted(margin + 2 * cell, 0, -margin, 0)},
    };
    // Refilled at each paint; without clearing, the list would grow by four items every time.
    m_menuItemInfos.clear();
    for (const Cell &c : cells) {
        const QRect circle = c.area.adjusted(inset, top, -inset, -(h - top - m_iconDiameter));
        *c.hit = circle;
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addEllipse(circle);
        painter.fillPath(path, QBrush(Qt::white));
        painter.setPen(QPen(QBrush(Qt::white), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawPath(path);
        const QRect icon = centredSquare(circle, c.iconSide);
        m_menuItemInfos.append({QString::fromLatin1(c.id), toGlobal(this, icon)});
        KivChat::renderSvg(&painter, QString::fromLatin1(c.icon), icon);

        const QString label = metrics.elidedText(*c.label, Qt::ElideRight, labelWidth);
        // The label is centred by hand: its left offset is half of what the elided text leaves
        // free in the cell.
        const int left = (cell - metrics.horizontalAdvance(label)) / 2;
        painter.setPen(LabelColour);
        painter.drawText(c.area.adjusted(left, top + m_iconDiameter + m_textSpacing, -left, -top),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
    }

    const int closeMargin = int(w / DesignWidth * DesignCloseMargin);
    // At a width of 713 the left edge moves in by 713 - 50 - 20 = 643 and the right by 50, which
    // leaves the icon's 20 pixels.
    m_closeRect = all.adjusted(w - closeMargin - CloseSide, (h - CloseSide) / 2, -closeMargin, -((h - CloseSide) / 2));
    m_menuItemInfos.append({QStringLiteral("close"), toGlobal(this, m_closeRect)});
    KivChat::renderSvg(&painter, QStringLiteral(":/chat/images/chat/MultiSelectClose.svg"), m_closeRect);
}

void MultiSelectWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    // A circle is tested as its bounding square, and the label below it does not react.
    if (m_forwardRect.contains(pos))
        emit batchForward();
    else if (m_saveAsRect.contains(pos))
        emit batchSaveAs();
    else if (m_saveToCloudRect.contains(pos))
        emit batchSaveTocloud();
    else if (m_closeRect.contains(pos))
        emit closeSelectWidget();
    QWidget::mouseReleaseEvent(event);
}

void MultiSelectWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    const bool onItem = m_forwardRect.contains(pos) || m_saveAsRect.contains(pos) || m_saveToCloudRect.contains(pos)
        || m_closeRect.contains(pos);
    setCursor(onItem ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}
