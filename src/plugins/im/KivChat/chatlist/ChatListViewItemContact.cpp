// The conversation row delegate's contact band (avatar, name, marks, time, badge) and its
// last-message line.
#include "ChatListViewItem.h"

#include "chatlist/ChatListViewItemParts.h"

#include "chatlist/ChatListModel.h"
#include "common/ConversationName.h"
#include "common/RowPictures.h"
#include "chatlist/LastLineCache.h"
#include "chatlist/TextShapes.h"
#include "common/EmojiText.h"
#include "common/FormatTime.h"
#include "common/MemberNames.h"
#include "common/MessageTexts.h"
#include "common/OncePerPeriod.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/ChatObjectProperty.h>
#include <KivWidgets/EmoteManager.h>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextLayout>

using namespace KivEngine;
using namespace KivChat;
using namespace ChatListViewItemParts;

namespace {

constexpr QColor LineText = hex(0x666666);
constexpr QColor MentionText = hex(0xFF6741);
constexpr QColor BadgeRed = hex(0xED4747);
constexpr QColor OfficialText = hex(0x82848B);
constexpr QColor OfficialOutline = hex(0xDADBE1);

// The room a shortened text needs at least: its dots, and a pixel for the rounding of fractional
// advances.
int dotsWidth(const QFontMetrics &fm)
{
    return fm.horizontalAdvance(QChar(0x2026)) + 1;
}

// Line separators become line feeds and no-break spaces blanks; then every line break goes.
void toSingleLineText(QString &text)
{
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
}

} // namespace

// ---- The contact band ----

namespace {

QPixmap avatarOf(const ClusterID &id, qreal dpr)
{
    auto *avatars = AvatarManager::instance();
    const QSize size(36, 36);
    switch (id.type()) {
    case ClusterType::Private: {
        const UserInfoPtr peer = ContactsEngine::instance()->targetUserInfo(id);
        return RowPictures::shapedPicture(avatars->getUserAvatar(peer ? peer->uid : 0), RowPictures::Shape::Circle,
                                          size, dpr);
    }
    case ClusterType::SchoolTeacher:
        return RowPictures::shapedPicture(avatars->getUserAvatar(id.id()), RowPictures::Shape::Circle, size, dpr);
    case ClusterType::Questionnaire:
        return RowPictures::shapedPicture(QPixmap(QStringLiteral(":/chat/images/chat/questionnaires_avatar.png")),
                                          RowPictures::Shape::Circle, size, dpr);
    case ClusterType::Assistant:
        return RowPictures::shapedPicture(avatars->getOfficialGroupAvatar(id), RowPictures::Shape::Circle, size, dpr);
    default:
        return RowPictures::shapedPicture(avatars->getClusterAvatar(id, false), RowPictures::Shape::RoundedSquare, size,
                                          dpr);
    }
}

} // namespace

namespace {

QRect contactInnerOf(const QRect &rect)
{
    return rect.adjusted(10, 12, -10, -12);
}

QRect contactTextOf(const QRect &rect)
{
    return contactInnerOf(rect).adjusted(50, 0, 0, 0);
}

QRect nameRectOf(const QRect &text, bool muted)
{
    return text.adjusted(0, 0, -(8 + (muted ? 12 : 0)), 0);
}

} // namespace

ChatListViewItem::ContactTexts ChatListViewItem::contactTextsOf(const QPainter *painter, const RowPaint &row,
                                                                const QRect &rect) const
{
    ContactTexts texts;
    if (!row.session)
        return texts;
    texts.avatar = avatarOf(row.id, RowPictures::pixelRatioOf(painter));
    const QRect text = contactTextOf(rect);
    const QFontMetrics nameMetrics(TextShapes::pixelFont(painter->font(), 15), painter->device());
    texts.name = conversationName(row.id, nameMetrics, nameRectOf(text, row.muted).width(), texts.nameTooltip);
    texts.time = formatTime(row.session->msgTime(), false);

    const QFont lineFont = TextShapes::pixelFont(painter->font(), 12);
    const QFontMetrics lineMetrics(lineFont, painter->device());
    const int lineWidth =
        text.width() - (TextShapes::advance(TextShapes::pixelFont(painter->font(), 10), texts.time) + 6);
    // The label leaves the message at least its dots.
    const auto shortLabel = [&](const QString &label) {
        const int room = lineWidth - dotsWidth(lineMetrics);
        return TextShapes::advance(lineFont, label) > room ? TextShapes::elided(lineFont, label, room) : label;
    };
    if (row.draft)
        texts.prefix = shortLabel(tr("ID_MeetingChatList_Draft"));
    else if (row.mentioned)
        texts.prefix = shortLabel(tr("ID_MeetingChatList_HasMentionMe"));
    else if (row.muted && row.unread > 1)
        texts.prefix = shortLabel(tr("ID_ChatList_item", nullptr, int(row.unread)));
    texts.lineKey = lineKey(row, lineFont, lineWidth, texts.prefix);
    return texts;
}

void ChatListViewItem::drawContactItem(QPainter *painter, const RowPaint &row, const QRect &rect) const
{
    drawContactItem(painter, row, rect, row.hasTexts ? row.texts : contactTextsOf(painter, row, rect));
}

void ChatListViewItem::drawContactItem(QPainter *painter, const RowPaint &row, const QRect &rect,
                                       const ContactTexts &texts) const
{
    if (!row.session)
        return;
    const QRect inner = contactInnerOf(rect);
    const QRect avatar = inner.adjusted(0, 2, 36 - inner.width(), -2);
    painter->drawPixmap(avatar, texts.avatar);

    const QRect text = contactTextOf(rect);
    if (row.muted)
        RowPictures::renderSvg(painter, QStringLiteral(":/common/images/common/mute.svg"),
                               text.adjusted(text.width() - 12, 4, 0, 18 - text.height()));
    if (row.pinned)
        RowPictures::renderSvg(painter, QStringLiteral(":/common/images/common/top.svg"),
                               rect.adjusted(rect.width() - 10, 0, 0, 10 - rect.height()));

    painter->save();
    drawName(painter, row, text, texts);
    painter->save();
    const int timeWidth = drawTime(painter, texts, text);
    drawLastMessageLine(painter, row, text.adjusted(0, 0, -(timeWidth + 6), 0), texts);
    painter->restore();
    drawBadge(painter, row, avatar.topRight());
    painter->restore();
}

void ChatListViewItem::drawName(QPainter *painter, const RowPaint &row, const QRect &text,
                                const ContactTexts &texts) const
{
    const QFont nameFont = TextShapes::pixelFont(painter->font(), 15);
    painter->setFont(nameFont);
    painter->setPen(NameText);
    const QRect nameRect = nameRectOf(text, row.muted);
    const bool tooltipAllowed = texts.nameTooltip;
    const QString &name = texts.name;
    int nameWidth = nameRect.width();
    QString officialLabel;
    const QFont labelFont = TextShapes::pixelFont(painter->font(), 11);
    if (row.id.type() == ClusterType::Assistant) {
        officialLabel =
            ContactsEngine::instance()->isChineseLanguage() ? QStringLiteral("官方") : QStringLiteral("Official");
        nameWidth -= TextShapes::advance(labelFont, officialLabel) + 14;
    }
    const QString shown = TextShapes::limited(painter->font(), name, nameWidth).simplified();
    if (tooltipAllowed && shown != name)
        addTooltip(row.index, nameRect.adjusted(0, 0, 0, painter->fontMetrics().height() - nameRect.height()), name);
    TextShapes::draw(painter, nameRect, Qt::AlignLeft | Qt::AlignTop, shown);
    // The name's length, not the name: logs leave the machine with support requests.
    const QString drawn = QStringLiteral("name: %1 id: %2 type: %3 ")
                              .arg(QStringLiteral("(%1 characters)").arg(shown.size()), QString::number(row.id.id()),
                                   QString::number(int(row.id.type())));
    KIV_INFO_ONCE_PER(KivChat::RepeatedLogPeriodSecs, drawn) << "draw contacts" << drawn;

    if (officialLabel.isEmpty())
        return;
    const int shownWidth = TextShapes::advance(nameFont, shown);
    const QFontMetrics labelMetrics(labelFont);
    const int labelWidth = TextShapes::advance(labelFont, officialLabel);
    const QRect labelRect = nameRect.adjusted(shownWidth + 8, 3, labelWidth + shownWidth + 14 - nameRect.width(),
                                              labelMetrics.height() + 2 - nameRect.height());
    painter->setFont(labelFont);
    painter->setPen(OfficialText);
    TextShapes::draw(painter, labelRect, Qt::AlignCenter, officialLabel);
    painter->setPen(OfficialOutline);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(labelRect, 3, 3);
}

int ChatListViewItem::drawTime(QPainter *painter, const ContactTexts &texts, const QRect &text) const
{
    painter->setFont(TextShapes::pixelFont(painter->font(), 10));
    painter->setPen(GreyText);
    const QString &time = texts.time;
    TextShapes::draw(painter, text, Qt::AlignRight | Qt::AlignBottom, time);
    return TextShapes::advance(painter->font(), time);
}

void ChatListViewItem::drawLastMessageLine(QPainter *painter, const RowPaint &row, QRect line,
                                           const ContactTexts &texts) const
{
    painter->setFont(TextShapes::pixelFont(painter->font(), 12));
    painter->setPen(LineText);
    const QFont font = painter->font();
    const QFontMetrics fm = painter->fontMetrics();
    const QString &prefix = texts.prefix;

    // A line is laid out once for what it shows; a draft's is written afresh each time.
    const QString &key = texts.lineKey;
    LastLineCache &lines = LastLineCache::shared();
    const QTextDocument *doc = key.isEmpty() ? nullptr : lines.find(key);
    if (!doc) {
        QTextDocument *written = key.isEmpty() ? &m_document : lines.add(key);
        if (written->defaultFont() != font)
            written->setDefaultFont(font);
        m_cursor = QTextCursor(written);
        m_cursor.beginEditBlock();
        m_cursor.select(QTextCursor::Document);
        m_cursor.removeSelectedText();
        m_cursor.setCharFormat(QTextCharFormat());
        if (row.draft) {
            m_cursor.insertText(prefix);
        } else {
            QTextCharFormat format = m_cursor.charFormat();
            format.setForeground(row.mentioned ? MentionText : LineText);
            m_cursor.insertText(prefix, format);
        }
        msgToString(row.session, fm, line.width() - TextShapes::advance(font, prefix));
        m_cursor.endEditBlock();
        m_cursor = QTextCursor(&m_document);
        // A kept line keeps its shaped text too: it is drawn at every paint of its row.
        if (written != &m_document)
            LastLineCache::keepShaping(written);
        doc = written;
    }
    line.setTop(line.top() + int(line.height() - doc->size().height() + 1));
    painter->translate(line.topLeft());
    const QRect clip(0, 0, line.width(), line.height());
    painter->setClipRect(clip);
    // The line's blocks as the document's layout draws them, in the text colour, without its
    // walk over frames and formats: each row draws its line at every paint.
    painter->setPen(LineText);
    const QVector<QTextLayout::FormatRange> noSelections;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (const QTextLayout *layout = block.layout())
            layout->draw(painter, QPointF(0, 0), noSelections, clip);
    }
}

QString ChatListViewItem::lineKey(const RowPaint &row, const QFont &font, int width, const QString &prefix) const
{
    const ClusterID &id = row.session->clusterID();
    if (row.draft || ChatListModel::instance()->hasDraft(id))
        return QString();
    // Everything msgToString reads of the conversation and the engines.
    const MessageTexts::Message message = MessageTexts::Message::of(*row.session);
    const quint64 me = CoreEngine::instance()->myUid();
    QString name;
    if (!message.undone && id.type() != ClusterType::Private && message.talker != me
        && MessageTexts::sender(MessageTexts::Place::List, message.type) == MessageTexts::Sender::Before)
        name = memberNameOr(id, message.talker, MemberNameOptions::nickname(), message.strTalker);
    const bool walksText = !message.undone && message.type == int(ChatMsgType::Text);
    const QChar gap(0x1f);
    return font.key() + gap + QString::number(width) + gap + prefix + gap + QString::number(int(row.mentioned)) + gap
        + name + gap + QString::number(int(walksText)) + gap
        + (walksText ? message.content.text() : MessageTexts::summary(MessageTexts::Place::List, message));
}

// The unread badge at the avatar's corner, or a dot for a conversation that does not disturb.
void ChatListViewItem::drawBadge(QPainter *painter, const RowPaint &row, const QPoint &corner) const
{
    if (row.unread < 1)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.muted) {
        QPainterPath dot;
        dot.addEllipse(QPointF(corner), 3, 3);
        painter->fillPath(dot, BadgeRed);
    } else {
        const QString count = row.unread <= 99 ? QString::number(row.unread) : QStringLiteral("99+");
        const QRectF box(corner.x() - 12, corner.y() - 8, 23, 16);
        QPainterPath shape;
        if (row.unread <= 99)
            shape.addEllipse(box.center(), 8, 8);
        else
            shape.addRoundedRect(box, 8, 8);
        painter->fillPath(shape, BadgeRed);
        painter->setPen(Qt::white);
        painter->setFont(TextShapes::pixelFont(painter->font(), 10));
        TextShapes::draw(painter, shape.boundingRect(), Qt::AlignCenter, count);
    }
    painter->restore();
}

// ---- The last-message line ----

void ChatListViewItem::toSingleLine(QString &text) const
{
    toSingleLineText(text);
}

void ChatListViewItem::msgToString(const SessionPtr &session, const QFontMetrics &fm, int width) const
{
    QTextCharFormat fmt = m_cursor.charFormat();
    fmt.setForeground(LineText);
    const ClusterID &id = session->clusterID();
    // A draft hides the last message, a recalled one too.
    if (ChatListModel::instance()->hasDraft(id)) {
        draftToString(session, fm, width);
        return;
    }
    const auto insertElided = [&](const QString &text, int room) {
        m_cursor.insertText(fm.elidedText(text, Qt::ElideRight, room), fmt);
    };
    const MessageTexts::Message message = MessageTexts::Message::of(*session);
    const bool fromMe = message.talker == CoreEngine::instance()->myUid();
    if (!message.undone && id.type() != ClusterType::Private && !fromMe
        && MessageTexts::sender(MessageTexts::Place::List, message.type) == MessageTexts::Sender::Before) {
        const QString name = memberNameOr(id, message.talker, MemberNameOptions::nickname(), message.strTalker);
        const QString colon = QStringLiteral(": ");
        // A long name is shortened so that the body keeps at least its dots.
        const int nameRoom = width - fm.horizontalAdvance(colon) - dotsWidth(fm);
        const QString shown =
            fm.horizontalAdvance(name) > nameRoom ? fm.elidedText(name, Qt::ElideRight, nameRoom) : name;
        if (!shown.isEmpty()) {
            const QString prefix = shown + colon;
            m_cursor.insertText(prefix, fmt);
            width -= fm.horizontalAdvance(prefix);
        }
    }
    if (!message.undone && message.type == int(ChatMsgType::Text)) {
        layEmojiLine(message.content.text(), fm, width, toSingleLineText, &m_cursor, fmt);
        return;
    }
    insertElided(MessageTexts::summary(MessageTexts::Place::List, message), width);
}

void ChatListViewItem::draftToString(const SessionPtr &session, const QFontMetrics &fm, int width) const
{
    QString shown; // what was written so far, emoji by their codes
    int used = 0;
    QTextDocument draft;
    QTextCursor(&draft).insertFragment(ChatListModel::instance()->draft(session->clusterID()));
    const QSize emojiSize = EmoteManager::emojiSize(EmoteManager::Small);

    // One piece of text; false once the width is used up (the piece is then shortened).
    const auto addText = [&](QString piece) {
        const int advance = fm.horizontalAdvance(piece);
        used += advance;
        if (used >= width) {
            const int room = shown.isEmpty() ? width : width - (used - advance);
            m_cursor.insertText(KivUtilsHelper::limitString(fm, piece, room, Qt::ElideRight));
            return false;
        }
        m_cursor.insertText(piece);
        shown += piece;
        return true;
    };

    for (QTextBlock block = draft.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == EmojiObjectType) {
                for (int i = 0; i < fragment.length(); ++i) {
                    used += emojiSize.width();
                    // The first emoji shows even when it alone is wider than the line.
                    if (used >= width && !shown.isEmpty()) {
                        m_cursor.insertText(QStringLiteral("..."));
                        return;
                    }
                    QTextCharFormat emoji = format;
                    emoji.setProperty(ChatObjectProperty::EmojiSizeProperty, emojiSize);
                    emoji.setProperty(ChatObjectProperty::EmojiFlagProperty, 0);
                    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), emoji);
                    if (used >= width)
                        return;
                    shown += format.property(ChatObjectProperty::EmojiCodeProperty).toString();
                }
            } else if (format.isImageFormat()) {
                for (int i = 0; i < fragment.length(); ++i) {
                    QString piece;
                    switch (format.property(ChatObjectProperty::KindProperty).toInt()) {
                    case ChatObjectKind::Image:
                        piece = tr("ID_MeetingChatList_Image");
                        break;
                    case ChatObjectKind::File:
                        piece = tr("ID_MeetingChatList_File");
                        break;
                    case ChatObjectKind::Mention:
                        piece = format.property(ChatObjectProperty::MentionTextProperty).toString();
                        break;
                    default:
                        continue;
                    }
                    if (!addText(piece))
                        return;
                }
            } else {
                QString piece = fragment.text();
                toSingleLine(piece);
                if (!addText(piece))
                    return;
            }
        }
    }
}
