/*
 * Composes the pin notice once and paints it from two stored values, the text and its one-line
 * size. The constructor runs processDisplay; contentSize and drawContent only read what it left,
 * so a changed line needs processDisplay again.
 */
#include "ChatMessageMessageTopItem.h"

#include "common/MessageTexts.h"
#include "common/RowStyle.h"
#include "textitems/NoticeDocument.h"

#include <QPainter>

using namespace KivEngine;
using namespace KivChat::RowStyle;

ChatMessageMessageTopItem::ChatMessageMessageTopItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    processDisplay(msg);
}

ChatMessageItem::ItemType ChatMessageMessageTopItem::type() const
{
    return ItemType::Event;
}

QMargins ChatMessageMessageTopItem::margins() const
{
    return NoticeMargins;
}

// A null message gives an empty line rather than a failure. The size is measured from the new text
// before invalidateSize.
void ChatMessageMessageTopItem::processDisplay(const ChatMsgPtr &msg)
{
    m_text = msg ? MessageTexts::pinLine(MessageTexts::Place::Row, MessageTexts::Message::of(*msg)) : QString();
    m_size = NoticeDocument::lineSize(m_text);
    invalidateSize();
}

void ChatMessageMessageTopItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    Q_UNUSED(index)
    const QRect rect = flatLineRect(option);
    NoticeDocument::drawPill(painter, rect, m_size);
    // The pill is already painted, so the opacity touches the text alone; restore keeps it from
    // what is painted next.
    painter->save();
    painter->setOpacity(Pin::TextOpacity);
    NoticeDocument::drawLine(painter, rect, m_text, Pin::Text);
    painter->restore();
}

QSize ChatMessageMessageTopItem::contentSize() const
{
    // The line's allowance keeps the text clear of the row's edges; the pill hugs the text.
    return QSize(m_size.width() + LineAllowance, m_size.height());
}
