/*
 * Paints a pill with arrow, text, separator and cross directly, without child widgets, so a press
 * is assigned to the text or the cross by its position alone. setText sizes the widget from the
 * same font paintEvent draws with. The paddings, CrossWidth and the offsets in paintEvent describe
 * one geometry and have to be changed together.
 */
#include "ToolItem.h"

#include "common/SvgPicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using KivChat::renderSvg;

namespace {

constexpr int Height = 24;
constexpr int CrossWidth = 28; // the close part at the right
constexpr int PixelSize = 12;
// 8 + 18 before the text, 8 between text and separator, and the 28 of the cross part make 62.
constexpr int ArrowPadding = 62; // everything but the text, with an arrow
// 8 before the text, 8 after it and the 28 of the cross part, plus one spare pixel.
constexpr int PlainPadding = 45; // and without
// Opaque: the pill floats over any row, and the row's text must not show through its own.
const QColor Pill(0x4A, 0x4D, 0x55);
const QColor PillEdge(0xFF, 0xFF, 0xFF, 0xCC);
const QColor TextColour(0xFF, 0xFF, 0xFF);
const QColor Separator(0xC8, 0xC8, 0xC8);
const QString UpArrow = QStringLiteral(":/chat/images/chat/tool_up.svg");
const QString DownArrow = QStringLiteral(":/chat/images/chat/tool_lower.svg");
const QString Cross = QStringLiteral(":/chat/images/chat/tool_close.svg");

} // namespace

ToolItem::ToolItem(bool up, bool arrow, QWidget *parent)
    : QWidget(parent)
    , m_arrow(arrow)
    , m_up(up)
{
    setCursor(Qt::PointingHandCursor);
}

// Measuring and painting both go through here; a different font in either would cut the text or
// shift the separator.
QFont ToolItem::textFont() const
{
    QFont f = font();
    f.setPixelSize(PixelSize);
    return f;
}

void ToolItem::setText(const QString &text)
{
    m_text = text;
    const int advance = QFontMetrics(textFont()).horizontalAdvance(m_text);
    resize((m_arrow ? ArrowPadding : PlainPadding) + advance, Height);
}

void ToolItem::mousePressEvent(QMouseEvent *event)
{
    const QRect textPart(0, 0, width() - CrossWidth, height());
    const QRect crossPart(width() - CrossWidth, 0, CrossWidth, height());
    if (textPart.contains(event->pos())) {
        // Hidden before the signal, so a directly connected slot can show the button again without
        // that being undone.
        if (m_arrow)
            hide();
        emit click();
    } else if (crossPart.contains(event->pos())) {
        hide();
        emit close();
    }
}

void ToolItem::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    QRect r(0, 0, width(), Height);

    QPainterPath pill;
    pill.setFillRule(Qt::WindingFill);
    pill.addRoundedRect(r, 3.0, 3.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(pill, Pill);
    // A light edge parts it from a dark picture beneath.
    painter.setPen(QPen(PillEdge, 1.0));
    // Moved in by half a pixel so that the 1-pixel pen covers whole pixels inside the widget
    // instead of being cut at its border.
    painter.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);

    if (m_arrow) {
        r.setLeft(r.left() + 8);
        if (m_up)
            renderSvg(&painter, UpArrow, QRect(r.left(), r.top() + 6, 10, r.height() - 8));
        else
            renderSvg(&painter, DownArrow, QRect(r.left(), r.top() + 2, 10, r.height() - 8));
    }

    const QFont font = textFont();
    painter.setFont(font);
    painter.setPen(TextColour);
    r.setLeft(r.left() + (m_arrow ? 18 : 8));
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_text);

    // From here r is the cross part. With an arrow and a text 100 wide, the widget is 162 wide,
    // the text starts at 26 and the separator stands at 134, exactly where the 28 pixels that
    // react as the cross begin.
    r.setLeft(r.left() + QFontMetrics(font).horizontalAdvance(m_text) + 8);
    r.setTop(r.top() + 5);
    r.setBottom(r.bottom() - 5);
    // Without smoothing the separator stays one sharp pixel wide.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Separator);
    painter.drawLine(r.topLeft(), r.bottomLeft());

    renderSvg(&painter, Cross, r.adjusted(9, 1, -8, -1));
}
