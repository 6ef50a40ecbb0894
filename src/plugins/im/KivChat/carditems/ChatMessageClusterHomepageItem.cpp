/*
 * Turns a shared class homepage, read from the message's JSON, into a card that is measured once
 * and painted many times. analyzeMessage stores the texts, fonts, part heights and total size in
 * the item; drawContent rebuilds the same layout from those stored heights, so a width or gap
 * changed in one has to change in the other. Mouse input is tested against the same shape
 * rectangle. A click does not open anything here: it goes to the model as a setData call whose
 * role names the wish and whose value is the mouse position.
 */
#include "ChatMessageClusterHomepageItem.h"

#include "InvitationContent.h"

#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "messagelist/ChatItemModelRole.h"

#include <QAbstractItemModel>
#include <QCursor>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <QtDebug>

using namespace KivEngine;
namespace Style = KivChat::RowStyle::HomepageCard;

namespace {

const QString HomepageIcon = QStringLiteral(":/chat/images/chat/cluster_homepage.svg");
const QString MenuIcon = QStringLiteral(":/im/images/chat/homeWork-more.svg");

QFont pixelFont(int pixelSize)
{
    QFont font;
    font.setWeight(QFont::Normal);
    font.setPixelSize(pixelSize);
    return font;
}

// Lines may break inside a word, so a long text without spaces still fills each line. The elision
// in drawContent relies on this when it treats several lines as one long strip.
QTextOption wrapAnywhere()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAnywhere);
    return option;
}

} // namespace

ChatMessageClusterHomepageItem::ChatMessageClusterHomepageItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
{
    analyzeMessage();
}

void ChatMessageClusterHomepageItem::analyzeMessage()
{
    if (m_chatMessage) {
        // The reference keeps the returned temporary alive to the end of this block. Content that
        // is no JSON object yields an empty one, so the strings read below are empty and the card
        // still appears, with the tip as its description.
        const QJsonObject &content = m_chatMessage->contentJson().object();
        if (!m_chatMessage->contentJson().isObject())
            qWarning() << "class homepage card with unreadable content, msgID" << m_chatMessage->msgID() << "length"
                       << m_chatMessage->content().size();
        m_title = content.value(QStringLiteral("title")).toString();
        m_description = content.value(QStringLiteral("des")).toString();
        m_url = content.value(QStringLiteral("url")).toString();
        m_classId = InvitationContent::readUnsigned(content, QStringLiteral("classId"));
        m_schoolId = InvitationContent::readUnsigned(content, QStringLiteral("schoolId"));
    }
    if (m_description.isEmpty())
        m_description = tr("ID_CLUSTER_HOMEPAGE_VIEW_HOMEPAGE_TIP");

    // The fonts must be set before the heights, which are measured in them; drawContent paints
    // with the same two.
    m_titleFont = pixelFont(Style::TitlePixelSize);
    m_descriptionFont = pixelFont(Style::TextPixelSize);
    const int inner = Style::Width - Style::Inner.left() - Style::Inner.right();
    // The title is measured as a single unwrapped line. If it is no wider than the inner width it
    // gets the one-line height, otherwise the two-line height.
    m_titleHeight = QFontMetrics(m_titleFont).boundingRect(m_title).width() <= inner ? Style::TitleLine
                                                                                    : Style::TitleLines;
    // The description shares its row with the icon, so its column is narrower by the icon and its
    // gap. A text exactly as wide as the column already gets the long height.
    m_descriptionHeight =
        QFontMetrics(m_descriptionFont).boundingRect(m_description).width() >= inner - Style::IconGap - Style::IconSide
            ? Style::TextLinesLong
            : Style::TextLines;
    // The gap counts twice, once between title and description and once between description and
    // footer, as drawContent places them.
    m_contentSize = QSize(Style::Width, Style::Inner.top() + m_titleHeight + m_descriptionHeight + Style::Gap +
                                            Style::FooterHeight + Style::Gap + Style::Inner.bottom());
}

ChatMessageItem::ItemType ChatMessageClusterHomepageItem::type() const
{
    return ItemType::ClusterHomepage;
}

QRect ChatMessageClusterHomepageItem::getItemSize(const QRect &rect, QModelIndex index) const
{
    // The rectangle is the one field set here, so the result equals the painted bubble only when
    // given the same row rectangle.
    QStyleOptionViewItem option;
    option.rect = rect;
    return shapeRect(option, index);
}

// ---- Input ----

QRect ChatMessageClusterHomepageItem::menuRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect inner = shapeRect(option, index).marginsRemoved(Style::Inner);
    // The hit square is placed from the card's bottom, while drawContent places the icon from the
    // rule. A change to the footer's measures must be checked against both.
    return QRect(inner.right() - Style::MenuSide, inner.bottom() - Style::FooterHeight + Style::MenuHitDrop,
                 Style::MenuSide, Style::MenuSide);
}

bool ChatMessageClusterHomepageItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                                       const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The base class goes first; what it has handled must not also open the homepage.
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index))
        return true;
    if (event->type() != QEvent::MouseButtonRelease)
        return true;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !model)
        return true;
    const QPoint pos = mouse->pos();
    // The menu is tested before the card, because a point in its square can lie in the card's
    // shape too and would otherwise open the homepage.
    if (menuRect(option, index).contains(pos))
        model->setData(index, pos, ChatItemModelRole::ShowMenuRole);
    else if (shapeRect(option, index).contains(pos))
        model->setData(index, pos, ChatItemModelRole::ViewClusterHomepageRole);
    return true;
}

bool ChatMessageClusterHomepageItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                                    const QStyleOptionViewItem &option, const QModelIndex &index)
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

void ChatMessageClusterHomepageItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    // Font, pen, opacity and render hints all change below; the restore at the end keeps them from
    // reaching whatever this painter draws next.
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect inner = shapeRect(option, index).marginsRemoved(Style::Inner);

    const QRect title(inner.topLeft(), QSize(inner.width(), m_titleHeight));
    painter->setFont(m_titleFont);
    painter->setPen(Style::Title);
    // The text is cut to a pixel budget for two lines: a rectangle 200 px wide allows 400 px less
    // the allowance. The allowance makes up for the space left at a line's end when the next
    // character does not fit.
    painter->drawText(title,
                      painter->fontMetrics().elidedText(m_title, Qt::ElideRight,
                                                        2 * title.width() - Style::ElideAllowance),
                      wrapAnywhere());

    // The width must match the column analyzeMessage measured, or the stored height no longer
    // suits the wrapped text.
    const QRect text(inner.left(), title.bottom() + Style::Gap, inner.width() - Style::IconSide - Style::IconGap,
                     m_descriptionHeight);
    painter->setFont(m_descriptionFont);
    painter->setPen(Style::Text);
    painter->drawText(text,
                      painter->fontMetrics().elidedText(m_description, Qt::ElideRight,
                                                        3 * text.width() - Style::ElideAllowance),
                      wrapAnywhere());
    KivChat::drawCachedSvg(painter, HomepageIcon,
                           QRect(text.right() + Style::IconGap, title.bottom() + Style::Gap, Style::IconSide,
                                 Style::IconSide));

    // The footer starts at the description's left edge but takes the full inner width, so the rule
    // runs on below the icon.
    const QRect footer(text.left(), text.bottom() + Style::Gap, inner.width(), Style::FooterHeight);
    const int ruleY = footer.top() + Style::RuleDrop;
    painter->setOpacity(Style::RuleOpacity);
    painter->setPen(Qt::black);
    painter->drawLine(footer.left(), ruleY, footer.right(), ruleY);
    // Only the rule is faint. Without this reset the footer text and the menu icon would be drawn
    // at its opacity.
    painter->setOpacity(1.0);
    painter->setPen(Style::Text);
    const QRect footerText(footer.left(), ruleY + Style::FooterTextDrop, inner.width() - Style::FooterTextRoom,
                           Style::FooterTextHeight);
    painter->drawText(footerText, Qt::AlignLeft | Qt::AlignTop,
                      painter->fontMetrics().elidedText(tr("ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER"), Qt::ElideRight,
                                                        footerText.width()));
    KivChat::drawCachedSvg(painter, MenuIcon,
                           QRect(inner.right() - Style::MenuSide, ruleY + Style::MenuDrop, Style::MenuSide,
                                 Style::MenuSide));
    painter->restore();
}
