/*
 * Lays out a row's single paragraph, remembers its padded size and paints it over a background
 * that can be animated. analyzeMessage() has to run before the size is of use; drawing then takes
 * off the same padding that the analysis added. The document can be released in between, since the
 * size is kept apart from it.
 */
#include "BlockedMessageItem.h"

#include "common/RowStyle.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QTextDocument>

using namespace KivEngine;
using namespace KivChat::RowStyle;

namespace {

const QString StyleSheet =
    QStringLiteral("a{color:%1;text-decoration:underline} p{color:rgba(28, 31, 37, 0.5);white-space:pre-wrap;}")
        .arg(Blocked::Link.name());

} // namespace

// Does not analyze the message: paragraphText() is pure virtual and cannot be called while the
// base is being constructed, so analyzeMessage() has to be called later.
BlockedMessageItem::BlockedMessageItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageItem(msg, model)
    , m_paragraph(this, Qt::AlignLeft, QTextOption::WrapAtWordBoundaryOrAnywhere, StyleSheet, Text::PixelSize)
{
}

bool BlockedMessageItem::hasHeavyPart() const
{
    return m_paragraph.isMade();
}

void BlockedMessageItem::unloadHeavyPart()
{
    m_paragraph.release();
}

void BlockedMessageItem::analyzeMessage()
{
    // Without a message the paragraph is empty and paragraphText() is not called, so subclasses
    // need not expect a null message here.
    const QSize text = m_paragraph.writeParagraph(m_chatMessage ? paragraphText() : QString(), Blocked::TextWidth);
    m_size = QSize(text.width() + Blocked::Padding.left() + Blocked::Padding.right(),
                   text.height() + Blocked::ParagraphAllowance + Blocked::Padding.top() + Blocked::Padding.bottom());
    invalidateSize();
}

void BlockedMessageItem::playAnimation()
{
    // Made once and kept when stopped, so the pointer stays good for replays. The end colour is
    // also taken only once; a replay therefore does not end on a colour caught halfway through a
    // run.
    if (!m_highlight) {
        m_highlight = new QPropertyAnimation(this, "_bgColor", this);
        m_highlight->setDuration(HighlightMs);
        m_highlight->setLoopCount(HighlightLoops);
        m_highlight->setStartValue(HighlightStart);
        m_highlight->setEndValue(m_background);
    }
    m_highlight->start(QAbstractAnimation::KeepWhenStopped);
}

QColor BlockedMessageItem::getBgColor() const
{
    return m_background;
}

void BlockedMessageItem::setBgColor(const QColor &color)
{
    m_background = color;
    update();
}

const QTextDocument *BlockedMessageItem::document() const
{
    return m_paragraph.document();
}

QString BlockedMessageItem::text() const
{
    return m_paragraph.document()->toPlainText();
}

void BlockedMessageItem::drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    Q_UNUSED(index)
    painter->fillRect(option.rect, m_background);
}

void BlockedMessageItem::drawContent(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    m_paragraph.draw(painter, shapeRect(option, index).marginsRemoved(Blocked::Padding), option.rect.isValid());
}

QSize BlockedMessageItem::contentSize() const
{
    // An invalid QSize until analyzeMessage() has run.
    return m_size;
}
