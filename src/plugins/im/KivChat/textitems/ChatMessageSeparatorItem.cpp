#include "ChatMessageSeparatorItem.h"

using namespace KivEngine;

ChatMessageSeparatorItem::ChatMessageSeparatorItem(QAbstractListModel *model)
    : ChatMessageItem(model)
{
    m_text = tr("ID_herethenews");
}

ChatMessageItem::ItemType ChatMessageSeparatorItem::type() const
{
    return ItemType::Separator;
}

QMargins ChatMessageSeparatorItem::margins() const
{
    return QMargins(0, 5, 0, 5);
}

void ChatMessageSeparatorItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    drawPlaceholder(painter, option, index, m_text);
}

QSize ChatMessageSeparatorItem::contentSize() const
{
    return placeholderSize(m_text);
}
