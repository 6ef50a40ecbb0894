#include "ChatMessageTimeItem.h"

#include <QDateTime>

using namespace KivEngine;

ChatMessageTimeItem::ChatMessageTimeItem(int time, QAbstractListModel *model)
    : ChatMessageItem(model)
    , m_time(time)
{
    m_text = QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy/MM/dd hh:mm"));
}

ChatMessageItem::ItemType ChatMessageTimeItem::type() const
{
    return ItemType::Time;
}

QMargins ChatMessageTimeItem::margins() const
{
    return QMargins(0, 5, 0, 5);
}

void ChatMessageTimeItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageTimeItem::contentSize() const
{
    return placeholderSize(m_text);
}
