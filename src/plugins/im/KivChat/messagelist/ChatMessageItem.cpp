/*
 * Measures, paints and handles the mouse for one row of a chat list: background, tick box, avatar,
 * sender line, bubble and send state, with the content left to the derived row. The rect methods
 * work out each area afresh from option.rect, and painting and hit-testing share them, so a change
 * there moves both what is drawn and what can be clicked. Clicks leave the row as setData requests
 * to the model, the role naming the action. A new message, send state or quote state drops the
 * measured height, which sizeHint then works out again.
 */
#include "ChatMessageItem.h"

#include "common/RowPictures.h"
#include "common/FileGroups.h"
#include "common/MemberNames.h"
#include "common/RowStyle.h"
#include "common/SvgPicture.h"
#include "messagelist/ChatItemModelRole.h"
#include "messagelist/MessageQuote.h"
#include "messagelist/QuoteWatcher.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>

#include <QAbstractListModel>
#include <QCursor>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QMimeData>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QWidget>
#include <QtDebug>

#include <cmath>

using namespace KivEngine;
using namespace KivChat;
using namespace KivChat::RowStyle;

namespace {

const QString LoadingGif = QStringLiteral(":/chat/images/chat/loading.gif");
const QString ResendSvg = QStringLiteral(":/chat/images/chat/chat_resend.svg");
const QString CheckOnSvg = QStringLiteral(":/common/images/common/check_on.svg");
const QString CheckOffSvg = QStringLiteral(":/common/images/common/check_off.svg");
const QString QuestionnaireAvatar = QStringLiteral(":/chat/images/chat/questionnaires_avatar.png");

// Whether the row's list is being ticked: each page's list says so for itself; a list that says
// nothing of it follows the host's flag.
bool isMultiSelecting(const QAbstractItemModel *model)
{
    // Asked with an invalid index, since the answer belongs to the whole list and not to one row.
    // Without a model the host's flag decides as well.
    const QVariant selecting = model ? model->data(QModelIndex(), ChatItemModelRole::MultiSelectingRole) : QVariant();
    return selecting.isValid() ? selecting.toBool() : ImSignalObject::instance()->isMultiSelecting();
}

// The mouse event behind an event of a mouse type; null for any other event.
const QMouseEvent *mouseEvent(const QEvent *event)
{
    return dynamic_cast<const QMouseEvent *>(event);
}

// A request of the row to its model; nothing when the model is gone.
void request(QAbstractItemModel *model, const QModelIndex &index, int role, const QVariant &value = QVariant())
{
    if (model)
        model->setData(index, value, role);
}

bool showsSenderName(const QModelIndex &index)
{
    return index.data(ChatItemModelRole::ShowSenderNameRole).toBool();
}

qreal deviceRatio(const QPainter *painter)
{
    const QPaintDevice *device = painter ? painter->device() : nullptr;
    return device ? device->devicePixelRatioF() : 1.0;
}

// A logical length as the device draws it: multiplied and rounded, then divided and truncated.
int throughRatio(int length, qreal dpr)
{
    // At a ratio of 1.25 a length of 21 becomes 26.25, rounded to 26, and 26 / 1.25 = 20.8 is cut
    // to 20: the result can be a pixel less than what went in.
    return int(qRound(length * dpr) / dpr);
}

} // namespace

ChatMessageItem::ChatMessageItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : QObject(nullptr)
    , m_chatMessage(msg)
    , m_itemModel(model)
{
    // Such a row still exists and may be laid out and painted, which is why the code below tests
    // m_chatMessage before it uses it.
    if (!m_chatMessage) {
        qWarning() << "message row built without a message";
        return;
    }

    // An id of 0 means that nothing is quoted. When the engine has no record of the quoted
    // message, m_quoteMessage stays null and nothing is watched, though drawShape goes by the id
    // and still treats the row as quoting.
    if (m_chatMessage->quoteMsgID() != 0) {
        ChatMsgPtr stored;
        ChatEngine::instance()->getChatMsg(m_chatMessage->clusterID(), m_chatMessage->quoteMsgID(), stored);
        // The row marks its quote recalled or shielded: a copy of its own, never the engine's record.
        if (stored)
            m_quoteMessage = std::make_shared<ChatMsg>(*stored);
        if (m_quoteMessage) {
            m_quoteSize = MessageQuote::calcSize(m_quoteMessage, QuoteWidth);
            // Kept apart from the quote so that the destructor gives forget() the very id that was
            // registered; 0 stands for no registration.
            m_watchedQuoteID = m_quoteMessage->msgID();
            QuoteWatcher::watch(this, m_watchedQuoteID);
        }
    }

    // A row can be built for a message that is already on its way, so the movie is set up here too
    // and not just in changeSendState.
    syncLoadingMovie();
}

ChatMessageItem::ChatMessageItem(QAbstractListModel *model)
    : QObject(nullptr)
    , m_itemModel(model)
{
}

ChatMessageItem::~ChatMessageItem()
{
    if (m_loadingMovie)
        m_loadingMovie->stop();
    // The watcher was given this row's pointer, so it has to be told before the row is gone.
    if (m_watchedQuoteID != 0)
        QuoteWatcher::forget(this, m_watchedQuoteID);
}

void ChatMessageItem::syncLoadingMovie()
{
    // The animation exists only while the message is being sent: most rows never need one.
    const bool sending = m_chatMessage && m_chatMessage->sentStatus() == ChatMsg::Sending;
    // Safe to call repeatedly: a movie that exists while sending is kept, and in any other state
    // deleting a null pointer does nothing.
    if (!sending) {
        delete m_loadingMovie;
        m_loadingMovie = nullptr;
        return;
    }
    if (m_loadingMovie)
        return;
    m_loadingMovie = new QMovie(LoadingGif, QByteArray(), this);
    // A picture that cannot be read or has a single frame is not started. drawSendStae makes the
    // same test and draws the resend icon instead.
    if (m_loadingMovie->isValid() && m_loadingMovie->frameCount() > 1) {
        // Starting again on finished keeps the animation going when the GIF declares a limited
        // number of loops.
        connect(m_loadingMovie, &QMovie::finished, m_loadingMovie, &QMovie::start);
        // Queued, so the repaint request runs from the event loop and not from inside the movie's
        // own frame change.
        connect(m_loadingMovie, &QMovie::frameChanged, this, &ChatMessageItem::update, Qt::QueuedConnection);
        m_loadingMovie->start();
    }
}

// ---- Virtual protocol ----

void ChatMessageItem::analyzeMessage() {}

QMargins ChatMessageItem::margins() const
{
    return Margins;
}

QSize ChatMessageItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Measured once per width and sender line; a change of content forgets it (invalidateSize).
    const bool named = !isFlat() && showsSenderName(index);
    const int width = option.rect.width();
    if (m_measure.known && m_measure.width == width && m_measure.named == named)
        return QSize(width, m_measure.height);

    // The height is built from the content and foot, then the name line if shown, then raised to
    // AvatarSide so that a short bubble does not cut the avatar off. The margins come last,
    // outside that minimum. Flat rows have neither name line nor avatar and skip both steps.
    int h = contentSize().height() + footSize().height();
    if (!isFlat()) {
        if (named)
            h += NameLineHeight;
        h = qMax(h, AvatarSide);
    }
    const QMargins m = margins();
    m_measure = {true, width, named, h + m.top() + m.bottom()};
    return QSize(width, m_measure.height);
}

void ChatMessageItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Remembered for update(), which is called from the loading movie and from setBgColor, where
    // no index is at hand.
    m_itemIndex = index;
    painter->save();
    // The order is the stacking: the background covers the whole row and must come first, and the
    // bubble has to be filled before the content is drawn over it. The outer save and restore keep
    // this row's painter settings from reaching the next one.
    drawBackground(painter, option, index);
    if (!isFlat()) {
        drawCheckBox(painter, option, index);
        drawAvatar(painter, option, index);
        drawSenderName(painter, option, index);
        drawShape(painter, option, index);
        drawSendStae(painter, option, index);
    }
    drawContent(painter, option, index);
    painter->restore();
}

bool ChatMessageItem::processEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (!event)
        return false;
    // The result tells whether the row took the event; types other than these four are left
    // untouched with false.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePressEvent(event, model, option, index);
    case QEvent::MouseButtonRelease:
        return mouseReleaseEvent(event, model, option, index);
    case QEvent::MouseButtonDblClick:
        return mouseDoubleClickEvent(event, model, option, index);
    case QEvent::MouseMove:
        return mouseMoveEvent(event, model, option, index);
    default:
        return false;
    }
}

QMimeData *ChatMessageItem::createMimeDataFromSelection() const
{
    return nullptr;
}

void ChatMessageItem::onShown(const ClusterID &conversation)
{
    Q_UNUSED(conversation)
}

void ChatMessageItem::playAnimation()
{
    if (!m_bgAnimation) {
        // Qt looks the property up by this string at run time, so renaming the property without
        // changing the string would silently end the highlight.
        m_bgAnimation = new QPropertyAnimation(this, "m_bgColor", this);
        m_bgAnimation->setDuration(HighlightMs);
        m_bgAnimation->setLoopCount(HighlightLoops);
        m_bgAnimation->setStartValue(HighlightStart);
        // The resting colour is taken once, when the animation is first made. Later runs reuse the
        // object, so a colour caught in the middle of a flash cannot become the end value.
        m_bgAnimation->setEndValue(m_bgColor);
    }
    // KeepWhenStopped leaves the object alive for the next call. Calling this while the animation
    // runs changes nothing, as QAbstractAnimation ignores a start when running.
    m_bgAnimation->start(QAbstractAnimation::KeepWhenStopped);
}

QColor ChatMessageItem::getBgColor() const
{
    return m_bgColor;
}

void ChatMessageItem::setBgColor(const QColor &color)
{
    m_bgColor = color;
    update();
}

void ChatMessageItem::drawCheckBox(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    Q_UNUSED(index)
    if (!isMultiSelecting(m_itemModel) || !m_chatMessage)
        return;
    // A message that is unsent or shielded cannot be ticked. drawBackground and mouseReleaseEvent
    // test the same conditions, and the three have to change together, or a row would show a box
    // that does not react.
    if (m_chatMessage->sentStatus() != ChatMsg::Sent || m_chatMessage->type() == ChatMsgType::Shielded)
        return;
    // A partially checked state matches neither branch and draws no box.
    if (m_checkState == Qt::Checked)
        renderSvg(painter, CheckOnSvg, checkBoxRect(option));
    else if (m_checkState == Qt::Unchecked)
        renderSvg(painter, CheckOffSvg, checkBoxRect(option));
}

void ChatMessageItem::drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    Q_UNUSED(index)
    const bool ticked = isMultiSelecting(m_itemModel) && m_checkState == Qt::Checked && !isFlat() && m_chatMessage
        && m_chatMessage->sentStatus() == ChatMsg::Sent && m_chatMessage->type() != ChatMsgType::Shielded;
    // The tint covers the full row, margins included. Since it also depends on the list being
    // ticked, a row whose check state is still set goes back to its plain colour as soon as
    // multi-selecting ends.
    painter->fillRect(option.rect, ticked ? TickedTint : m_bgColor);
}

void ChatMessageItem::drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(shapeRect(option, index), BubbleRadius, BubbleRadius);

    const ItemType kind = type();
    // Goes by the id in the message and not by m_quoteMessage, so the look does not depend on
    // whether the quoted message was found.
    const bool hasQuote = m_chatMessage && m_chatMessage->quoteMsgID() != 0;
    // The suffix is lowered before the lookup, so clip.MP4 is looked up as mp4.
    const bool videoFile =
        kind == ItemType::File && m_chatMessage
        && isVideo(
            fileSuffix(m_chatMessage->decodeFromContent(QStringLiteral("fileName"), QString()).toString()).toLower());
    const bool fileWithQuote = kind == ItemType::File && hasQuote;
    const bool sensitiveFromOther = kind == ItemType::Text && isAlignLeft() && m_chatMessage
        && m_chatMessage->decodeFromExtra(QStringLiteral("IsSensitiveMsg"), false).toBool();
    const bool imageWithQuote = kind == ItemType::Image && hasQuote;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QColor fill;
    // The branches are tested in order and the first match wins. The user's own text takes
    // OwnBubble before the sensitive flag could matter. An own file is not in this list, so it
    // ends in OtherBubble, or in no fill when it is a video or quotes a message.
    const bool ownColour = !isAlignLeft()
        && (kind == ItemType::Text || kind == ItemType::Assistant || kind == ItemType::Unsupported || imageWithQuote);
    if (ownColour) {
        // An own assistant message with a link is the exception: it goes back to the colour of
        // other people's bubbles.
        fill = OwnBubble;
        if (kind == ItemType::Assistant && m_chatMessage
            && !m_chatMessage->decodeFromContent(QStringLiteral("linkUrl"), QString()).toString().isEmpty())
            fill = OtherBubble;
    } else if (kind == ItemType::Shielding || kind == ItemType::Sensitive) {
        fill = BlockedBubble;
    } else if (fileWithQuote || videoFile || sensitiveFromOther) {
        // Filling with transparent leaves the row's background visible, so whatever is to be seen
        // there has to come from drawContent.
        fill = Qt::transparent;
    } else {
        fill = OtherBubble;
    }
    painter->fillPath(path, fill);
    // The outline follows the same path as the fill, and images get it whichever fill was chosen.
    if (kind == ItemType::Image) {
        painter->setPen(QPen(ImageOutline, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
    }
    painter->restore();
}

void ChatMessageItem::drawAvatar(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    if (!m_chatMessage)
        return;
    const quint64 myUid = CoreEngine::instance()->myUid();
    const ClusterType clusterType = m_chatMessage->clusterID().type();
    QPixmap picture;
    // The order of these tests matters. In an assistant conversation other talkers get the
    // conversation's official picture, while the user's own messages fall through to the last
    // branch and show the user's avatar. A course message with talker 0 has no user behind it and
    // borrows the picture of the user's own assistant conversation.
    if (clusterType == ClusterType::Questionnaire)
        picture = QPixmap(QuestionnaireAvatar);
    else if (clusterType == ClusterType::Assistant && m_chatMessage->talkerUID() != myUid)
        picture = AvatarManager::instance()->getOfficialGroupAvatar(m_chatMessage->clusterID());
    else if (m_chatMessage->talkerUID() == 0 && clusterType == ClusterType::Course)
        picture = AvatarManager::instance()->getOfficialGroupAvatar(ClusterID(myUid, ClusterType::Assistant));
    else
        picture = AvatarManager::instance()->getUserAvatar(m_chatMessage->talkerUID());

    // The picture is shaped for the painter's device ratio, so the circle stays sharp on a scaled
    // screen while avatarRect stays in logical pixels.
    const QPixmap avatar = KivChat::RowPictures::shapedPicture(picture, KivChat::RowPictures::Shape::Circle,
                                                              QSize(AvatarSide, AvatarSide), deviceRatio(painter));
    painter->drawPixmap(avatarRect(option), avatar);
}

void ChatMessageItem::drawSenderName(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (isFlat() || !showsSenderName(index) || !m_chatMessage)
        return;
    const QRect r = senderNameRect(option);
    const ClusterID &cid = m_chatMessage->clusterID();
    const quint64 talker = m_chatMessage->talkerUID();
    auto *contacts = ContactsEngine::instance();

    QString name;
    // In an assistant conversation the name is that of the conversation and not of the talker; it
    // stays empty when the conversation's information is not found.
    if (cid.type() != ClusterType::Assistant) {
        name = memberNameOr(cid, talker, MemberNameOptions::nickname(), m_chatMessage->strTalker());
    } else if (const ClusterInfoPtr info = contacts->clusterInfo(cid, false)) {
        name = info->name;
    }

    int bw = 0;
    int bh = 0;
    const ClusterInfoPtr info = contacts->clusterInfo(cid, false);
    const ClusterMemberInfoPtr member = info ? info->getMember(talker) : nullptr;
    // Students have no badge, and neither has a talker who is not found among the members. In both
    // cases bw and bh stay 0 and the name starts at NameGap.
    if (member && member->lessonIdentity != ClusterMemberInfo::Student) {
        const QString roleText = member->lessonIdentityString();
        if (m_classRolePixmap.isNull()) {
            // One picture for every row of that role: only the text tells the badges apart.
            QFont badge = painter->font();
            badge.setPixelSize(BadgePixelSize);
            // The key is made of the font, which includes the badge's pixel size, and the text.
            // The two identities are left out because makeClassRolePixmap does not use them; if it
            // ever did, they would have to join the key.
            m_classRolePixmap = KivChat::RowPictures::cachedPicture(
                QStringLiteral("kivchat/classrole/") + badge.key() + QLatin1Char('/') + roleText, QSize(),
                deviceRatio(painter), [&]() {
                    return makeClassRolePixmap(painter, ClusterMemberInfo::Identity(member->identity),
                                               ClusterMemberInfo::LessonIdentity(member->lessonIdentity), roleText);
                });
        }
        painter->drawPixmap(r.topLeft(), m_classRolePixmap);
        QFont badgeFont = painter->font();
        badgeFont.setPixelSize(BadgePixelSize);
        // Measures the badge by the same sum as makeClassRolePixmap: a text 30 by 12 gives a badge
        // 42 by 12. Both places must agree, or the name would overlap the badge or stand off from
        // it. throughRatio then follows the rounding of the picture to whole device pixels.
        const QSize s = QFontMetrics(badgeFont).size(Qt::TextSingleLine, roleText);
        const qreal dpr = deviceRatio(painter);
        bw = throughRatio(s.width() + s.height(), dpr);
        bh = throughRatio(s.height(), dpr);
    }

    painter->save();
    QFont font = painter->font();
    font.setPixelSize(NamePixelSize);
    painter->setFont(font);
    painter->setPen(GreyText);
    const QFontMetrics fm(font);
    // Centres the name on the badge: with a badge 12 high and a font 16 high, dy is -2 and the
    // name starts two pixels above the badge. Without a badge the name stays at the top of its
    // line.
    const int dy = bh > 0 ? (bh - fm.height()) / 2 : 0;
    QRect textRect = r.translated(0, dy);
    textRect.setLeft(r.left() + bw + NameGap);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop,
                      KivUtilsHelper::limitString(fm, name, NameMaxWidth, Qt::ElideRight));
    painter->restore();
}

void ChatMessageItem::drawSendStae(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The send state concerns the user's own messages, and a message that has been sent needs no
    // sign.
    if (!m_chatMessage || isAlignLeft() || m_chatMessage->sentStatus() == ChatMsg::Sent)
        return;
    const QRect r = resendIconRect(option, index);
    // A message being sent without a usable movie falls through to the resend icon, drawn at the
    // smaller or larger side that resendIconRect chose for the sending state.
    if (m_chatMessage->sentStatus() == ChatMsg::Sending && m_loadingMovie && m_loadingMovie->isValid()
        && m_loadingMovie->frameCount() > 1) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawPixmap(r, m_loadingMovie->currentPixmap());
        painter->restore();
        return;
    }
    renderSvg(painter, ResendSvg, r);
}

bool ChatMessageItem::mousePressEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // Sent before the button is looked at, so a press of any button over the row clears the
    // selection.
    request(model, index, ChatItemModelRole::ClearSelectionRole);
    const QMouseEvent *mouse = mouseEvent(event);
    if (mouse && mouse->button() == Qt::LeftButton) {
        request(model, index, ChatItemModelRole::PressIndexRole);
        if (avatarRect(option).contains(mouse->pos())) {
            // Half of a click on the avatar: mouseReleaseEvent opens the sender's information if
            // the release is there too. Every press sets this flag or clears it.
            m_isAvatarPressed = true;
            return true;
        }
    }
    m_isAvatarPressed = false;
    return false;
}

bool ChatMessageItem::mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    // Goes out for any release, before the checks below can return, so that a selection being
    // dragged ends wherever the button comes up.
    request(model, index, ChatItemModelRole::ClearSelectingStateRole);
    const QMouseEvent *mouse = mouseEvent(event);
    if (!mouse) {
        m_isAvatarPressed = false;
        return false;
    }
    const QPoint pos = mouse->pos();
    const bool left = mouse->button() == Qt::LeftButton;
    const bool right = mouse->button() == Qt::RightButton;
    const bool flat = isFlat();
    const bool supported = type() != ItemType::Unsupported;
    // Without a message the status reads as Sending, which passes neither the test for ticking nor
    // the one for resending.
    const ChatMsg::SentStatus status = m_chatMessage ? m_chatMessage->sentStatus() : ChatMsg::Sending;

    // While multi-selecting a click anywhere on a sent message ticks it, flat rows included.
    if (left && isMultiSelecting(m_itemModel) && m_chatMessage && status == ChatMsg::Sent
        && m_chatMessage->type() != ChatMsgType::Shielded) {
        // Taken before the avatar and resend tests, so while ticking, a click on a sent message's
        // avatar ticks the row and does not open the sender's information. A message that failed
        // to send is not caught here, and its resend icon keeps working.
        request(model, index, ChatItemModelRole::ItemCheckStateChangeRole, pos);
        return true;
    }
    if (!flat && supported) {
        // The sender's information needs both the press and the release on the avatar.
        if (left && m_isAvatarPressed && avatarRect(option).contains(pos)) {
            request(model, index, ChatItemModelRole::LookInfoRole, pos);
            m_isAvatarPressed = false;
            return true;
        }
        if (left && m_chatMessage && status == ChatMsg::SendFailed && resendIconRect(option, index).contains(pos)) {
            request(model, index, ChatItemModelRole::ResendRole);
            return true;
        }
        // Left clicks inside the bubble are not taken here: the result is false and a derived row
        // may act on them, as releaseInArea does.
        if (right && shapeRect(option, index).contains(pos)) {
            request(model, index, ChatItemModelRole::ShowMenuRole, pos);
            return true;
        }
        // The menu of a sender needs somebody else's avatar and a conversation that is not
        // private.
        if (right && m_chatMessage && m_chatMessage->clusterID().type() != ClusterType::Private && isAlignLeft()
            && avatarRect(option).contains(pos)) {
            request(model, index, ChatItemModelRole::HeadMenuRole, pos);
            return true;
        }
    }
    m_isAvatarPressed = false;
    return false;
}

bool ChatMessageItem::mouseDoubleClickEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    Q_UNUSED(event)
    Q_UNUSED(option)
    request(model, index, ChatItemModelRole::ClearSelectionRole);
    // Asks for the same two things as a press followed by a release, and takes nothing: the result
    // is false, so the base row has no double-click action of its own.
    request(model, index, ChatItemModelRole::ClearSelectingStateRole);
    return false;
}

bool ChatMessageItem::mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    Q_UNUSED(model)
    const QMouseEvent *mouse = mouseEvent(event);
    if (!mouse)
        return false;
    bool active = false;
    if (!isFlat() && type() != ItemType::Unsupported) {
        const QPoint pos = mouse->pos();
        // These are areas that answer a left click in mouseReleaseEvent, with the same condition
        // on a failed message, so the hand does not promise a resend that would not happen.
        active = avatarRect(option).contains(pos)
            || (m_chatMessage && m_chatMessage->sentStatus() == ChatMsg::SendFailed
                && resendIconRect(option, index).contains(pos));
    }
    // Set on every move, with the arrow when nothing is hit, so that a hand left over from an
    // earlier position goes away. A derived row may set it again for its own areas after a false
    // result.
    updateHandCursor(option.widget, active);
    return active;
}

QSize ChatMessageItem::footSize() const
{
    // An empty QSize is -1 by -1, not 0 by 0. Content 40 high therefore makes sizeHint start from
    // 39, and shapeRect and flatLineRect get the pixel back by subtracting -1 from the bottom.
    // Returning QSize(0, 0) here would shift both sides of that sum.
    return QSize();
}

QRect ChatMessageItem::resendIconRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QRect s = shapeRect(option, index);
    if (type() == ItemType::Audio)
        s.adjust(0, AudioResendInset, 0, -AudioResendInset);
    const bool sending = m_chatMessage && m_chatMessage->sentStatus() == ChatMsg::Sending;
    const int side = sending ? SendingIconSide : ResendIconSide;
    const int right = s.left() - ResendIconGap;
    // The icon is centred on the bubble by cutting the same half from top and bottom. With a
    // bubble 41 high and a side of 16, the half is 25 / 2 = 12, and the icon comes out 41 - 24 =
    // 17 high: an odd difference makes it a pixel taller than wide.
    const int top = s.top() + (s.height() - side) / 2;
    const int bottom = s.bottom() - (s.height() - side) / 2;
    // QRect counts its corner points as inside, hence the + 1 that makes the width exactly side.
    return QRect(QPoint(right - side + 1, top), QPoint(right, bottom));
}

// ---- Plain operations ----

void ChatMessageItem::resetChatMsg(const ChatMsgPtr &msg)
{
    m_chatMessage = msg;
    // The height belonged to the old message. The copy of the quote and the loading movie are not
    // touched here; the movie follows the status through changeSendState.
    invalidateSize();
}

QAbstractItemModel *ChatMessageItem::itemModel()
{
    return m_itemModel.data();
}

bool ChatMessageItem::isAlignLeft() const
{
    // A row without a message answers false and is laid out on the user's own side.
    return m_chatMessage && m_chatMessage->talkerUID() != CoreEngine::instance()->myUid();
}

bool ChatMessageItem::isFlat() const
{
    // The types listed here have no avatar, name, bubble or send state: sizeHint, paint and the
    // mouse handlers all branch on this. A new item type counts as a bubble row until it is added.
    switch (type()) {
    case ItemType::Event:
    case ItemType::Time:
    case ItemType::More:
    case ItemType::Separator:
    case ItemType::Undone:
    case ItemType::Mute:
    case ItemType::Block:
        return true;
    default:
        return false;
    }
}

bool ChatMessageItem::isMinor() const
{
    // All of these are flat as well. Event, Undone and Mute are flat but not minor, so the two
    // lists cannot stand in for each other.
    switch (type()) {
    case ItemType::Time:
    case ItemType::More:
    case ItemType::Separator:
    case ItemType::Block:
        return true;
    default:
        return false;
    }
}

QRect ChatMessageItem::avatarRect(const QStyleOptionViewItem &option) const
{
    const QRect a = availableRect(option);
    // QRect::right() is the last pixel inside the rect, so with a right edge of 99 and a side of
    // 36 the avatar starts at 64 and ends at 99.
    if (!isAlignLeft())
        return QRect(a.right() - AvatarSide + 1, a.top(), AvatarSide, AvatarSide);
    // While ticking, rows on the left move aside for the tick box; the user's own avatars are at
    // the right edge and stay where they are.
    const int shift = isMultiSelecting(m_itemModel) ? MultiSelectShift : 0;
    return QRect(a.left() + shift, a.top(), AvatarSide, AvatarSide);
}

void ChatMessageItem::changeSendState(ChatMsg::SentStatus status)
{
    if (m_chatMessage)
        m_chatMessage->setSentStatus(status);
    invalidateSize();
    // Has to follow setSentStatus, since it reads the new status to decide whether the movie is
    // made or deleted.
    syncLoadingMovie();
}

QRect ChatMessageItem::availableRect(const QStyleOptionViewItem &option) const
{
    const QMargins m = margins();
    // While ticking, the left margin is given up, so the tick box and MultiSelectShift are counted
    // from the very edge of the row.
    return option.rect.adjusted(isMultiSelecting(m_itemModel) ? 0 : m.left(), m.top(), -m.right(), -m.bottom());
}

QRect ChatMessageItem::flatLineRect(const QStyleOptionViewItem &option) const
{
    // The foot's -1 leaves the available area a pixel short of the content: the line gets it back.
    QRect line = availableRect(option);
    line.setBottom(line.bottom() - footSize().height());
    return line;
}

QRect ChatMessageItem::checkBoxRect(const QStyleOptionViewItem &option) const
{
    const QRect a = availableRect(option);
    return QRect(a.left() + CheckBoxLeft, a.top() + CheckBoxTop, CheckBoxSide, CheckBoxSide);
}

QRect ChatMessageItem::senderNameRect(const QStyleOptionViewItem &option) const
{
    const QRect a = availableRect(option);
    if (isAlignLeft()) {
        // Moves by the same shift as the avatar and the bubble, so the name stays in line with the
        // bubble's left edge.
        const int left = a.left() + (isMultiSelecting(m_itemModel) ? BubbleIndent + MultiSelectShift : BubbleIndent);
        return QRect(QPoint(left, a.top()), QPoint(a.right(), a.top() + NameLineHeight - 1));
    }
    return QRect(QPoint(a.left(), a.top()), QPoint(a.right() - BubbleIndent, a.top() + NameLineHeight - 1));
}

QRect ChatMessageItem::shapeRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QRect r = availableRect(option);
    r.setBottom(r.bottom() - footSize().height());
    const QSize c = contentSize();
    const bool left = isAlignLeft();
    const int x = BubbleIndent + (left && isMultiSelecting(m_itemModel) ? MultiSelectShift : 0);
    const int n = showsSenderName(index) ? NameLineHeight : 0;
    // Centres a bubble that is lower than its area: without a name line, content 20 high in an
    // area of 40 gives dy = 10, and the bubble keeps 10 free above and below. When content and
    // name line fill the area, dy is 0 and the bubble starts right under the line.
    const int dy = c.height() + n < r.height() ? (r.height() - c.height()) / 2 : 0;

    QRect shape;
    if (left) {
        // The left edge goes first because setWidth counts from it; on the other side the right
        // edge is fixed first and the left one derived from it.
        shape.setLeft(r.left() + x);
        shape.setWidth(c.width());
    } else {
        shape.setRight(r.right() - x);
        shape.setLeft(shape.right() - c.width() + 1);
    }
    shape.setTop(r.top() + dy + n);
    shape.setBottom(r.bottom() - dy);
    return shape;
}

QPixmap ChatMessageItem::makeClassRolePixmap(QPainter *painter, ClusterMemberInfo::Identity identity,
                                             ClusterMemberInfo::LessonIdentity lessonIdentity,
                                             const QString &text) const
{
    // One look for every role: only the text tells them apart.
    Q_UNUSED(identity)
    Q_UNUSED(lessonIdentity)

    painter->save();
    // Works on a copy of the painter's font, which is used again below for drawing, so the
    // caller's painter keeps its own.
    QFont font = painter->font();
    font.setPixelSize(BadgePixelSize);
    const QSize s = QFontMetrics(font).size(Qt::TextSingleLine, text);
    painter->restore();

    // Adding one height to the width leaves half a height at each end for the round caps, whose
    // radius is half the height.
    const QRect rect(0, 0, s.width() + s.height(), s.height());
    QPainterPath path;
    path.addRoundedRect(rect, s.height() / 2, s.height() / 2);

    const qreal dpr = deviceRatio(painter);
    // The image is sized in device pixels and then told its ratio, so the drawing below can go on
    // in logical units: a badge 42 by 12 at a ratio of 1.5 is an image of 63 by 18.
    QImage image((QSizeF(rect.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, which would show around the outline.
    image.fill(Qt::transparent);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(BadgeOutline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setFont(font);
    p.setPen(GreyText);
    p.drawText(rect, Qt::AlignCenter, text);
    // The painter has to let go of the image before it is turned into a pixmap.
    p.end();
    return QPixmap::fromImage(image);
}

bool ChatMessageItem::isVideo(const QString &suffix) const
{
    return fileGroup(suffix) == FileGroup::Video;
}

void ChatMessageItem::updateCursor(const QWidget *widget, const QCursor &cursor)
{
    // The style option hands out its widget as const, while setCursor changes it; a null widget is
    // passed over.
    if (widget)
        const_cast<QWidget *>(widget)->setCursor(cursor);
}

void ChatMessageItem::updateHandCursor(const QWidget *widget, bool hand)
{
    updateCursor(widget, QCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor));
}

const QMouseEvent *ChatMessageItem::leftRelease(const QEvent *event)
{
    // The event must not be null here, and the type is checked first because the static_cast below
    // relies on it.
    if (event->type() != QEvent::MouseButtonRelease)
        return nullptr;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton ? mouse : nullptr;
}

bool ChatMessageItem::releaseInArea(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index, const QRect &area, const std::function<void()> &act)
{
    // Called by its class name so that an override of mouseReleaseEvent can use this helper
    // without calling itself. Ticking, the avatar, resending and the menus come first: when one of
    // them takes the release, act does not run.
    if (ChatMessageItem::mouseReleaseEvent(event, model, option, index))
        return true;
    const QMouseEvent *mouse = leftRelease(event);
    if (!mouse)
        return false;
    if (area.contains(mouse->pos()))
        act();
    // A left release outside the area counts as handled too, though act was not called.
    return true;
}

bool ChatMessageItem::moveOverArea(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index, const QRect &area)
{
    // A true result means that the base has already set the hand for the avatar or the resend
    // icon; going on would put the arrow back.
    if (ChatMessageItem::mouseMoveEvent(event, model, option, index))
        return true;
    if (event->type() == QEvent::MouseMove)
        updateHandCursor(option.widget, area.contains(static_cast<QMouseEvent *>(event)->pos()));
    return true;
}

void ChatMessageItem::update()
{
    // The value 0 carries nothing, the role alone is the request. The index is the one stored by
    // the last paint.
    if (m_itemModel)
        m_itemModel->setData(m_itemIndex, 0, ChatItemModelRole::UpdateRole);
}

bool ChatMessageItem::isQuoteMessage(const ChatMsgPtr &msg) const
{
    // Message ids are counted per conversation: the same id elsewhere is another message; one
    // not sent yet only shares the id of the newest sent one.
    return m_quoteMessage && msg && msg->msgID() == m_quoteMessage->msgID()
        && msg->clusterID() == m_quoteMessage->clusterID() && msg->sentStatus() == ChatMsg::Sent;
}

void ChatMessageItem::onQuoteUndone(const ChatMsgPtr &msg)
{
    if (!isQuoteMessage(msg))
        return;
    // Marks the row's own copy. The size has to be taken after the mark, since calcSize measures
    // the quote as it is now, and the cached height must go because the quote's size may have
    // changed.
    m_quoteMessage->setIsUndone(true);
    m_quoteSize = MessageQuote::calcSize(m_quoteMessage, QuoteWidth);
    invalidateSize();
}

void ChatMessageItem::onQuoteShielded(const ChatMsgPtr &msg)
{
    if (!isQuoteMessage(msg))
        return;
    // Changes the type before measuring, for the same reason as in onQuoteUndone.
    m_quoteMessage->setType(ChatMsgType::Shielded);
    m_quoteSize = MessageQuote::calcSize(m_quoteMessage, QuoteWidth);
    invalidateSize();
}

bool ChatMessageItem::checkJsonContent() const
{
    if (!m_chatMessage)
        return false;
    if (m_chatMessage->contentJson().isObject())
        return true;
    // The log names the conversation, id and type but leaves the content itself out.
    qWarning() << "message content is not a JSON object, cid" << m_chatMessage->clusterID().toString()
               << "msg id:" << m_chatMessage->msgID() << "type:" << int(m_chatMessage->type());
    return false;
}

// ---- What the message model asks of any row ----

bool ChatMessageItem::hasSelection() const
{
    // From here down the base answers no or does nothing, so the model can ask any row without
    // knowing its type, and a derived row overrides just what it has.
    return false;
}

bool ChatMessageItem::clearSelection()
{
    return false;
}

void ChatMessageItem::clearSelectingState() {}

void ChatMessageItem::updateTranslateStatus(KivEngine::TranslateState state)
{
    Q_UNUSED(state)
}

void ChatMessageItem::stopPlaying() {}

void ChatMessageItem::setMoviePlaying(bool playing)
{
    Q_UNUSED(playing)
}

void ChatMessageItem::startLoading() {}

void ChatMessageItem::stopLoading() {}

bool ChatMessageItem::isLoading() const
{
    // Goes with startLoading and stopLoading: a row that overrides those two has to override this
    // as well, or it would still report that it is not loading.
    return false;
}

bool ChatMessageItem::hasHeavyPart() const
{
    // A row that answers true here needs its own unloadHeavyPart, because the one below frees
    // nothing.
    return false;
}

void ChatMessageItem::unloadHeavyPart() {}
