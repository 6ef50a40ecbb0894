/*
 * Draws one message as a single line on a rounded card with a shadow, an icon at the left and a
 * close icon at the right. Each paint clears the widget's document, has msgToString() refill it
 * through m_cursor with text fitted to the room left, and then draws it, so the line is not cached
 * between paints. With no message set, nothing is painted. A left release emits one of two signals
 * with the message, depending on whether it fell on the close area.
 */
#include "MessageStickWidget.h"

#include "common/EmojiText.h"
#include "common/MemberNames.h"
#include "common/SvgPicture.h"
#include "textitems/ChatMessageEventItem.h"
#include "textitems/ChatMessageMuteItem.h"
#include "textitems/ChatMessageSensitiveItem.h"
#include "textitems/ChatMessageShieldingItem.h"
#include "textitems/ChatMessageUnsupportedItem.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QtDebug>
#include <qdrawutil.h>

using namespace KivEngine;
using KivChat::renderSvg;

namespace {

constexpr int BarHeight = 66;
// Taken off the 66 pixel bar, these leave a card 48 pixels high, from y 8 to y 56, as wide as the
// widget. The positions below are in widget coordinates, not relative to the card.
constexpr QMargins ShadowMargins(0, 8, 0, 10);
constexpr int CardRadius = 4;
constexpr int PixelSize = 14;
constexpr int TitleWeight = 57;
constexpr int TextWeight = 50;
constexpr int TextLeft = 32; // after the icon
constexpr int TextTop = 23;
constexpr int TitleGap = 6;
const QRect IconRect(12, 25, 16, 16);
const QColor CardColour(0xFF, 0xFF, 0xFF);
const QColor TitleColour(0x1A, 0x1A, 0x1A);
const QColor TextColour(0x38, 0x40, 0x4A);
const QString ShadowImage = QStringLiteral(":/common/images/common/menu_shadow.png");
const QString NoticeIcon = QStringLiteral(":/chat/images/chat/notice_stick_icon.svg");
const QString PinIcon = QStringLiteral(":/chat/images/chat/msg_stick_icon.svg");
const QString CloseIcon = QStringLiteral(":/chat/images/chat/del_normal.svg");

// The close icon as drawn, and the area that takes its click.
QRect closeIconRect(int width)
{
    return QRect(width - 26, 25, 16, 15);
}

QRect closeArea(int width)
{
    // Starts one pixel left of the drawn icon and ends at the same right edge, but is one pixel
    // less high.
    return QRect(width - 27, 25, 17, 14);
}

QString singleLine(QString text)
{
    // A newline inserted through a text cursor starts a new block, which would be drawn below the
    // bar's one line.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString contentText(const ChatMsg &msg, const char *key)
{
    return msg.decodeFromContent(QString::fromLatin1(key), QString()).toString();
}

} // namespace

MessageStickWidget::MessageStickWidget(QWidget *parent)
    : QWidget(parent)
    , m_cursor(&m_document)
{
    setFixedHeight(BarHeight);
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not appear on hovering.
    setMouseTracking(true);
    // The default margin would shift the text away from the point paintEvent() translates to.
    m_document.setDocumentMargin(0);
    // The document is refilled on each paint, so an undo history would only record those rewrites.
    m_document.setUndoRedoEnabled(false);
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    // The text is cut to the width beforehand; wrapping could still break it into a second line.
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    m_document.setDefaultTextOption(option);
    QFont font = m_document.defaultFont();
    font.setPixelSize(PixelSize);
    m_document.setDefaultFont(font);
    ChatTextEdit::setupSvgTextObject(&m_document);
}

void MessageStickWidget::setWidth(int width)
{
    setFixedWidth(width);
}

void MessageStickWidget::setMsg(const ChatMsgPtr &msg)
{
    m_msg = msg;
}

void MessageStickWidget::setShowSender(bool show)
{
    m_showSender = show;
    update();
}

void MessageStickWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (!m_msg)
        return;
    const int w = width();
    const QRect card = rect().marginsRemoved(ShadowMargins);

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPixmap shadow(ShadowImage);
    // The same margins serve for source and target, so the top 8 and bottom 10 pixels of the
    // shadow keep their height and only the part between them stretches to the bar.
    qDrawBorderPixmap(&painter, rect(), ShadowMargins, shadow, shadow.rect(), ShadowMargins);

    painter.save();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(card, CardRadius, CardRadius);
    painter.fillPath(path, CardColour);

    // A notice gets its own icon and a title before the text; every other type gets the pin icon
    // and starts its text at TextLeft.
    const bool notice = m_msg->type() == ChatMsgType::ClusterNotice;
    renderSvg(&painter, notice ? NoticeIcon : PinIcon, IconRect);

    int titleWidth = 0;
    if (notice) {
        QFont font = QApplication::font();
        font.setPixelSize(PixelSize);
        font.setWeight(TitleWeight);
        painter.setFont(font);
        painter.setPen(TitleColour);
        const QString title = tr("ID_Cluster_Notice_Title_Notice") + QLatin1Char(':');
        // Measured with the title's heavier font, because the text that follows is placed by this
        // width.
        titleWidth = QFontMetrics(font).horizontalAdvance(title);
        painter.drawText(QRect(TextLeft, TextTop, titleWidth, 18), Qt::AlignLeft | Qt::AlignTop, title);
    }

    m_document.clear();
    // Groups the insertions into one edit, so that the document is laid out once, at
    // endEditBlock(), and not after each piece. The block must be closed before the document is
    // drawn.
    m_cursor.beginEditBlock();
    painter.save();
    // For a notice the painter still holds the title's font, so the weight is set back before
    // measuring. This font only supplies the metrics for cutting the text; the document draws with
    // its own default font, which the constructor gives the same pixel size.
    QFont font = painter.font();
    font.setPixelSize(PixelSize);
    font.setWeight(TextWeight);
    painter.setFont(font);
    painter.setPen(TextColour);
    const int indent = titleWidth > 0 ? titleWidth + TitleGap : 0;
    // Ends the text 46 pixels from the right edge, 20 before the close icon. At width 400 without
    // a title this is 400 - 46 - 32 = 322, from x 32 to 354. A title 40 wide makes the indent 46
    // and leaves 276, from x 78 to the same 354.
    const int maxWidth = w - 46 - (16 + indent + 16);
    msgToString(painter.fontMetrics(), maxWidth);
    m_cursor.endEditBlock();

    // The document draws from its own origin, so the painter is moved instead. The restore() after
    // drawing undoes this, and the close icon is again placed in widget coordinates.
    painter.translate(TextLeft + indent, TextTop);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, TextColour);
    m_document.documentLayout()->draw(&painter, context);
    painter.restore();

    renderSvg(&painter, CloseIcon, closeIconRect(w));
    painter.restore();
}

// The cluster's name stands in only when no member entry is found. An entry whose name is blank
// after trimming gives no prefix at all, not even the colon.
QString MessageStickWidget::senderPrefix() const
{
    if (!m_showSender)
        return QString();
    const ClusterID &cid = m_msg->clusterID();
    const quint64 talker = m_msg->talkerUID();
    QString name;
    if (const auto entry = KivChat::memberName(cid, talker, KivChat::MemberNameOptions::plain().logged()))
        name = entry->trimmed();
    else
        name = QString::fromStdString(ContactsEngine::instance()->clusterName(cid)).trimmed();
    return name.isEmpty() ? QString() : name + QStringLiteral(": ");
}

bool MessageStickWidget::msgToString(const QFontMetrics &fm, int maxWidth)
{
    if (!m_msg)
        return false;
    QTextCharFormat format = m_cursor.charFormat();
    format.setForeground(TextColour);
    const ChatMsg &msg = *m_msg;
    const QString prefix = senderPrefix();
    const auto elided = [&](const QString &text) { return fm.elidedText(text, Qt::ElideRight, maxWidth); };
    // Only the text is measured: the name goes before it whole.
    const auto insertNamed = [&](const QString &text) { m_cursor.insertText(prefix + elided(text), format); };
    const auto insertPlain = [&](const QString &text) { m_cursor.insertText(elided(text), format); };
    // The field width of 0 adds no padding: a name "Smile" becomes "[Smile]".
    const auto bracketed = [](const QString &text) { return QStringLiteral("[%1]").arg(text, 0, QLatin1Char(' ')); };
    const auto bracketedBefore = [](const QString &text) {
        return QStringLiteral("[%1] ").arg(text, 0, QLatin1Char(' '));
    };

    // Switching on the int lets a value outside the listed types reach the default branch. Types
    // inserted with insertNamed() show the sender, while insertPlain() adds no name of its own, so
    // a case that wants one there has to put the prefix into the text.
    switch (int(msg.type())) {
    case int(ChatMsgType::Text):
        // The name is handed over as part of the line, so it goes through the same fitting as the
        // content, unlike in insertNamed().
        KivChat::layEmojiLine(prefix + msg.content(), fm, maxWidth, &MessageStickWidget::normalizeSegment, &m_cursor,
                              format);
        break;
    case int(ChatMsgType::Image):
        insertNamed(tr("ID_MeetingChatList_Image"));
        break;
    case int(ChatMsgType::TempClassroom):
        insertNamed(tr("ID_MeetingChatList_TempClassroom"));
        break;
    case int(ChatMsgType::Card):
    case int(ChatMsgType::ClusterCard):
        insertNamed(tr("ID_MeetingChatList_Card"));
        break;
    case int(ChatMsgType::Audio):
        insertNamed(tr("ID_MeetingChatList_Voice"));
        break;
    case int(ChatMsgType::File):
        insertNamed(tr("ID_MeetingChatList_File"));
        break;
    case int(ChatMsgType::Event):
        insertPlain(ChatMessageEventItem::plainLine(msg.clusterID(), msg.msgID(), msg.content()));
        break;
    case int(ChatMsgType::Emotion): {
        // Only the language counts, not the region or script; any language other than Chinese
        // takes the English name.
        const bool chinese = KivSettings::instance()->getUiLocaleLang().language() == QLocale::Chinese;
        insertNamed(bracketed(contentText(msg, chinese ? "name_zh" : "name_en")));
        break;
    }
    case int(ChatMsgType::Homework):
        insertNamed(tr("ID_MeetingChatList_TaskTemplate"));
        break;
    case int(ChatMsgType::TrialClassroom):
        insertPlain(tr("ID_MeetingChatList_FreeClassroom"));
        break;
    case int(ChatMsgType::Mute):
        insertPlain(ChatMessageMuteItem::generateDisplay(msg.clusterID(), msg.content()));
        break;
    case int(ChatMsgType::Meeting):
        insertPlain(tr("ID_MeetingChatList_Meeting"));
        break;
    case int(ChatMsgType::Exam):
        insertNamed(tr("ID_MeetingChatList_ExamQuestion"));
        break;
    case int(ChatMsgType::TestPaper):
        insertNamed(tr("ID_MeetingChatList_TestPaper"));
        break;
    case int(ChatMsgType::MicrolectureShare):
    case int(ChatMsgType::MicrolectureInvite):
        insertPlain(tr("ID_MeetingChatList_Microlecture"));
        break;
    case int(ChatMsgType::ClusterNotice):
        // paintEvent() has already drawn the notice title in front, so no sender is added here.
        insertPlain(singleLine(contentText(msg, "noticeContent")));
        break;
    case int(ChatMsgType::LmsActivityCard): {
        // Here the name, the bracketed link name and the title are cut as one string, so a long
        // name takes room from the title.
        const QString text =
            elided(singleLine(prefix + bracketedBefore(contentText(msg, "linkName")) + contentText(msg, "title")));
        m_cursor.insertText(text, format);
        qInfo() << "250maxLength99669999:" << maxWidth << "elidedText length:" << text.size();
        break;
    }
    case int(ChatMsgType::ClusterHomepage):
        insertPlain(singleLine(prefix + bracketedBefore(tr("ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER"))
                               + contentText(msg, "title")));
        break;
    case int(ChatMsgType::Shielded):
        insertPlain(ChatMessageShieldingItem::generateDisplay(msg.extra(), msg.clusterID()));
        break;
    case int(ChatMsgType::Sensitive):
        insertPlain(ChatMessageSensitiveItem::systemBlockedText(msg.extra()));
        break;
    case int(ChatMsgType::Survey):
        insertPlain(msg.content());
        break;
    default:
        // A message with neither a server nor a local id leaves the line empty instead of being
        // called unsupported.
        if (msg.msgID() != 0 || msg.localID() != 0)
            insertPlain(ChatMessageUnsupportedItem::unsupportedText());
        break;
    }
    return false;
}

void MessageStickWidget::normalizeSegment(QString &text)
{
    // Line separators become newlines first so that the last step removes both kinds. Nothing
    // takes their place: "a", a separator and "b" give "ab", whereas singleLine() leaves a space
    // for a newline.
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
}

void MessageStickWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Points on the shadow above and below the card do not set the hand cursor.
    if (rect().marginsRemoved(ShadowMargins).contains(event->pos()))
        setCursor(Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void MessageStickWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Any left release outside the close area counts as a click on the message, on the shadow
        // too.
        if (closeArea(width()).contains(event->pos()))
            emit closeStickWidget(m_msg);
        else
            emit clickStickWidget(m_msg);
    }
    // The base class runs after the signals, so a directly connected slot must not delete this
    // widget at once; deleteLater() is the way.
    QWidget::mouseReleaseEvent(event);
}
