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
    return KivChat::RowStyle::LineMargins;
}
