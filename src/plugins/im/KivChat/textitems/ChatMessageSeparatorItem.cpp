/*
 * Draws a fixed label centred in a flat row with a short rule on either side. No message stands
 * behind the row, so there is nothing to analyse: the text is set at construction and the size is
 * a constant.
 */
#include "ChatMessageSeparatorItem.h"

#include "common/RowStyle.h"

#include <QFontMetrics>
#include <QPainter>

using namespace KivChat::RowStyle;

ChatMessageSeparatorItem::ChatMessageSeparatorItem(QAbstractListModel *model)
    : ChatMessageItem(model)
    , m_text(tr("ID_herethenews"))
{
}

ChatMessageItem::ItemType ChatMessageSeparatorItem::type() const
{
    return ItemType::Separator;
}

QMargins ChatMessageSeparatorItem::margins() const
{
    return LineMargins;
}

void ChatMessageSeparatorItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    Q_UNUSED(index)
    const QRect line = flatLineRect(option);
    // The rules stand off the text as the view's font measures it.
    const int w = painter->fontMetrics().horizontalAdvance(m_text);
    const QRect strip = line.adjusted((line.width() - w) / 2, 0, (w - line.width()) / 2, 0);
    const int cy = strip.center().y();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QBrush(SeparatorRuleColour), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int nearGap = SeparatorGap;
    // Each rule runs between the two gaps, which makes it SeparatorRule long whatever the text.
    const int farGap = SeparatorGap + SeparatorRule;
    painter->drawLine(strip.left() - farGap, cy, strip.left() - nearGap, cy);
    painter->drawLine(strip.right() + nearGap, cy, strip.right() + farGap, cy);

    QFont font = painter->font();
    font.setPixelSize(FlatPixelSize);
    painter->setFont(font);
    painter->setPen(FlatText);
    painter->drawText(line, Qt::AlignCenter, m_text);
    painter->restore();
}

QSize ChatMessageSeparatorItem::contentSize() const
{
    return SeparatorContent;
}
