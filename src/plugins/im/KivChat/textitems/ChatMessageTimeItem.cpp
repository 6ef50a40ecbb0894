/*
 * Draws a timeline row that holds only a time. The constructor turns the seconds into text once;
 * measuring and painting both read that stored string, so a row keeps its wording for as long as
 * it lives.
 */
#include "ChatMessageTimeItem.h"

#include "common/FormatTime.h"
#include "common/RowStyle.h"

#include <QFontMetrics>
#include <QPainter>

using namespace KivChat::RowStyle;

ChatMessageTimeItem::ChatMessageTimeItem(qint64 seconds, QAbstractListModel *model)
    : ChatMessageItem(model)
    , m_time(seconds)
    , m_text(KivChat::formatTime(seconds, true))
{
}

ChatMessageItem::ItemType ChatMessageTimeItem::type() const
{
    return ItemType::Time;
}

QMargins ChatMessageTimeItem::margins() const
{
    return LineMargins;
}

void ChatMessageTimeItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    Q_UNUSED(index)
    painter->save();
    painter->setPen(FlatText);
    // Only the size is changed: the family stays the painter's own, and restore() puts its font
    // and pen back afterwards.
    QFont font = painter->font();
    font.setPixelSize(TimePixelSize);
    painter->setFont(font);
    painter->drawText(flatLineRect(option), Qt::AlignCenter, m_text);
    painter->restore();
}

QSize ChatMessageTimeItem::contentSize() const
{
    // Measured at the size of the other one-line rows, so that they all stand as high.
    QFont font;
    font.setPixelSize(FlatPixelSize);
    const QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(m_text) + LineAllowance, fm.height());
}
