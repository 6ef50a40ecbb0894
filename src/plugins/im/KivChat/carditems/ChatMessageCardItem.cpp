/*
 * Paints a contact card of one fixed size from the JSON content of its message and turns left
 * clicks on it into requests to the model. Nothing of the content is cached: painting and the
 * accessors read the JSON anew at each call. Painting, clicks and the cursor all start from
 * shapeRect. The base class sees mouse events first, and the card acts only on those it leaves
 * over.
 */
#include "ChatMessageCardItem.h"

#include "InvitationContent.h"

#include "common/RowPictures.h"
#include "common/RowStyle.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivCoreEngine/AvatarManager.h>
#include <KivUtils/KivUtils.h>

#include <QAbstractItemModel>
#include <QCursor>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace KivEngine;
using KivChat::RowStyle::pixelFont;
namespace Style = KivChat::RowStyle::ContactCard;

ChatMessageCardItem::ChatMessageCardItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
}

ChatMessageItem::ItemType ChatMessageCardItem::type() const
{
    return ItemType::Card;
}

QSize ChatMessageCardItem::contentSize() const
{
    // The size does not depend on the name, which is why drawContent has to shorten a long one to
    // the room left.
    return Style::Size;
}

QRect ChatMessageCardItem::getItemSize(const QRect &rect, QModelIndex index) const
{
    QStyleOptionViewItem option;
    option.rect = rect;
    return shapeRect(option, index);
}

QJsonObject ChatMessageCardItem::content() const
{
    if (!m_chatMessage)
        return {};
    return m_chatMessage->contentJson().object();
}

quint64 ChatMessageCardItem::cardUid() const
{
    return InvitationContent::readUnsigned(content(), QStringLiteral("uid"));
}

QString ChatMessageCardItem::cardName() const
{
    return content().value(QStringLiteral("name")).toString();
}

// ---- Input ----

bool ChatMessageCardItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index))
        return true;
    const QMouseEvent *mouse = leftRelease(event);
    if (!mouse)
        return false;
    const QRect shape = shapeRect(option, index);
    // The offset leads from the card's last pixel to the top left of the square. With a right edge
    // at 299, a right inset of 10 and a side of 20, the left is 299 - 29 = 270, so the square
    // covers 270 to 289 and leaves 10 columns free.
    const QRect hotSpot(shape.bottomRight() - QPoint(Style::HotSpot.right() + Style::HotSpotSide - 1,
                                                     Style::HotSpot.bottom() + Style::HotSpotSide - 1),
                        QSize(Style::HotSpotSide, Style::HotSpotSide));
    const QPoint pos = mouse->pos();
    // The square is tested before the whole card, since a point in both must ask for the menu.
    // setData serves as the message to the model: the menu request carries the click position, the
    // other just true.
    if (model) {
        if (hotSpot.contains(pos))
            model->setData(index, pos, ChatItemModelRole::ShowMenuRole);
        else if (shape.contains(pos))
            model->setData(index, true, ChatItemModelRole::LookInfoRole);
    }
    return true;
}

bool ChatMessageCardItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    if (ChatMessageItem::mouseMoveEvent(event, model, option, index))
        return true;
    if (event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
        updateCursor(option.widget, QCursor(shapeRect(option, index).contains(pos) ? Qt::PointingHandCursor
                                                                                   : Qt::ArrowCursor));
    }
    return true;
}

// ---- Painting ----

void ChatMessageCardItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // Both checks come before save(), so an early return leaves the painter's state stack
    // balanced.
    if (!m_chatMessage)
        return;
    if (!m_chatMessage->contentJson().isObject())
        return;
    const QJsonObject &card = m_chatMessage->contentJson().object();
    const QRect shape = shapeRect(option, index);
    painter->save();

    QRect area = shape.marginsRemoved(Style::Content);
    const QSize avatarSize(Style::AvatarSide, Style::AvatarSide);
    const quint64 uid = InvitationContent::readUnsigned(card, QStringLiteral("uid"));
    painter->drawPixmap(QRect(area.topLeft(), avatarSize),
                        KivChat::RowPictures::shapedPicture(AvatarManager::instance()->getUserAvatar(uid),
                                                            KivChat::RowPictures::Shape::Circle, avatarSize,
                                                            KivChat::RowPictures::pixelRatioOf(painter)));
    // Moving the left edge keeps the right one, so area.width() becomes the room for the name. The
    // font is set before the name is shortened because limitString is given the painter's current
    // metrics.
    area.setLeft(area.left() + Style::AvatarSide + Style::NameGap);
    painter->setPen(Style::Name);
    painter->setFont(pixelFont(painter->font(), Style::NamePixelSize));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                      KivUtilsHelper::limitString(painter->fontMetrics(),
                                                  card.value(QStringLiteral("name")).toString(), area.width()));

    // bottom() is the last row inside the card, hence the + 1: for a card from 0 to 99 and a foot
    // of 30 the top is 99 - 30 + 1 = 70.
    const QRect foot(shape.left() + Style::FootInset, shape.bottom() - Style::FootHeight + 1,
                     shape.width() - 2 * Style::FootInset, Style::FootHeight);
    // The inner save confines the reduced opacity to the rule; the label and the dots below are
    // painted at the former one.
    painter->save();
    painter->setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setOpacity(Style::RuleOpacity);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawLine(foot.topLeft(), foot.topRight());
    painter->restore();

    painter->setFont(pixelFont(painter->font(), Style::LabelPixelSize));
    painter->setPen(Style::Label);
    painter->drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, tr("ID_ChatMessageCard_Card"));

    const QPointF dot = shape.bottomRight() - Style::DotsInset;
    QPainterPath dots;
    for (int i = 0; i < 3; ++i)
        dots.addEllipse(dot - QPointF(i * Style::DotStep, 0), Style::DotRadius, Style::DotRadius);
    painter->fillPath(dots, Style::Dots);
    painter->restore();
}
