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
    return KivChat::RowStyle::LineMargins;
}
