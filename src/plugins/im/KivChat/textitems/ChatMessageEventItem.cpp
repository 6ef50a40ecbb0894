/*
 * Shows an event message either as a line of text on a pill, perhaps with a link, or as a guide
 * card with two buttons. analyzeMessage() gets the markup and the flags that choose the form,
 * writes the document and fixes the size; drawing, hit tests and clicks then all follow those
 * flags. Link hits are looked up in the document, while card hits use rectangles stored by the
 * last painting. Clicks leave as model roles or as a signal on the shared bus, so the item itself
 * carries out none of the actions.
 */
#include "ChatMessageEventItem.h"

#include "common/GroupChatPageIndex.h"
#include "common/MessageTexts.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "common/Translate.h"
#include "messagelist/ChatItemModelRole.h"

#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivTrack.h>

#include <QAbstractItemModel>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

using namespace KivEngine;
using namespace KivChat;
using namespace KivChat::RowStyle;

namespace {

// Link targets that only translated texts carry; translated once, as the library loads.
const QString s_inviteFriendsLink = trId("ID_ChatMessage_InviteFriends");
const QString s_editClassLink = trId("ID_ChatMessage_EditClass");

const QString SpanStyle = QStringLiteral("span{color:rgba(56, 64, 74, 0.5);white-space:pre-wrap;}");
const QString LinkStyle = QStringLiteral("a{color:%1;text-decoration:none} ");

const QString AddMemberIcon = QStringLiteral(":/chat/images/chat/ClusterOwnerChangedAddMember.svg");
const QString CreateCourseIcon = QStringLiteral(":/chat/images/chat/ClusterOwnerChangedCreateCourse.svg");
const QString ArrowIcon = QStringLiteral(":/chat/images/chat/ClusterOwnerChangedRightArrow.svg");
const QString HoverShadow = QStringLiteral(":/chat/images/chat/chat_toMasterEvent_bgImage.png");

// The sheet differs only in the link colour. arg() runs before the span rule is appended, so it
// fills the link rule alone.
QString styleSheet(bool dimmed)
{
    return LinkStyle.arg((dimmed ? Notice::DimmedLink : Notice::LinkColour).name()) + SpanStyle;
}

// How much taller than one line a card text stands in its box.
int extraHeight(const QString &text)
{
    // The pixel size, width and word wrap have to match those used to draw the text in
    // drawClusterOwnerCardItem(), or the button grows by the wrong amount. A text measured at
    // OneLine + 17 gives 17; one of a single line or less gives 0.
    QFont font = QGuiApplication::font();
    font.setPixelSize(OwnerCard::TextPixelSize);
    const QRect box(0, 0, OwnerCard::TextWidth, OwnerCard::MeasureBoxHeight);
    const int h = QFontMetrics(font).boundingRect(box, Qt::AlignLeft | Qt::TextWordWrap, text).height();
    return qMax(0, h - OwnerCard::OneLine);
}

// Null for an event that is not a mouse event; the callers test for it.
const QMouseEvent *mouseEvent(const QEvent *event)
{
    return dynamic_cast<const QMouseEvent *>(event);
}

} // namespace

ChatMessageEventItem::ChatMessageEventItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , m_notice(this, Qt::AlignHCenter | Qt::AlignVCenter, QTextOption::WrapAnywhere, styleSheet(false))
{
    // A virtual call in a constructor runs this class's version, even if a subclass overrides it.
    analyzeMessage();
}

void ChatMessageEventItem::analyzeMessage()
{
    m_size = QSize();
    if (!m_chatMessage) {
        // Writing an empty document replaces whatever an earlier analysis had put there, and the
        // size stays invalid.
        m_notice.write([](QTextDocument *) { return QSize(); });
        return;
    }
    QString plain;
    QString linkText;
    const QString display =
        generateDisplay(m_chatMessage->clusterID(), m_chatMessage->msgID(), m_chatMessage->contentJson(), m_eventType,
                        m_hasLink, m_linkDisabled, m_isOwnerCard, plain, linkText);
    // A local copy, so that the function below can capture the value without capturing the item.
    const bool linkDisabled = m_linkDisabled;
    if (!m_hasLink)
        linkText.clear();
    // The function captures copies, so it does not depend on this call's locals if the document is
    // written again after a release. The dimmed sheet goes in before the HTML, because a default
    // style sheet affects only HTML inserted after it is set.
    m_size = m_notice.write([display, linkText, linkDisabled](QTextDocument *document) {
        if (linkDisabled)
            document->setDefaultStyleSheet(styleSheet(true));

        // The link's own width, to put it on a line of its own under the message.
        int linkWidth = 0;
        if (!linkText.isEmpty()) {
            // The link is laid out alone, with no width limit, just to be measured, and then
            // cleared away before the real text goes in.
            document->setPlainText(linkText);
            linkWidth = int(document->size().width());
            document->clear();
        }
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        cursor.insertHtml(QStringLiteral("<span>%1</span>").arg(display));
        if (linkWidth > 0) {
            // Applies to the block the cursor ends in, which holds the link.
            QTextBlockFormat format = cursor.blockFormat();
            format.setLineHeight(Notice::LinkLineHeight, QTextBlockFormat::ProportionalHeight);
            cursor.setBlockFormat(format);
        }
        cursor.endEditBlock();

        // Taking the link's width off the natural width makes the link wrap: a message and link
        // 300 wide with a link of 60 get 240, if TextWidth allows it, and the last 60 go to the
        // next line. A long text is capped at TextWidth; a short one without a link keeps its
        // natural width. The height is read afterwards, since wrapping changes it.
        const int width = qMin(int(document->size().width() - linkWidth), Notice::TextWidth);
        if (width >= Notice::TextWidth || linkWidth > 0)
            document->setTextWidth(width);
        return QSize(width, int(document->size().height()));
    });

    if (showsOwnerCard()) {
        // The card's size replaces that of the text. Both extras are kept because the button
        // rectangles grow by them too: with one text a line of 17 taller and the other on one
        // line, the card is BaseHeight + 17 high.
        m_addMembersExtra = extraHeight(tr("ID_ClusterCreateChat_Content1"));
        m_createCourseExtra = extraHeight(tr("ID_ClusterCreateChat_Content2"));
        m_size = QSize(OwnerCard::Width, OwnerCard::BaseHeight + m_addMembersExtra + m_createCourseExtra);
    }
}

bool ChatMessageEventItem::hasHeavyPart() const
{
    return m_notice.isMade();
}

void ChatMessageEventItem::unloadHeavyPart()
{
    // The measured size stays, so the row's height does not depend on the document being there.
    m_notice.release();
}

ChatMessageItem::ItemType ChatMessageEventItem::type() const
{
    return ItemType::Event;
}

QMargins ChatMessageEventItem::margins() const
{
    return NoticeMargins;
}

QString ChatMessageEventItem::plainLine(const ClusterID &clusterId, quint64 msgId, const JsonText &content)
{
    return MessageTexts::eventLine(clusterId, msgId, content);
}

// The flags come back through the references; analyzeMessage() passes the item's own members, so
// each call renews the state that drawing and mouse handling read.
QString ChatMessageEventItem::generateDisplay(const ClusterID &clusterId, quint64 msgId, const JsonText &content,
                                              ChatMsg::EventMsgType &eventType, bool &hasLink, bool &linkDisabled,
                                              bool &isOwnerCard, QString &plainText, QString &linkText)
{
    return MessageTexts::eventDisplay(clusterId, msgId, content, eventType, hasLink, linkDisabled, isOwnerCard,
                                      plainText, linkText);
}

QString ChatMessageEventItem::text() const
{
    // A card answers before the document is touched, so asking for its text does not cause a
    // layout.
    return showsOwnerCard() ? QString() : m_notice.document()->toPlainText();
}

bool ChatMessageEventItem::showsOwnerCard() const
{
    // Both conditions are needed: a notice flagged as a card but of another event type is drawn as
    // a text pill.
    return m_isOwnerCard && m_eventType == ChatMsg::OwnerChanged;
}

void ChatMessageEventItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    Q_UNUSED(index)
    const QRect rect = contentRect(option);
    if (showsOwnerCard()) {
        drawClusterOwnerCard(painter, rect, option);
        return;
    }
    NoticeDocument::drawPill(painter, rect, m_size);
    m_notice.draw(painter, rect, option.rect.isValid());
}

bool ChatMessageEventItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model,
                                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The base class goes first, and an event it has handled never reaches the link or the
    // buttons.
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index))
        return true;
    const QMouseEvent *mouse = mouseEvent(event);
    if (!mouse || mouse->button() != Qt::LeftButton)
        return false;
    // With an active link or card a left release anywhere in the row counts as handled, even when
    // it hits nothing.
    if (linkActive()) {
        QString href;
        if (hoverLink(mouse->pos(), option, &href))
            onLinkClicked(href, model, index);
        return true;
    }
    if (cardActive()) {
        onCardClicked(hoverBtns(mouse->pos()), model, index);
        return true;
    }
    return false;
}

bool ChatMessageEventItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    Q_UNUSED(model)
    Q_UNUSED(index)
    const QMouseEvent *mouse = mouseEvent(event);
    if (!mouse)
        return false;
    bool pointing = false;
    // Only whether a link is hit matters here, so no target is asked for. A row with neither an
    // active link nor an active card leaves the cursor alone.
    if (linkActive())
        pointing = hoverLink(mouse->pos(), option, nullptr);
    else if (cardActive())
        pointing = hoverBtns(mouse->pos()) != NoButton;
    else
        return false;
    updateHandCursor(option.widget, pointing);
    return true;
}

QSize ChatMessageEventItem::contentSize() const
{
    return m_size;
}

QRect ChatMessageEventItem::contentRect(const QStyleOptionViewItem &option) const
{
    const QRect r = flatLineRect(option);
    const int dx = (r.width() - m_size.width()) / 2;
    return r.adjusted(dx, 0, -dx, 0);
}

bool ChatMessageEventItem::hoverLink(const QPoint &pos, const QStyleOptionViewItem &option, QString *href) const
{
    const QRect r = contentRect(option);
    // The document counts from its own corner: with the rectangle at (100, 30), a position of
    // (120, 40) becomes (20, 10). Positions outside are turned away before the document is
    // consulted.
    return r.contains(pos) && m_notice.linkAt(m_notice.hitTest(QPointF(pos - r.topLeft())), href);
}

ChatMessageEventItem::CardButton ChatMessageEventItem::hoverBtns(const QPoint &pos) const
{
    // These rectangles are where the card was last painted; before the first painting they are
    // empty and no button is hit.
    if (m_createCourseRect.contains(pos))
        return CreateCourse;
    if (m_addMembersRect.contains(pos))
        return AddMembers;
    return NoButton;
}

bool ChatMessageEventItem::linkActive() const
{
    // Tests the card flag alone, not showsOwnerCard(), so a notice flagged as a card never has an
    // active link, even when it is drawn as text.
    return !m_isOwnerCard && m_hasLink && !m_linkDisabled;
}

bool ChatMessageEventItem::cardActive() const
{
    return showsOwnerCard() && !m_linkDisabled;
}

// Maps the link's target to a model role by comparing whole strings, so a target that matches none
// of them does nothing. The value sent is empty; the role alone carries the request.
void ChatMessageEventItem::onLinkClicked(const QString &href, QAbstractItemModel *model, const QModelIndex &index)
{
    if (!model)
        return;
    // The target only says what to ask for: it is never opened.
    if (href == s_inviteFriendsLink)
        model->setData(index, QVariant(), ChatItemModelRole::InvitationRole);
    else if (href == s_editClassLink)
        model->setData(index, QVariant(), ChatItemModelRole::EditInfoRole);
    else if (href == MessageTexts::verifyLinkTarget())
        model->setData(index, QVariant(), ChatItemModelRole::VerifyRole);
}

// Needs a message, which an active card has, as its flags are filled from one.
void ChatMessageEventItem::onCardClicked(CardButton button, QAbstractItemModel *model, const QModelIndex &index)
{
    if (button == NoButton)
        return;
    auto *tracker = KivTrack::instance();
    if (button == AddMembers)
        tracker->setClassContactsForwardPage(QStringLiteral("班级聊天页"));
    const ClusterID cid = m_chatMessage->clusterID();
    // Without class information only the tracking is skipped; the button still does its work.
    if (const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(cid, false)) {
        tracker->track(QStringLiteral("ClassGuidanceClick"),
                       {{QStringLiteral("class_name"), info->name},
                        {QStringLiteral("school_id"), QString::number(info->schoolId)},
                        {QStringLiteral("class_id"), QString::number(cid.id())},
                        {QStringLiteral("guidecard_name"),
                         button == AddMembers ? QStringLiteral("添加班级成员引导") : QStringLiteral("创建课程引导")}});
    }
    if (button == CreateCourse) {
        // This button goes through the bus and works without a model, unlike the other one.
        auto *bus = ImSignalObject::instance();
        emit bus->chatWithAndActive(cid, int(GroupChatPageIndex::LmsCourse), false);
    } else if (model) {
        // Sends 1, where the invite link sends an empty value under the same role.
        model->setData(index, 1, ChatItemModelRole::InvitationRole);
    }
}

// ---- The guide card ----

void ChatMessageEventItem::drawClusterOwnerCard(QPainter *painter, const QRect &card,
                                                const QStyleOptionViewItem &option) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    // The colour change is over halfway along the diagonal; the second half is flat.
    gradient.setColorAt(0.0, OwnerCard::GradientStart);
    gradient.setColorAt(0.5, OwnerCard::GradientEnd);
    gradient.setColorAt(1.0, OwnerCard::GradientEnd);
    painter->setPen(OwnerCard::Border);
    painter->setBrush(gradient);
    painter->drawRoundedRect(card, OwnerCard::Radius, OwnerCard::Radius);

    // The inner save keeps the title's font and pen from reaching the buttons.
    painter->save();
    QFont font = painter->font();
    font.setPixelSize(OwnerCard::TitlePixelSize);
    font.setWeight(OwnerCard::TitleWeight);
    painter->setFont(font);
    painter->setPen(OwnerCard::Title);
    painter->drawText(QRect(card.left(), card.top(), card.width(), OwnerCard::TitleHeight), Qt::AlignCenter,
                      tr("ID_ClusterCreateChat_CreateTitle"));
    painter->restore();

    // Stored while painting because hoverBtns() gets no card position of its own; it must be the
    // same rectangle the button is drawn in.
    m_addMembersRect = getClusterOwnerTopRect(card);
    drawClusterOwnerCardItem(painter, m_addMembersRect, AddMemberIcon, tr("ID_MeetingClusterMember_AddMembers"),
                             tr("ID_ClusterCreateChat_Content1"), option);
    m_createCourseRect = getClusterOwnerBottomRect(card);
    drawClusterOwnerCardItem(painter, m_createCourseRect, CreateCourseIcon, tr("ID_ClusterCreateChat_ContentTitle2"),
                             tr("ID_ClusterCreateChat_Content2"), option);
    painter->restore();
}

QRect ChatMessageEventItem::getClusterOwnerTopRect(const QRect &card) const
{
    return QRect(card.left() + OwnerCard::ButtonInset, card.top() + OwnerCard::TitleHeight,
                 card.width() - 2 * OwnerCard::ButtonInset, OwnerCard::ButtonHeight + m_addMembersExtra);
}

QRect ChatMessageEventItem::getClusterOwnerBottomRect(const QRect &card) const
{
    const QRect top = getClusterOwnerTopRect(card);
    // QRect::bottom() is the last row inside the rectangle, so the visible gap is one less than
    // ButtonGap: a top button at 40 and 60 high ends at 99, and a gap of 12 starts the next at
    // 111, with 11 rows between. Moving the buttons calls for a matching BaseHeight.
    return QRect(card.left() + OwnerCard::ButtonInset, top.bottom() + OwnerCard::ButtonGap,
                 card.width() - 2 * OwnerCard::ButtonInset, OwnerCard::ButtonHeight + m_createCourseExtra);
}

void ChatMessageEventItem::drawClusterOwnerCardItem(QPainter *painter, const QRect &button, const QString &icon,
                                                    const QString &title, const QString &text,
                                                    const QStyleOptionViewItem &option) const
{
    painter->save();
    // The mouse-over state covers the whole row, so the live cursor position decides which button
    // is meant. The widget is tested first because it is needed to map that position.
    if ((option.state & QStyle::State_MouseOver) && option.widget
        && button.contains(option.widget->mapFromGlobal(QCursor::pos()))) {
        // Drawn before the button, which then covers the middle and leaves only the rim showing.
        painter->drawPixmap(button.marginsAdded(OwnerCard::ShadowReach), QPixmap(HoverShadow));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(OwnerCard::Button);
    painter->drawRoundedRect(button, OwnerCard::Radius, OwnerCard::Radius);

    // Centred on the button's real height, so it stays in the middle when a longer text makes the
    // button grow: 80 high with an icon of 40 puts it 20 down.
    const QRect iconRect(button.left() + OwnerCard::IconLeft, button.top() + (button.height() - OwnerCard::IconSide) / 2,
                         OwnerCard::IconSide, OwnerCard::IconSide);
    renderSvg(painter, icon, iconRect);

    const int textLeft = iconRect.right() + OwnerCard::TextGap;
    const QRect titleRect(textLeft, button.top() + OwnerCard::ButtonTitleTop, OwnerCard::TextWidth,
                          OwnerCard::ButtonTitleHeight);
    QFont font = painter->font();
    font.setWeight(OwnerCard::ButtonTitleWeight);
    font.setPixelSize(OwnerCard::ButtonTitlePixelSize);
    painter->setFont(font);
    painter->setPen(OwnerCard::ButtonTitle);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignTop, title);

    // The font is a copy, so changing it has no effect on the painter until it is set again.
    font.setWeight(OwnerCard::TextWeight);
    font.setPixelSize(OwnerCard::TextPixelSize);
    painter->setFont(font);
    painter->setPen(OwnerCard::ButtonText);
    painter->drawText(QRect(textLeft, titleRect.bottom() + OwnerCard::TextTop, OwnerCard::TextWidth,
                            OwnerCard::TextBoxHeight),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);

    // ArrowRight runs from the button's right edge to the arrow's left edge, so it includes the
    // arrow's own width.
    renderSvg(painter, ArrowIcon,
              QRect(button.right() - OwnerCard::ArrowRight, button.top() + (button.height() - OwnerCard::ArrowSide) / 2,
                    OwnerCard::ArrowSide, OwnerCard::ArrowSide));
    painter->restore();
}
