#include "ChatMessageItem.h"

#include "messagelist/ChatItemModelRole.h"
#include "messagelist/MessageQuote.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/ImageOp.h>
#include <KivUtils/KivUtils.h>

#include <QAbstractListModel>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QMimeData>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSvgRenderer>
#include <QWidget>
#include <QtDebug>

#include <cmath>

using namespace KivEngine;

namespace {

constexpr int AvatarSize = 34;
constexpr int NameLineHeight = 19;
constexpr int BubbleIndent = 44;     // from the available rect's edge to the bubble
constexpr int MultiSelectShift = 40; // left-aligned rows move right for the check box
constexpr int QuoteWidth = 336;

const QString LoadingGif = QStringLiteral(":/chat/images/chat/loading.gif");
const QString ResendSvg = QStringLiteral(":/chat/images/chat/chat_resend.svg");
const QString CheckOnSvg = QStringLiteral(":/common/images/common/check_on.svg");
const QString CheckOffSvg = QStringLiteral(":/common/images/common/check_off.svg");
const QString QuestionnaireAvatar = QStringLiteral(":/chat/images/chat/questionnaires_avatar.png");

bool isMultiSelecting()
{
    return ImSignalObject::instance()->isMultiSelecting();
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
    return int(qRound(length * dpr) / dpr);
}

void renderSvg(QPainter *painter, const QString &path, const QRect &rect)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        qWarning() << "cannot render the picture" << path;
        return;
    }
    renderer.render(painter, rect);
}

// Placeholder content: the bubble's inner margins and the fonts of the one-line stand-in.
const QMargins PlaceholderPadding(15, 8, 15, 6);
constexpr int PlaceholderQuoteGap = 6;
constexpr int PlaceholderTextWidth = 336;

QFont placeholderFont(bool flat)
{
    QFont font;
    font.setPixelSize(flat ? 12 : 14);
    return font;
}

// The bubble's line: whole when it fits the widest line, else cut with an ellipsis.
QString placeholderLine(const QFontMetrics &fm, const QString &text)
{
    if (fm.horizontalAdvance(text) <= PlaceholderTextWidth)
        return text;
    return fm.elidedText(text, Qt::ElideRight, PlaceholderTextWidth);
}

} // namespace

ChatMessageItem::ChatMessageItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : QObject(nullptr)
    , m_chatMessage(msg)
    , m_itemModel(model)
{
    if (!m_chatMessage) {
        qWarning() << "message row built without a message";
        return;
    }

    if (m_chatMessage->quoteMsgID() != 0) {
        ChatMsgPtr stored;
        ChatEngine::instance()->getChatMsg(m_chatMessage->clusterID(), m_chatMessage->quoteMsgID(), stored);
        // The row marks its quote recalled or shielded: a copy of its own, never the engine's record.
        if (stored)
            m_quoteMessage = std::make_shared<ChatMsg>(*stored);
        if (m_quoteMessage) {
            m_quoteSize = MessageQuote::calcSize(m_quoteMessage, QuoteWidth);
            connect(ChatEngine::instance(), &ChatEngine::undoChatMsg, this, &ChatMessageItem::onQuoteUndone);
            connect(ChatEngine::instance(), &ChatEngine::shieldingChatMsg, this, &ChatMessageItem::onQuoteShielded);
        }
    }

    m_loadingMovie = new QMovie(LoadingGif, QByteArray(), this);
    if (m_loadingMovie->isValid() && m_loadingMovie->frameCount() > 1) {
        connect(m_loadingMovie, &QMovie::finished, m_loadingMovie, &QMovie::start);
        connect(m_loadingMovie, &QMovie::frameChanged, this, &ChatMessageItem::update, Qt::QueuedConnection);
        if (m_chatMessage->sentStatus() == ChatMsg::Sending)
            m_loadingMovie->start();
    }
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
}

// ---- Virtual protocol ----

void ChatMessageItem::analyzeMessage() {}

QMargins ChatMessageItem::margins() const
{
    return QMargins(22, 10, 22, 10);
}

QSize ChatMessageItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int h = contentSize().height() + footSize().height();
    if (!isFlat()) {
        if (showsSenderName(index))
            h += NameLineHeight;
        h = qMax(h, AvatarSize);
    }
    const QMargins m = margins();
    return QSize(option.rect.width(), h + m.top() + m.bottom());
}

void ChatMessageItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    m_itemIndex = index;
    painter->save();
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

void ChatMessageItem::playAnimation()
{
    if (!m_bgAnimation) {
        m_bgAnimation = new QPropertyAnimation(this, "m_bgColor", this);
        m_bgAnimation->setDuration(1500);
        m_bgAnimation->setLoopCount(2);
        m_bgAnimation->setStartValue(QColor(QStringLiteral("#EAECF0")));
        m_bgAnimation->setEndValue(m_bgColor);
    }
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
    if (!isMultiSelecting() || !m_chatMessage)
        return;
    if (m_chatMessage->sentStatus() != ChatMsg::Sent || m_chatMessage->type() == ChatMsgType::Shielded)
        return;
    if (m_checkState == Qt::Checked)
        renderSvg(painter, CheckOnSvg, checkBoxRect(option));
    else if (m_checkState == Qt::Unchecked)
        renderSvg(painter, CheckOffSvg, checkBoxRect(option));
}

void ChatMessageItem::drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    Q_UNUSED(index)
    const bool ticked = isMultiSelecting() && m_checkState == Qt::Checked && !isFlat() && m_chatMessage
        && m_chatMessage->sentStatus() == ChatMsg::Sent && m_chatMessage->type() != ChatMsgType::Shielded;
    painter->fillRect(option.rect, ticked ? QColor(218, 222, 228, 76) : m_bgColor);
}

void ChatMessageItem::drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(shapeRect(option, index), 5, 5);

    const ItemType kind = type();
    const bool hasQuote = m_chatMessage && m_chatMessage->quoteMsgID() != 0;
    const bool videoFile = kind == ItemType::File && m_chatMessage
        && isVideo(QFileInfo(m_chatMessage->decodeFromContent(QStringLiteral("fileName"), QString()).toString())
                       .suffix()
                       .toLower());
    const bool fileWithQuote = kind == ItemType::File && hasQuote;
    const bool sensitiveFromOther = kind == ItemType::Text && isAlignLeft() && m_chatMessage
        && m_chatMessage->decodeFromExtra(QStringLiteral("IsSensitiveMsg"), false).toBool();
    const bool imageWithQuote = kind == ItemType::Image && hasQuote;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QColor fill;
    const bool ownColour = !isAlignLeft()
        && (kind == ItemType::Text || kind == ItemType::Assistant || kind == ItemType::Unsupported || imageWithQuote);
    if (ownColour) {
        fill = QColor(QStringLiteral("#D2F0E7"));
        if (kind == ItemType::Assistant && m_chatMessage
            && !m_chatMessage->decodeFromContent(QStringLiteral("linkUrl"), QString()).toString().isEmpty())
            fill = Qt::white;
    } else if (kind == ItemType::Shielding || kind == ItemType::Sensitive) {
        fill = QColor(28, 31, 37, 13);
    } else if (fileWithQuote || videoFile || sensitiveFromOther) {
        fill = Qt::transparent;
    } else {
        fill = Qt::white;
    }
    painter->fillPath(path, fill);
    if (kind == ItemType::Image) {
        painter->setPen(QPen(QColor(QStringLiteral("#EBEBEB")), 1));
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
    if (clusterType == ClusterType::Questionnaire)
        picture = QPixmap(QuestionnaireAvatar);
    else if (clusterType == ClusterType::Assistant && m_chatMessage->talkerUID() != myUid)
        picture = AvatarManager::instance()->getOfficialGroupAvatar(m_chatMessage->clusterID());
    else if (m_chatMessage->talkerUID() == 0 && clusterType == ClusterType::Course)
        picture = AvatarManager::instance()->getOfficialGroupAvatar(ClusterID(myUid, ClusterType::Assistant));
    else
        picture = AvatarManager::instance()->getUserAvatar(m_chatMessage->talkerUID());

    const QPixmap avatar = ImageOp::magicAvatarSvg(picture, QSize(AvatarSize, AvatarSize), deviceRatio(painter));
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
    if (cid.type() != ClusterType::Assistant) {
        const std::map<quint64, QString> names =
            contacts->memberDisplayNames(cid, {talker}, std::nullopt, false, false, true, false, false);
        const auto it = names.find(talker);
        if (it != names.end())
            name = it->second;
        if (name.isEmpty())
            name = m_chatMessage->strTalker();
    } else if (const ClusterInfoPtr info = contacts->clusterInfo(cid, false)) {
        name = info->name;
    }

    int bw = 0;
    int bh = 0;
    const ClusterInfoPtr info = contacts->clusterInfo(cid, false);
    const ClusterMemberInfoPtr member = info ? info->getMember(talker) : nullptr;
    if (member && member->lessonIdentity != ClusterMemberInfo::Student) {
        const QString roleText = member->lessonIdentityString();
        if (m_classRolePixmap.isNull()) {
            m_classRolePixmap =
                makeClassRolePixmap(painter, ClusterMemberInfo::Identity(member->identity),
                                    ClusterMemberInfo::LessonIdentity(member->lessonIdentity), roleText);
        }
        painter->drawPixmap(r.topLeft(), m_classRolePixmap);
        QFont badgeFont = painter->font();
        badgeFont.setPixelSize(10);
        const QSize s = QFontMetrics(badgeFont).size(Qt::TextSingleLine, roleText);
        const qreal dpr = deviceRatio(painter);
        bw = throughRatio(s.width() + s.height(), dpr);
        bh = throughRatio(s.height(), dpr);
    }

    painter->save();
    QFont font = painter->font();
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(QColor(QStringLiteral("#999999")));
    const QFontMetrics fm(font);
    const int dy = bh > 0 ? (bh - fm.height()) / 2 : 0;
    QRect textRect = r.translated(0, dy);
    textRect.setLeft(r.left() + bw + 5);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop,
                      KivUtilsHelper::limitString(fm, name, 240, Qt::ElideRight));
    painter->restore();
}

void ChatMessageItem::drawSendStae(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (!m_chatMessage || isAlignLeft() || m_chatMessage->sentStatus() == ChatMsg::Sent)
        return;
    const QRect r = resendIconRect(option, index);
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

bool ChatMessageItem::mousePressEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &)
{
    return false;
}

bool ChatMessageItem::mouseReleaseEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &,
                                        const QModelIndex &)
{
    return false;
}

bool ChatMessageItem::mouseDoubleClickEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &,
                                            const QModelIndex &)
{
    return false;
}

bool ChatMessageItem::mouseMoveEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &)
{
    return false;
}

QSize ChatMessageItem::footSize() const
{
    return QSize();
}

QRect ChatMessageItem::resendIconRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QRect s = shapeRect(option, index);
    if (type() == ItemType::Audio)
        s.adjust(0, 3, 0, -3);
    const bool sending = m_chatMessage && m_chatMessage->sentStatus() == ChatMsg::Sending;
    const int side = sending ? 16 : 20;
    const int right = s.left() - 16;
    const int top = s.top() + (s.height() - side) / 2;
    const int bottom = s.bottom() - (s.height() - side) / 2;
    return QRect(QPoint(right - side + 1, top), QPoint(right, bottom));
}

// ---- Plain operations ----

void ChatMessageItem::resetChatMsg(const ChatMsgPtr &msg)
{
    m_chatMessage = msg;
}

QAbstractItemModel *ChatMessageItem::itemModel()
{
    return m_itemModel.data();
}

bool ChatMessageItem::isAlignLeft() const
{
    return m_chatMessage && m_chatMessage->talkerUID() != CoreEngine::instance()->myUid();
}

bool ChatMessageItem::isFlat() const
{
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
    if (!isAlignLeft())
        return QRect(a.right() - AvatarSize + 1, a.top(), AvatarSize, AvatarSize);
    const int shift = isMultiSelecting() ? MultiSelectShift : 0;
    return QRect(a.left() + shift, a.top(), AvatarSize, AvatarSize);
}

void ChatMessageItem::changeSendState(ChatMsg::SentStatus status)
{
    if (m_chatMessage)
        m_chatMessage->setSentStatus(status);
    if (m_loadingMovie && m_loadingMovie->isValid() && m_loadingMovie->frameCount() > 1) {
        if (status == ChatMsg::Sending)
            m_loadingMovie->start();
        else
            m_loadingMovie->stop();
    }
}

QRect ChatMessageItem::availableRect(const QStyleOptionViewItem &option) const
{
    const QMargins m = margins();
    return option.rect.adjusted(isMultiSelecting() ? 0 : m.left(), m.top(), -m.right(), -m.bottom());
}

QRect ChatMessageItem::checkBoxRect(const QStyleOptionViewItem &option) const
{
    const QRect a = availableRect(option);
    return QRect(a.left() + 12, a.top() + 9, 16, 16);
}

QRect ChatMessageItem::senderNameRect(const QStyleOptionViewItem &option) const
{
    const QRect a = availableRect(option);
    if (isAlignLeft()) {
        const int left = a.left() + (isMultiSelecting() ? BubbleIndent + MultiSelectShift : BubbleIndent);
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
    const int x = BubbleIndent + (left && isMultiSelecting() ? MultiSelectShift : 0);
    const int n = showsSenderName(index) ? NameLineHeight : 0;
    const int dy = c.height() + n < r.height() ? (r.height() - c.height()) / 2 : 0;

    QRect shape;
    if (left) {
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
    QFont font = painter->font();
    font.setPixelSize(10);
    const QSize s = QFontMetrics(font).size(Qt::TextSingleLine, text);
    painter->restore();

    const QRect rect(0, 0, s.width() + s.height(), s.height());
    QPainterPath path;
    path.addRoundedRect(rect, s.height() / 2, s.height() / 2);

    const qreal dpr = deviceRatio(painter);
    QImage image((QSizeF(rect.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QColor(QStringLiteral("#D3D3D3")));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setFont(font);
    p.setPen(QColor(QStringLiteral("#999999")));
    p.drawText(rect, Qt::AlignCenter, text);
    p.end();
    return QPixmap::fromImage(image);
}

bool ChatMessageItem::isVideo(const QString &suffix) const
{
    static const QStringList videoSuffixes = {QStringLiteral("mp4"),  QStringLiteral("3gp"), QStringLiteral("mpg"),
                                              QStringLiteral("mpeg"), QStringLiteral("3g2"), QStringLiteral("avi"),
                                              QStringLiteral("flv"),  QStringLiteral("wmv"), QStringLiteral("h264"),
                                              QStringLiteral("m4v"),  QStringLiteral("mj2"), QStringLiteral("mov"),
                                              QStringLiteral("ogg"),  QStringLiteral("ogv"), QStringLiteral("rm"),
                                              QStringLiteral("qt"),   QStringLiteral("vob"), QStringLiteral("webm")};
    return videoSuffixes.contains(suffix, Qt::CaseSensitive);
}

void ChatMessageItem::updateCursor(const QWidget *widget, const QCursor &cursor)
{
    if (widget)
        const_cast<QWidget *>(widget)->setCursor(cursor);
}

void ChatMessageItem::update()
{
    if (m_itemModel)
        m_itemModel->setData(m_itemIndex, 0, ChatItemModelRole::UpdateRole);
}

void ChatMessageItem::onQuoteUndone(const ChatMsgPtr &msg)
{
    if (!m_quoteMessage || !msg || msg->msgID() != m_quoteMessage->msgID())
        return;
    m_quoteMessage->setIsUndone(true);
    m_quoteSize = MessageQuote::calcSize(m_quoteMessage, QuoteWidth);
}

void ChatMessageItem::onQuoteShielded(const ChatMsgPtr &msg)
{
    if (!m_quoteMessage || !msg || msg->msgID() != m_quoteMessage->msgID())
        return;
    m_quoteMessage->setType(ChatMsgType::Shielded);
    m_quoteSize = MessageQuote::calcSize(m_quoteMessage, QuoteWidth);
}

// ---- Placeholder content ----

QSize ChatMessageItem::placeholderSize(const QString &text, bool withQuote) const
{
    const bool flat = isFlat();
    const QFontMetrics fm(placeholderFont(flat));
    if (flat)
        return QSize(fm.horizontalAdvance(text) + 10, fm.height());

    int width = fm.horizontalAdvance(placeholderLine(fm, text));
    int height = fm.height();
    if (withQuote && m_quoteMessage && m_quoteSize.isValid()) {
        width = qMax(width, m_quoteSize.width());
        height += PlaceholderQuoteGap + m_quoteSize.height();
    }
    return QSize(width + PlaceholderPadding.left() + PlaceholderPadding.right(),
                 height + PlaceholderPadding.top() + PlaceholderPadding.bottom());
}

void ChatMessageItem::drawPlaceholder(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                      const QString &text, bool withQuote) const
{
    const bool flat = isFlat();
    const QFont font = placeholderFont(flat);
    const QFontMetrics fm(font);
    painter->save();
    painter->setFont(font);
    if (flat) {
        painter->setPen(QColor(QStringLiteral("#999999")));
        painter->drawText(availableRect(option), Qt::AlignCenter, text);
        painter->restore();
        return;
    }

    const QRect inner = shapeRect(option, index).marginsRemoved(PlaceholderPadding);
    const QRect line(inner.left(), inner.top(), inner.width(), fm.height());
    painter->setPen(QColor(QStringLiteral("#232323")));
    painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, placeholderLine(fm, text));
    if (withQuote && m_quoteMessage && m_quoteSize.isValid()) {
        const QRect quoteRect(QPoint(inner.left(), line.bottom() + 1 + PlaceholderQuoteGap), m_quoteSize);
        MessageQuote::draw(m_quoteMessage, painter, quoteRect, isAlignLeft(), QuoteWidth);
    }
    painter->restore();
}

bool ChatMessageItem::checkJsonContent() const
{
    if (!m_chatMessage)
        return false;
    if (QJsonDocument::fromJson(m_chatMessage->content().toUtf8()).isObject())
        return true;
    qWarning() << "message content is not a JSON object, cid" << m_chatMessage->clusterID().toString()
               << "msg id:" << m_chatMessage->msgID() << "type:" << int(m_chatMessage->type());
    return false;
}
