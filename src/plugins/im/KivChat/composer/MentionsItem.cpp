#include "MentionsItem.h"

#include "composer/MentionsModel.h"

#include <KivCoreEngine/AvatarManager.h>
#include <KivUtils/ImageOp.h>
#include <KivUtils/KivUtils.h>

#include <QPainter>
#include <QSvgRenderer>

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

void MentionsItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, SelectedFill);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, HoverFill);

    QRect avatar = option.rect.adjusted(AvatarLeft, AvatarInset, 0, -AvatarInset);
    avatar.setWidth(AvatarSize);
    const quint64 uid = index.data(MentionsModel::UidRole).toULongLong();
    if (uid == 0) {
        QSvgRenderer(EveryonePicture).render(painter, avatar);
    } else {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(
            avatar, ImageOp::magicAvatarSvg(AvatarManager::instance()->getUserAvatar(uid), avatar.size(), ratio));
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
    Q_UNUSED(option)
    Q_UNUSED(index)
    return QSize(RowWidth, RowHeight);
}
