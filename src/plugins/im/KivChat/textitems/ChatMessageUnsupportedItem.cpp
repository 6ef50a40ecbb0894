/*
 * Fills a bubble with one fixed line, the same whatever the message holds. analyzeMessage() lays
 * the line out through NoticeDocument and adds the bubble's padding; drawContent() takes the same
 * padding off the frame's rectangle again. m_size is kept apart from the document, so the row's
 * size stays known after unloadHeavyPart().
 */
#include "ChatMessageUnsupportedItem.h"

#include "common/MessageTexts.h"
#include "common/RowStyle.h"

#include <QTextDocument>

using namespace KivEngine;
using namespace KivChat::RowStyle;

namespace {

// The same colours on both sides of the conversation.
const QString StyleSheet = QStringLiteral("a{color:%1;text-decoration:%2} p{color:%3;white-space:pre-wrap;}")
                               .arg(Text::Link.name(), QStringLiteral("none"), Text::Colour.name());

} // namespace

ChatMessageUnsupportedItem::ChatMessageUnsupportedItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , m_paragraph(this, Qt::AlignLeft, QTextOption::WrapAtWordBoundaryOrAnywhere, StyleSheet, Text::PixelSize)
{
    // Inside a constructor this virtual call reaches this class's own version, and m_paragraph is
    // already built by then.
    analyzeMessage();
}

void ChatMessageUnsupportedItem::analyzeMessage()
{
    const QSize text = m_paragraph.writeParagraph(unsupportedText(), Text::LineWidth);
    m_size = QSize(text.width() + Text::Padding.left() + Text::Padding.right(),
                   text.height() + Blocked::ParagraphAllowance + Text::Padding.top() + Text::Padding.bottom());
    invalidateSize();
}

bool ChatMessageUnsupportedItem::hasHeavyPart() const
{
    return m_paragraph.isMade();
}

void ChatMessageUnsupportedItem::unloadHeavyPart()
{
    m_paragraph.release();
}

ChatMessageItem::ItemType ChatMessageUnsupportedItem::type() const
{
    return ItemType::Unsupported;
}

QString ChatMessageUnsupportedItem::unsupportedText()
{
    return MessageTexts::unsupportedLine();
}

QString ChatMessageUnsupportedItem::text() const
{
    return m_paragraph.document()->toPlainText();
}

void ChatMessageUnsupportedItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    m_paragraph.draw(painter, shapeRect(option, index).marginsRemoved(Text::Padding), option.rect.isValid());
}

QSize ChatMessageUnsupportedItem::contentSize() const
{
    return m_size;
}
