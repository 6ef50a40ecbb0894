/*
 * Paints a row in layers: background, then picture, then name, with the name's space fixed by the
 * same constants that widthFor() adds up. The uid from the model decides between the everyone
 * picture and a member's avatar.
 */
#include "MentionsItem.h"

#include "common/RowPictures.h"
#include "common/SvgPicture.h"

#include "composer/MentionsModel.h"

#include <KivCoreEngine/AvatarManager.h>
#include <KivUtils/KivUtils.h>

#include <QPainter>

namespace {
const QColor SelectedFill(236, 236, 238);
const QColor HoverFill(243, 243, 243);
const QColor NameColour(QStringLiteral("#111111"));
const QString EveryonePicture = QStringLiteral(":/common/images/common/icon_select_all.svg");
constexpr int AvatarLeft = 10;
constexpr int AvatarInset = 3;
constexpr int AvatarSize = 24;
constexpr int NameLeft = 46;
constexpr int NameRight = 10;
constexpr int NamePixelSize = 14;
} // namespace

int MentionsItem::widthFor(const QString &name, const QFont &font)
{
    // Must use the same pixel size as paint(), or the measured width would not fit the drawn name.
    // An advance of 100 gives 46 + 100 + 1 + 10 = 157, which leaves paint() 101 pixels for the
    // name.
    QFont names = font;
    names.setPixelSize(NamePixelSize);
    // One pixel more than the advance: elision measures at whole pixels.
    return NameLeft + QFontMetrics(names).horizontalAdvance(name) + 1 + NameRight;
}

void MentionsItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view paints its rows with one painter, so the hints, font and pen set here are undone at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Selection is tested first, so a selected row under the pointer keeps the selected colour.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, SelectedFill);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, HoverFill);

    // In a row 30 pixels high the insets leave 24, equal to AvatarSize, so the picture's area is
    // square.
    QRect avatar = option.rect.adjusted(AvatarLeft, AvatarInset, 0, -AvatarInset);
    avatar.setWidth(AvatarSize);
    const quint64 uid = index.data(MentionsModel::UidRole).toULongLong();
    if (uid == 0) {
        KivChat::renderSvg(painter, EveryonePicture, avatar);
    } else {
        // The shaped picture is made for the painter's pixel ratio, so that the circle stays sharp
        // on scaled screens.
        painter->drawPixmap(avatar, KivChat::RowPictures::shapedPicture(
                                        AvatarManager::instance()->getUserAvatar(uid),
                                        KivChat::RowPictures::Shape::Circle, avatar.size(),
                                        KivChat::RowPictures::pixelRatioOf(painter)));
    }

    const QRect nameRect = option.rect.adjusted(NameLeft, 0, -NameRight, 0);
    QFont font = painter->font();
    font.setPixelSize(NamePixelSize);
    painter->setFont(font);
    painter->setPen(NameColour);
    const QString name = KivUtilsHelper::limitString(QFontMetrics(font), index.data(Qt::DisplayRole).toString(),
                                                     nameRect.width(), Qt::ElideRight);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}

QSize MentionsItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The size is the same for any name; a longer one is elided in paint().
    Q_UNUSED(option)
    Q_UNUSED(index)
    return QSize(RowWidth, RowHeight);
}
