#include "ChatMessageBlockItem.h"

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
    font.setPixelSize(12);
    return font;
}

} // namespace

ChatMessageBlockItem::ChatMessageBlockItem(int errorCode, QAbstractListModel *model)
    : ChatMessageItem(model)
{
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
    const QRect rect = availableRect(option);
    painter->save();
    painter->setPen(QColor(0, 0, 0, 76));
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignCenter, m_text);
    painter->restore();
}

QSize ChatMessageBlockItem::contentSize() const
{
    const QFontMetrics fm(noteFont());
    return QSize(fm.horizontalAdvance(m_text) + 5, fm.height());
}
