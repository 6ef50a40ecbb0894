/*
 * Paints the rows of the student list from the two roles the list model offers, member and name.
 * Each paint goes from the rounded background and separators to the avatar and then the name,
 * which is elided, escaped and drawn as rich text. Laid-out names are cached by text and width in
 * m_names, which the const paint calls share. The tooltip object is given a name only when that
 * name was cut.
 */
#include "NoticeStudentListViewItem.h"

#include "common/RowPictures.h"
#include "common/MemberNames.h"
#include "notices/NoticeStudentListModel.h"

#include <KivCoreEngine/AvatarManager.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>

#include <QPainter>
#include <QPixmapCache>

using namespace KivEngine;

namespace {

constexpr int SideInset = 12;      // the row's rounded area inside the option's rectangle
constexpr int Radius = 8;
constexpr int SeparatorInset = 8;  // from the rounded area's left and right edges
constexpr int AvatarSide = 36;
constexpr int AvatarLeft = 12;     // inside the rounded area
constexpr int TextLeft = 56;
constexpr int TextRightInset = 12;
const QColor HoverFill(QStringLiteral("#F4F5F7"));
const QColor SeparatorColor(242, 242, 242, 255);
const QColor NameColor(QStringLiteral("#3C3F49"));

} // namespace

NoticeStudentListViewItem::NoticeStudentListViewItem(AbstractItemViewTooltiper *tooltiper, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_tooltiper(tooltiper)
{
}

void NoticeStudentListViewItem::setFontSize(int pixelSize)
{
    // The row height stays 64 whatever the size; paint() reads the new value the next time a row
    // is drawn.
    m_fontSize = pixelSize;
}

QSize NoticeStudentListViewItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    return QSize(option.rect.width(), RowHeight);
}

void NoticeStudentListViewItem::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (m_tooltiper)
        m_tooltiper->resetTooltip(index);
    const QRect area = option.rect.adjusted(SideInset, 0, -SideInset, 0);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool lit = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    painter->setPen(Qt::NoPen);
    painter->setBrush(lit ? HoverFill : QColor(Qt::white));
    painter->drawRoundedRect(area, Radius, Radius);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(SeparatorColor);
    const int lineLeft = area.left() + SeparatorInset;
    const int lineRight = area.right() - SeparatorInset;
    // Each row draws its bottom line, which also separates it from the row below; the first row
    // has none above it and adds its own top line.
    if (index.row() == 0)
        painter->drawLine(lineLeft, area.top(), lineRight, area.top());
    painter->drawLine(lineLeft, area.bottom(), lineRight, area.bottom());
    painter->restore();

    const auto member = index.data(NoticeStudentListModel::MemberInfoRole).value<ClusterMemberInfoPtr>();
    if (!member)
        return;

    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap avatar = roundAvatar(AvatarManager::instance()->getUserAvatar(member->id), dpr);
    // 14 px above and below in a row of 64.
    const int avatarMargin = (RowHeight - AvatarSide) / 2;
    // The picture fills this rectangle: a row of 64 gives 64 - 28 = 36, equal to the width, so the
    // circle stays round. Another row height would stretch it.
    painter->drawPixmap(QRect(area.left() + AvatarLeft, option.rect.top() + avatarMargin, AvatarSide,
                              option.rect.height() - 2 * avatarMargin),
                        avatar);

    painter->save();
    QFont font = painter->font();
    font.setPixelSize(m_fontSize);
    painter->setFont(font);
    painter->setPen(NameColor);

    const QString nickname = index.data(NoticeStudentListModel::NicknameRole).toString();
    // Without a name in the class, the student's own name, which needs no tooltip.
    const QString name = nickname.isEmpty() ? KivChat::cachedUserName(member->id) : nickname;
    QRect textRect = area.adjusted(TextLeft, 0, -TextRightInset, 0);
    // drawStaticText() takes a top left corner, so the text is centred by hand: with a font height
    // of 20, the top moves down (64 - 20) / 2 = 22.
    textRect.setTop(textRect.top() + (area.height() - painter->fontMetrics().height()) / 2);
    QString shown = KivUtilsHelper::limitString(painter->fontMetrics(), name, textRect.width(), Qt::ElideRight);
    if (m_tooltiper && !nickname.isEmpty() && shown != name)
        m_tooltiper->addTooltip(index, textRect, name);

    // Escaping comes after eliding, so the width is measured on the visible characters and no
    // entity is cut in two; until here, shown can still be compared with name.
    KivUtils::escapeHtmlTag(shown, false);
    painter->drawStaticText(textRect.topLeft(),
                            nameText(QStringLiteral("<span style='color:#3C3F49'>%1</span>").arg(shown), textRect.width()));
    painter->restore();
}

QPixmap NoticeStudentListViewItem::roundAvatar(const QPixmap &avatar, qreal dpr)
{
    // The round copy is made once for each picture the avatar cache hands out.
    return KivChat::RowPictures::shapedPicture(avatar, KivChat::RowPictures::Shape::Circle,
                                               QSize(AvatarSide, AvatarSide), dpr);
}

const QStaticText &NoticeStudentListViewItem::nameText(const QString &markup, int width) const
{
    // A laid-out name is drawn again at no cost; the few names a list shows are kept.
    constexpr int MaxKept = 512;
    const QString key = markup + QLatin1Char('\n') + QString::number(width);
    auto it = m_names.find(key);
    if (it == m_names.end()) {
        // Emptying comes before the insert, so the iterator used below stays valid. The returned
        // reference lives until a later call inserts or clears, and paint() uses it at once.
        if (m_names.size() >= MaxKept)
            m_names.clear();
        QStaticText text(markup);
        text.setTextFormat(Qt::RichText);
        text.setTextWidth(width);
        it = m_names.insert(key, text);
    }
    return *it;
}
