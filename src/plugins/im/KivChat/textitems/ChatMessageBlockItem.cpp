/*
 * Turns a send-error code into a fixed note when constructed, then measures and paints that note
 * as one centred line.
 */
#include "ChatMessageBlockItem.h"

#include "common/RowStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Send-failure codes of the engine.
constexpr uint OwnAccountBanned = 0x3060016;
constexpr uint OtherPartBanned = 0x3060017;
constexpr uint OtherPartBannedToo = 0x3060018;

QFont noteFont()
{
    QFont font;
    font.setPixelSize(KivChat::RowStyle::FlatPixelSize);
    return font;
}

} // namespace

ChatMessageBlockItem::ChatMessageBlockItem(int errorCode, QAbstractListModel *model)
    : ChatMessageItem(model)
{
    // Two codes share one text: 0x3060017 and 0x3060018 both give the other part's note. Any other
    // code leaves the text empty, and the row still measures 5 pixels by one line.
    switch (uint(errorCode)) {
    case OwnAccountBanned:
        m_text = tr("ID_AccountBanned");
        break;
    case OtherPartBanned:
    case OtherPartBannedToo:
        m_text = tr("ID_ChatMessageBlock_OtherPartHasBeenBanned");
        break;
    default:
        break;
    }
}

ChatMessageItem::ItemType ChatMessageBlockItem::type() const
{
    return ItemType::Block;
}

void ChatMessageBlockItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    Q_UNUSED(index)
    painter->save();
    painter->setPen(KivChat::RowStyle::BlockNoteText);
    QFont font = painter->font();
    font.setPixelSize(KivChat::RowStyle::FlatPixelSize);
    painter->setFont(font);
    painter->drawText(flatLineRect(option), Qt::AlignCenter, m_text);
    painter->restore();
}

QSize ChatMessageBlockItem::contentSize() const
{
    // No painter exists here, so the font is built anew; its pixel size must stay the one
    // drawContent() sets, or the text outgrows its row.
    const QFontMetrics fm(noteFont());
    return QSize(fm.horizontalAdvance(m_text) + 5, fm.height());
}
